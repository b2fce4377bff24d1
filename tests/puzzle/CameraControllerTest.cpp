/*
 * Drives a camera controller through simulated mouse and touch input and checks the zoom size and
 * position it gives the camera. The fixture adds the component to its own camera and runs a frame,
 * so every limit tested here is relative to that starting view. Tests set input first and then run
 * frames, because the controller reacts as frames pass.
 */
#include "PuzzleTestSupport.h"
#include "game/puzzle/game/CameraController.h"

namespace puzzle_test {
namespace {

struct CameraControl : PuzzleFixture {
    CameraController* cs = nullptr;
    CameraControl() {
        cs = camera->gameObject().AddComponent<CameraController>();
        engine.Frame(kFrame);  // Start records the initial view
    }
    // Press and release each get a frame of their own, so the controller sees both changes.
    void Click() {
        Press(true);
        engine.Frame(kFrame);
        Press(false);
        engine.Frame(kFrame);
    }
};

TEST_F(CameraControl, DoubleClickZoomsInAtThePointerAndBackOut) {
    EXPECT_FLOAT_EQ(cs->initialZoom, 5);
    Pointer({2, 1, 0});
    Click();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);  // one click is no zoom
    Click();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 2);  // initial + nearest limit (-3)
    EXPECT_NEAR(camera->transform().position().x, 2, 1e-4);
    EXPECT_NEAR(camera->transform().position().y, 1, 1e-4);
    // Waiting longer than the 0.3 s double-click window makes the next click the first of a new
    // pair.
    engine.RunFor(0.5f, kFrame);
    Click();
    Click();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);

    // two clicks further apart than 0.3 s are two single clicks
    engine.RunFor(0.5f, kFrame);
    Click();
    engine.RunFor(0.35f, kFrame);
    Click();
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);
}

TEST_F(CameraControl, SpreadingTwoFingersZoomsInWithinTheLimits) {
    cs->doubleClickZooming = false;
    // each frame the fingers were 100 pixels apart and are 200 apart now
    auto spread = [&](float by) {
        // For by = 100 the deltas are -50 and +50, so the fingers came from x = 640 and 740 and
        // now stand at 590 and 790.
        engine.input().SetTouches({Touch{0, {590, 360}, {-by / 2, 0}, 1, TouchPhase::Moved},
                                   Touch{1, {790, 360}, {by / 2, 0}, 1, TouchPhase::Moved}});
        engine.Frame(kFrame);
    };
    spread(100);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 4);
    for (int i = 0; i < 10; ++i) spread(100);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 2);  // initial + nearest limit (-3)
    for (int i = 0; i < 3; ++i) spread(-1000);     // pinching together zooms out
    EXPECT_FLOAT_EQ(camera->orthographicSize, 8);  // initial + farthest limit (3)
}

TEST_F(CameraControl, DraggingTheViewStopsAtThePanLimits) {
    cs->doubleClickZooming = false;
    Pointer({0, 0, 0});
    Press(true);
    engine.Frame(kFrame);
    engine.input().SetPointer(Screen({-1, 0, 0}));
    engine.Frame(kFrame);
    EXPECT_TRUE(cs->inMovement);
    EXPECT_NEAR(camera->transform().position().x, 1, 1e-3);  // the picture follows the finger
    Vector2 finger = Screen({-1, 0, 0});
    // The finger travels 1200 pixels left and down, so the camera moves right and up until the
    // limits stop it at 10 and 8.
    for (int i = 0; i < 60; ++i) {
        finger = finger - Vector2{20, 20};
        engine.input().SetPointer(finger);
        engine.Frame(kFrame);
    }
    EXPECT_NEAR(camera->transform().position().x, 10, 1e-3);
    EXPECT_NEAR(camera->transform().position().y, 8, 1e-3);
    Press(false);
    engine.Frame(kFrame);
    EXPECT_FALSE(cs->inMovement);
    // The position is compared with no frame in between, so this call must restore the view at
    // once.
    cs->ReturnCamera(true);
    EXPECT_EQ(camera->transform().position(), (Vector3{0, 0, -10}));
}

TEST_F(CameraControl, WithoutACameraTheMainOneIsTakenAndTheLogSaysSo) {
    auto* other = GameObject::Create("Rig");
    // Capturing starts before the component exists, so a message logged while it is added or
    // started is caught.
    auto cap = LogCapture::Start();
    auto* c = other->AddComponent<CameraController>();
    engine.Frame(kFrame);
    EXPECT_TRUE(
        cap->Contains("There's no <i>camera</i> attached/assigned for <b>CameraController<b> component of "
                      "Rig. We'll use first found Main Camera."));
    cap->Stop();
    EXPECT_EQ(c->controlledCamera.get(), camera);
}

}  // namespace
}  // namespace puzzle_test
