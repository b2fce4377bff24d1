#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "engine/graphics/PixelBuffer.h"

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
        if (i > 0) EXPECT_EQ(At(batch[i]) - At(batch[i - 1]), room) << i;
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
