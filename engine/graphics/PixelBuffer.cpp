#include "engine/graphics/PixelBuffer.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

void Release(Block* b) noexcept {
    if (b->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    ::operator delete(b->base, std::align_val_t(kBlockAlignment));
    delete b;
}

}  // namespace

PixelArena::Scope::Scope(size_t bytes) : outer_(tCurrent) {
    if (bytes < kSmallestBlock) return;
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
