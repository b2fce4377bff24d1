#include "engine/graphics/PixelBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/scene/Engine.h"

namespace engine {

struct Block {
    char* base = nullptr;
    size_t size = 0, used = 0;
    // One for the open scope, one for every buffer carved out of the block.
    std::atomic<size_t> holders{1};
};

namespace {

// Large pages are 2 MiB on the machines we run on; aligning the block to them lets the kernel use them throughout.
constexpr size_t kBlockAlignment = size_t(2) << 20;
// Below this a batch gains nothing from a block of its own.
constexpr size_t kSmallestBlock = size_t(4) << 20;
// A single buffer this large is mapped fresh by the C library every time (it keeps smaller ones for reuse), so every
// page of it is a page fault: large pages make those few.
constexpr size_t kLargeBuffer = size_t(32) << 20;

thread_local Block* tCurrent = nullptr;

// What sits in front of every buffer: the block it was carved from, or null for a heap block, and the alignment the
// heap block was taken with.
struct Header {
    Block* block;
    size_t alignment;
};
static_assert(sizeof(Header) <= PixelArena::kAlignment);

// Memory on a large-page boundary, with the hint to back it by large pages.
void* TakeLarge(size_t bytes) {
    void* p = ::operator new(bytes, std::align_val_t(kBlockAlignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without large pages the memory still works
#endif
    return p;
}

void Destroy(Block* b) noexcept {
    ::operator delete(b->base, std::align_val_t(kBlockAlignment));
    delete b;
}

// Blocks whose buffers are all gone, oldest first and without gaps, and what is kept at most: a batch of pieces has two
// blocks (masks and pixels), and no block larger than the largest picture is worth keeping.
constexpr size_t kKeptBlocks = 2;
constexpr size_t kLargestKept = size_t(256) << 20;
std::mutex gKeptMutex;
Block* gKept[kKeptBlocks] = {};

// A kept block that holds `bytes` without leaving more than half of itself unused, taken out of the list.
Block* TakeKept(size_t bytes) {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    Block** end = gKept + kKeptBlocks;
    Block** it = std::find_if(gKept, end, [&](Block* k) { return k && k->size >= bytes && k->size / 2 <= bytes; });
    if (it == end) return nullptr;
    Block* taken = *it;
    std::move(it + 1, end, it);
    end[-1] = nullptr;
    return taken;
}

void Keep(Block* b) noexcept {
    Block* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        Block** end = gKept + kKeptBlocks;
        if (end[-1]) {  // full: the oldest goes
            dropped = gKept[0];
            std::move(gKept + 1, end, gKept);
            end[-1] = b;
        } else {
            *std::find(gKept, end, nullptr) = b;
        }
    }
    if (dropped) Destroy(dropped);
}

// Gives back, once a scene is up, the kept blocks that its build did not take.
class KeptBlocksAfterSceneLoad : public Subsystem {
public:
    void OnSceneLoaded() override { PixelArena::ReleaseKept(); }
};

// Joins the running engine's frame, once per engine; posted, as a batch may be opened on any thread.
void WatchSceneLoads() {
    if (!Engine::hasCurrent()) return;
    Engine::current().Post([] {
        Engine& e = Engine::current();
        if (!e.GetSubsystem<KeptBlocksAfterSceneLoad>()) e.AddSubsystem(std::make_shared<KeptBlocksAfterSceneLoad>());
    });
}

void Release(Block* b) noexcept {
    if (b->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (b->size > kLargestKept) return Destroy(b);
    b->used = 0;
    Keep(b);
}

}  // namespace

PixelArena::Scope::Scope(size_t bytes) : outer_(tCurrent) {
    if (bytes < kSmallestBlock) return;
    if (Block* kept = TakeKept(bytes)) {
        kept->holders.store(1, std::memory_order_relaxed);
        block_ = tCurrent = kept;
        return;
    }
    WatchSceneLoads();
    void* base = nullptr;
    try {
        base = TakeLarge(bytes);
    } catch (const std::bad_alloc&) {
        return;  // the batch takes its memory from the heap, buffer by buffer
    }
    block_ = new Block;
    block_->base = static_cast<char*>(base);
    block_->size = bytes;
    tCurrent = block_;
}

PixelArena::Scope::~Scope() {
    if (!block_) return;
    tCurrent = outer_;
    Release(block_);
}

// A scope without a block of its own allocates as things stood when it opened.
PixelArena::Scope::Use::Use(const Scope& scope) : previous_(tCurrent) {
    tCurrent = scope.block_ ? scope.block_ : scope.outer_;
}

PixelArena::Scope::Use::~Use() {
    tCurrent = previous_;
}

void* PixelArena::Allocate(size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kAlignment) throw std::bad_alloc();
    const size_t room = RoundedSize(bytes);
    Block* b = tCurrent;
    char* at = nullptr;
    size_t alignment = kAlignment;
    if (b && b->size - b->used >= room) {
        at = b->base + b->used;
        b->used += room;
        b->holders.fetch_add(1, std::memory_order_relaxed);
    } else if (room >= kLargeBuffer) {
        b = nullptr;
        alignment = kBlockAlignment;
        at = static_cast<char*>(TakeLarge(room));
    } else {
        b = nullptr;
        at = static_cast<char*>(::operator new(room, std::align_val_t(kAlignment)));
    }
    *reinterpret_cast<Header*>(at) = {b, alignment};
    return at + kAlignment;
}

void PixelArena::ReleaseKept() noexcept {
    Block* kept[kKeptBlocks];
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        for (size_t i = 0; i < kKeptBlocks; ++i) kept[i] = std::exchange(gKept[i], nullptr);
    }
    for (Block* k : kept)
        if (k) Destroy(k);
}

size_t PixelArena::KeptBytes() noexcept {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    size_t bytes = 0;
    for (const Block* k : gKept)
        if (k) bytes += k->size;
    return bytes;
}

void PixelArena::Free(void* p) noexcept {
    if (!p) return;
    char* at = static_cast<char*>(p) - kAlignment;
    const Header h = *reinterpret_cast<Header*>(at);
    if (h.block)
        Release(h.block);
    else
        ::operator delete(at, std::align_val_t(h.alignment));
}

}  // namespace engine
