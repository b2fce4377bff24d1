#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/io/image/ImageCodec.h"
#include "game/puzzle/generation/MaskMath.h"
#include "game/puzzle/generation/PieceCutter.h"
#include "game/puzzle/generation/PieceMask.h"
#include "tests/imaging/TestSupport.h"
#include "tools/tabgen/TabShape.h"

using engine::Color32;
using game::PieceCutter;
using game::PuzzleElement;

namespace {

// A tab image of random alpha (any outline at all), w wide and h tall.
std::shared_ptr<engine::Texture> NoiseTab(int w, int h, std::mt19937& rng) {
    auto t = engine::Texture::Create(w, h);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& p : t->mutableData()) p = {255, 255, 255, uint8_t(byte(rng))};
    return t;
}

PuzzleElement MakeElement(int top, int left, int bottom, int right, int base, const engine::Texture& tab) {
    auto px = tab.GetPixels();
    return PuzzleElement(top, left, bottom, right, base, tab, px,
                         game::TextureUtility::Rotate90(px, tab.width(), tab.height(), false), false);
}

float MaskAt(const PuzzleElement& e, int x, int y) {
    return e.mask[size_t(y) * e.maskWidth + x];
}

}  // namespace

TEST(PieceCutter, MarginsComeOnlyFromTabs) {
    auto tab = tabgen::MakeTab();  // 80 x 40
    struct Case {
        int top, left, bottom, right;
        int maskW, maskH;
        engine::Rect offset;
    };
    for (Case c : {Case{0, 0, 0, 0, 200, 200, {0, 0, 0, 0}}, Case{-1, -1, -1, -1, 200, 200, {0, 0, 0, 0}},
                   Case{1, 0, 0, 0, 200, 240, {0, 40, 0, 0}}, Case{0, 1, -1, 1, 280, 200, {40, 0, 40, 0}},
                   Case{1, 1, 1, 1, 280, 280, {40, 40, 40, 40}}}) {
        PuzzleElement e = MakeElement(c.top, c.left, c.bottom, c.right, 200, *tab);
        EXPECT_EQ(e.maskWidth, c.maskW);
        EXPECT_EQ(e.maskHeight, c.maskH);
        EXPECT_EQ(e.pixelOffset, c.offset);
        EXPECT_EQ(e.mask.size(), size_t(c.maskW) * c.maskH);
    }
    // A flat element keeps its margins empty and its square full.
    auto px = tab->GetPixels();
    PuzzleElement flat(1, 0, 0, 0, 200, *tab, px, game::TextureUtility::Rotate90(px, 80, 40, false), true);
    EXPECT_EQ(MaskAt(flat, 100, 230), 0.0f);
    EXPECT_EQ(MaskAt(flat, 100, 199), 1.0f);
}

TEST(PieceCutter, ATabAndTheBlankFacingItAddUpToOneOnEverySide) {
    std::mt19937 rng(5);
    auto tab = NoiseTab(12, 6, rng);
    const int base = 30, h = 6;
    // Vertical neighbours: the upper one's bottom tab reaches into the lower one's top rows.
    PuzzleElement upper = MakeElement(0, 1, 1, 0, base, *tab), lower = MakeElement(-1, 0, 0, 0, base, *tab);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < base; ++x)
            ASSERT_FLOAT_EQ(MaskAt(upper, upper.pixelOffset.x + x, y) + MaskAt(lower, x, base - h + y), 1.0f)
                << x << "," << y;
    // Horizontal neighbours: the left one's right tab reaches into the right one's first columns.
    PuzzleElement leftOne = MakeElement(1, 0, 0, 1, base, *tab), rightOne = MakeElement(0, -1, 0, 0, base, *tab);
    for (int y = 0; y < base; ++y)
        for (int x = 0; x < h; ++x)
            ASSERT_FLOAT_EQ(MaskAt(leftOne, base + x, y) + MaskAt(rightOne, x, y), 1.0f) << x << "," << y;
}

TEST(PieceCutter, EveryInnerEdgeIsATabOnOneSideAndABlankOnTheOther) {
    auto tab = tabgen::MakeTab();
    auto picture = dvtest::Pattern(7 * 160, 5 * 160);
    engine::RandomGenerator random(99);
    std::vector<PuzzleElement> grid;
    PieceCutter::GeneratePuzzlePieces(7, 5, *tab, 160, *picture, random, grid);
    ASSERT_EQ(grid.size(), 35u);
    int tabs = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            const PuzzleElement& e = grid[r * 7 + c];
            EXPECT_EQ(e.top == 0, r == 0);
            EXPECT_EQ(e.bottom == 0, r == 4);
            EXPECT_EQ(e.left == 0, c == 0);
            EXPECT_EQ(e.right == 0, c == 6);
            if (c < 6) {
                EXPECT_EQ(e.right, -grid[r * 7 + c + 1].left);
            }
            if (r < 4) {
                EXPECT_EQ(e.bottom, -grid[(r + 1) * 7 + c].top);
            }
            for (int k : {e.right, e.bottom}) tabs += k == 1;
        }
    // 58 inner edges at even odds: far from all one way
    EXPECT_GT(tabs, 10);
    EXPECT_LT(tabs, 48);
}

// With every piece placed where its sprite pivot puts it, the pieces cover each picture pixel exactly once (their
// alphas add up to the picture's) and show the picture's own colours there.
TEST(PieceCutter, PiecesAtHomeTileThePictureExactly) {
    std::mt19937 rng(2024);
    auto realTab = tabgen::MakeTab();
    struct Grid {
        int cols, rows, scale;
        bool realTab;
    };
    std::vector<Grid> grids = {
        {2, 2, 1, true}, {3, 4, 2, true}, {35, 35, 1, false}, {2, 35, 2, false}, {35, 2, 1, false}};
    std::uniform_int_distribution<int> count(2, 35);
    for (int i = 0; i < 6; ++i) grids.push_back({count(rng), count(rng), 1 + i % 2, false});

    for (const Grid& g : grids) {
        SCOPED_TRACE(std::to_string(g.cols) + "x" + std::to_string(g.rows) + " scale " + std::to_string(g.scale));
        std::shared_ptr<engine::Texture> tab;
        int base;
        if (g.realTab) {
            tab = realTab;
            base = 160;
        } else {
            // Any outline, as long as the tab is no taller than half of what the base leaves beside it.
            int w = std::uniform_int_distribution<int>(4, 10)(rng);
            base = std::uniform_int_distribution<int>(2 * w, 4 * w)(rng);
            int h = std::uniform_int_distribution<int>(1, std::max(1, (base - w) / 2))(rng);
            tab = NoiseTab(w, h, rng);
        }
        const int W = g.cols * base * g.scale, H = g.rows * base * g.scale;
        auto picture = dvtest::Pattern(W, H);
        engine::RandomGenerator random{static_cast<uint32_t>(rng())};
        std::vector<PuzzleElement> grid;
        engine::Vector2 ratio = PieceCutter::GeneratePuzzlePieces(g.cols, g.rows, *tab, base, *picture, random, grid);
        EXPECT_FLOAT_EQ(ratio.x, float(g.scale));

        std::vector<int> alphaSum(size_t(W) * H, 0);
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.cols; ++c) {
                const PuzzleElement& e = grid[size_t(r) * g.cols + c];
                const int tw = e.texture->width(), th = e.texture->height();
                // The sprite's pivot sits on the top-left corner of cell (c, r).
                const double left = double(W) / g.cols * c - double(e.pivot.x) * tw;
                const double bottom = H - double(H) / g.rows * r - double(e.pivot.y) * th;
                ASSERT_NEAR(left, std::round(left), 1e-3);
                ASSERT_NEAR(bottom, std::round(bottom), 1e-3);
                const int x0 = int(std::round(left)), y0 = int(std::round(bottom));
                ASSERT_GE(x0, 0);
                ASSERT_GE(y0, 0);
                ASSERT_LE(x0 + tw, W);
                ASSERT_LE(y0 + th, H);
                for (int y = 0; y < th; ++y)
                    for (int x = 0; x < tw; ++x) {
                        const Color32 p = e.texture->data()[size_t(y) * tw + x];
                        if (p.a == 0) continue;
                        const Color32 want = picture->data()[size_t(y0 + y) * W + x0 + x];
                        ASSERT_EQ((Color32{p.r, p.g, p.b, 0}), (Color32{want.r, want.g, want.b, 0}));
                        alphaSum[size_t(y0 + y) * W + x0 + x] += p.a;
                    }
            }
        for (size_t k = 0; k < alphaSum.size(); ++k) ASSERT_EQ(alphaSum[k], 255) << "pixel " << k % W << "," << k / W;
    }
}

// On a picture of any alpha, every piece pixel is the picture's block pixel with its alpha times the mask value
// under it (nearest lower mask pixel), stored rounded halves to even: at one picture pixel per mask pixel, where whole
// rows pair with the mask, and at other ratios, where the mask is stretched.
TEST(PieceCutter, PieceAlphaIsThePicturesTimesTheMask) {
    std::mt19937 rng(77);
    auto tab = NoiseTab(13, 9, rng);
    const int cols = 4, rows = 3, base = 40;
    for (float scale : {1.0f, 2.0f, 1.5f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int W = int(cols * base * scale), H = int(rows * base * scale);
        auto picture = dvtest::Pattern(W, H);
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto& p : picture->mutableData()) p.a = uint8_t(byte(rng));
        engine::RandomGenerator random{5};
        std::vector<PuzzleElement> grid;
        const engine::Vector2 ratio = PieceCutter::GeneratePuzzlePieces(cols, rows, *tab, base, *picture, random, grid);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const PuzzleElement& cut = grid[size_t(r) * cols + c];
                // The grid keeps no masks after the cut: the element's own mask is drawn again to check against.
                ASSERT_TRUE(cut.mask.empty());
                const PuzzleElement e = MakeElement(cut.top, cut.left, cut.bottom, cut.right, base, *tab);
                const int tw = cut.texture->width(), th = cut.texture->height();
                const int x0 = int(ratio.x * (float(c) * base - e.pixelOffset.x));
                const int y0 = int(float(H) - ratio.y * (base * float(r + 1)) - ratio.y * e.pixelOffset.height);
                for (int i = 0; i < th; ++i)
                    for (int j = 0; j < tw; ++j) {
                        const Color32 from = picture->GetPixel32(x0 + j, y0 + i);
                        const float m = MaskAt(e, j * e.maskWidth / tw, i * e.maskHeight / th);
                        const Color32 want{from.r, from.g, from.b, Color32::ToByte(from.a / 255.0f * m)};
                        ASSERT_EQ(cut.texture->GetPixel32(j, i), want)
                            << "piece " << c << "," << r << " at " << j << "," << i << " mask " << m;
                    }
            }
    }
}

// A mask value held as its byte k multiplies as the float k / 255 does, and 255 - k as the float 1 - k / 255 (what a
// blank over the square leaves): for every alpha and every k.
TEST(PieceMask, ByteMaskValuesMultiplyAsTheirFloatsDo) {
    for (int a = 0; a < 256; ++a)
        for (int k = 0; k < 256; ++k) {
            const float m = k / 255.0f;
            ASSERT_EQ(game::maskmath::Times(uint8_t(a), uint8_t(k)), game::maskmath::MaskedAlpha(uint8_t(a), m))
                << a << " x " << k;
            ASSERT_EQ(game::maskmath::Times(uint8_t(a), uint8_t(255 - k)),
                      game::maskmath::MaskedAlpha(uint8_t(a), 1.0f - m))
                << a << " x (1 - " << k << ")";
        }
}

// The outline is drawn no larger than the piece reads it: a piece smaller than its mask costs one byte a pixel, and
// every value it reads is the element's own mask value under that pixel. A piece larger than its mask is drawn at
// the mask's size. Overlapping blanks are held in floats, with the same values.
TEST(PieceMask, DrawsOnlyWhatThePieceReadsWithTheElementsOwnValues) {
    std::mt19937 rng(31);
    auto realTab = tabgen::MakeTab();
    auto tallTab = NoiseTab(8, 12, rng);  // blanks of a 16 base overlap in the corners
    struct Case {
        std::shared_ptr<engine::Texture> tab;
        int base, top, left, bottom, right, W, H;
        bool floats;
    };
    for (const Case& c :
         {Case{realTab, 200, -1, 1, 1, -1, 19, 23, false}, Case{realTab, 200, 1, 1, 1, 1, 280, 280, false},
          Case{realTab, 160, 1, -1, -1, 1, 500, 333, false}, Case{tallTab, 16, -1, -1, -1, -1, 7, 9, true},
          Case{tallTab, 16, -1, 1, -1, -1, 60, 50, true}, Case{tallTab, 16, 1, 1, 1, 1, 10, 10, false}}) {
        SCOPED_TRACE(std::to_string(c.base) + " " + std::to_string(c.W) + "x" + std::to_string(c.H));
        const PuzzleElement full = MakeElement(c.top, c.left, c.bottom, c.right, c.base, *c.tab);
        const PuzzleElement bare =
            PuzzleElement::WithoutMask(c.top, c.left, c.bottom, c.right, c.base, c.tab->height());
        EXPECT_TRUE(bare.mask.empty());
        EXPECT_EQ(bare.maskWidth, full.maskWidth);
        EXPECT_EQ(bare.pixelOffset, full.pixelOffset);
        const game::PieceMask::Tab tab(*c.tab);
        game::PieceMask outline;
        outline.Draw(bare, c.base, tab, c.W, c.H);
        EXPECT_EQ(outline.InFloats(), c.floats);
        const size_t cells = size_t(std::min(c.W, full.maskWidth)) * std::min(c.H, full.maskHeight);
        EXPECT_EQ(outline.Bytes(), cells * (c.floats ? sizeof(float) : 1));
        // A byte k / 255 and the float 1 - alpha may differ in the last bit; what they make of a pixel does not.
        const float tolerance = c.floats ? 0.0f : 1e-6f;
        for (int i = 0; i < c.H; ++i)
            for (int j = 0; j < c.W; ++j)
                ASSERT_NEAR(outline.ValueAt(j, i), MaskAt(full, j * full.maskWidth / c.W, i * full.maskHeight / c.H),
                            tolerance)
                    << j << "," << i;
    }
}

TEST(PieceCutter, ThePieceOfAllBlanksCoversExactlyItsCell) {
    auto tab = tabgen::MakeTab();
    PuzzleElement e = MakeElement(-1, -1, -1, -1, 160, *tab);
    auto picture = dvtest::Pattern(3 * 320, 3 * 320);
    auto t = PieceCutter::ExtractFromImage(*picture, e, 1, 1, 160, {2, 2});
    EXPECT_EQ(t->width(), 320);
    EXPECT_EQ(t->height(), 320);
    EXPECT_EQ(t->GetPixel32(0, 0).r, picture->GetPixel32(320, 320).r);
}

TEST(TabAsset, TheCommittedTabIsWhatTheGeneratorMakes) {
    auto file = dvtest::ReadBytes(std::filesystem::path(DV_SOURCE_DIR) / "assets/puzzle/tab.png");
    auto decoded = engine::ImageCodec::DecodeAny(file);
    ASSERT_TRUE(decoded) << decoded.error;
    auto made = tabgen::MakeTab();
    EXPECT_EQ(decoded.texture->data(), made->data());
    // It stands on its bottom row (opaque in the middle, clear at the ends) and rounds off at the top.
    EXPECT_EQ(made->GetPixel32(40, 0).a, 255);
    EXPECT_EQ(made->GetPixel32(0, 0).a, 0);
    EXPECT_EQ(made->GetPixel32(79, 0).a, 0);
    EXPECT_EQ(made->GetPixel32(40, 39).a, 0);
    EXPECT_EQ(made->GetPixel32(40, 30).a, 255);
    // The head is wider than the neck.
    auto opaque = [&](int y) {
        int n = 0;
        for (int x = 0; x < 80; ++x) n += made->GetPixel32(x, y).a > 127;
        return n;
    };
    EXPECT_GT(opaque(25), opaque(9) + 8);
}
