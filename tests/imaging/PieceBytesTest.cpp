// The cut's output, byte for byte: every piece's size, pivot, sides and pixels over a table of grids, pictures, tab
// images and base sizes, hashed and compared with the hashes the first cutter made. Any change to how masks are
// drawn, stored or read must leave every one of them as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "engine/io/image/ImageCodec.h"
#include "game/puzzle/generation/PieceCutter.h"
#include "tests/imaging/TestSupport.h"
#include "tools/tabgen/TabShape.h"

namespace {

struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <typename T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
};

std::shared_ptr<engine::Texture> GamePicture(const std::string& name) {
    auto bytes = dvtest::ReadBytes(std::filesystem::path(DV_SOURCE_DIR) / "assets/pictures" / (name + ".png"));
    auto decoded = engine::ImageCodec::DecodeAny(bytes);
    return decoded ? decoded.texture : nullptr;
}

// A picture of every colour and every alpha, w x h.
std::shared_ptr<engine::Texture> NoisePicture(int w, int h, uint32_t seed) {
    auto t = engine::Texture::Create(w, h);
    std::mt19937 rng(seed);
    for (auto& p : t->mutableData()) {
        const uint32_t v = rng();
        p = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    return t;
}

// A tab image of random alpha (zeros and full opacity among them), w wide and h tall.
std::shared_ptr<engine::Texture> NoiseTab(int w, int h, uint32_t seed) {
    auto t = engine::Texture::Create(w, h);
    std::mt19937 rng(seed);
    for (auto& p : t->mutableData()) {
        const uint32_t v = rng() % 300;
        p = {255, 255, 255, uint8_t(v >= 255 ? (v < 280 ? 0 : 255) : v)};
    }
    return t;
}

uint64_t GridHash(engine::Vector2 ratio, const std::vector<game::PuzzleElement>& grid) {
    Hash hash;
    hash.Add(ratio);
    for (const game::PuzzleElement& e : grid) {
        hash.Add(e.top);
        hash.Add(e.left);
        hash.Add(e.bottom);
        hash.Add(e.right);
        hash.Add(e.pivot);
        hash.Add(e.pixelOffset);
        hash.Add(e.maskWidth);
        hash.Add(e.maskHeight);
        hash.Add(e.texture->width());
        hash.Add(e.texture->height());
        hash.Add(e.texture->data().data(), e.texture->data().size() * sizeof(engine::Color32));
    }
    return hash.h;
}

uint64_t CutHash(int cols, int rows, const engine::Texture& tab, int base, const engine::Texture& picture,
                 uint32_t seed) {
    engine::RandomGenerator random(seed);
    std::vector<game::PuzzleElement> grid;
    const engine::Vector2 ratio = game::PieceCutter::GeneratePuzzlePieces(cols, rows, tab, base, picture, random, grid);
    return GridHash(ratio, grid);
}

}  // namespace

TEST(PieceBytes, EveryPieceIsByteForByteWhatTheFirstCutterMade) {
    const auto realTab = tabgen::MakeTab();   // 80 x 40, the game's
    const auto tallTab = NoiseTab(8, 12, 3);  // taller than half the room beside it: blanks meet in the corners
    const auto noiseTab = NoiseTab(13, 9, 4);
    struct Case {
        const char* what;
        int cols, rows;
        std::shared_ptr<engine::Texture> tab;
        int base;
        std::shared_ptr<engine::Texture> picture;
        uint32_t seed;
        uint64_t want;
    };
    const auto balloons = GamePicture("balloons"), chelsea = GamePicture("chelsea"), coffee = GamePicture("coffee"),
               brick = GamePicture("brick");
    ASSERT_TRUE(balloons && chelsea && coffee && brick);
    const Case cases[] = {
        // the levels' own grids and base size: fewer picture pixels than mask pixels
        {"balloons 3x3", 3, 3, realTab, 200, balloons, 11, 0xe74705ac7f3f05aaull},
        {"chelsea 3x3", 3, 3, realTab, 200, chelsea, 12, 0xdd6e8c0159022b58ull},
        {"coffee 4x4", 4, 4, realTab, 200, coffee, 13, 0xd8df481dcaa74995ull},
        {"brick 7x5", 7, 5, realTab, 200, brick, 14, 0x563a9dae88ee2052ull},
        {"balloons 35x35", 35, 35, realTab, 200, balloons, 15, 0x42e579910739720aull},
        {"chelsea 2x35", 2, 35, realTab, 320, chelsea, 16, 0xcdbc1c6aa3c971b4ull},
        {"coffee 35x2", 35, 2, realTab, 160, coffee, 17, 0xa61a5c47ee72cdfeull},
        // one picture pixel per mask pixel, and more than one
        {"noise 1:1", 4, 3, realTab, 160, NoisePicture(4 * 160, 3 * 160, 1), 18, 0xf41efae9ee4e89ceull},
        {"noise 2:1", 3, 2, realTab, 160, NoisePicture(3 * 320, 2 * 320, 2), 19, 0xdf7b343c575a4c2aull},
        {"noise 1.5:1", 5, 4, noiseTab, 40, NoisePicture(300, 240, 3), 20, 0x5577d6241d83cfabull},
        {"noise 1:2.5", 6, 7, noiseTab, 50, NoisePicture(120, 140, 4), 21, 0x36caba6e2859f4b8ull},
        // tall tabs whose blanks overlap at the corners of a piece
        {"tall tab 1:1", 6, 6, tallTab, 16, NoisePicture(96, 96, 5), 22, 0x8027cb3a6c4f9cddull},
        {"tall tab 1:3", 9, 8, tallTab, 24, NoisePicture(72, 64, 6), 23, 0x5c9513fdd8c38ac9ull},
        {"tall tab 2:1", 5, 5, tallTab, 20, NoisePicture(200, 200, 7), 24, 0x7fbec6e9a5db2b3dull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t got = CutHash(c.cols, c.rows, *c.tab, c.base, *c.picture, c.seed);
        EXPECT_EQ(got, c.want) << std::hex << "0x" << got;
    }
}

// The cut spread over many calls (one piece each, as the slices of a frame would take them) makes the same pieces.
TEST(PieceBytes, ACutSpreadOverCallsMakesTheSameBytesAsOneCut) {
    const auto tab = tabgen::MakeTab();
    const auto picture = NoisePicture(4 * 160, 3 * 160, 1);
    engine::RandomGenerator random(18);
    std::vector<game::PuzzleElement> grid;
    game::PieceCutter cutter(4, 3, *tab, 160, *picture, random, grid);
    int calls = 0;
    float progress = cutter.progress();
    EXPECT_EQ(progress, 0.0f);
    while (!cutter.CutFor(0)) {
        ++calls;
        EXPECT_GT(cutter.progress(), progress);
        progress = cutter.progress();
    }
    EXPECT_EQ(calls, 11) << "one piece a call";
    EXPECT_EQ(cutter.progress(), 1.0f);
    EXPECT_EQ(GridHash(cutter.ratio(), grid), 0xf41efae9ee4e89ceull) << "the noise 1:1 case of the table above";
}
