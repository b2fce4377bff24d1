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

// The same floats times 2^16, from b * 257 (the byte twice over, which one byte shuffle makes from packed pixels):
// b * 257 is the exact head and its product with about 1 / 65535 the tail, so again one rounding lands on
// 65536 * (b / 255.0f) for every byte. Scaling by a power of two changes no rounding, so lerps done at this scale
// give exactly 2^16 times the plain floats, and the scale folds into the final multiplication by 255.
inline constexpr float kScaledUnit = 65536.0f;
inline constexpr float kTailOf257 = 0x1.0001p-16f;

inline float ScaledUnitOf257(float b257) {
    return b257 + b257 * kTailOf257;
}

#if defined(__SSE2__)
inline __m128 UnitOf(__m128 b) {
    return _mm_add_ps(_mm_mul_ps(b, _mm_set1_ps(kInv255Head)), _mm_mul_ps(b, _mm_set1_ps(kInv255Tail)));
}
#endif

}  // namespace game::pixelmath
