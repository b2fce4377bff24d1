/*
 * Replaces the global operator new and delete of the program to count the bytes held and their
 * peak. Each block stores its requested size ahead of the pointer handed out, and the matching
 * delete reads it back, so headers and rounding are not counted.
 */
#include "bench/imaging/HeapMeter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation carries its size in a small header, so that delete can count it off; aligned ones too, which
// pixel buffers use.
namespace {
// Constant-initialised, so allocations made by other static objects before main are counted
// correctly.
std::atomic<size_t> gCurrent{0}, gPeak{0};
// A full alignment unit, so the pointer after the header stays aligned for ordinary types.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Take(size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    size_t now = gCurrent.fetch_add(n) + n;
    size_t peak = gPeak.load();
    // A failed exchange reloads `peak`, so the loop ends once this thread's value is stored or
    // another thread has stored a higher one.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + kHeader;
}
void Give(void* p) {
    if (!p) return;
    char* base = static_cast<char*>(p) - kHeader;
    gCurrent.fetch_sub(*reinterpret_cast<size_t*>(base));
    std::free(base);
}

// Aligned blocks keep their size just in front of the pointer handed out; the alignment comes back with delete.
void* TakeAligned(size_t n, std::align_val_t al) {
    const size_t a = std::max(static_cast<size_t>(al), kHeader);
    // One unit in front holds the size, and the total is rounded up to a multiple of `a`, as
    // aligned_alloc asks: n = 100 with a = 64 gives 227 / 64 * 64 = 192, leaving 128 bytes for the
    // caller.
    void* p = std::aligned_alloc(a, (n + a + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    char* user = static_cast<char*>(p) + a;
    reinterpret_cast<size_t*>(user)[-1] = n;
    size_t now = gCurrent.fetch_add(n) + n;
    size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return user;
}
void GiveAligned(void* p, std::align_val_t al) {
    if (!p) return;
    // Must match the sum in TakeAligned, or the start of the block would be missed.
    const size_t a = std::max(static_cast<size_t>(al), kHeader);
    char* user = static_cast<char*>(p);
    gCurrent.fetch_sub(reinterpret_cast<size_t*>(user)[-1]);
    std::free(user - a);
}
}  // namespace

void* operator new(size_t n, std::align_val_t al) {
    return TakeAligned(n, al);
}
void* operator new[](size_t n, std::align_val_t al) {
    return TakeAligned(n, al);
}
void operator delete(void* p, std::align_val_t al) noexcept {
    GiveAligned(p, al);
}
void operator delete[](void* p, std::align_val_t al) noexcept {
    GiveAligned(p, al);
}
void operator delete(void* p, size_t, std::align_val_t al) noexcept {
    GiveAligned(p, al);
}
void operator delete[](void* p, size_t, std::align_val_t al) noexcept {
    GiveAligned(p, al);
}

void* operator new(size_t n) {
    return Take(n);
}
void* operator new[](size_t n) {
    return Take(n);
}
void operator delete(void* p) noexcept {
    Give(p);
}
void operator delete[](void* p) noexcept {
    Give(p);
}
void operator delete(void* p, size_t) noexcept {
    Give(p);
}
void operator delete[](void* p, size_t) noexcept {
    Give(p);
}

namespace heapmeter {
size_t current() {
    return gCurrent.load();
}
size_t peak() {
    return gPeak.load();
}
void ResetPeak() {
    // The peak restarts from what is held now, not from zero.
    gPeak.store(gCurrent.load());
}
}  // namespace heapmeter
