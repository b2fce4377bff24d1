#pragma once
// Small exact building blocks of the pixel loops.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace game::pixelmath {

// b / 255 for a whole b in 0..255, exactly as the float division gives it, without a division: 1 / 255 is split into
// a head of 12 significant bits, whose product with an 8-bit b is exact, and the tail; the single rounding of the
// sum then lands where the division's does, for every byte (all 256 are checked in the tests).
inline constexpr float kInv255Head = 0x1.01p-8f;
inline constexpr float kInv255Tail = 0x1.010102p-24f;

inline float UnitOf(float b) {
    return b * kInv255Head + b * kInv255Tail;
}

#if defined(__SSE2__)
inline __m128 UnitOf(__m128 b) {
    return _mm_add_ps(_mm_mul_ps(b, _mm_set1_ps(kInv255Head)), _mm_mul_ps(b, _mm_set1_ps(kInv255Tail)));
}
#endif

}  // namespace game::pixelmath
