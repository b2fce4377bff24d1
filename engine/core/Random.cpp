/*
 * Produces pseudo-random numbers, rotations and points from four words of state, and routes the
 * static calls to one generator. Every draw goes through NextU32, so the same seed and the same
 * order of calls repeat the same results.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <utility>

namespace engine {

void RandomGenerator::InitState(uint32_t seed) {
    // splitmix to spread the seed over the four words; never all zero
    uint64_t z = seed;
    for (auto& w : s_) {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t t = z;
        t = (t ^ (t >> 30)) * 0xBF58476D1CE4E5B9ull;
        t = (t ^ (t >> 27)) * 0x94D049BB133111EBull;
        w = static_cast<uint32_t>(t ^ (t >> 31));
    }
    if (!(s_[0] | s_[1] | s_[2] | s_[3])) s_[0] = 1;
}

uint32_t RandomGenerator::NextU32() {
    uint32_t t = s_[3];
    uint32_t s = s_[0];
    // The words move along one place; the outgoing s_[3], held in t, is mixed with the newest.
    s_[3] = s_[2];
    s_[2] = s_[1];
    s_[1] = s;
    t ^= t << 11;
    t ^= t >> 8;
    s_[0] = t ^ s ^ (s >> 19);
    return s_[0];
}

float RandomGenerator::value() {
    // 23 bits fit a float exactly, and both 0 and 1 can come out.
    return static_cast<float>(NextU32() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
}

int RandomGenerator::Range(int a, int b) {
    if (b <= a) return a;
    // Taken in 64 bits because b - a can overflow an int. Range(3, 7) has span 4, so a draw of 10
    // gives 3 + 2 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(NextU32() % span));
}

float RandomGenerator::Range(float a, float b) {
    return a + (b - a) * value();
}

Quaternion RandomGenerator::rotation() {
    // Shoemake's method: uniform over the unit sphere of quaternions
    float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)}.normalized();
}

Vector2 RandomGenerator::insideUnitCircle() {
    // The square root spreads points evenly by area; without it they would crowd at the centre.
    float r = std::sqrt(value()), t = value() * 2.0f * Mathf::PI;
    return {r * std::cos(t), r * std::sin(t)};
}

namespace {
RandomGenerator* gBound = nullptr;
RandomGenerator& Gen() {
    static RandomGenerator unbound;
    return gBound ? *gBound : unbound;
}
}  // namespace

RandomGenerator* Random::Bind(RandomGenerator* generator) {
    // The pointer is not owned, so it must be unbound before its generator is destroyed.
    return std::exchange(gBound, generator);
}
void Random::InitState(int seed) {
    Gen().InitState(static_cast<uint32_t>(seed));
}
float Random::value() {
    return Gen().value();
}
int Random::Range(int a, int b) {
    return Gen().Range(a, b);
}
float Random::Range(float a, float b) {
    return Gen().Range(a, b);
}
Quaternion Random::rotation() {
    return Gen().rotation();
}
Vector2 Random::insideUnitCircle() {
    return Gen().insideUnitCircle();
}

}  // namespace engine
