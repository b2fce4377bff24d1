/*
 * Checks the shrinking of a picture that arrives row by row, and the choice of the size it is
 * shrunk to. A helper feeds rows from the top down into a reducer that writes straight into the
 * output, whose first row is the bottom one. The tests compare the results with area means worked
 * out by hand, with alpha as the weight of colour, and look for output pixels that were missed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/io/image/RowReducer.h"

using engine::Color32;
using engine::RowReducer;

namespace {

// Feeds `src` (srcW x srcH, top row first) through a reducer and returns the output in texture order.
std::vector<Color32> Reduce(const std::vector<Color32>& src, int srcW, int srcH, int dstW, int dstH) {
    // Prefilled with a colour that none of the tests expects, so a pixel the reducer skips stands
    // out.
    std::vector<Color32> out(static_cast<size_t>(dstW) * dstH, Color32{1, 2, 3, 4});
    // The reducer writes through this pointer, so out must not be resized while rows are being
    // pushed. No closing call is needed: the output is complete after the last of the srcH rows.
    RowReducer reducer(srcW, srcH, dstW, dstH, out.data());
    for (int y = 0; y < srcH; ++y)
        reducer.Push(reinterpret_cast<const uint8_t*>(src.data() + static_cast<size_t>(y) * srcW));
    return out;
}

TEST(RowReducer, EachOutputPixelIsTheMeanOfTheAreaItCovers) {
    // 3 x 1 into 2 x 1: the middle pixel is shared half and half.
    const std::vector<Color32> row = {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}};
    const auto out = Reduce(row, 3, 1, 2, 1);
    EXPECT_EQ(out[0], (Color32{30, 30, 30, 255}));     // (0 + 0.5 * 90) / 1.5
    EXPECT_EQ(out[1], (Color32{150, 150, 150, 255}));  // (0.5 * 90 + 180) / 1.5

    // 4 x 4 of four 2 x 2 blocks into 2 x 2; the first input row is the top, which lands in texture row 1.
    std::vector<Color32> blocks(16);
    // Red tells left from right and green tells top from bottom, so a mirrored or flipped result
    // fails. Blue varies inside each block and checks the mean: top right holds 2, 3, 3, 4, which
    // gives 3.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            blocks[static_cast<size_t>(y) * 4 + x] = {uint8_t(x < 2 ? 200 : 10), uint8_t(y < 2 ? 100 : 50),
                                                      uint8_t(x + y), 255};
    const auto quads = Reduce(blocks, 4, 4, 2, 2);
    EXPECT_EQ(quads[2], (Color32{200, 100, 1, 255}));  // top-left (x + y: 0, 1, 1, 2)
    EXPECT_EQ(quads[3], (Color32{10, 100, 3, 255}));   // top-right
    EXPECT_EQ(quads[0], (Color32{200, 50, 3, 255}));   // bottom-left
    EXPECT_EQ(quads[1], (Color32{10, 50, 5, 255}));    // bottom-right
}

TEST(RowReducer, TransparentPixelsLendNoColour) {
    const std::vector<Color32> row = {{0, 0, 0, 0}, {255, 255, 255, 255}};
    // Colour is weighted by alpha, so the clear pixel does not darken the white one: it stays 255
    // instead of falling to 128. Alpha itself is a plain mean, 127.5, rounded up to 128.
    EXPECT_EQ(Reduce(row, 2, 1, 1, 1)[0], (Color32{255, 255, 255, 128}));
    const std::vector<Color32> clear = {{9, 9, 9, 0}, {9, 9, 9, 0}};
    // With a total alpha of zero there is no weight to divide by. The result is all zeros, and the
    // 9s do not come through.
    EXPECT_EQ(Reduce(clear, 2, 1, 1, 1)[0], (Color32{0, 0, 0, 0}));
}

TEST(RowReducer, EveryOutputPixelIsWrittenWhateverTheRatio) {
    struct Case {
        int srcW, srcH, dstW, dstH;
    };
    for (const Case c : {Case{1000, 999, 333, 100}, Case{7, 3, 3, 2}, Case{4096, 3, 4096, 1}, Case{5, 5, 5, 5},
                         Case{8192, 17, 2048, 5}, Case{1, 1000, 1, 7}}) {
        SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH);
        // The mean of a uniform picture is that same colour whatever the ratio, so a difference
        // means weights that do not add up or a pixel left unwritten.
        const std::vector<Color32> grey(static_cast<size_t>(c.srcW) * c.srcH, Color32{77, 88, 99, 255});
        const auto out = Reduce(grey, c.srcW, c.srcH, c.dstW, c.dstH);
        size_t wrong = 0;
        // Counts mismatches, so a bad case reports one number and not a failure for each pixel.
        for (const auto& p : out) wrong += p != Color32{77, 88, 99, 255};
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(RowReducer, FitSizeKeepsTheShapeAndLeavesPicturesThatFit) {
    struct Case {
        int w, h, fit, outW, outH;
    };
    // The longer side becomes fit and the other follows: 4000 x 2048 / 8192 = 1000. A side exactly
    // at the limit is left alone, a side never drops below 1 (1 x 2048 / 16384 would be 0.125),
    // and a fit of 0 means no limit.
    for (const Case c :
         {Case{8192, 8192, 2048, 2048, 2048}, Case{8192, 4000, 2048, 2048, 1000}, Case{3000, 6000, 2048, 1024, 2048},
          Case{2048, 100, 2048, 2048, 100}, Case{16384, 1, 2048, 2048, 1}, Case{900, 700, 0, 900, 700}}) {
        int w = 0, h = 0;
        RowReducer::FitSize(c.w, c.h, c.fit, w, h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
}

}  // namespace
