// The walls of the shipped house fade for the player's camera: with a wall, a shut door or a window pane between
// the camera and the player that one (and only that one) fades, in the frame a backend draws as well; an open
// doorway, a shared room or the open view leave every wall as it is.
#include <string>

#include "StoryFixture.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "game/story/DoorOpener.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/WallFade.h"
#include "scenes/Scenes.h"

namespace {

using engine::GameObject;
using engine::Vector3;

struct WallFadeInTheHouseTest : story_test::StoryTest {
    GameObject* player = nullptr;
    GameObject* camera = nullptr;
    packages::character::WallFade* fade = nullptr;

    void SetUp() override {
        scenes::Register(engine, "MainScene");
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(1.0f / 60);
        player = GameObject::FindWithTag("Player");
        camera = GameObject::Find("PlayerCamera");
        ASSERT_TRUE(player && camera);
        fade = camera->GetComponent<packages::character::WallFade>();
        ASSERT_TRUE(fade);
        ASSERT_GT(fade->wallCount(), 20u) << "the storeys' walls are drawn one by one";
        // these cases stand the camera where they want it, as a cutscene's shot would
        camera->GetComponent<packages::character::ThirdPersonCamera>()->SetEnabled(false);
    }
    // The walls whose world box holds `p`.
    std::vector<size_t> WallsAt(Vector3 p) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < fade->wallCount(); ++i) {
            auto* r = fade->wall(i);
            engine::Bounds b = r->mesh->bounds;
            const Vector3 c = r->transform().TransformPoint(b.center);
            if (std::abs(p.x - c.x) <= b.extents.x && std::abs(p.y - c.y) <= b.extents.y &&
                std::abs(p.z - c.z) <= b.extents.z)
                out.push_back(i);
        }
        return out;
    }
};

TEST_F(WallFadeInTheHouseTest, TheWallBetweenTheCameraAndThePlayerFadesAndNoOther) {
    struct Case {
        const char* what;
        Vector3 player, camera;
        bool wallBetween;
        Vector3 wall;                    // a point inside the wall that stands between them
        const char* named = nullptr;     // of the walls whose box holds that point, those named so (a door, a pane)
        const char* openDoor = nullptr;  // a door standing open
    };
    const Case cases[] = {
        {"living room, seen from the hall", {0, 0.05f, 11}, {5, 1.6f, 9}, true, {3, 1.2f, 9.8f}},
        {"kitchen, seen from the living room", {0, 0.05f, 18.3f}, {1, 1.6f, 10}, true, {0.5f, 1.2f, 14}},
        {"children's room, seen from the parents' bedroom", {0, 3.05f, 17}, {0, 4.6f, 10}, true, {0, 4.2f, 14}},
        {"living room, seen from the garden between two windows", {0, 0.05f, 11}, {0, 1.6f, 4}, true, {0, 1.2f, 8}},
        {"parents' bedroom, seen from under its floor", {0, 3.05f, 12}, {0, 2.6f, 10}, true, {0, 2.9f, 11}},
        {"hall, seen through the living room's open door",
         {5, 0.05f, 12},
         {0, 1.6f, 12},
         false,
         {},
         nullptr,
         "Door_LivingRoom"},
        {"hall, seen through the living room's shut door",
         {5, 0.05f, 12},
         {0, 1.6f, 12},
         true,
         {3, 1.2f, 12},
         "Door_LivingRoom"},
        {"living room, seen from the garden through a window",
         {1, 0.05f, 11},
         {1, 1.6f, 5},
         true,
         {1, 1.5f, 8},
         "Glass"},
        {"living room, seen from inside it", {0, 0.05f, 12}, {0, 1.6f, 9}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* door : engine.FindObjectsOfType<game::DoorOpener>()) {
            const bool open = c.openDoor && door->gameObject().name == c.openDoor;
            door->opendoor = open;
            door->currentAngle = open ? door->targetAngle : door->originalAngle;
        }
        player->transform().SetPosition(c.player);
        camera->transform().SetPosition(c.camera);
        camera->transform().LookAt(c.player + Vector3{0, 1, 0});
        engine.Frames(30);  // the fade's time and more
        std::vector<size_t> between = c.wallBetween ? WallsAt(c.wall) : std::vector<size_t>{};
        if (c.named)
            std::erase_if(
                between, [&](size_t i) { return fade->wall(i)->gameObject().name.find(c.named) == std::string::npos; });
        if (c.wallBetween) {
            ASSERT_FALSE(between.empty()) << "the case names a point inside a wall";
        }
        for (size_t i = 0; i < fade->wallCount(); ++i) {
            const bool expected = std::find(between.begin(), between.end(), i) != between.end();
            SCOPED_TRACE(fade->wall(i)->gameObject().name);
            EXPECT_EQ(fade->blocking(i), expected);
            EXPECT_FLOAT_EQ(fade->wall(i)->alpha, expected ? fade->fadedAlpha : 1.0f);
        }
        // the frame a backend draws holds the faded wall among the blended items, at the faded alpha
        const auto& f = engine::RenderWorld::Get(engine).Build();
        size_t faded = 0;
        for (const auto& d : f.meshes) {
            if (d.alpha == 1.0f) continue;
            ++faded;
            EXPECT_TRUE(d.transparent);
            EXPECT_FLOAT_EQ(d.alpha, fade->fadedAlpha);
            EXPECT_TRUE(d.bounds.Contains(c.wall));
        }
        EXPECT_EQ(faded, between.size());
    }
}

}  // namespace
