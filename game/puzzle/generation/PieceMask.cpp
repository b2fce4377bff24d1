/*
 * Draws one piece's outline at the resolution its texture reads it, then multiplies that outline
 * into a block of picture pixels. Draw works out which mask columns and rows are needed, tries to
 * fill bytes and turns to floats when a byte cannot hold some value. CopyMasked and ValueAt read
 * whichever buffer that choice left, through the lookups of the last Draw, so Draw has to come
 * first and an object holds one piece at a time. A Tab is made beforehand and is only read while
 * drawing, so one can serve many pieces.
 */
#include "game/puzzle/generation/PieceMask.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/puzzle/generation/MaskMath.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game {

// Only the address of the texture is kept, and DrawFloats reads through it again, so the texture
// must outlive the Tab. A side of zero gives empty buffers.
PieceMask::Tab::Tab(const engine::Texture& _subElement)
    : image(&_subElement), w(_subElement.width()), h(_subElement.height()) {
    const size_t n = static_cast<size_t>(std::max(w, 0)) * std::max(h, 0);
    up.resize(n);
    left.resize(n);
    const engine::Color32* px = _subElement.data().data();
    // Turned as TextureUtility::Rotate90 turns pixel arrays counter-clockwise: (x, y) goes to (h - 1 - y, x).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t a = px[static_cast<size_t>(y) * w + x].a;
            up[static_cast<size_t>(y) * w + x] = a;
            // The turned image has rows of h pixels. With w = 3 and h = 2, pixel (2, 0) goes to
            // (1, 2), which is index 1 + 2 * 2 = 5.
            left[static_cast<size_t>(h - 1 - y) + static_cast<size_t>(x) * h] = a;
        }
    upPixels = _subElement.GetPixels();
    leftPixels = TextureUtility::Rotate90(upPixels, w, h, false);
}

namespace {

// The texture's columns (or rows) against the mask's: the mask ones read, and for each texture one which of them.
void Sample(int n, int maskN, std::vector<int>& drawn, std::vector<int>& of) {
    of.resize(static_cast<size_t>(std::max(n, 0)));
    if (n <= maskN) {
        // (j * maskN) div n grows by at least one per step here: every texture column reads a column of its own.
        drawn.resize(of.size());
        for (int j = 0; j < n; ++j) {
            // With n = 4 and maskN = 10 the mask columns drawn are 0, 2, 5 and 7. The product is
            // taken in 64 bits so that large sizes cannot overflow an int.
            drawn[static_cast<size_t>(j)] = static_cast<int>((int64_t(j) * maskN) / n);
            of[static_cast<size_t>(j)] = j;
        }
        return;
    }
    drawn.resize(static_cast<size_t>(std::max(maskN, 0)));
    for (int x = 0; x < maskN; ++x) drawn[static_cast<size_t>(x)] = x;
    // Here the texture is the larger one and mask columns repeat: n = 10 over maskN = 4 gives 0,
    // 0, 0, 1, 1, 2, 2, 2, 3, 3.
    for (int j = 0; j < n; ++j) of[static_cast<size_t>(j)] = static_cast<int>((int64_t(j) * maskN) / n);
}

}  // namespace

void PieceMask::Draw(const PuzzleElement& _element, int _baseSize, const Tab& _tab, int W, int H) {
    W_ = std::max(W, 0);
    H_ = std::max(H, 0);
    Sample(W_, _element.maskWidth, xs_, columnOf_);
    Sample(H_, _element.maskHeight, ys_, rowOf_);
    // DrawBytes may give up halfway through. What it has written by then does no harm, because
    // inFloats_ sends every reader to floats_ instead.
    inFloats_ = !DrawBytes(_element, _baseSize, _tab);
    if (inFloats_) DrawFloats(_element, _baseSize, _tab);
}

bool PieceMask::DrawBytes(const PuzzleElement& e, int base, const Tab& tab) {
    const int mW = e.maskWidth, mH = e.maskHeight, w = tab.w, h = tab.h;
    const int L = static_cast<int>(e.pixelOffset.x), B = static_cast<int>(e.pixelOffset.height);
    // Centres the tab on its edge: a base of 100 and a tab 40 wide give 30, so the tab covers 30
    // to 70 of the square.
    const int along = (base - w) / 2;
    struct Side {
        int kind, x0, y0, x1, y1;
        const std::vector<uint8_t>* fill;
        // Only the sign counts: below zero the fill is read from its last byte backwards, which
        // turns the image by 180 degrees. The upward image thus serves a bottom tab, which points
        // down, and a top blank.
        int step;
    };
    // The element's own order and rectangles: top, bottom, left, right.
    const Side sides[] = {
        {e.top, L + along, mH - h, L + along + w, mH, &tab.up, e.top},
        {e.bottom, L + along, 0, L + along + w, h, &tab.up, -e.bottom},
        {e.left, 0, B + along, h, B + along + w, &tab.left, e.left},
        {e.right, mW - h, B + along, mW, B + along + w, &tab.left, -e.right},
    };
    for (const Side& s : sides)
        if (s.kind != 0 && (s.x0 < 0 || s.y0 < 0 || s.x1 > mW || s.y1 > mH || w <= 0 || h <= 0 ||
                            int64_t(s.x1 - s.x0) * (s.y1 - s.y0) != int64_t(w) * h))
            return false;  // an outline outside its mask: the element's own mask knows what to leave out

    const size_t dw = xs_.size(), dh = ys_.size();
    bytes_.resize(dw * dh);
    // Turns a mask column into an index among the drawn ones. The binary search needs xs_ in
    // ascending order, as Sample leaves it.
    const auto firstAtOrAfter = [&](int x) {
        return static_cast<size_t>(std::lower_bound(xs_.begin(), xs_.end(), x) - xs_.begin());
    };
    // With xs_ = 0, 3, 6, 9, 12 and a square over columns 4 to 9, these are 2 and 4, so only
    // columns 6 and 9 turn opaque.
    const size_t squareFrom = firstAtOrAfter(L), squareTo = firstAtOrAfter(L + base);
    for (size_t r = 0; r < dh; ++r) {
        const int y = ys_[r];
        uint8_t* row = bytes_.data() + r * dw;
        // The buffer still holds the previous piece, so each row is cleared before anything is
        // drawn into it.
        std::fill_n(row, dw, uint8_t(0));
        if (y >= B && y < B + base) std::fill(row + squareFrom, row + squareTo, uint8_t(255));
        for (const Side& s : sides) {
            if (s.kind == 0 || y < s.y0 || y >= s.y1) continue;
            const int64_t cells = int64_t(w) * h;
            // Position of this row's first cell within the whole rectangle. It counts skipped mask
            // rows and columns too, so a sparse drawing reads the same fill bytes a full one
            // would.
            const int64_t rowStart = int64_t(y - s.y0) * (s.x1 - s.x0);
            const uint8_t* fill = s.fill->data();
            for (size_t c = firstAtOrAfter(s.x0); c < dw && xs_[c] < s.x1; ++c) {
                const int64_t n = rowStart + (xs_[c] - s.x0);
                const uint8_t k = fill[s.step >= 0 ? n : cells - 1 - n];
                uint8_t& m = row[c];
                if (s.kind > 0) {
                    m = k;  // a tab takes the image's alpha
                } else if (k == 255) {
                    m = 0;  // a blank multiplies by 1 - alpha
                } else if (k != 0 && m != 0) {
                    if (m != 255) return false;  // the product of two alphas is no byte
                    // The exact byte for 1 - k / 255 over an opaque cell: k = 100 leaves 155.
                    m = static_cast<uint8_t>(255 - k);
                }
            }
        }
    }
    return true;
}

// Draws the whole mask at full size through PuzzleElement's constructor and keeps only the sampled
// cells. It costs far more than DrawBytes, but products of two alphas stay exact to a float.
void PieceMask::DrawFloats(const PuzzleElement& e, int base, const Tab& tab) {
    const PuzzleElement full(e.top, e.left, e.bottom, e.right, base, *tab.image, tab.upPixels, tab.leftPixels, false);
    const size_t dw = xs_.size(), dh = ys_.size();
    floats_.resize(dw * dh);
    for (size_t r = 0; r < dh; ++r)
        for (size_t c = 0; c < dw; ++c)
            floats_[r * dw + c] = full.mask[static_cast<size_t>(ys_[r]) * full.maskWidth + xs_[c]];
}

float PieceMask::ValueAt(int j, int i) const {
    const size_t at =
        static_cast<size_t>(rowOf_[static_cast<size_t>(i)]) * xs_.size() + columnOf_[static_cast<size_t>(j)];
    return inFloats_ ? floats_[at] : bytes_[at] / 255.0f;
}

// Counts only the buffer in use; the other may still hold memory from an earlier piece.
size_t PieceMask::Bytes() const {
    return inFloats_ ? floats_.size() * sizeof(float) : bytes_.size();
}

namespace {

// One row of byte values paired one to one with its pixels: runs of opaque values copy sixteen pixels at a time.
void MaskRow(const engine::Color32* from, engine::Color32* to, const uint8_t* m, int n) {
    int j = 0;
#if defined(__SSE2__)
    const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; j + 16 <= n; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j));
        // One value below 255 among the sixteen sends the whole block through the pixel by pixel
        // path.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, all)) != 0xFFFF) {
            for (int k = j; k < j + 16; ++k) {
                to[k] = from[k];
                to[k].a = maskmath::Times(from[k].a, m[k]);
            }
            continue;
        }
        for (int k = 0; k < 16; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j + k)));
    }
#endif
    // Takes the last n mod 16 pixels, or the whole row where SSE2 is not available.
    for (; j < n; ++j) {
        to[j] = from[j];
        if (m[j] != 255) to[j].a = maskmath::Times(from[j].a, m[j]);
    }
}

}  // namespace

void PieceMask::CopyMasked(const engine::Color32* _from, size_t _fromStride, engine::Color32* _to) const {
    const int W = W_, H = H_;
    const size_t dw = xs_.size();
    // Sample draws as many columns as the texture has only when columnOf_ is the identity, so mask
    // bytes can then be paired with pixels directly. Rows go through rowOf_ either way.
    const bool oneToOne = dw == static_cast<size_t>(W);
    constexpr int kAhead = 3;  // rows of the picture asked for ahead, as PuzzleElement::CopyMasked does
    const size_t rowBytes = static_cast<size_t>(W) * sizeof(engine::Color32);
    for (int i = 0; i < H; ++i) {
        if (i + kAhead < H) {
            const char* ahead = reinterpret_cast<const char*>(_from + static_cast<size_t>(i + kAhead) * _fromStride);
            for (size_t b = 0; b < rowBytes; b += 64) __builtin_prefetch(ahead + b);
            // The row need not start on a 64 byte boundary, so its last byte may lie in a line the
            // loop did not reach.
            __builtin_prefetch(ahead + rowBytes - 1);
        }
        const size_t r = static_cast<size_t>(rowOf_[static_cast<size_t>(i)]);
        const engine::Color32* from = _from + static_cast<size_t>(i) * _fromStride;
        engine::Color32* to = _to + static_cast<size_t>(i) * W;
        if (inFloats_) {
            const float* m = floats_.data() + r * dw;
            for (int j = 0; j < W; ++j) {
                to[j] = from[j];
                to[j].a = maskmath::MaskedAlpha(from[j].a, m[columnOf_[static_cast<size_t>(j)]]);
            }
            continue;
        }
        const uint8_t* m = bytes_.data() + r * dw;
        if (oneToOne) {
            MaskRow(from, to, m, W);
            continue;
        }
        for (int j = 0; j < W; ++j) {
            const uint8_t k = m[columnOf_[static_cast<size_t>(j)]];
            to[j] = from[j];
            if (k != 255) to[j].a = maskmath::Times(from[j].a, k);
        }
    }
}

}  // namespace game
