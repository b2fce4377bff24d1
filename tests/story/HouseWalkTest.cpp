/*
 * Builds a two-room house out of box colliders and sends a bot through it, so that movement,
 * physics, the door and a three-step level chain are tried together. The test adds the level's
 * trigger volumes and the door button to the house within one build scope, then plays by pushing
 * the controller's stick, clicking buttons and running frames. A step counts when its hand button
 * is clicked and its scene has run, and that brings out the next step. The order matters: the last
 * two steps lie behind the door, so it has to be opened after the first.
 */
#include "StoryFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/story/DoorOpener.h"
#include "game/story/PlayerScript.h"
#include "game/story/TriggerScene.h"
#include "packages/character/ThirdPersonController.h"

using namespace story_test;
using engine::Vector3;

namespace {

// Two rooms split by a wall along z = 0 with a doorway at x in [-0.6, 0.6], closed by a hinged door.
struct House {
    GameObject* player = nullptr;
    packages::character::ThirdPersonController* controller = nullptr;
    game::PlayerScript* playerScript = nullptr;
    game::DoorOpener* door = nullptr;
    GameObject* doorButton = nullptr;
    std::vector<game::TriggerScene*> steps;
};

// The size goes on the collider and the transform keeps its scale, so children hung under a box
// are not stretched.
GameObject* Box(const std::string& name, Vector3 center, Vector3 size, engine::Transform* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    go->transform().SetPosition(center);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
}

House BuildHouse() {
    House h;
    Box("Floor", {0, -0.1f, 0}, {12, 0.2f, 12})->layer = engine::LayerMask::NameToLayer("Ground");
    Box("WallNorth", {0, 1.25f, 6}, {12, 2.5f, 0.2f});
    Box("WallSouth", {0, 1.25f, -6}, {12, 2.5f, 0.2f});
    Box("WallEast", {6, 1.25f, 0}, {0.2f, 2.5f, 12});
    Box("WallWest", {-6, 1.25f, 0}, {0.2f, 2.5f, 12});
    // Centre -3.3 with width 5.4 covers x from -6.0 to -0.6, and its twin covers 0.6 to 6.0, which
    // leaves a doorway 1.2 wide.
    Box("MiddleWallLeft", {-3.3f, 1.25f, 0}, {5.4f, 2.5f, 0.2f});
    Box("MiddleWallRight", {3.3f, 1.25f, 0}, {5.4f, 2.5f, 0.2f});

    auto* hinge = GameObject::Create("DoorHinge");
    // The hinge stands on the left edge of the doorway, so turning it swings the panel about that
    // edge and not about its middle.
    hinge->transform().SetPosition({-0.6f, 0, 0});
    auto* panel = Box("DoorPanel", {0, 1.0f, 0}, {1.2f, 2.0f, 0.1f}, &hinge->transform());
    // This is the world position given above, written relative to the hinge: 0 - (-0.6) = 0.6. The
    // panel then spans x from -0.6 to 0.6 and fills the gap.
    panel->transform().SetLocalPosition({0.6f, 1.0f, 0});
    panel->tag = "Door";
    h.door = hinge->AddComponent<game::DoorOpener>();
    h.door->targetAngle = {0, -100, 0};  // swings into the far room

    h.player = GameObject::Create("Player");
    h.player->transform().SetPosition({-3, 0.05f, -4});
    h.player->AddComponent<engine::Animator>();
    engine::HumanoidRig::Build(*h.player);
    h.controller = h.player->AddComponent<packages::character::ThirdPersonController>();
    // With the keyboard off, the stick set by the test is what steers the player.
    h.controller->useKeyboard = false;
    // The camera hangs under the player at eye height and turns with it, which is why the test can
    // aim at the door by turning the body.
    auto* cam = GameObject::Create("PlayerCam", &h.player->transform());
    cam->transform().SetLocalPosition({0, 1.6f, 0});
    h.playerScript = h.player->AddComponent<game::PlayerScript>();
    h.playerScript->Cam = cam;
    h.playerScript->detectLayer = engine::LayerMask::GetMask("Default");
    return h;
}

}  // namespace

TEST_F(StoryTest, WalkThroughTheHouseCompletesAThreeStepLevel) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    engine::PlayerPrefs::SetInt("LevelCompleted", 1);
    House h;
    StoryScene s;
    {
        engine::Engine::BuildScope scope(engine);
        h = BuildHouse();
        s = StoryScene::Build(3, h.player);
        auto* level = s.gm->levels[1].get();
        // The first spot is in the player's room (z below 0) and the other two are in the far
        // room.
        const Vector3 spots[] = {{-3, 0, -1.5f}, {3, 0, 3}, {-3, 0, 4}};
        for (int i = 0; i < 3; ++i) {
            auto* go = GameObject::Create("Step" + std::to_string(i + 1), &level->transform());
            go->transform().SetPosition(spots[i]);
            auto* volume = go->AddComponent<engine::BoxCollider>();
            volume->isTrigger = true;
            volume->size = {1.2f, 2, 1.2f};
            // Raised by half its height, the volume reaches from the floor at y = 0 up to y = 2.
            volume->center = {0, 1, 0};
            auto* t = go->AddComponent<game::TriggerScene>();
            t->disableTime = 1.0f;
            t->animationParameter = "Sit";
            t->animPlay = true;
            t->playerPos = go;
            // Each step after the first starts hidden and is linked from the one before. The new
            // step is pushed at the end of the loop body, so back() is still the previous one
            // here.
            if (i > 0) {
                h.steps.back()->nextObject = go;
                go->SetActive(false);
            }
            h.steps.push_back(t);
        }
        // the door button of the interface opens the door the player looks at
        h.doorButton = GameObject::Create("DoorButton");
        h.doorButton->SetActive(false);
        auto* button = h.doorButton->AddComponent<engine::Button>();
        button->onClick.AddListener([ps = h.playerScript] { ps->handFunction(); });
        h.playerScript->doorIcon = h.doorButton;
    }
    engine.Frame(1.0f / 60);

    // A bot on the stick: walk to a point, a frame at a time, as a player would.
    auto walkTo = [&](Vector3 goal, float within, float maxSeconds) {
        for (int f = 0; f < static_cast<int>(maxSeconds * 60); ++f) {
            Vector3 d = goal - h.player->transform().position();
            d.y = 0;
            // Height was dropped from d, so only the distance along the floor counts. The walk is
            // a straight line with no path finding, so goals need a clear way between them.
            if (d.magnitude() < within) {
                h.controller->SetStick({0, 0});
                return true;
            }
            d = d.normalized();
            h.controller->SetStick({d.x, d.z});
            engine.Frame(1.0f / 60);
        }
        h.controller->SetStick({0, 0});
        return false;
    };
    auto useHand = [&](int step) {
        // The short run lets physics notice the player in the volume before the hand button is
        // checked.
        engine.RunFor(0.1f);
        ASSERT_TRUE(s.handIcon->activeSelf()) << "step " << step;
        s.hand()->Click();
        engine.RunFor(1.2f);  // the cutscene
        EXPECT_EQ(s.gm->textCount, step + 1);
    };

    ASSERT_TRUE(walkTo({-3, 0, -1.5f}, 0.3f, 10));
    useHand(0);

    // the shut door blocks the way; face it and press the door button
    EXPECT_FALSE(walkTo({0, 0, 1.5f}, 0.3f, 3));
    // Back to the near side, in front of the doorway. The weak push along +z that follows turns
    // the player to the door while moving it only a little.
    ASSERT_TRUE(walkTo({0, 0, -1.5f}, 0.2f, 10));
    h.controller->SetStick({0, 0.3f});
    engine.RunFor(0.4f);
    h.controller->SetStick({0, 0});
    engine.Frame(1.0f / 60);
    ASSERT_TRUE(h.doorButton->activeSelf()) << "the camera should see the door";
    h.doorButton->GetComponent<engine::Button>()->Click();
    engine.RunFor(3.0f);
    // DeltaAngle wraps around the circle, so a stored angle of 260 counts as -100.
    EXPECT_LT(std::abs(engine::Mathf::DeltaAngle(h.door->currentAngle.y, -100)), 10.0f);

    ASSERT_TRUE(walkTo({0, 0, 1.5f}, 0.3f, 10)) << "through the doorway";
    ASSERT_TRUE(walkTo({3, 0, 3}, 0.3f, 10));
    useHand(1);
    EXPECT_FALSE(s.gm->youWinPanel->activeSelf());
    ASSERT_TRUE(walkTo({-3, 0, 4}, 0.3f, 12));
    useHand(2);
    EXPECT_TRUE(s.gm->youWinPanel->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelCompleted"), 2);
}
