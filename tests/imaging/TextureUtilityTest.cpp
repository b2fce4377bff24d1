#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>

#include "engine/core/Debug.h"
#include "game/puzzle/imaging/PixelMath.h"
#include "game/puzzle/imaging/TextureUtility.h"
#include "tests/imaging/TestSupport.h"

using engine::Color;
using engine::Color32;
using engine::Rect;
using engine::Texture;
using game::TextureUtility;
using Align = TextureUtility::Alignment;
using Blend = TextureUtility::BlendMode;
using Bool = TextureUtility::BooleanOperation;

namespace {

std::shared_ptr<Texture> FromBytes(int w, int h, const std::vector<Color32>& px) {
    auto t = Texture::Create(w, h);
    EXPECT_TRUE(t->SetPixels32(px));
    return t;
}

void ExpectColor(Color got, Color want, float eps = 1e-5f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
    EXPECT_NEAR(got.a, want.a, eps);
}

struct TextureUtilityTest : ::testing::Test {
    std::shared_ptr<engine::LogCapture> log = engine::LogCapture::Start();
    ~TextureUtilityTest() override { log->Stop(); }
};

}  // namespace

TEST_F(TextureUtilityTest, ScaleSamplesEachTargetPixelAtItsLowerLeftCorner) {
    // Red changes along x, green along y: 2 x 2 -> 4 x 4 samples 0, 0.25, 0.5, 0.75 on each axis, which with texel
    // centres at 0.25 and 0.75 read texel 0, texel 0, the mean, texel 1.
    auto src = FromBytes(2, 2, {{0, 0, 0, 255}, {200, 0, 0, 255}, {0, 100, 0, 255}, {200, 100, 0, 255}});
    auto out = TextureUtility::Scale(*src, 4, 4);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->width(), 4);
    const uint8_t along[4] = {0, 0, 100, 200}, up[4] = {0, 0, 50, 100};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(out->GetPixel32(x, y).r, along[x]) << x << "," << y;
            EXPECT_EQ(out->GetPixel32(x, y).g, up[y]) << x << "," << y;
        }
}

TEST_F(TextureUtilityTest, ScaleRefusesEmptyTargets) {
    auto src = dvtest::Pattern(3, 3);
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}}) {
        EXPECT_EQ(TextureUtility::Scale(*src, w, h), nullptr);
        EXPECT_TRUE(log->Contains("Scale is impossible! Target size should be at least 1x1"));
        log->Clear();
    }
    // Corner sampling: at the same size, pixel 0 is texel 0 but pixel 1 is half texel 0 and half texel 1.
    auto same = TextureUtility::Scale(*src, 3, 3);
    EXPECT_EQ(same->GetPixel32(0, 0), src->GetPixel32(0, 0));
    EXPECT_EQ(same->GetPixel32(1, 0).r, (src->GetPixel32(0, 0).r + src->GetPixel32(1, 0).r) / 2);
}

TEST_F(TextureUtilityTest, ExpandPlacesTheSourcePerAlignmentOnTransparentRed) {
    auto src = dvtest::Pattern(10, 10);
    struct Case {
        Align align;
        int bx, by;
    };
    for (Case c : {Case{Align::TopLeft, 0, 4}, Case{Align::TopRight, 5, 4}, Case{Align::TopCenter, 2, 4},
                   Case{Align::BottomLeft, 0, 0}, Case{Align::BottomRight, 5, 0}, Case{Align::BottomCenter, 2, 0}}) {
        SCOPED_TRACE(int(c.align));
        auto out = TextureUtility::Expand(*src, 15, 14, c.align);
        ASSERT_NE(out, nullptr);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 15; ++x) {
                bool inside = x >= c.bx && x < c.bx + 10 && y >= c.by && y < c.by + 10;
                Color32 want = inside ? src->GetPixel32(x - c.bx, y - c.by) : Color32{255, 0, 0, 0};
                ASSERT_EQ(out->GetPixel32(x, y), want) << x << "," << y;
            }
    }
    // Unknown alignment: only the fill.
    auto none = TextureUtility::Expand(*src, 12, 12, static_cast<Align>(9));
    EXPECT_EQ(none->GetPixel32(5, 5), (Color32{255, 0, 0, 0}));
    // Same size: a copy, and a new texture.
    auto copy = TextureUtility::Expand(*src, 10, 10, Align::TopCenter);
    EXPECT_EQ(copy->data(), src->data());
    EXPECT_NE(copy.get(), src.get());
    // Smaller: refused.
    EXPECT_EQ(TextureUtility::Expand(*src, 9, 12, Align::TopLeft), nullptr);
    EXPECT_TRUE(log->Contains("Expand is impossible! New size should be bigger than _source rect"));
}

TEST_F(TextureUtilityTest, CropAcceptsRectanglesUpToTheEdgeAndNoFurther) {
    auto src = dvtest::Pattern(8, 6);
    auto edge = TextureUtility::Crop(*src, Rect(5, 2, 3, 4));  // x + width = W, y + height = H
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->width(), 3);
    EXPECT_EQ(edge->GetPixel32(0, 0), src->GetPixel32(5, 2));
    EXPECT_EQ(edge->GetPixel32(2, 3), src->GetPixel32(7, 5));
    for (Rect r : {Rect(5, 2, 4, 4), Rect(0, 3, 2, 4), Rect(-1, 0, 2, 2), Rect(0, 0, -2, 2), Rect(0, 0, 2, -1)}) {
        EXPECT_EQ(TextureUtility::Crop(*src, r), nullptr);
        EXPECT_EQ(log->Count("Crop is impossible! Crop _rect should be within _source rect"), 1);
        log->Clear();
    }
    auto rounded = TextureUtility::Crop(*src, Rect(0.5f, 0, 1.2f, 1));  // becomes (1, 0, 2, 1)
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->width(), 2);
    EXPECT_EQ(rounded->GetPixel32(0, 0), src->GetPixel32(1, 0));
}

TEST_F(TextureUtilityTest, AutoCropFindsTheContent) {
    auto blank = Texture::Create(6, 5, {9, 9, 9, 0});
    EXPECT_EQ(TextureUtility::AutoCropTransparency(*blank)->width(), 6);
    EXPECT_EQ(TextureUtility::AutoCropTransparency(*blank)->height(), 5);

    auto full = dvtest::Pattern(6, 5);
    EXPECT_EQ(TextureUtility::AutoCropTransparency(*full)->data(), full->data());

    auto some = Texture::Create(6, 5, {0, 0, 0, 0});
    some->SetPixel32(1, 3, {1, 2, 3, 4});
    some->SetPixel32(4, 1, {5, 6, 7, 1});
    auto cut = TextureUtility::AutoCropTransparency(*some);
    ASSERT_EQ(cut->width(), 4);
    ASSERT_EQ(cut->height(), 3);
    EXPECT_EQ(cut->GetPixel32(0, 2), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(cut->GetPixel32(3, 0), (Color32{5, 6, 7, 1}));

    auto framed = Texture::Create(5, 5, {255, 255, 255, 255});
    framed->SetPixel32(2, 2, {0, 0, 0, 255});
    auto inner = TextureUtility::AutoCropColor(*framed, Color::white());
    EXPECT_EQ(inner->width(), 1);
    EXPECT_EQ(inner->GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
}

TEST_F(TextureUtilityTest, RotateTurnsCounterClockwiseAboutTheIntegerCentre) {
    auto src = dvtest::Pattern(7, 5);
    EXPECT_EQ(TextureUtility::Rotate(*src, 0)->data(), src->data());
    auto quarter = TextureUtility::Rotate(*src, 90);
    // Result (j, i) reads source (ceil(i - cy + cx), ceil(-(j - cx) + cy)); centre (3, 2).
    EXPECT_EQ(quarter->GetPixel32(3, 2), src->GetPixel32(3, 2));
    EXPECT_EQ(quarter->GetPixel32(3, 4), src->GetPixel32(5, 2));
    EXPECT_EQ(quarter->GetPixel32(0, 0), (Color32{0, 0, 0, 0}));  // source (1, 5) is outside
}

// Every target pixel against the formula itself, at angles that put the picture's corners in and out of view, on a
// picture wider than the eight-lane step and taller than a tile of rows; not-a-number angles leave it empty.
TEST_F(TextureUtilityTest, RotateReadsTheSourceAtTheCeilingOfTheTurnedPosition) {
    const int W = 45, H = 41, cx = W / 2, cy = H / 2;
    auto src = dvtest::Pattern(W, H, 200);
    for (float angle : {37.0f, -123.5f, 90.0f, 0.001f, 200.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        auto out = TextureUtility::Rotate(*src, angle);
        const float rad = angle * 0.017453292f, c = std::cos(rad), s = std::sin(rad);
        for (int i = 0; i < H; ++i)
            for (int j = 0; j < W; ++j) {
                const float dj = float(j - cx), di = float(i - cy);
                const float x = std::ceil(c * dj + s * di + float(cx)), y = std::ceil(c * di - s * dj + float(cy));
                const bool inside = x >= 0 && x < W && y >= 0 && y < H;
                ASSERT_EQ(out->GetPixel32(j, i), inside ? src->GetPixel32(int(x), int(y)) : (Color32{0, 0, 0, 0}))
                    << angle << " at " << j << "," << i;
            }
    }
}

TEST_F(TextureUtilityTest, Rotate90SwapsTheSizeAndFourQuarterTurnsComeBack) {
    game::PixelArray a;
    for (int i = 0; i < 6; ++i) a.push_back(Color(i / 10.0f, 0, 0, 1));  // 3 x 2
    auto ccw = TextureUtility::Rotate90(a, 3, 2, false);
    ASSERT_EQ(ccw.size(), 6u);
    // 2 wide, 3 tall: source top-left (0, 1) is the new bottom-left, source bottom-left (0, 0) the new bottom-right
    EXPECT_FLOAT_EQ(ccw[0].r, a[3].r);
    EXPECT_FLOAT_EQ(ccw[1].r, a[0].r);
    EXPECT_FLOAT_EQ(ccw[5].r, a[2].r);
    auto back = TextureUtility::Rotate90(
        TextureUtility::Rotate90(TextureUtility::Rotate90(ccw, 2, 3, false), 3, 2, false), 2, 3, false);
    EXPECT_EQ(back, a);
    auto cw = TextureUtility::Rotate90(ccw, 2, 3, true);
    EXPECT_EQ(cw, a);  // a clockwise turn undoes a counter-clockwise one

    auto tex = dvtest::Pattern(3, 2);
    auto t = TextureUtility::Rotate90(*tex, false);
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 3);
    auto arr = TextureUtility::Rotate90(tex->GetPixels(), 3, 2, false);
    EXPECT_EQ(t->GetPixels(), arr);
    auto tc = TextureUtility::Rotate90(*tex, true);
    EXPECT_EQ(tc->GetPixels(), TextureUtility::Rotate90(tex->GetPixels(), 3, 2, true));
}

// Widths around the four-, eight- and 64-pixel steps of the fast paths, so that their tails are crossed too.
TEST_F(TextureUtilityTest, FlipsMirrorEveryPixel) {
    for (int w : {1, 3, 5, 8, 13, 21, 64, 131}) {
        const int hgt = 4;
        auto src = dvtest::Pattern(w, hgt);
        auto h = TextureUtility::FlipHorizontally(*src), v = TextureUtility::FlipVertically(*src);
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(h->GetPixel32(w - 1 - x, y), src->GetPixel32(x, y)) << w << " wide at " << x << "," << y;
                ASSERT_EQ(v->GetPixel32(x, hgt - 1 - y), src->GetPixel32(x, y)) << w << " wide at " << x << "," << y;
            }
    }
}

// A picture past the size whose rows are written around the cache, with an odd width, so that rows start off the
// 64-byte boundaries that those stores need.
TEST_F(TextureUtilityTest, ALargeVerticalFlipMirrorsEveryRow) {
    const int w = 1451, hgt = 1450;
    ASSERT_GE(size_t(w) * hgt * 4, size_t(8) << 20);
    auto src = dvtest::Pattern(w, hgt);
    auto v = TextureUtility::FlipVertically(*src);
    for (int y = 0; y < hgt; ++y)
        ASSERT_TRUE(std::equal(src->data().begin() + size_t(y) * w, src->data().begin() + size_t(y + 1) * w,
                               v->data().begin() + size_t(hgt - 1 - y) * w))
            << "row " << y;
}

// The same for the horizontal flip, whose large rows are reversed sixteen pixels to a store.
TEST_F(TextureUtilityTest, ALargeHorizontalFlipMirrorsEveryRow) {
    const int w = 1451, hgt = 1450;
    ASSERT_GE(size_t(w) * hgt * 4, size_t(8) << 20);
    auto src = dvtest::Pattern(w, hgt);
    auto h = TextureUtility::FlipHorizontally(*src);
    for (int y = 0; y < hgt; ++y)
        ASSERT_TRUE(std::equal(src->data().begin() + size_t(y) * w, src->data().begin() + size_t(y + 1) * w,
                               std::make_reverse_iterator(h->data().begin() + size_t(y + 1) * w)))
            << "row " << y;
}

TEST_F(TextureUtilityTest, BooleanOperationsOnAWiderCanvas) {
    auto base = Texture::Create(4, 4, {10, 10, 10, 255});
    auto add = Texture::Create(4, 4, {200, 0, 0, 255});
    add->SetPixel32(3, 1, {0, 0, 0, 0});  // a hole at canvas (5, 1)
    add->SetPixel32(0, 0, {0, 0, 0, 0});  // a hole over the base at canvas (2, 0)

    auto u = TextureUtility::ApplyBooleanOperation(Bool::Union, *base, *add, {2, 0});
    ASSERT_EQ(u->width(), 6);
    ASSERT_EQ(u->height(), 4);
    EXPECT_EQ(u->GetPixel32(0, 0), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(u->GetPixel32(1, 3), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(u->GetPixel32(2, 0), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(u->GetPixel32(3, 2), (Color32{200, 0, 0, 255}));
    EXPECT_EQ(u->GetPixel32(5, 3), (Color32{200, 0, 0, 255}));
    EXPECT_EQ(u->GetPixel32(5, 1), (Color32{0, 0, 0, 0}));

    auto in = TextureUtility::ApplyBooleanOperation(Bool::Intersection, *base, *add, {2, 0});
    EXPECT_EQ(in->GetPixel32(0, 0), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(in->GetPixel32(3, 3), (Color32{200, 0, 0, 255}));
    EXPECT_EQ(in->GetPixel32(4, 3), (Color32{0, 0, 0, 0}));

    auto sub = TextureUtility::ApplyBooleanOperation(Bool::Subtraction, *base, *add, {2, 0});
    EXPECT_EQ(sub->GetPixel32(0, 0), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(sub->GetPixel32(2, 0), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(sub->GetPixel32(3, 3), (Color32{200, 0, 0, 0}));
    EXPECT_EQ(sub->GetPixel32(4, 3), (Color32{200, 0, 0, 255}));

    // A negative offset puts the base to the right of the addition.
    auto left = TextureUtility::ApplyBooleanOperation(Bool::Union, *base, *add, {-2, 0});
    ASSERT_EQ(left->width(), 6);
    EXPECT_EQ(left->GetPixel32(5, 0), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(left->GetPixel32(1, 2), (Color32{200, 0, 0, 255}));
}

TEST_F(TextureUtilityTest, ApplyMaskStretchesTheMaskByNearestLowerPixel) {
    // A 2 x 2 mask on 8 x 8 gives 4 x 4 blocks; a mask as wide as the source is read pixel for pixel. The width of 9
    // leaves a partial vector at each row end.
    auto src = dvtest::Pattern(9, 8, 255);
    for (auto [mw, mh] : {std::pair{2, 2}, {9, 8}, {9, 3}, {3, 8}, {20, 17}}) {
        auto mask = Texture::Create(mw, mh);
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x)
                mask->SetPixel32(x, y, {uint8_t(x), 0, uint8_t(y), uint8_t(1 + 7 * x + 11 * y)});
        auto out = TextureUtility::ApplyMask(*src, *mask);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x) {
                Color32 s = src->GetPixel32(x, y), o = out->GetPixel32(x, y);
                ASSERT_EQ(o, (Color32{s.r, s.g, s.b, mask->GetPixel32(x * mw / 9, y * mh / 8).a}))
                    << mw << "x" << mh << " at " << x << "," << y;
            }
        auto pixels = src->GetPixels();
        Texture result(9, 8);
        TextureUtility::ApplyMask(pixels, *mask, result);
        EXPECT_EQ(result.data(), out->data()) << mw << "x" << mh;
    }
}

TEST_F(TextureUtilityTest, HsbaConversionsOfRoundValues) {
    struct Case {
        Color rgba;
        engine::Vector4 hsba;
    };
    for (Case c : {Case{{1, 0, 0, 1}, {0, 1, 1, 1}}, Case{{0, 1, 0, 1}, {1 / 3.0f, 1, 1, 1}},
                   Case{{0, 0, 1, 1}, {2 / 3.0f, 1, 1, 1}}, Case{{0, 0, 0, 0.25f}, {0, 0, 0, 0.25f}},
                   Case{{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f, 1}}, Case{{1, 0, 1, 1}, {5 / 6.0f, 1, 1, 1}}}) {
        auto h = TextureUtility::ColorToHSBA(c.rgba);
        EXPECT_NEAR(h.x, c.hsba.x, 1e-6f);
        EXPECT_NEAR(h.y, c.hsba.y, 1e-6f);
        EXPECT_NEAR(h.z, c.hsba.z, 1e-6f);
        EXPECT_NEAR(h.w, c.hsba.w, 1e-6f);
    }
    struct Back {
        engine::Vector4 hsba;
        Color rgba;
    };
    for (Back c : {Back{{1, 1, 1, 1}, {1, 0, 0, 1}}, Back{{0.5f, 1, 1, 1}, {0, 1, 1, 1}},
                   Back{{0.3f, 0, 0.7f, 0.5f}, {0.7f, 0.7f, 0.7f, 0.5f}}, Back{{-0.5f, 1, 1, 1}, {1, 0, 0, 1}},
                   Back{{1 / 6.0f + 1e-6f, 1, 1, 1}, {1, 1, 0, 1}}})
        ExpectColor(TextureUtility::HSBAtoColor(c.hsba), c.rgba, 1e-4f);
}

TEST_F(TextureUtilityTest, ColourOperationsAtTheirNeutralAndExtremeSettings) {
    auto src = dvtest::Pattern(6, 4, 180);
    const auto px = src->GetPixels();
    const Color avg = TextureUtility::GetAverageColor(px);

    EXPECT_EQ(TextureUtility::Contrast(*src, 1)->data(), src->data());
    for (float k : {0.0f, -5.0f}) {
        auto flat = TextureUtility::Contrast(px, k);
        for (size_t i = 0; i < px.size(); ++i) ExpectColor(flat[i], {avg.r, avg.g, avg.b, px[i].a});
    }
    EXPECT_EQ(TextureUtility::Colorize(*src, Color::white(), 1)->data(), src->data());
    for (const Color& c : TextureUtility::Colorize(px, Color::white(), -1)) EXPECT_EQ(c, Color(0, 0, 0, 180 / 255.0f));
    auto changed = TextureUtility::ChangeHSB(px, 0, 0, 0);
    for (size_t i = 0; i < px.size(); ++i) ExpectColor(changed[i], px[i]);
    EXPECT_EQ(TextureUtility::ChangeHSB(*src, 0, 0, 0)->data(), src->data());

    auto one = Texture::Create(3, 3, {40, 80, 120, 200});
    EXPECT_EQ(TextureUtility::Negative(*one)->data(), one->data());
    auto neg = TextureUtility::Negative(px);
    for (size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(neg[i].g, 3 * avg.g - 2 * px[i].g, 1e-5f);

    // Arrays keep what a texture would clamp.
    auto bright = TextureUtility::Colorize(px, Color(1, 1, 1, 1), 3);
    EXPECT_NEAR(bright[5].b, 3 * px[5].b, 1e-6f);
    EXPECT_GT(bright[5].b, 1.0f);
    EXPECT_EQ(TextureUtility::Colorize(*src, Color(1, 1, 1, 1), 3)->GetPixel32(5, 0).b, 255);

    for (const Color& c : TextureUtility::Grayscale(px)) EXPECT_FLOAT_EQ(c.r, c.b);
    auto inv = TextureUtility::InvertTransparency(px);
    EXPECT_FLOAT_EQ(inv[0].a, 1 - px[0].a);
}

TEST_F(TextureUtilityTest, ColorDiapasonKeepsHuesInsideTheRange) {
    game::PixelArray px = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.9f, 0.6f, 0.3f, 0.5f}};
    auto kept = TextureUtility::ColorDiapason(px, Color(1, 0, 0, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(kept[0], px[0]);
    EXPECT_EQ(kept[1], px[1]);
    ExpectColor(kept[2], {1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 1});
    EXPECT_EQ(kept[3], px[3]);
    for (const Color& c : TextureUtility::ColorDiapason(px, Color(0, 1, 0, 1), Color(1, 0, 0, 1)))
        EXPECT_FLOAT_EQ(c.r, c.g);
}

TEST_F(TextureUtilityTest, MakeColorTransparentNeedsAnAlmostExactMatch) {
    game::PixelArray px = {{0.2f, 0.4f, 0.6f, 1}, {0.21f, 0.4f, 0.6f, 1}};
    auto out = TextureUtility::MakeColorTransparent(px, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(out[0].a, 0);
    EXPECT_EQ(out[1], px[1]);
}

TEST_F(TextureUtilityTest, BlendModes) {
    const Color a(0.5f, 0.4f, 0.3f, 0.8f), b(0.25f, 0.2f, 0.1f, 0.5f);
    struct Case {
        Blend mode;
        Color want;
    };
    for (Case c : {Case{Blend::Normal, b}, Case{Blend::Additive, a + b}, Case{Blend::Subtraction, a - b},
                   Case{Blend::Multiply, a * b}, Case{Blend::Subdivide, {2, 2, 3, 1.6f}},
                   Case{Blend::MaskAlpha, {0.5f, 0.4f, 0.3f, 0.5f}}, Case{static_cast<Blend>(7), a}})
        ExpectColor(TextureUtility::BlendColors(a, b, c.mode), c.want);
    // Division by zero is stored clamped (or as 0 when not a number), never as garbage.
    auto t = Texture::Create(1, 1, {128, 0, 0, 255});
    auto s = TextureUtility::Stroke(*t, 1, Color(0, 0, 0, 1), Blend::Subdivide);
    EXPECT_EQ(s->GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
}

TEST_F(TextureUtilityTest, StrokeOfThicknessOneBlendsTheOuterRingOnce) {
    auto src = Texture::Create(5, 4, {60, 60, 60, 255});
    auto out = TextureUtility::Stroke(*src, 1, Color(20 / 255.0f, 0, 0, 0), Blend::Additive);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            bool ring = x == 0 || y == 0 || x == 4 || y == 3;
            EXPECT_EQ(out->GetPixel32(x, y).r, ring ? 80 : 60) << x << "," << y;
        }
}

TEST_F(TextureUtilityTest, StrokeOfThicknessThreeCountsEachDistanceThatSeesOutside) {
    auto src = Texture::Create(15, 15, {0, 0, 0, 0});
    for (int y = 5; y < 10; ++y)
        for (int x = 5; x < 10; ++x) src->SetPixel32(x, y, {60, 60, 60, 255});
    auto out = TextureUtility::Stroke(*src, 3, Color(20 / 255.0f, 0, 0, 0), Blend::Additive);
    // Middle row: edge pixels twice, their inner neighbours once, the centre not at all.
    const uint8_t want[5] = {100, 80, 60, 80, 100};
    for (int x = 5; x < 10; ++x) EXPECT_EQ(out->GetPixel32(x, 7).r, want[x - 5]) << x;
    EXPECT_EQ(out->GetPixel32(2, 7), (Color32{0, 0, 0, 0}));
}

TEST_F(TextureUtilityTest, SourcesAreNeverChanged) {
    auto src = dvtest::Pattern(9, 7, 128);
    const auto before = src->data();
    const auto version = src->version();
    auto mask = dvtest::Pattern(3, 3, 40);
    std::vector<std::shared_ptr<Texture>> results = {
        TextureUtility::Clear(*src, Color::red()),
        TextureUtility::FlipHorizontally(*src),
        TextureUtility::FlipVertically(*src),
        TextureUtility::Expand(*src, 12, 9, Align::BottomCenter),
        TextureUtility::Crop(*src, Rect(1, 1, 3, 3)),
        TextureUtility::AutoCropTransparency(*src),
        TextureUtility::AutoCropColor(*src, Color::black()),
        TextureUtility::ApplyMask(*src, *mask),
        TextureUtility::ApplyBooleanOperation(Bool::Subtraction, *src, *mask, {1, 1}),
        TextureUtility::Rotate(*src, 37),
        TextureUtility::Rotate90(*src, true),
        TextureUtility::Scale(*src, 20, 3),
        TextureUtility::InvertTransparency(*src),
        TextureUtility::MakeColorTransparent(*src, Color::black()),
        TextureUtility::ChangeHSB(*src, 0.1f, 0.1f, 0.1f),
        TextureUtility::Contrast(*src, 2),
        TextureUtility::ColorDiapason(*src, Color::red(), Color::blue()),
        TextureUtility::Colorize(*src, Color::red(), 1),
        TextureUtility::Grayscale(*src),
        TextureUtility::Negative(*src),
        TextureUtility::Stroke(*src, 2, Color::red(), Blend::Normal)};
    for (auto& r : results) {
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r.get(), src.get());
    }
    EXPECT_EQ(src->data(), before);
    EXPECT_EQ(src->version(), version);
}

// The texture forms take shortcuts on the stored bytes; they must give exactly the bytes of the stated float algorithm.
TEST_F(TextureUtilityTest, ByteShortcutsMatchTheFloatAlgorithm) {
    auto src = Texture::Create(23, 17);
    uint32_t seed = 99;
    for (auto& p : src->mutableData()) {
        seed = seed * 1664525u + 1013904223u;
        p = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
    }
    // Scale: the engine's own bilinear sampler (texel centres, clamped) at each target pixel's lower-left corner.
    // The wide source's halves and near-halves take the loop that does both passes in registers, with and without
    // the taps of neighbouring pixels in one load, and leave partial vectors at the row ends.
    auto wide = dvtest::Pattern(90, 40, 255);
    for (auto& p : wide->mutableData()) {
        seed = seed * 1664525u + 1013904223u;
        p.a = uint8_t(seed >> 24);
    }
    struct ScaleCase {
        const Texture* from;
        int w, h;
    };
    for (auto [from, w, h] : {ScaleCase{src.get(), 46, 34},
                              {src.get(), 11, 8},
                              {src.get(), 23, 17},
                              {src.get(), 50, 3},
                              {src.get(), 1, 1},
                              {src.get(), 7, 40},
                              {wide.get(), 45, 20},
                              {wide.get(), 37, 19},
                              {wide.get(), 61, 13},
                              {wide.get(), 90, 7},
                              // large enough to be written around the cache, rows off the 64-byte boundaries
                              {wide.get(), 1501, 1400}}) {
        auto out = TextureUtility::Scale(*from, w, h);
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j)
                ASSERT_EQ(out->GetPixel32(j, i),
                          Color32::From(from->GetPixelBilinear(float(j) / float(w), float(i) / float(h))))
                    << from->width() << "x" << from->height() << " to " << w << "x" << h << " at " << j << "," << i;
    }
    // Grayscale: the array form, stored.
    auto grey = TextureUtility::Grayscale(*src);
    auto arr = TextureUtility::Grayscale(src->GetPixels());
    for (size_t k = 0; k < arr.size(); ++k) ASSERT_EQ(grey->data()[k], Color32::From(arr[k])) << k;
    // Colour operations in general: texture form = array form stored.
    auto hsb = TextureUtility::ChangeHSB(*src, 0.3f, -0.2f, 0.1f);
    auto hsbArr = TextureUtility::ChangeHSB(src->GetPixels(), 0.3f, -0.2f, 0.1f);
    for (size_t k = 0; k < hsbArr.size(); ++k) ASSERT_EQ(hsb->data()[k], Color32::From(hsbArr[k])) << k;
}

// The texture form's grey depends on r + g + b alone: every one of the 766 sums, stored, is the float algorithm's.
TEST_F(TextureUtilityTest, GreyOfEverySumIsTheFloatAlgorithms) {
    auto src = Texture::Create(766, 1);
    for (int k = 0; k < 766; ++k)
        src->SetPixel32(k, 0,
                        {uint8_t(std::min(k, 255)), uint8_t(std::clamp(k - 255, 0, 255)),
                         uint8_t(std::clamp(k - 510, 0, 255)), uint8_t(k)});
    auto grey = TextureUtility::Grayscale(*src);
    auto arr = TextureUtility::Grayscale(src->GetPixels());
    for (int k = 0; k < 766; ++k) ASSERT_EQ(grey->data()[k], Color32::From(arr[k])) << "sum " << k;
}

// ChangeHSB's texture form works on whole vectors of pixels with the branches of the float code turned into lane
// selects; over many pixels and shifts, including ones far outside 0..1 and not numbers, it must store the array
// form's bytes. The width leaves partial vectors at row ends; the first pixels are the greys, where hue is 0 / 0.
TEST_F(TextureUtilityTest, ChangeHSBOnVectorsMatchesTheFloatAlgorithm) {
    const int w = 509, h = 512;
    auto src = Texture::Create(w, h);
    auto& px = src->mutableData();
    std::mt19937 rng(2024);
    for (size_t k = 0; k < px.size(); ++k) {
        const uint32_t v = rng();
        px[k] = k < 256 ? Color32{uint8_t(k), uint8_t(k), uint8_t(k), uint8_t(v)}
                        : Color32{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    const auto arr = src->GetPixels();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Shift {
        float h, s, b;
    };
    const Shift shifts[] = {{0.1f, 0.1f, 0.1f},  {0.3f, -0.2f, 0.1f}, {0, 0, 0},       {-0.75f, 0.5f, -0.3f},
                            {1.7f, -1.5f, 2.0f}, {-3.2f, 0.9f, 0.4f}, {1e7f, 0.2f, 0}, {0.5f, -1.0f, 0},
                            {nan, 0.1f, 0.1f},   {0.1f, nan, 0.2f},   {inf, 0.5f, 0},  {-0.0f, -inf, inf}};
    for (const Shift& d : shifts) {
        auto out = TextureUtility::ChangeHSB(*src, d.h, d.s, d.b);
        const auto want = TextureUtility::ChangeHSB(arr, d.h, d.s, d.b);
        for (size_t k = 0; k < want.size(); ++k)
            ASSERT_EQ(out->data()[k], Color32::From(want[k])) << d.h << " " << d.s << " " << d.b << " at " << k;
    }
}

// The pixel loops turn bytes into floats without dividing; for every byte that must be the division's own float.
TEST(PixelMath, BytesBecomeTheFloatsOfADivisionBy255) {
    for (int b = 0; b < 256; ++b) {
        const float want = float(b) / 255.0f;
        ASSERT_EQ(game::pixelmath::UnitOf(float(b)), want) << b;
        // The widened form, in two roundings and in the one of a fused multiply-add.
        const float b257 = float(b * 257), scaled = want * game::pixelmath::kScaledUnit;
        ASSERT_EQ(game::pixelmath::ScaledUnitOf257(b257), scaled) << b;
        ASSERT_EQ(std::fma(b257, game::pixelmath::kTailOf257, b257), scaled) << b;
#if defined(__SSE2__)
        float lanes[4];
        _mm_storeu_ps(lanes, game::pixelmath::UnitOf(_mm_set1_ps(float(b))));
        for (float v : lanes) ASSERT_EQ(v, want) << b;
#endif
    }
}

TEST_F(TextureUtilityTest, PerChannelShortcutsMatchTheFloatAlgorithm) {
    // Every byte value in every channel first (7 and 13 are odd, so k * 7 and k * 13 run through all of them), then
    // random pixels; the width leaves a partial vector at the end.
    auto src = Texture::Create(31, 9);
    uint32_t seed = 7;
    int k = 0;
    for (auto& p : src->mutableData()) {
        seed = seed * 1664525u + 1013904223u;
        p = k < 256 ? Color32{uint8_t(k), uint8_t(255 - k), uint8_t(k * 7), uint8_t(k * 13)}
                    : Color32{uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
        ++k;
    }
    const auto px = src->GetPixels();
    struct Case {
        const char* name;
        std::shared_ptr<Texture> texture;
        game::PixelArray array;
    };
    const Color tint(0.9f, 0.35f, 1.7f, 0.2f);
    const std::vector<Case> cases = {
        {"contrast", TextureUtility::Contrast(*src, 1.7f), TextureUtility::Contrast(px, 1.7f)},
        {"negative", TextureUtility::Negative(*src), TextureUtility::Negative(px)},
        {"colorize", TextureUtility::Colorize(*src, tint, 1.3f), TextureUtility::Colorize(px, tint, 1.3f)},
        {"invert", TextureUtility::InvertTransparency(*src), TextureUtility::InvertTransparency(px)},
    };
    for (const Case& c : cases)
        for (size_t k = 0; k < px.size(); ++k)
            ASSERT_EQ(c.texture->data()[k], Color32::From(c.array[k])) << c.name << " " << k;
}

TEST_F(TextureUtilityTest, SizesNoPictureMayHaveAreRefusedNotAllocated) {
    auto src = dvtest::Pattern(4, 4);
    EXPECT_EQ(TextureUtility::Scale(*src, 20000, 10), nullptr);
    EXPECT_EQ(TextureUtility::Expand(*src, 16384, 16384, Align::TopLeft), nullptr);
    EXPECT_EQ(TextureUtility::CreateTexture(100000, 100000, Color::red()), nullptr);
    EXPECT_TRUE(TextureUtility::CreatePixelArray(1 << 20, 1 << 20, Color::red()).empty());
    EXPECT_EQ(TextureUtility::ApplyBooleanOperation(Bool::Union, *src, *src, {3e9f, 0}), nullptr);
    EXPECT_EQ(log->lines().size(), 5u);
    for (const auto& l : log->lines()) EXPECT_EQ(l.level, engine::LogLevel::Warning);
}
