/*
 * Scales a picture down by area averaging while its rows stream in. The constructor works out once
 * which input columns feed each output column and with what weights. Push then averages one input
 * row across and adds it to the output row being gathered, and Emit turns that sum into pixels
 * once the row is complete. Rows must arrive in order from the top, since inY_ and outY_ only move
 * forward.
 */
#include "engine/io/image/RowReducer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RowReducer::FitSize(int w, int h, int fitSide, int& outW, int& outH) {
    outW = w;
    outH = h;
    if (fitSide <= 0 || (w <= fitSide && h <= fitSide)) return;
    if (w >= h) {
        outW = fitSide;
        // 4000 x 3000 with fitSide 1024 gives 1024 x 768.
        outH = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * fitSide / w)));
    } else {
        outH = fitSide;
        outW = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * fitSide / h)));
    }
}

RowReducer::RowReducer(int srcW, int srcH, int dstW, int dstH, Color32* out)
    : srcH_(srcH), dstW_(dstW), dstH_(dstH), out_(out) {
    const double sx = static_cast<double>(srcW) / dstW;
    sy_ = static_cast<double>(srcH) / dstH;
    first_.resize(static_cast<size_t>(dstW));
    count_.resize(static_cast<size_t>(dstW));
    offset_.resize(static_cast<size_t>(dstW));
    hsum_.resize(static_cast<size_t>(dstW));
    for (int x = 0; x < dstW; ++x) {
        // With 5 input columns and 2 output columns sx is 2.5: column 0 takes inputs 0, 1, 2 with
        // weights 1, 1, 0.5 and column 1 takes 2, 3, 4 with 0.5, 1, 1.
        const double a = x * sx, b = std::min<double>(srcW, (x + 1) * sx);
        const int i0 = std::min(srcW - 1, static_cast<int>(a));
        const int i1 = std::max(i0 + 1, std::min(srcW, static_cast<int>(std::ceil(b))));
        first_[x] = i0;
        count_[x] = i1 - i0;
        offset_[x] = static_cast<int>(weight_.size());
        float sum = 0;
        for (int i = i0; i < i1; ++i) {
            const float w = static_cast<float>(std::max(0.0, std::min<double>(i + 1, b) - std::max<double>(i, a)));
            weight_.push_back(w);
            sum += w;
        }
        hsum_[x] = sum > 0 ? sum : 1;
    }
    row_.assign(static_cast<size_t>(dstW) * 4, 0.0f);
    acc_.assign(static_cast<size_t>(dstW) * 4, 0.0f);
}

void RowReducer::Push(const uint8_t* rgba) {
    if (inY_ >= srcH_ || outY_ >= dstH_) return;
    for (int x = 0; x < dstW_; ++x) {
        const uint8_t* p = rgba + static_cast<size_t>(first_[x]) * 4;
        const float* w = weight_.data() + offset_[x];
        float r = 0, g = 0, b = 0, a = 0;
        for (int k = 0; k < count_[x]; ++k, p += 4) {
            // Colour is multiplied by alpha before summing, so Emit must divide it by the summed
            // alpha to get it back.
            const float wa = w[k] * p[3];
            r += wa * p[0];
            g += wa * p[1];
            b += wa * p[2];
            a += wa;
        }
        float* o = row_.data() + static_cast<size_t>(x) * 4;
        o[0] = r, o[1] = g, o[2] = b, o[3] = a;
    }
    // Input row y covers [y, y + 1); output row Y covers [Y * sy, (Y + 1) * sy), so a row falls into one or two.
    const double top = inY_, bottom = inY_ + 1.0;
    ++inY_;
    double from = top;
    // With sy_ at 2.5, input row 2 gives half of itself to output row 0, which Emit then closes,
    // and the other half to output row 1.
    while (from < bottom && outY_ < dstH_) {
        const double edge = (outY_ + 1) * sy_;
        const double to = std::min(bottom, edge);
        const float share = static_cast<float>(to - from);
        if (share > 0) {
            for (size_t i = 0; i < acc_.size(); ++i) acc_[i] += share * row_[i];
            vsum_ += share;
        }
        from = to;
        // The last input row closes the last output row whatever rounding left over.
        if (to >= edge - 1e-9 || inY_ == srcH_) Emit();
        if (to >= bottom) break;
    }
}

void RowReducer::Emit() {
    Color32* dst = out_ + static_cast<size_t>(dstH_ - 1 - outY_) * dstW_;
    const float v = static_cast<float>(vsum_ > 0 ? vsum_ : 1);
    for (int x = 0; x < dstW_; ++x) {
        float* s = acc_.data() + static_cast<size_t>(x) * 4;
        const float area = v * hsum_[x];
        auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(f + 0.5f, 0.0f, 255.0f)); };
        if (s[3] > 0) {
            // An opaque red pixel averaged evenly with a transparent one stays full red, and its
            // alpha becomes 255 / 2, rounded to 128.
            dst[x] = {byte(s[0] / s[3]), byte(s[1] / s[3]), byte(s[2] / s[3]), byte(s[3] / area)};
        } else {
            dst[x] = {0, 0, 0, 0};
        }
        s[0] = s[1] = s[2] = s[3] = 0;
    }
    vsum_ = 0;
    ++outY_;
}

}  // namespace engine
