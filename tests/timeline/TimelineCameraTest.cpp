#include <gtest/gtest.h>

#include "game/story/timeline/Timeline.h"

using engine::Vector3;
using game::CameraPose;
using game::Timeline;

namespace {

CameraPose At(Vector3 p, float fov = 60) {
    CameraPose c;
    c.position = p;
    c.fieldOfView = fov;
    return c;
}

Timeline::Shot Shot(float at, Vector3 position, float blend, float fov = 60) {
    Timeline::Shot s;
    s.at = at;
    s.position = position;
    s.lookAt = position + Vector3{0, 0, 1};
    s.fieldOfView = fov;
    s.blend = blend;
    return s;
}

}  // namespace

// Cuts hold a shot exactly; blends ease in over their time (a quarter of the way in is 0.15625 of the distance);
// the last seconds ease back to where the gameplay camera is now, and the end is exactly there.
TEST(TimelineCamera, CutsBlendsAndTheReturnAtKnownTimes) {
    Timeline t;
    t.length = 6;
    t.returnBlend = 1;
    t.shots = {Shot(0, {0, 0, 0}, 0, 40), Shot(2, {8, 0, 0}, 1, 60), Shot(4, {0, 4, 0}, 0)};
    const CameraPose start = At({-5, 1, -5});
    const CameraPose gameplay = At({0, 0, 10}, 70);

    struct Case {
        float t;
        Vector3 position;
        float fov;
    } cases[] = {
        {0.0f, {0, 0, 0}, 40}, {1.99f, {0, 0, 0}, 40}, {2.0f, {0, 0, 0}, 40},  {2.25f, {1.25f, 0, 0}, 43.125f},
        {2.5f, {4, 0, 0}, 50}, {3.0f, {8, 0, 0}, 60},  {3.9f, {8, 0, 0}, 60},  {4.0f, {0, 4, 0}, 60},
        {5.0f, {0, 4, 0}, 60}, {5.5f, {0, 2, 5}, 65},  {6.0f, {0, 0, 10}, 70}, {9.0f, {0, 0, 10}, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const CameraPose p = t.CameraAt(c.t, start, gameplay);
        EXPECT_NEAR(p.position.x, c.position.x, 1e-4);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-4);
        EXPECT_NEAR(p.position.z, c.position.z, 1e-4);
        EXPECT_NEAR(p.fieldOfView, c.fov, 1e-3);
    }
}

// Before its first shot the cutscene camera stands where the gameplay camera stood; a blended first shot comes
// from there.
TEST(TimelineCamera, FirstShotBlendsFromTheGameplayCamera) {
    Timeline t;
    t.length = 4;
    t.shots = {Shot(1, {4, 0, 0}, 2)};
    const CameraPose start = At({0, 0, 0});
    const CameraPose gameplay = At({100, 100, 100});
    EXPECT_NEAR(t.CameraAt(0.5f, start, gameplay).position.x, 0, 1e-5);
    EXPECT_NEAR(t.CameraAt(2.0f, start, gameplay).position.x, 2, 1e-4);
    EXPECT_NEAR(t.CameraAt(3.5f, start, gameplay).position.x, 4, 1e-5);
    // a shot looks where it was told to
    const auto forward = t.CameraAt(3.5f, start, gameplay).rotation * Vector3{0, 0, 1};
    EXPECT_NEAR(forward.z, 1, 1e-4);
}
