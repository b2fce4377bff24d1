/*
 * Checks rounding, angles, rotations, boxes and random numbers against values worked out by hand,
 * with many cases placed right at an edge. Rotations are mostly checked by what they do to a
 * vector or by the angle between them, not by their components. The random tests compare two
 * sequences started from the same seed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Bounds.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "tests/support/VectorNear.h"

using namespace engine;

namespace {

using dvtest::ExpectNear;

TEST(Mathf, RoundToIntHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    for (auto c :
         {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{-0.5f, 0}, Case{-1.5f, -2}, Case{2.6f, 3}, Case{-2.4f, -2}})
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
}

// A float with no int (NaN, beyond range) must not reach the undefined cast: pictures and saved numbers feed these.
TEST(Mathf, ToIntConversionsSaturateAndTakeNaNAsZero) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int round, floor, ceil;
    };
    // 2147483648 is one above kMax and is what kMax becomes as a float, so a test for greater than
    // that float would let it through to the cast. Its negative is exactly kMin and fits. 16777216
    // is 2 to the 24th, where floats stop holding every whole number, and must come back
    // unchanged.
    for (auto c :
         {Case{nan, 0, 0, 0}, Case{inf, kMax, kMax, kMax}, Case{-inf, kMin, kMin, kMin}, Case{1e30f, kMax, kMax, kMax},
          Case{-1e30f, kMin, kMin, kMin}, Case{2147483648.0f, kMax, kMax, kMax}, Case{-2147483648.0f, kMin, kMin, kMin},
          Case{-2.5f, -2, -3, -2}, Case{16777216.0f, 16777216, 16777216, 16777216}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
    }
}

TEST(Mathf, RepeatAndDeltaAngle) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350);
    // The turn from 10 to 350 is 340 degrees, which wraps to -20, the shorter way; a half turn
    // stays at +180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
}

TEST(Quaternion, EulerTurnsZThenXThenY) {
    // z first: (1,0,0) -> (0,1,0); then x 90: (0,1,0) -> (0,0,1); then y 90: (0,0,1) -> (1,0,0)
    Quaternion q = Quaternion::Euler(90, 90, 90);
    ExpectNear(q * Vector3{1, 0, 0}, {1, 0, 0});
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
}

TEST(Quaternion, EulerAnglesRoundTripInZeroTo360) {
    for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 5, 270}, Vector3{0, 359, 1}, Vector3{45, 180, 90}}) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Different angle triples can describe one rotation, so the two rotations are compared
        // instead of the triples.
        float d = Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e));
        EXPECT_LT(d, 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    ExpectNear(Quaternion::Euler(-10, 0, 0).eulerAngles(), {350, 0, 0}, 1e-3f);
}

TEST(Quaternion, LookRotationFacesTarget) {
    Vector3 dir = Vector3{1, 0, 1}.normalized();
    ExpectNear(Quaternion::LookRotation(dir) * Vector3::forward(), dir);
    ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 0, 1});
}

TEST(Bounds, TouchingBoxesIntersect) {
    // The arguments are centre and size: a ends at x = 1, where b begins, while c begins at 1.01.
    Bounds a({0, 0, 0}, {2, 2, 2}), b({2, 0, 0}, {2, 2, 2}), c({2.01f, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(a.Intersects(b));
    EXPECT_FALSE(a.Intersects(c));
}

TEST(Random, RangesAndDeterminism) {
    RandomGenerator a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int r = a.Range(3, 7);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 7);
        EXPECT_EQ(r, b.Range(3, 7));
        float f = a.Range(-1.0f, 1.0f);
        // b draws too, to stay in step with a; otherwise the next integers would come from
        // different places in the sequence.
        b.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(a.Range(5, 5), 5);
    Quaternion q = a.rotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
}

}  // namespace

namespace {

TEST(Random, FacadeUsesTheRunningEnginesGenerator) {
    Engine a{EngineOptions{nullptr, 99}};
    int first = Random::Range(0, 1000000);
    // Seeding again with the engine's own seed restarts the sequence, so the first draw comes
    // back.
    Random::InitState(99);
    EXPECT_EQ(Random::Range(0, 1000000), first);
    float f = Random::Range(2.0f, 3.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LE(f, 3.0f);
}

}  // namespace
