#pragma once
// The one multiplication a cut does per pixel: a piece's alpha byte times its mask value.
#include <cstdint>

namespace game::maskmath {

// alpha / 255 * m, stored back as Color32::From would: clamped, halves to even (the 1.5 * 2^23 addition rounds like
// nearbyint without a library call). A mask value of 1 or more keeps the alpha.
inline uint8_t MaskedAlpha(uint8_t a, float m) {
    if (m >= 1.0f) return a;
    const float v = (a / 255.0f) * m;
    return v > 0.0f ? static_cast<uint8_t>(static_cast<int>((v * 255.0f + 12582912.0f) - 12582912.0f)) : 0;
}

// The same for a mask value k / 255 held as its byte k: a * k / 255 to the nearest whole number. The exact quotient
// is never within 1 / 510 of a half, and the float product above is off by far less, so both give the same byte
// for every pair (all 65,536 are checked in the tests), also for the value 1 - k / 255 held as 255 - k.
inline uint8_t Times(uint8_t a, uint8_t k) {
    const unsigned t = unsigned(a) * k + 128u;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace game::maskmath
