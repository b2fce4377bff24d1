// The walls between a camera and its target fade, and only those: a doorway lets the view through, a wall behind
// the target or beside the line stays; the fade runs over its time and comes back when the way is clear.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "packages/character/WallFade.h"

using namespace engine;
using packages::character::WallFade;

namespace {

constexpr float kFrame = 1.0f / 60;

// Two boxes side by side with a gap between them, as one mesh: a wall with a doorway 1 m wide at x = 0.
std::shared_ptr<Mesh> WallWithDoorway() {
    auto cube = Mesh::CreatePrimitive(PrimitiveType::Cube);
    auto mesh = std::make_shared<Mesh>();
    mesh->primitive = PrimitiveType::Custom;
    for (float centre : {-1.75f, 1.75f}) {
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        for (Vector3 v : cube->vertices) mesh->vertices.push_back({centre + v.x * 2.5f, 1.5f + v.y * 3, v.z * 0.2f});
        for (uint32_t i : cube->triangles) mesh->triangles.push_back(base + i);
    }
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// The camera at (0, 1.5, -5) looking along +z; a plain wall across z = 0, one far beside it at x = 10, a
// wall with a doorway across z = 10, and a door on its hinge at (-4.5, 0, 0) across z = 0 from x = -4.5 to -3.5.
struct WallFadeWorld : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 5}};
    GameObject* target = nullptr;
    GameObject* hinge = nullptr;
    WallFade* fade = nullptr;
    std::vector<MeshRenderer*> walls;

    MeshRenderer* Wall(const char* name, std::shared_ptr<Mesh> mesh, Vector3 position, Vector3 scale) {
        auto* go = engine.CreateObject(name);
        go->transform().SetPosition(position);
        go->transform().SetLocalScale(scale);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        walls.push_back(r);
        return r;
    }
    void SetUp() override {
        Engine::BuildScope scope(engine);
        target = engine.CreateObject("Player");
        Wall("front", Mesh::CreatePrimitive(PrimitiveType::Cube), {0, 1.5f, 0}, {4, 3, 0.2f});
        Wall("beside", Mesh::CreatePrimitive(PrimitiveType::Cube), {10, 1.5f, 0}, {1, 3, 1});
        Wall("doorway", WallWithDoorway(), {0, 0, 10}, {1, 1, 1});
        hinge = engine.CreateObject("hinge");
        hinge->transform().SetPosition({-4.5f, 0, 0});
        MeshRenderer* door = Wall("door", Mesh::CreatePrimitive(PrimitiveType::Cube), {}, {1, 2, 0.05f});
        door->transform().SetParent(&hinge->transform(), false);
        door->transform().SetLocalPosition({0.5f, 1, 0});
        auto* cam = engine.CreateObject("Camera");
        cam->transform().SetPosition({0, 1.5f, -5});
        fade = cam->AddComponent<WallFade>();
        fade->target = &target->transform();
        fade->SetWalls(walls);
    }
    std::set<std::string> Blocking() const {
        std::set<std::string> out;
        for (size_t i = 0; i < fade->wallCount(); ++i)
            if (fade->blocking(i)) out.insert(fade->wall(i)->gameObject().name);
        return out;
    }
};

TEST_F(WallFadeWorld, OnlyTheWallsThatALineToTheTargetPassesThroughAreInTheWay) {
    struct Case {
        const char* where;
        Vector3 target;
        std::set<std::string> blocking;
        float doorYaw = 0;  // how far the door has swung open
    };
    const Case cases[] = {
        {"behind the plain wall", {0, 0, 5}, {"front"}},
        {"in front of the plain wall", {0, 0, -1}, {}},
        {"past the plain wall's end", {8, 0, 5}, {}},
        {"behind both walls, seen through the doorway", {0, 0, 15}, {"front"}},
        {"behind both walls, beside the doorway", {-3, 0, 15}, {"front", "doorway"}},
        {"beside the far wall, the line clear of it", {10, 0, -4}, {}},
        {"behind the far wall", {20, 0, 5}, {"beside"}},
        {"behind the shut door", {-8, 0, 5}, {"door"}},
        {"behind the door swung open out of the way", {-8, 0, 5}, {}, 90},
        {"behind the door swung a little open, still in the way", {-8, 0, 5}, {"door"}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        hinge->transform().SetRotation(Quaternion::Euler(0, c.doorYaw, 0));
        target->transform().SetPosition(c.target);
        engine.Frame(kFrame);
        EXPECT_EQ(Blocking(), c.blocking);
    }
}

TEST_F(WallFadeWorld, AWallInTheWayFadesOverItsTimeAndComesBackOnceTheWayIsClear) {
    fade->fadedAlpha = 0.2f;
    fade->fadeTime = 0.2f;
    MeshRenderer* front = walls[0];
    target->transform().SetPosition({0, 0, -1});
    engine.Frame(kFrame);  // the first view is a cut: whatever is in its way is faded at once
    EXPECT_FLOAT_EQ(front->alpha, 1.0f);
    target->transform().SetPosition({0, 0, 5});
    engine.Frame(kFrame);
    // one frame goes its share of the 0.2 s way down
    EXPECT_NEAR(front->alpha, 1.0f - 0.8f * kFrame / 0.2f, 1e-4f);
    float last = front->alpha;
    for (int i = 0; i < 30; ++i) {
        engine.Frame(kFrame);
        EXPECT_LE(front->alpha, last);
        last = front->alpha;
    }
    EXPECT_FLOAT_EQ(front->alpha, 0.2f) << "settles at the faded alpha";
    EXPECT_FLOAT_EQ(walls[1]->alpha, 1.0f);
    EXPECT_FLOAT_EQ(walls[2]->alpha, 1.0f);

    target->transform().SetPosition({0, 0, -1});
    engine.Frame(kFrame);
    EXPECT_GT(front->alpha, 0.2f);
    EXPECT_LT(front->alpha, 1.0f) << "back gently";
    engine.Frames(30);
    EXPECT_FLOAT_EQ(front->alpha, 1.0f);
}

TEST_F(WallFadeWorld, SnapDisablingAndLostWallsLeaveNothingHalfFaded) {
    target->transform().SetPosition({-3, 0, 15});
    fade->Snap();
    EXPECT_FLOAT_EQ(walls[0]->alpha, fade->fadedAlpha);
    EXPECT_FLOAT_EQ(walls[2]->alpha, fade->fadedAlpha);
    // a camera switched off shows every wall again at once
    fade->SetEnabled(false);
    for (auto* w : walls) EXPECT_FLOAT_EQ(w->alpha, 1.0f) << w->gameObject().name;
    fade->SetEnabled(true);
    engine.Frames(30);
    EXPECT_FLOAT_EQ(walls[0]->alpha, fade->fadedAlpha);
    // a wall destroyed under it and a target gone are skipped, never read
    engine.Destroy(&walls[2]->gameObject());
    engine.Frame(kFrame);
    engine.Destroy(target);
    engine.Frames(30);
    EXPECT_FLOAT_EQ(walls[0]->alpha, 1.0f) << "no target, nothing in the way";
    // silly settings do not hide a wall for good or stop the fade
    fade->fadedAlpha = -4;
    fade->fadeTime = 0;
    engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(walls[0]->alpha, 1.0f);
}

// The follow camera and a cutscene's shot, each with its fade: the camera drawn on top decides the walls, and a
// cut from one to the other shows the new view's walls at once, not after a fade.
TEST_F(WallFadeWorld, TheCameraDrawnOnTopDecidesTheWallsAndACutShowsItsViewAtOnce) {
    MeshRenderer* front = walls[0];
    fade->gameObject().AddComponent<Camera>()->depth = 0;
    target->transform().SetPosition({0, 0, 5});
    engine.Frames(30);
    ASSERT_FLOAT_EQ(front->alpha, fade->fadedAlpha) << "the follow sees the target behind the plain wall";

    GameObject* shot;
    Camera* shotCam;
    {
        Engine::BuildScope scope(engine);
        shot = engine.CreateObject("Shot");
        shot->transform().SetPosition({0, 1.5f, 8});  // beyond the target: nothing between them
        shotCam = shot->AddComponent<Camera>();
        shotCam->depth = 1;
        auto* shotFade = shot->AddComponent<WallFade>();
        shotFade->target = &target->transform();
        shotFade->SetWalls(walls);
    }
    struct Step {
        const char* what;
        std::function<void()> change;
        float frontAlpha;
    };
    const Step steps[] = {
        {"the shot drawn over the follow", [] {}, 1.0f},
        {"its camera switched off", [&] { shotCam->SetEnabled(false); }, fade->fadedAlpha},
        {"its camera on again", [&] { shotCam->SetEnabled(true); }, 1.0f},
        {"the shot's object hidden", [&] { shot->SetActive(false); }, fade->fadedAlpha},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        engine.Frame(kFrame);  // one frame: a cut
        EXPECT_FLOAT_EQ(front->alpha, s.frontAlpha);
        engine.Frames(10);
        EXPECT_FLOAT_EQ(front->alpha, s.frontAlpha) << "and it stays";
    }
}

// Walls that draw as one renderer while none fades (a storey's walls of one material): once one fades, the
// walls draw on their own, the one in the way faded and its neighbour solid; once clear, the whole draws again.
TEST_F(WallFadeWorld, WallsDrawnAsOneDrawOnTheirOwnWhileOneOfThemFades) {
    MeshRenderer* whole;
    {
        Engine::BuildScope scope(engine);
        whole = engine.CreateObject("whole")->AddComponent<MeshRenderer>();
        whole->mesh = Mesh::CreatePrimitive(PrimitiveType::Cube);
    }
    fade->SetWalls(walls, {whole, whole, nullptr});
    auto drawn = [&] {
        std::set<std::string> out;
        for (auto* r : {walls[0], walls[1], walls[2], whole})
            if (r->enabled()) out.insert(r->gameObject().name);
        return out;
    };
    EXPECT_EQ(drawn(), (std::set<std::string>{"whole", "doorway"}));
    target->transform().SetPosition({0, 0, 5});
    engine.Frame(kFrame);
    EXPECT_EQ(drawn(), (std::set<std::string>{"front", "beside", "doorway"}));
    EXPECT_LT(walls[0]->alpha, 1.0f);
    EXPECT_FLOAT_EQ(walls[1]->alpha, 1.0f);
    target->transform().SetPosition({0, 0, -1});
    engine.Frame(kFrame);
    EXPECT_EQ(drawn(), (std::set<std::string>{"front", "beside", "doorway"})) << "still fading back";
    engine.Frames(30);
    EXPECT_EQ(drawn(), (std::set<std::string>{"whole", "doorway"}));
    // a camera switched off leaves the whole drawing
    target->transform().SetPosition({0, 0, 5});
    engine.Frames(30);
    fade->SetEnabled(false);
    EXPECT_EQ(drawn(), (std::set<std::string>{"whole", "doorway"}));
}

}  // namespace
