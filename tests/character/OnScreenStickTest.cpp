/*
 * Feeds touches, a mouse and a key into a small world and checks what the on-screen stick passes
 * to the player's controller, where its knob goes, and how the player and the follow camera react.
 * Input takes effect when a frame runs, so a test sets the fingers or the pointer, runs a frame
 * and only then reads the result. A press needs a frame of its own before the finger moves,
 * because the stick is taken where a touch begins. Finger positions are screen pixels, while the
 * knob is measured in canvas units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "packages/character/CameraFollow.h"
#include "packages/character/OnScreenStick.h"
#include "packages/character/ThirdPersonController.h"

using namespace engine;
using packages::character::CameraFollow;
using packages::character::OnScreenStick;
using packages::character::ThirdPersonController;

namespace {

constexpr float kFrame = 1.0f / 60;

// A floor, the player with its follow camera, and the stick in the bottom-left corner of a canvas drawn at twice
// its reference size, so that canvas units and screen pixels differ.
struct StickWorld : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 5}};
    GameObject* player = nullptr;
    ThirdPersonController* controller = nullptr;
    CameraFollow* follow = nullptr;
    OnScreenStick* stick = nullptr;
    RectTransform* knob = nullptr;
    GameObject* controls = nullptr;
    // The stick's centre on the screen and the knob's travel there: (100, 100) x 2 and 50 x 2 pixels.
    const Vector2 centre{200, 200};
    const float rim = 100;

    void SetUp() override {
        Engine::BuildScope scope(engine);
        engine.screenWidth = 1280;
        engine.screenHeight = 720;
        auto* floor = engine.CreateObject("Floor");
        // The box is 0.2 thick and centred at -0.1, which puts its top at height 0. It reaches 30
        // units each way, leaving room for the long walks below.
        floor->transform().SetPosition({0, -0.1f, 0});
        floor->AddComponent<BoxCollider>()->size = {60, 0.2f, 60};
        player = engine.CreateObject("Player");
        controller = player->AddComponent<ThirdPersonController>();
        auto* cam = engine.CreateObject("Camera");
        follow = cam->AddComponent<CameraFollow>();
        follow->target = &player->transform();
        follow->smoothTime = 0.05f;
        // This closes a loop: the camera follows the player, and the player walks relative to the
        // camera. The two steering tests at the end depend on it.
        controller->cameraTransform = &cam->transform();

        auto* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>()->Stretch();
        // 1280 / 640 and 720 / 360 both give 2, so width and height agree on the scale.
        canvas->AddComponent<Canvas>()->referenceResolution = {640, 360};
        controls = engine.CreateObject("Controls", &canvas->transform());
        controls->AddComponent<RectTransform>()->Stretch();
        auto* base = engine.CreateObject("Stick", &controls->transform());
        auto* rt = base->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->anchoredPosition = {100, 100};
        rt->sizeDelta = {100, 100};
        base->AddComponent<Image>();
        auto* k = engine.CreateObject("Knob", &base->transform());
        knob = k->AddComponent<RectTransform>();
        // The knob's anchoredPosition counts from the middle of the base: zero at rest, 50 units
        // at the rim.
        knob->sizeDelta = {40, 40};
        k->AddComponent<Image>();
        stick = base->AddComponent<OnScreenStick>();
        stick->controller = controller;
        stick->knob = knob;
        controller->onScreenStick = stick;
        controller->playerControls = controls;
    }

    // Hands over a list holding just this finger and runs no frame; the caller has to do that. The
    // method hides the type of the same name, hence the engine:: in front of it.
    void Touch(int finger, Vector2 at, TouchPhase phase) {
        engine::Touch t;
        t.fingerId = finger;
        t.position = at;
        t.phase = phase;
        engine.input().SetTouches({t});
    }
    Vector3 Pos() const { return player->transform().position(); }
};

TEST_F(StickWorld, KnobFollowsTheFingerWithinTheRimAndReadsZeroInsideTheDeadZone) {
    engine.Frame(kFrame);
    EXPECT_NEAR(stick->screenCentre().x, centre.x, 0.01f);
    EXPECT_NEAR(stick->screenRadius(), rim, 0.01f);
    struct Case {
        const char* what;
        Vector2 offset;  // of the finger from the centre, screen pixels
        Vector2 value;   // read by the controller
        Vector2 knobAt;  // canvas units
    };
    // Up to 0.15 of the radius the stick reads zero, and the remaining 0.85 is stretched to the
    // full range, so the value grows from zero without a jump. At half the radius that gives 0.35
    // / 0.85, about 0.41.
    const float half = (0.5f - 0.15f) / 0.85f;  // halfway out, rescaled past the dead zone
    // The first offset is about 11 pixels long, 0.11 of the radius, so it reads zero although the
    // knob still moves by half the offset. The last one lies about 424 pixels out: its direction
    // is kept, its length is cut to 1, and the knob stops at 50 x 0.7071 = 35.355 on each axis.
    const Case cases[] = {
        {"inside the dead zone", {10, -5}, {0, 0}, {5, -2.5f}},
        {"halfway to the right", {50, 0}, {half, 0}, {25, 0}},
        {"halfway down", {0, -50}, {0, -half}, {0, -25}},
        {"at the rim, up", {0, 100}, {0, 1}, {0, 50}},
        {"far past the rim, up-left", {-300, 300}, {-0.7071f, 0.7071f}, {-35.355f, 35.355f}},
    };
    Touch(3, centre, TouchPhase::Began);
    engine.Frame(kFrame);
    EXPECT_TRUE(stick->held());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Touch(3, centre + c.offset, TouchPhase::Moved);
        engine.Frame(kFrame);
        EXPECT_NEAR(controller->stick.x, c.value.x, 1e-3f);
        EXPECT_NEAR(controller->stick.y, c.value.y, 1e-3f);
        EXPECT_NEAR(knob->anchoredPosition.x, c.knobAt.x, 1e-2f);
        EXPECT_NEAR(knob->anchoredPosition.y, c.knobAt.y, 1e-2f);
        // The combined input must stay within length 1, or a diagonal push would be stronger than
        // a straight one.
        EXPECT_LE(controller->moveInput().magnitude(), 1.0f + 1e-5f);
    }
    // The finger lifts 80 pixels off centre, yet the release must read as zero and not as a last
    // push.
    Touch(3, centre + Vector2{80, 0}, TouchPhase::Ended);
    engine.Frame(kFrame);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(controller->stick, Vector2{});
    EXPECT_EQ(knob->anchoredPosition, Vector2{});
}

TEST_F(StickWorld, OnlyAPressThatStartsOnTheBaseTakesItAndOnlyThatFingerMovesIt) {
    engine.Frame(kFrame);
    // a finger landing beside the stick and sliding onto it is looking around, not walking
    Touch(0, centre + Vector2{150, 0}, TouchPhase::Began);
    engine.Frame(kFrame);
    // This point is about 63 pixels from the centre, well inside the rim, but the touch began 150
    // pixels away and so cannot take the stick.
    Touch(0, centre + Vector2{20, 60}, TouchPhase::Moved);
    engine.Frame(kFrame);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(controller->stick, Vector2{});
    Touch(0, centre, TouchPhase::Ended);
    engine.Frame(kFrame);

    // the stick's finger is found by its id, wherever it sits in the list, while another finger comes and goes
    engine::Touch walk{7, centre, {}, 1, TouchPhase::Began};
    engine.input().SetTouches({walk});
    engine.Frame(kFrame);
    engine::Touch other{2, {900, 400}, {}, 1, TouchPhase::Began};
    walk.position = centre + Vector2{0, 100};
    walk.phase = TouchPhase::Moved;
    // The other finger comes first in the list, so taking the first touch instead of matching the
    // id would read the wrong position.
    engine.input().SetTouches({other, walk});
    engine.Frame(kFrame);
    EXPECT_NEAR(controller->stick.y, 1, 1e-4f);
    other.phase = TouchPhase::Ended;
    // A finger that rests without moving keeps its full push.
    walk.phase = TouchPhase::Stationary;
    engine.input().SetTouches({other, walk});
    engine.Frame(kFrame);
    EXPECT_NEAR(controller->stick.y, 1, 1e-4f) << "the other finger lifting does not let go of the stick";
    // A touch the system cancels must let go just like one that lifts; otherwise the player would
    // walk on.
    walk.phase = TouchPhase::Canceled;
    engine.input().SetTouches({walk});
    engine.Frame(kFrame);
    EXPECT_EQ(controller->stick, Vector2{});
}

// The thumb on the stick must not lock the buttons: a second finger taps Use while the first walks, and the
// fingers may lift in either order.
TEST_F(StickWorld, ASecondFingerTapsAButtonWhileTheFirstHoldsTheStick) {
    GameObject* use = nullptr;
    int clicks = 0;
    {
        Engine::BuildScope scope(engine);
        use = engine.CreateObject("Use", &controls->transform());
        auto* rt = use->AddComponent<RectTransform>();
        rt->SetAnchors({1, 0}, {1, 0});
        rt->anchoredPosition = {-80, 80};  // (1120, 160) on the screen, 100 x 100 pixels
        rt->sizeDelta = {50, 50};
        use->AddComponent<Image>();
        use->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    }
    const Vector2 button{1120, 160};
    struct Case {
        const char* what;
        bool stickLiftsFirst;
    };
    for (const Case c :
         {Case{"the button's finger lifts first", false}, Case{"the stick's finger lifts first", true}}) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so that the single click expected at the end belongs to this case
        // alone.
        clicks = 0;
        engine::Touch walk{1, centre, {}, 1, TouchPhase::Began};
        engine.input().SetTouches({walk});
        engine.Frame(kFrame);
        walk.position = centre + Vector2{0, 100};
        walk.phase = TouchPhase::Moved;
        // The tap begins in the same frame in which the first finger pushes the stick to its rim,
        // and both must be handled.
        engine::Touch tap{2, button, {}, 1, TouchPhase::Began};
        engine.input().SetTouches({walk, tap});
        engine.Frame(kFrame);
        EXPECT_TRUE(use->GetComponent<Button>()->pressed());
        EXPECT_NEAR(controller->stick.y, 1, 1e-4f);

        walk.phase = TouchPhase::Stationary;
        tap.phase = TouchPhase::Stationary;
        if (c.stickLiftsFirst) {
            walk.phase = TouchPhase::Ended;
            engine.input().SetTouches({walk, tap});
            engine.Frame(kFrame);
            EXPECT_FALSE(stick->held());
            EXPECT_EQ(clicks, 0) << "the button clicks when its own finger lifts, not another";
            EXPECT_TRUE(use->GetComponent<Button>()->pressed());
            tap.phase = TouchPhase::Ended;
            // The lifted finger was listed once with its Ended phase and is gone from the list
            // now.
            engine.input().SetTouches({tap});
            engine.Frame(kFrame);
        } else {
            tap.phase = TouchPhase::Ended;
            engine.input().SetTouches({walk, tap});
            engine.Frame(kFrame);
            EXPECT_TRUE(stick->held()) << "lifting the button's finger leaves the stick held";
            EXPECT_NEAR(controller->stick.y, 1, 1e-4f);
            walk.phase = TouchPhase::Ended;
            engine.input().SetTouches({walk});
            engine.Frame(kFrame);
        }
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(use->GetComponent<Button>()->pressed());
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(controller->stick, Vector2{});
        // An empty list and one more frame leave no finger down before the next case.
        engine.input().SetTouches({});
        engine.Frame(kFrame);
    }
}

TEST_F(StickWorld, ThePressMustLandOnTheRoundBaseNotTheCornersOfItsSquare) {
    engine.Frame(kFrame);
    struct Case {
        const char* what;
        Vector2 offset;  // from the centre, screen pixels; the base's square reaches 100 each way
        bool takes;
    };
    // What counts is the distance from the centre against a radius of 100. (68, 68) is about 96
    // away and takes the stick; (93, 93) is about 132 away and does not, though both coordinates
    // lie within the square.
    const Case cases[] = {
        {"the middle", {0, 0}, true},
        {"just inside the rim", {0, -98}, true},
        {"inside the rim on a diagonal", {68, 68}, true},
        {"the square's corner", {93, 93}, false},
        {"another corner", {-93, -95}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Touch(1, centre + c.offset, TouchPhase::Began);
        engine.Frame(kFrame);
        EXPECT_EQ(stick->held(), c.takes);
        // A refused press is ended as well, so that the next case starts with a new touch of the
        // same finger.
        Touch(1, centre + c.offset, TouchPhase::Ended);
        engine.Frame(kFrame);
        EXPECT_FALSE(stick->held());
    }
}

TEST_F(StickWorld, MouseDragWorksLikeAFinger) {
    engine.Frame(kFrame);
    // a press outside the base is not a grab, even if the drag then crosses it
    engine.input().SetPointer({600, 300});
    engine.input().SetMouseButton(0, true);
    engine.Frame(kFrame);
    engine.input().SetPointer(centre + Vector2{30, 30});
    engine.Frame(kFrame);
    EXPECT_FALSE(stick->held());
    // The button has to come up first, as only a new press can take the stick.
    engine.input().SetMouseButton(0, false);
    engine.Frame(kFrame);

    engine.input().SetPointer(centre + Vector2{5, 5});
    engine.input().SetMouseButton(0, true);
    engine.Frame(kFrame);
    EXPECT_TRUE(stick->held());
    // Far outside the base the drag goes on: the value stays at 1 and the knob at its 50 units.
    engine.input().SetPointer(centre + Vector2{400, 0});
    engine.Frame(kFrame);
    EXPECT_NEAR(controller->stick.x, 1, 1e-4f);
    EXPECT_NEAR(knob->anchoredPosition.x, 50, 1e-3f);
    engine.input().SetMouseButton(0, false);
    engine.Frame(kFrame);
    EXPECT_EQ(controller->stick, Vector2{});
    EXPECT_EQ(knob->anchoredPosition, Vector2{});
}

TEST_F(StickWorld, HidingTheControlsMidPushStopsThePlayerAndShowingThemDoesNotRestartIt) {
    engine.RunFor(0.3f);
    Touch(1, centre, TouchPhase::Began);
    engine.Frame(kFrame);
    Touch(1, centre + Vector2{0, 100}, TouchPhase::Moved);
    engine.RunFor(0.5f);
    ASSERT_TRUE(controller->isMoving());
    // Hiding the stick in mid-push must clear the controller's value, since no lifting finger will
    // do it and the last push would carry on.
    controls->SetActive(false);  // a cutscene takes over
    engine.RunFor(0.3f);
    EXPECT_EQ(controller->stick, Vector2{});
    EXPECT_EQ(knob->anchoredPosition, Vector2{});
    // The finger was never lifted, so its touch is still there. Taking the stick again needs a
    // touch that begins anew.
    controls->SetActive(true);
    engine.RunFor(0.2f);
    // The position is noted after 0.2 seconds, so any slowing down from the earlier walk is not
    // counted as movement.
    const Vector3 before = Pos();
    engine.RunFor(0.5f);
    EXPECT_FALSE(controller->isMoving()) << "the finger still lying there from before the cutscene is not a push";
    EXPECT_LT(Vector3::Distance(Pos(), before), 0.02f);
}

// Pushing sideways (stick or keys) walks the player across the view in a straight line; the camera must not
// chase the player's new facing, or the sideways direction would turn with it and the player would circle.
TEST_F(StickWorld, SidewaysPushStrafesInAStraightLineWithoutTurningTheView) {
    struct Push {
        const char* what;
        // Called with true to start the push and with false to end it, so the stick and the key
        // run through the same checks.
        std::function<void(StickWorld&, bool)> hold;
    };
    const Push pushes[] = {
        {"stick to the right",
         [](StickWorld& w, bool on) {
             w.Touch(4, w.centre, on ? TouchPhase::Began : TouchPhase::Ended);
             // Without this frame the Moved phase would replace Began before the stick had seen
             // it, and nothing would be held.
             w.engine.Frame(kFrame);
             if (on) w.Touch(4, w.centre + Vector2{100, 0}, TouchPhase::Moved);
         }},
        {"D key", [](StickWorld& w, bool on) { w.engine.input().SetKey(KeyCode::D, on); }},
    };
    engine.RunFor(0.3f);
    follow->Snap();
    for (const auto& p : pushes) {
        SCOPED_TRACE(p.what);
        const float heading = follow->heading();
        // The view's right is fixed before the push. Were it read afterwards, a turning camera
        // would turn the yardstick too and hide the very error looked for.
        const Vector3 right = Quaternion::Euler(0, heading, 0) * Vector3::right();
        const Vector3 start = Pos();
        p.hold(*this, true);
        engine.RunFor(3.0f);
        p.hold(*this, false);
        engine.RunFor(0.3f);
        Vector3 moved = Pos() - start;
        moved.y = 0;
        // As right has length 1, the dot product is the distance walked along it and the length of
        // the cross product is the distance strayed from that line. Six units in three seconds
        // asks for an average of at least 2 units per second.
        EXPECT_GT(Vector3::Dot(moved, right), 6.0f) << "walked along the view's right";
        EXPECT_LT(Vector3::Cross(moved, right).magnitude(), 0.3f) << "and nowhere else";
        // DeltaAngle takes the short way round, so headings of 359 and 1 degrees count as 2 apart.
        EXPECT_NEAR(Mathf::DeltaAngle(follow->heading(), heading), 0, 1.0f) << "the view did not turn";
    }
}

TEST_F(StickWorld, SteeringWhileWalkingAwayFromTheCameraSwingsTheViewRoundAfterThePlayer) {
    engine.RunFor(0.3f);
    follow->Snap();
    ASSERT_NEAR(follow->heading(), 0, 0.5f);
    // a push a little right of straight ahead: the view follows the player round, as a car's chase view does
    Touch(4, centre, TouchPhase::Began);
    engine.Frame(kFrame);
    // This points about 17 degrees right of straight ahead. The push is relative to the view, so
    // as the view swings after the player the direction swings on too, and the turn passes 45
    // degrees although the finger lies still.
    Touch(4, centre + Vector2{30, 100}, TouchPhase::Moved);
    engine.RunFor(2.0f);
    Touch(4, centre, TouchPhase::Ended);
    engine.RunFor(0.5f);
    const float heading = follow->heading();
    EXPECT_GT(Mathf::DeltaAngle(0, heading), 45.0f);
    // The player stays ahead of the view by roughly the angle of the push, about 17 degrees, which
    // the limit of 20 allows for.
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(heading, player->transform().eulerAngles().y)), 20.0f)
        << "the view stays behind the player";
    engine.RunFor(1.0f);
    EXPECT_NEAR(follow->heading(), heading, 0.01f) << "standing still leaves the view where it is";
}

}  // namespace
