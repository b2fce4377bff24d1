#pragma once
#include <cstdint>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"

namespace engine {

// xorshift128 generator; one per engine instance, reached through the static facade.
class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0x2545F491u) { InitState(seed); }
    void InitState(uint32_t seed);
    uint32_t NextU32();
    // [0, 1]
    float value();
    // [a, b) for integers; a when the range is empty
    int Range(int a, int b);
    // [a, b] for floats
    float Range(float a, float b);
    Quaternion rotation();
    Vector2 insideUnitCircle();

private:
    uint32_t s_[4]{};
};

// The running engine's generator. The engine binds its generator here while it runs (core knows no engine); with
// nothing bound, a generator of this process answers.
class Random {
public:
    // Returns the generator bound before, so that a nested engine can put it back.
    static RandomGenerator* Bind(RandomGenerator* generator);
    static void InitState(int seed);
    static float value();
    static int Range(int a, int b);
    static float Range(float a, float b);
    static Quaternion rotation();
    static Vector2 insideUnitCircle();
};

}  // namespace engine
