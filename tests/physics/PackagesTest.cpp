/*
 * Runs the character, vehicle and minimap packages in small worlds built in code and checks their
 * effect on positions, animator flags, events and map icons. The World fixture lays a floor and
 * puts a player on it, and CarWorld adds a road and a car on top of that. The walking and driving
 * tests set an input, let the engine run for some seconds and then measure, because movement only
 * happens while frames run. The entry and minimap tests mostly call the component directly and
 * read its answer at once.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/minimap/MinimapMarker.h"
#include "packages/minimap/MinimapView.h"
#include "packages/vehicle/CarDriver.h"
#include "packages/vehicle/VehicleEntry.h"

using namespace engine;
using packages::character::ThirdPersonController;
using packages::minimap::MinimapMarker;
using packages::minimap::MinimapView;
using packages::vehicle::CarDriver;
using packages::vehicle::VehicleEntry;

namespace {

class Entries : public Component {
    DV_COMPONENT(Entries)
public:
    std::vector<std::string> names;
    void OnTriggerEnter(Collider& o) override { names.push_back(o.gameObject().name); }
};

struct World : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 11}};
    GameObject* player = nullptr;
    ThirdPersonController* controller = nullptr;
    Animator* anim = nullptr;

    // The position is the block's centre, so a floor at y = -0.1 with a height of 0.2 has its top
    // at y = 0, where the player's feet are expected.
    GameObject* Block(const std::string& name, Vector3 c, Vector3 size, bool trigger = false) {
        Engine::BuildScope scope(engine);
        auto* go = engine.CreateObject(name);
        go->transform().SetPosition(c);
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return go;
    }
    void SetUp() override {
        Block("Floor", {0, -0.1f, 0}, {20, 0.2f, 20});
        Engine::BuildScope scope(engine);
        player = engine.CreateObject("Player");
        player->tag = "Player";
        player->layer = LayerMask::NameToLayer("Player");
        anim = player->AddComponent<Animator>();
        HumanoidRig::Build(*player);
        controller = player->AddComponent<ThirdPersonController>();
    }
    Vector3 Pos() const { return player->transform().position(); }
};

// The zone starts at z = 2.5, so a body with a radius of 0.3 touches it at about z = 2.2. The walk
// of 1.5 s in all has to get that far, and the list must then hold exactly one entry.
TEST_F(World, StickWalksThePlayerForwardIntoATrigger) {
    auto* zone = Block("Zone", {0, 1, 3}, {2, 2, 1}, true);
    auto* entries = zone->AddComponent<Entries>();
    engine.RunFor(0.5f);
    EXPECT_NEAR(Pos().y, 0, 0.03f) << "stands on the floor";
    EXPECT_FALSE(anim->GetBool("Walk"));
    controller->SetStick({0, 1});
    engine.RunFor(1.0f);
    EXPECT_TRUE(anim->GetBool("Walk"));
    EXPECT_EQ(anim->currentClip(), "Walk");
    EXPECT_TRUE(controller->grounded());
    EXPECT_NEAR(Pos().z, controller->moveSpeed * 1.0f, 0.3f);
    engine.RunFor(0.5f);
    EXPECT_EQ(entries->names, std::vector<std::string>{"Player"});
    // The stick keeps its last value between frames, so the player walks on until it is set back
    // to zero.
    controller->SetStick({});
    engine.RunFor(0.3f);
    EXPECT_FALSE(anim->GetBool("Walk"));
    float z = Pos().z;
    engine.RunFor(0.5f);
    EXPECT_NEAR(Pos().z, z, 0.01f) << "stops when the stick is let go";
    EXPECT_NEAR(Pos().y, 0, 0.03f);
}

TEST_F(World, KeysTurnAndMoveAndAWallStopsThePlayer) {
    Block("Wall", {3, 1.25f, 0}, {0.2f, 2.5f, 6});
    engine.input().SetKey(KeyCode::D, true);
    engine.RunFor(2.5f);
    // The wall is 0.2 thick around x = 3, so its near face is at 2.9; a body radius of 0.3 stops
    // the player's centre at 2.6.
    EXPECT_NEAR(Pos().x, 3 - 0.1f - 0.3f, 0.05f) << "against the wall";
    EXPECT_NEAR(Pos().z, 0, 0.05f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1) << "faces where it walks";
    engine.input().SetKey(KeyCode::D, false);
}

// One way to hold the player still, with the step that takes it back. The cases share one world,
// so undo must restore everything apply changed, or the next case would pass for the wrong reason.
struct Hold {
    const char* what;
    std::function<void(World&)> apply, undo;
};

TEST_F(World, NoWalkingWhileFrozenOrWithControlsHidden) {
    auto* controls = engine.CreateObject("playerControls");
    controller->playerControls = controls;
    auto* rb = player->GetComponent<Rigidbody>();
    const Hold cases[] = {
        {"body frozen", [&](World&) { rb->isKinematic = true; }, [&](World&) { rb->isKinematic = false; }},
        {"controls hidden", [&](World&) { controls->SetActive(false); }, [&](World&) { controls->SetActive(true); }},
        {"controller disabled", [](World& w) { w.controller->SetEnabled(false); },
         [](World& w) { w.controller->SetEnabled(true); }},
    };
    // Lets the player settle on the floor first, so that a small drop is not counted as movement
    // in the first case.
    engine.RunFor(0.3f);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply(*this);
        controller->SetStick({0, 1});
        Vector3 before = Pos();
        engine.RunFor(1.0f);
        EXPECT_LT(Vector3::Distance(Pos(), before), 0.02f);
        EXPECT_FALSE(anim->GetBool("Walk"));
        // The stick is released before the hold is lifted; otherwise the player would start
        // walking during the pause and enter the next case in motion.
        controller->SetStick({});
        c.undo(*this);
        engine.RunFor(0.3f);
    }
    // and with everything back, it walks again
    controller->SetStick({0, 1});
    Vector3 before = Pos();
    engine.RunFor(0.5f);
    EXPECT_GT(Vector3::Distance(Pos(), before), 0.5f);
}

// Adds a car to the player's world. World::SetUp has to run first, because the entry component is
// given the player it makes. The road's top is at y = -0.2, just under the floor, and it reaches
// 100 m each way, so a car that drives off the 20 m floor still has ground below it.
struct CarWorld : World {
    GameObject* car = nullptr;
    CarDriver* driver = nullptr;
    VehicleEntry* entry = nullptr;
    void SetUp() override {
        World::SetUp();
        Block("Road", {0, -0.3f, 0}, {200, 0.2f, 200});
        Engine::BuildScope scope(engine);
        car = engine.CreateObject("Car");
        car->transform().SetPosition({5, 0.8f, 0});
        auto* box = car->AddComponent<BoxCollider>();
        box->size = {1.8f, 0.6f, 4};
        car->AddComponent<Rigidbody>()->mass = 800;
        driver = car->AddComponent<CarDriver>();
        entry = car->AddComponent<VehicleEntry>();
        entry->player = player;
    }
};

TEST_F(CarWorld, TheCarStandsOnItsWheelsDrivesAndTurnsRight) {
    engine.RunFor(1.0f);
    ASSERT_TRUE(driver->ready());
    ASSERT_EQ(driver->wheelCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(driver->wheelOnGround(i)) << i;
    float restY = car->transform().position().y;
    // The body is 0.6 high, so lying on the floor would put its centre at y = 0.3; anything above
    // 0.4 means the wheels carry it.
    EXPECT_GT(restY, 0.4f) << "held up by the suspension, not lying on the floor";
    driver->throttle = 0.5f;
    engine.RunFor(2.0f);
    EXPECT_GT(car->transform().position().z, 2.0f);
    EXPECT_GT(driver->speed(), 1.0f);
    EXPECT_NEAR(car->transform().position().x, 5, 0.2f) << "straight ahead";
    driver->steer = 1;
    engine.RunFor(1.5f);
    // The car faces +z, so its right is +x and a right turn raises x from the starting 5.
    EXPECT_GT(car->transform().position().x, 5.5f) << "a positive steer turns right";
    driver->throttle = 0;
    driver->steer = 0;
    driver->brake = 1;
    engine.RunFor(4.0f);
    // Speed is signed, so the absolute value also catches a car that rolls backwards.
    EXPECT_LT(std::fabs(driver->speed()), 0.3f);
}

// Walks through the conditions one at a time: no rule, a rule that says no, a rule that says yes
// from 10 m away, and at last a yes from 2 m. TryEnter reads the player's position when called, so
// no frame is needed after each move.
TEST_F(CarWorld, EntryOnlyWhileTheFlagHoldsAndNearTheCar) {
    int entered = 0, left = 0;
    entry->onEnter.AddListener([&] { ++entered; });
    entry->onExit.AddListener([&] { ++left; });
    bool keyInHand = false;
    player->transform().SetPosition({3, 0, 0});
    engine.RunFor(0.2f);
    EXPECT_FALSE(entry->TryEnter()) << "no rule set: never";
    // The flag is captured by reference, so changing keyInHand later changes the rule's answer
    // without setting it again.
    entry->canEnter = [&] { return keyInHand; };
    EXPECT_FALSE(entry->TryEnter());
    EXPECT_EQ(entered, 0);
    keyInHand = true;
    player->transform().SetPosition({-5, 0, 0});
    EXPECT_FALSE(entry->TryEnter()) << "too far";
    player->transform().SetPosition({3, 0, 0});
    EXPECT_TRUE(entry->TryEnter());
    EXPECT_TRUE(entry->TryEnter()) << "already inside: no second event";
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(player->activeSelf());
    entry->Exit();
    entry->Exit();
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(player->activeSelf());
    // The player comes back at exitOffset, taken in the car's own space, and not where it stood
    // when it got in.
    EXPECT_LT(Vector3::Distance(player->transform().position(), car->transform().TransformPoint(entry->exitOffset)),
              0.01f);
}

TEST(Minimap, ListsShownMarkersOfActiveObjectsAroundTheTarget) {
    Engine engine{EngineOptions{nullptr, 1}};
    auto* who = engine.CreateObject("Player");
    auto* view = engine.CreateObject("Map")->AddComponent<MinimapView>();
    view->target = &who->transform();
    // A range of 10 m drawn on a radius of 100 makes 1 m equal 10 map units: the marker 5 m ahead
    // lands at y = 50, and the one 50 m to the right would land at 500 and is held at the edge,
    // 100.
    view->range = 10;
    view->mapRadius = 100;
    auto add = [&](const std::string& n, Vector3 p) {
        auto* go = engine.CreateObject(n);
        go->transform().SetPosition(p);
        return go->AddComponent<MinimapMarker>();
    };
    add("Ahead", {0, 0, 5});
    add("Done", {1, 0, 1})->ShowIcon(false);
    add("Hidden", {2, 0, 2})->gameObject().SetActive(false);
    add("FarRight", {50, 0, 0});
    auto icons = view->Icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].marker->gameObject().name, "Ahead");
    EXPECT_NEAR(icons[0].mapPosition.y, 50, 1e-3);
    EXPECT_FALSE(icons[0].clamped);
    EXPECT_TRUE(icons[1].clamped);
    EXPECT_NEAR(icons[1].mapPosition.x, 100, 1e-3);
    // turned to face +x, the far marker is straight ahead on the map
    who->transform().SetEulerAngles({0, 90, 0});
    icons = view->Icons();
    EXPECT_NEAR(icons[1].mapPosition.y, 100, 1e-2);
    // Facing +x puts +z on the left, so the marker that was ahead at y = 50 is now at x = -50.
    EXPECT_NEAR(icons[0].mapPosition.x, -50, 1e-2);
}

}  // namespace
