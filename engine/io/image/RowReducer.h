#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// Shrinks a picture that arrives row by row, top row first, so that a large picture is never held whole: each output
// pixel is the mean of the input area it covers (fractions of pixels at its edges included), weighted by alpha so
// that transparent pixels lend no colour. Output rows are written in texture order, row 0 at the bottom.
class RowReducer {
public:
    // `out` holds dstW x dstH pixels; dstW <= srcW and dstH <= srcH.
    RowReducer(int srcW, int srcH, int dstW, int dstH, Color32* out);

    // The next input row: srcW RGBA8 pixels. Rows past the last are ignored.
    void Push(const uint8_t* rgba);

    // The size of a w x h picture whose longer side is brought down to `fitSide`, keeping its shape (at least one
    // pixel a side); the picture's own size when it already fits or `fitSide` is 0.
    static void FitSize(int w, int h, int fitSide, int& outW, int& outH);

private:
    void Emit();

    int srcH_, dstW_, dstH_;
    Color32* out_;
    double sy_;
    // Horizontal spans: output column x takes input columns first_[x] .. first_[x] + count_[x] - 1 with the weights
    // from weight_ at offset_[x]; hsum_[x] is their total.
    std::vector<int> first_, count_, offset_;
    std::vector<float> weight_, hsum_;
    std::vector<float> row_;  // the current input row, averaged across: premultiplied r, g, b, and a per column
    std::vector<float> acc_;  // the output row being gathered
    double vsum_ = 0;         // the input rows' share in it so far
    int inY_ = 0, outY_ = 0;
};

}  // namespace engine
