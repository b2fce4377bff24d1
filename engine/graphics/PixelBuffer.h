#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// Where pixel buffers get their memory. Ordinarily each buffer is its own heap block. While a PixelArena::Scope is
// open on a thread, the buffers allocated on that thread are carved out of one block taken for the whole batch
// (the pieces of a cut picture): one allocation instead of a thousand, and on Linux that block is backed by large
// pages, so that writing a hundred megabytes of new pixels does not take a page fault every four kilobytes.
// A block is given back when its last buffer is freed, so it suits buffers that live and die together. The last two
// blocks given back are kept for later batches of about their size: pictures are cut one after another, and memory
// new from the system is cleared by it page by page, which costs more than writing the pieces does. Once the next
// scene is up, the kept blocks it did not take are given back, so that leaving puzzle mode leaves no pieces' memory
// behind. A single buffer of 32 MiB or more gets large pages of its own.
class PixelArena {
public:
    // Every allocation starts on a cache line; this much sits in front of it to find its way home.
    static constexpr size_t kAlignment = 64;

    class Scope {
    public:
        // `bytes` is what the batch will take, each buffer's size rounded up by RoundedSize. Buffers beyond it, and
        // every buffer when the block cannot be had, come from the heap as usual.
        explicit Scope(size_t bytes);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // Makes an open scope the current one again for its lifetime, so that two batches can be filled by turns
        // (each piece's mask, then its pixels, while the mask is still in cache).
        class Use {
        public:
            explicit Use(const Scope& scope);
            ~Use();
            Use(const Use&) = delete;
            Use& operator=(const Use&) = delete;

        private:
            struct Block* previous_;
        };

    private:
        struct Block* block_ = nullptr;
        Block* outer_ = nullptr;
    };

    // The room a buffer of `bytes` takes in a block.
    static size_t RoundedSize(size_t bytes) { return kAlignment + (bytes + kAlignment - 1) / kAlignment * kAlignment; }

    static void* Allocate(size_t bytes);
    static void Free(void* p) noexcept;

    // Gives the kept blocks back to the system (after a scene load, when memory runs short, or to measure a batch
    // from nothing), and what they hold.
    static void ReleaseKept() noexcept;
    static size_t KeptBytes() noexcept;
};

// Hands out storage without setting it: a buffer sized with it holds unset pixels until they are written. Results
// that overwrite every pixel are built in it, so a large picture is not cleared only to be overwritten.
template <typename T>
struct UnsetAllocator {
    using value_type = T;
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(PixelArena::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { PixelArena::Free(p); }
    template <typename U>
    bool operator==(const UnsetAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

using PixelBuffer = std::vector<Color32, UnsetAllocator<Color32>>;

}  // namespace engine
