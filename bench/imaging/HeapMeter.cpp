#include "bench/imaging/HeapMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation carries its size in a small header, so that delete can count it off.
namespace {
std::atomic<size_t> gCurrent{0}, gPeak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* Take(size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    size_t now = gCurrent.fetch_add(n) + n;
    size_t peak = gPeak.load();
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
}  // namespace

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
    gPeak.store(gCurrent.load());
}
}  // namespace heapmeter
