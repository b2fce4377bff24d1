#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "engine/graphics/PixelBuffer.h"
#include "engine/scene/Engine.h"

using engine::Color32;
using engine::PixelArena;
using engine::PixelBuffer;

namespace {

constexpr size_t kPixels = 300 * 300;  // 360 KB a buffer: a batch of them is worth a block

uintptr_t At(const PixelBuffer& b) {
    return reinterpret_cast<uintptr_t>(b.data());
}

void Fill(PixelBuffer& b, uint8_t v) {
    for (Color32& p : b) p = {v, v, v, v};
}

bool Holds(const PixelBuffer& b, uint8_t v) {
    for (const Color32& p : b)
        if (!(p == Color32{v, v, v, v})) return false;
    return true;
}

}  // namespace

// The buffers of a batch lie one after another in one block, each on a cache line, and they live on after the scope
// has closed and after their neighbours are gone (the address sanitizer sees any early release of the block).
TEST(PixelArena, TheBuffersOfABatchShareOneBlockAndOutliveItsScope) {
    const size_t room = PixelArena::RoundedSize(kPixels * sizeof(Color32));
    std::vector<PixelBuffer> batch;
    {
        PixelArena::Scope scope(room * 16);
        for (int i = 0; i < 16; ++i) {
            batch.emplace_back(kPixels);
            Fill(batch.back(), uint8_t(i));
        }
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        EXPECT_EQ(At(batch[i]) % PixelArena::kAlignment, 0u);
        if (i > 0) {
            EXPECT_EQ(At(batch[i]) - At(batch[i - 1]), room) << i;
        }
    }
    for (size_t i = 0; i < batch.size(); i += 2) batch[i] = PixelBuffer();
    for (size_t i = 1; i < batch.size(); i += 2) EXPECT_TRUE(Holds(batch[i], uint8_t(i))) << i;
    // A buffer of the batch may still grow: it moves to the heap and keeps its pixels.
    batch[1].resize(kPixels * 2, Color32{9, 9, 9, 9});
    EXPECT_TRUE(Holds(PixelBuffer(batch[1].begin(), batch[1].begin() + kPixels), 1));
    batch.clear();
}

// Past the batch's size, on another thread, outside any scope or for a batch too small for a block, buffers come
// from the heap and behave like any other.
TEST(PixelArena, BuffersOutsideTheBatchComeFromTheHeap) {
    const size_t room = PixelArena::RoundedSize(kPixels * sizeof(Color32));
    constexpr int kBatch = 12;  // buffers the block holds
    auto outside = [](uintptr_t at, uintptr_t block, size_t size) { return at < block || at >= block + size; };
    std::vector<PixelBuffer> kept;
    uintptr_t block = 0;
    {
        PixelArena::Scope scope(room * kBatch);
        kept.emplace_back(kPixels, Color32{0, 0, 0, 0});
        block = At(kept.back());
        PixelBuffer elsewhere;
        std::thread([&] { elsewhere = PixelBuffer(kPixels, Color32{7, 7, 7, 7}); }).join();
        EXPECT_TRUE(outside(At(elsewhere), block, room * kBatch));
        {
            PixelArena::Scope small(1024);  // too small for a block of its own: the batch around it goes on
            kept.emplace_back(kPixels, Color32{1, 0, 0, 0});
            EXPECT_EQ(At(kept[1]) - At(kept[0]), room);
        }
        for (int i = 2; i < kBatch + 4; ++i) kept.emplace_back(kPixels, Color32{uint8_t(i), 0, 0, 0});
        for (int i = kBatch; i < kBatch + 4; ++i) EXPECT_TRUE(outside(At(kept[i]), block, room * kBatch)) << i;
        EXPECT_TRUE(Holds(elsewhere, 7));
    }
    PixelBuffer after(kPixels, Color32{1, 2, 3, 4});
    EXPECT_TRUE(outside(At(after), block, room * kBatch));
    EXPECT_EQ(At(after) % PixelArena::kAlignment, 0u);
    for (int i = 0; i < kBatch + 4; ++i) EXPECT_EQ(kept[i].back().r, uint8_t(i)) << i;
    // Buffers of a batch may be released on another thread.
    std::thread([moved = std::move(kept)]() mutable { moved.clear(); }).join();
}

// A block whose buffers are all gone is kept for a later batch that fills at least half of it; a batch much smaller
// takes a block of its own. Two blocks are kept, as a cut takes two (masks and pixels).
TEST(PixelArena, BlocksGivenBackServeLaterBatchesOfAboutTheirSize) {
    PixelArena::ReleaseKept();
    constexpr size_t kBig = 1000 * 1000;  // 4 MB a buffer
    auto batch = [&](int buffers, uint8_t v) {
        std::vector<PixelBuffer> b;
        PixelArena::Scope scope(PixelArena::RoundedSize(kBig * sizeof(Color32)) * buffers);
        for (int i = 0; i < buffers; ++i) {
            b.emplace_back(kBig);
            Fill(b.back(), v);
        }
        return b;
    };
    auto first = batch(8, 1);
    const uintptr_t large = At(first[0]);
    first.clear();
    auto small = batch(2, 2);
    const uintptr_t smaller = At(small[0]);
    EXPECT_NE(smaller, large);  // the kept block is more than twice what it needs
    small.clear();
    auto again = batch(7, 3);  // at least half of the first block: taken again
    EXPECT_EQ(At(again[0]), large);
    for (const PixelBuffer& b : again) EXPECT_TRUE(Holds(b, 3));
    auto alongside = batch(2, 4);  // while the first block is in use, the small one is still kept
    EXPECT_EQ(At(alongside[0]), smaller);
    again.clear();
    alongside.clear();
    PixelArena::ReleaseKept();
}

// Two open batches filled by turns: each buffer lands in the block of the scope in use, and a scope too small for a
// block allocates as things stood when it opened (here: from the heap), not from the block in use before it.
TEST(PixelArena, ABatchInUseTakesItsOwnBlock) {
    const size_t room = PixelArena::RoundedSize(kPixels * sizeof(Color32));
    auto within = [&](const PixelBuffer& p, const PixelBuffer& first) {
        return At(p) >= At(first) && At(p) < At(first) + room * 16;
    };
    std::vector<PixelBuffer> a, b, c;
    {
        const PixelArena::Scope tiny(1024), first(room * 16), second(room * 16);
        for (int i = 0; i < 4; ++i) {
            {
                const PixelArena::Scope::Use use(first);
                a.emplace_back(kPixels);
            }
            {
                const PixelArena::Scope::Use use(tiny);
                c.emplace_back(kPixels);
            }
            b.emplace_back(kPixels);  // the scope opened last is current again
        }
    }
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(At(a[i]) - At(a[i - 1]), room) << i;
        EXPECT_EQ(At(b[i]) - At(b[i - 1]), room) << i;
    }
    for (const PixelBuffer& p : c) EXPECT_FALSE(within(p, a[0]) || within(p, b[0]));
}

// Kept blocks serve the cuts of the scene being built; once it is up, those it did not take are given back, so that
// a scene without pictures to cut (the menu) holds none.
TEST(PixelArena, KeptBlocksLastUntilTheNextSceneIsUp) {
    PixelArena::ReleaseKept();
    engine::Engine engine{engine::EngineOptions{nullptr, 1}};
    const size_t bytes = PixelArena::RoundedSize(kPixels * sizeof(Color32)) * 16;
    std::vector<PixelBuffer> pieces;
    auto cut = [&] {
        PixelArena::Scope scope(bytes);
        for (int i = 0; i < 16; ++i) pieces.emplace_back(kPixels);
    };
    engine.RegisterScene("Puzzle", 0, cut);
    engine.RegisterScene("Menu", 1, [] {});
    engine.LoadSceneNow("Puzzle");
    engine.Frame(1.0f / 60);
    const uintptr_t block = At(pieces[0]);
    pieces.clear();
    EXPECT_EQ(PixelArena::KeptBytes(), bytes);
    engine.LoadSceneNow("Puzzle");  // the scene's own cut takes the kept block again
    EXPECT_EQ(At(pieces[0]), block);
    EXPECT_EQ(PixelArena::KeptBytes(), 0u);
    pieces.clear();
    EXPECT_EQ(PixelArena::KeptBytes(), bytes);
    engine.LoadSceneNow("Menu");
    EXPECT_EQ(PixelArena::KeptBytes(), 0u);
}
