/*
 * Scalar helpers for clamping, interpolation, wrapping, angles in degrees, rounding and damped
 * motion. They build on each other: the clamped interpolations limit t through Clamp01, PingPong
 * and DeltaAngle wrap through Repeat, and the conversions to int end in SaturateToInt. Nothing is
 * stored here; SmoothDamp's velocity belongs to the caller.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the gap between 1 and the next float.
inline constexpr float Epsilon = 1.175494351e-38f;

inline float Clamp(float v, float lo, float hi) {
    // NaN fails both comparisons and comes back unchanged.
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    // Equal ends give 0 instead of a division by zero.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// t - floor(t / length) * length, clamped into [0, length]
inline float Repeat(float t, float length) {
    // Using floor wraps negatives upwards: t = -30 with length 360 gives 330. The clamp catches
    // rounding at the ends.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // For t = 5 and length 3, Repeat leaves 5 and the result is 3 - |5 - 3| = 1, on the way back
    // down.
    return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 10 to 350, Repeat gives 340, which becomes -20: the short way round.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot and lets callers compare for equality on
    // arrival.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000. The Epsilon term keeps it
    // above zero, so that 0 equals 0 under the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as the game's counters expect.
inline float Round(float v) {
    return std::nearbyint(v);
}
// A float beyond int's range (or NaN) has no int: the conversion saturates, NaN becomes 0.
inline int SaturateToInt(float v) {
    if (!(v == v)) return 0;
    // The largest int has no exact float, so the test is against 2^31; casting a value outside
    // int's range is undefined.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
inline int RoundToInt(float v) {
    return SaturateToInt(std::nearbyint(v));
}
inline int FloorToInt(float v) {
    return SaturateToInt(std::floor(v));
}
inline int CeilToInt(float v) {
    return SaturateToInt(std::ceil(v));
}

// Critically damped spring towards target; velocity is carried between calls.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = INFINITY) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A polynomial approximation of exp(-x), the decay over this step.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; target is then shifted to match, and originalTo
    // keeps the real goal for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has reached or passed the goal: it lands there exactly and the velocity
    // drops to 0. The deltaTime test avoids 0 / 0.
    if ((originalTo - current > 0.0f) == (out > originalTo)) {
        out = originalTo;
        velocity = deltaTime > 0.0f ? (out - originalTo) / deltaTime : 0.0f;
    }
    return out;
}

}  // namespace engine::Mathf
