// What the window shows of the 3D render path and of every scene of the game: pixels at the points where the
// cameras project known objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "WindowFixture.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/StaticBatching.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#ifdef DV_HAVE_SCENES
#include <stdlib.h>

#include "engine/animation/Animator.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/story/GameManager.h"
#include "packages/character/HumanoidBody.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/WallFade.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"
#endif

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

float Brightness(Color32 c) {
    return (c.r + c.g + c.b) / 3.0f;
}

class RenderWindowTest : public dvtest::WindowFixture {
protected:
    RenderWindowTest() : WindowFixture({.seed = 3, .width = 640, .height = 360}) {}
    engine::Engine& e() { return *engine_; }
    // The window again, with this many samples a pixel asked for.
    bool Reopen(int samples, std::string& error) {
        front_->Close();
        backends::sdl::Options o = windowOptions();
        o.window.samples = samples;
        return front_->Open(o, error);
    }
    std::shared_ptr<engine::Texture> Shot() {
        front_->Frame(1.0f / 60.0f);
        return front_->Screenshot();
    }
    static Color32 At(const engine::Texture& t, Vector3 screen) {
        return t.GetPixel32(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // A camera 10 m over the middle looking straight down (+z up the picture) on black, and a dim sun, so that
    // the lamps' pools show; the lamps come after it in the list of lights.
    engine::Camera* OverDimlyLitFloor() {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Camera");
        auto* cam = go->AddComponent<engine::Camera>();
        cam->backgroundColor = Color::black();
        go->transform().SetPosition({0, 10, 0});
        go->transform().LookAt({0, 0, 0}, {0, 0, 1});
        auto* sun = e().CreateObject("Sun")->AddComponent<engine::Light>();
        sun->intensity = 0.05f;
        sun->transform().SetEulerAngles({90, 0, 0});
        return cam;
    }
    engine::MeshRenderer* Solid(const std::string& name, engine::PrimitiveType type, Vector3 pos, Color c) {
        engine::Engine::BuildScope scope(e());
        auto* mr = e().CreateObject(name)->AddComponent<engine::MeshRenderer>();
        mr->mesh = engine::MeshRenderer::Primitive(type);
        mr->SetMaterial(engine::Material::Create(name, c));
        mr->transform().SetPosition(pos);
        return mr;
    }
};

TEST_F(RenderWindowTest, ABoxOnAPlaneThrowsTheSunsShadowAtEveryShadowQuality) {
    engine::Camera* cam;
    {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Camera");  // untagged: it draws all the same
        cam = go->AddComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::Skybox;
        go->transform().SetPosition({4, 4, 0.5f});
        go->transform().LookAt({0, 0, 0.5f});
        auto* sun = e().CreateObject("Sun")->AddComponent<engine::Light>();
        sun->castsShadows = true;
        // shining down and towards +z at 60 degrees: the box's shadow reaches z = 1.08 behind it
        sun->transform().SetEulerAngles({60, 0, 0});
    }
    Solid("floor", engine::PrimitiveType::Plane, {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1});
    Solid("box", engine::PrimitiveType::Cube, {0, 0.5f, 0}, {0.9f, 0.3f, 0.2f, 1});
    const Vector3 shaded{0, 0, 0.8f}, lit{1.5f, 0, 0.8f};
    auto& world = engine::RenderWorld::Get(e());
    for (auto q : {engine::ShadowQuality::Low, engine::ShadowQuality::High}) {
        world.shadowQuality = q;
        auto shot = Shot();
        ASSERT_TRUE(shot);
        Color32 s = At(*shot, cam->WorldToScreenPoint(shaded)), l = At(*shot, cam->WorldToScreenPoint(lit));
        EXPECT_LT(Brightness(s), Brightness(l) * 0.7f) << "quality " << static_cast<int>(q);
        // the box's own colour where it stands, and the sky above the horizon
        Color32 box = At(*shot, cam->WorldToScreenPoint({0.5f, 0.6f, 0}));
        EXPECT_GT(box.r, box.g + 40);
    }
    world.shadowQuality = engine::ShadowQuality::Off;
    auto shot = Shot();
    Color32 s = At(*shot, cam->WorldToScreenPoint(shaded)), l = At(*shot, cam->WorldToScreenPoint(lit));
    EXPECT_NEAR(Brightness(s), Brightness(l), 6.0f) << "no shadow when shadows are off";
}

TEST_F(RenderWindowTest, PointAndSpotLightsLightWhatTheyReachOnly) {
    engine::Camera* cam = OverDimlyLitFloor();
    {
        engine::Engine::BuildScope scope(e());
        auto* lamp = e().CreateObject("Lamp")->AddComponent<engine::Light>();
        lamp->lightType = engine::LightType::Point;
        lamp->color = {1, 0.2f, 0.2f, 1};
        lamp->intensity = 3;
        lamp->range = 3;
        lamp->transform().SetPosition({-2.5f, 1, 0});
        auto* spot = e().CreateObject("Spot")->AddComponent<engine::Light>();
        spot->lightType = engine::LightType::Spot;
        spot->color = {0.2f, 0.2f, 1, 1};
        spot->intensity = 3;
        spot->range = 6;
        spot->spotAngle = 40;
        spot->transform().SetPosition({2.5f, 3, 0});
        spot->transform().SetEulerAngles({90, 0, 0});
    }
    Solid("floor", engine::PrimitiveType::Plane, {0, 0, 0}, Color::white());
    auto shot = Shot();
    ASSERT_TRUE(shot);
    Color32 red = At(*shot, cam->WorldToScreenPoint({-2.5f, 0, 0}));
    Color32 blue = At(*shot, cam->WorldToScreenPoint({2.5f, 0, 0}));
    Color32 dark = At(*shot, cam->WorldToScreenPoint({0, 0, 3.5f}));  // out of both lights' reach
    Color32 outsideCone = At(*shot, cam->WorldToScreenPoint({2.5f, 0, 2.5f}));
    EXPECT_GT(red.r, red.b + 40);
    EXPECT_GT(blue.b, blue.r + 40);
    // beyond their reach the floor has the sky's and the ground's light only, no lamp's colour
    EXPECT_LT(std::abs(dark.r - dark.b), 16);
    EXPECT_LT(Brightness(dark), Brightness(red) - 15);
    EXPECT_LT(outsideCone.b, blue.b - 40);
}

// More lights reach the floor than a draw takes: the bright lamp listed last still lights it, and a second
// directional light (after the sun) shines on it everywhere.
TEST_F(RenderWindowTest, TheLightsThatGiveMostLightAnObjectWhereverTheyAreListed) {
    engine::Camera* cam = OverDimlyLitFloor();
    {
        engine::Engine::BuildScope scope(e());
        // eight dim green lamps round the edge, each just above the floor, and the red one in the middle last
        const Vector3 around[] = {{4, 1, 4}, {-4, 1, 4}, {4, 1, -4}, {-4, 1, -4},
                                  {4, 1, 0}, {-4, 1, 0}, {0, 1, 4},  {0, 1, -4}};
        for (Vector3 p : around) {
            auto* lamp = e().CreateObject("Green")->AddComponent<engine::Light>();
            lamp->lightType = engine::LightType::Point;
            lamp->color = {0, 1, 0, 1};
            lamp->intensity = 0.3f;
            lamp->range = 6;
            lamp->transform().SetPosition(p);
        }
        auto* red = e().CreateObject("Red")->AddComponent<engine::Light>();
        red->lightType = engine::LightType::Point;
        red->color = {1, 0, 0, 1};
        red->intensity = 3;
        red->range = 3;
        red->transform().SetPosition({0, 1, 0});
        auto* moon = e().CreateObject("Moon")->AddComponent<engine::Light>();
        moon->color = {0, 0, 1, 1};
        moon->intensity = 0.3f;
        moon->transform().SetEulerAngles({90, 0, 0});
    }
    Solid("floor", engine::PrimitiveType::Plane, {0, 0, 0}, Color::white());
    auto shot = Shot();
    ASSERT_TRUE(shot);
    Color32 middle = At(*shot, cam->WorldToScreenPoint({0, 0, 0}));
    EXPECT_GT(middle.r, middle.g + 40) << "the red lamp, ninth in the list, lights the floor under it";
    Color32 away = At(*shot, cam->WorldToScreenPoint({2, 0, 2}));  // out of the red lamp's reach
    EXPECT_GT(away.b, away.r + 40) << "the second directional light shines there";
    EXPECT_GT(away.b, away.g + 15);
}

// A square turned on its corner, white on black: multisampled, its edges have pixels part covered.
TEST_F(RenderWindowTest, MultisamplingSoftensEdgesWhereOfferedAndAWindowOpensWhereNot) {
    {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Camera");
        auto* cam = go->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 2;
        cam->backgroundColor = Color::black();
        go->transform().SetPosition({0, 0, -5});
    }
    auto* square = Solid("square", engine::PrimitiveType::Quad, {0, 0, 0}, Color::black());
    square->material()->emission = Color::white();  // the same white at every pixel it covers fully
    square->transform().SetEulerAngles({0, 0, 30});
    square->transform().SetLocalScale({2, 2, 1});
    auto partCovered = [&] {
        auto shot = Shot();
        int n = 0;
        for (auto c : shot->data()) n += c.r > 20 && c.r < 235;
        return n;
    };
    std::string error;
    ASSERT_TRUE(Reopen(0, error)) << error;
    EXPECT_EQ(front_->window().samples(), 0);
    EXPECT_EQ(partCovered(), 0) << "without multisampling a pixel is the square's or the background's";

    ASSERT_TRUE(Reopen(4, error)) << error;
    if (front_->window().samples() < 2) GTEST_SKIP() << "this driver offers no multisampling";
    EXPECT_GT(partCovered(), 100) << "the edges are smoothed";

    // more samples than any driver has: the window still opens, with what the driver can give
    ASSERT_TRUE(Reopen(64, error)) << error;
    EXPECT_LT(front_->window().samples(), 64);
    EXPECT_EQ(partCovered() > 0, front_->window().samples() > 1);
}

// A row of pieces under a row of coloured lamps, each reaching its own piece only: more lamps than one draw takes.
TEST_F(RenderWindowTest, StaticBatchesLookTheSameWithFewerDrawCalls) {
    engine::Camera* cam;
    {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Camera");
        cam = go->AddComponent<engine::Camera>();
        cam->backgroundColor = Color::black();
        go->transform().SetPosition({0, 12, -1});
        go->transform().LookAt({0, 0, 0});
        auto* sun = e().CreateObject("Sun")->AddComponent<engine::Light>();
        sun->intensity = 0.1f;
        sun->transform().SetEulerAngles({90, 0, 0});
    }
    const Color lampColours[] = {{1, 0.1f, 0.1f, 1}, {0.1f, 1, 0.1f, 1}, {0.1f, 0.1f, 1, 1}};
    auto wood = engine::Material::Create("wood", Color::white());
    std::vector<engine::MeshRenderer*> pieces;
    std::vector<Vector3> tops;
    for (int i = 0; i < 12; ++i) {
        Vector3 at{-5.5f + static_cast<float>(i), 0.5f, 0};
        auto* r = Solid("piece", engine::PrimitiveType::Cube, at, Color::white());
        r->SetMaterial(wood);
        r->transform().SetLocalScale({0.8f, 1, 0.8f});
        pieces.push_back(r);
        tops.push_back(at + Vector3{0, 0.5f, 0});
        engine::Engine::BuildScope scope(e());
        auto* lamp = e().CreateObject("Lamp")->AddComponent<engine::Light>();
        lamp->lightType = engine::LightType::Point;
        lamp->color = lampColours[i % 3];
        lamp->intensity = 6;
        lamp->range = 1.0f;
        lamp->transform().SetPosition(at + Vector3{0, 0.9f, 0});
    }
    auto shot = Shot();
    ASSERT_TRUE(shot);
    const int callsAlone = front_->renderer().lastFrame().drawCalls;
    {
        engine::Engine::BuildScope scope(e());
        ASSERT_EQ(engine::StaticBatching::Combine(pieces), 12);
    }
    auto batched = Shot();
    EXPECT_LE(front_->renderer().lastFrame().drawCalls, callsAlone - 8);
    for (size_t i = 0; i < tops.size(); ++i) {
        Color32 a = At(*shot, cam->WorldToScreenPoint(tops[i])), b = At(*batched, cam->WorldToScreenPoint(tops[i]));
        EXPECT_NEAR(a.r, b.r, 3) << "piece " << i;
        EXPECT_NEAR(a.g, b.g, 3) << "piece " << i;
        EXPECT_NEAR(a.b, b.b, 3) << "piece " << i;
        // each piece in its own lamp's colour
        const uint8_t* rgb = &b.r;
        EXPECT_GT(rgb[i % 3], rgb[(i + 1) % 3] + 40) << "piece " << i;
    }
}

// Depth first, then colour where each surface is the nearest: the picture must not change, neither where a box
// hides another, nor through the holes of a cut-out, nor on a surface seen from its back.
TEST_F(RenderWindowTest, TheDepthPrepassLeavesThePictureAsItWas) {
    engine::Camera* cam;
    {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Camera");
        cam = go->AddComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::Skybox;
        go->transform().SetPosition({0, 1.5f, -4});
        go->transform().LookAt({0, 0.5f, 0});
        auto* sun = e().CreateObject("Sun")->AddComponent<engine::Light>();
        sun->castsShadows = true;
        sun->transform().SetEulerAngles({50, -30, 0});
        auto* lamp = e().CreateObject("Lamp")->AddComponent<engine::Light>();
        lamp->lightType = engine::LightType::Point;
        lamp->intensity = 3;
        lamp->range = 4;
        lamp->transform().SetPosition({-1, 1.5f, -1});
    }
    Solid("Floor", engine::PrimitiveType::Plane, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1});
    auto* back = Solid("Back", engine::PrimitiveType::Cube, {0.3f, 0.5f, 1.5f}, {0.2f, 0.3f, 0.9f, 1});
    back->transform().SetLocalScale({2, 1, 0.5f});
    Solid("Front", engine::PrimitiveType::Cube, {-0.4f, 0.5f, 0}, {0.9f, 0.3f, 0.2f, 1});
    // a screen with square holes, standing between the camera and the blue box
    auto* screen = Solid("Screen", engine::PrimitiveType::Quad, {1.0f, 0.6f, 0.6f}, {0.3f, 0.8f, 0.3f, 1});
    {
        auto holes = engine::Texture::Create(8, 8, {255, 255, 255, 255});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x / 2 + y / 2) % 2) holes->SetPixel32(x, y, {255, 255, 255, 0});
        holes->filterMode = engine::FilterMode::Point;
        auto cut = engine::Material::Create("holes", {0.3f, 0.8f, 0.3f, 1});
        cut->mainTexture = holes;
        cut->alphaMode = engine::AlphaMode::Cutout;
        cut->doubleSided = true;
        screen->SetMaterial(cut);
        // turned away from the camera: its back faces it
        screen->transform().SetEulerAngles({0, 180, 0});
    }
    struct Case {
        bool prepass;
        std::shared_ptr<engine::Texture> shot;
    } cases[] = {{false, nullptr}, {true, nullptr}};
    for (auto& c : cases) {
        front_->renderer().depthPrepass = c.prepass;
        Shot();  // the shadow map settles on the first frame
        c.shot = Shot();
        ASSERT_TRUE(c.shot);
    }
    const engine::Texture &without = *cases[0].shot, &with = *cases[1].shot;
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            Color32 a = without.GetPixel32(x, y), b = with.GetPixel32(x, y);
            if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // and the picture is the scene's: the front box over the back one, the blue box through the screen's holes
    Color32 front = At(with, cam->WorldToScreenPoint({-0.4f, 0.5f, -0.5f}));
    EXPECT_GT(front.r, front.b + 40);
    std::set<bool> seen;  // along the screen, both its green squares and the blue box behind them
    for (float x = 0.6f; x < 1.4f; x += 0.05f) {
        Color32 p = At(with, cam->WorldToScreenPoint({x, 0.6f, 0.6f}));
        if (p.g > p.b + 30) seen.insert(false);
        if (p.b > p.g + 30) seen.insert(true);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RenderWindowTest, EachMapAMaterialHasIsReadWhereItHasOneAndOnlyThere) {
    // Quads in a row facing the camera, lit by the sky alone (the sun shines straight down past them, so no quad
    // differs from another by where it stands). A map that masks out what its value turns on
    // (a black emission map, a metal-rough map without metal) leaves the quad looking plain; the same values
    // without the map show. A material drawn with the wrong build of the shader reads a map it lacks, or not one
    // it has.
    engine::Camera* cam;
    {
        engine::Engine::BuildScope scope(e());
        GameObject* go = e().CreateObject("Camera");
        cam = go->AddComponent<engine::Camera>();
        cam->backgroundColor = Color::black();
        go->transform().SetPosition({0, 0, -5});
        auto* sun = e().CreateObject("Sun")->AddComponent<engine::Light>();
        sun->transform().SetEulerAngles({90, 0, 0});
    }
    auto picture = [](Color32 c) { return engine::Texture::Create(4, 4, c); };
    struct Case {
        const char* name;
        void (*set)(engine::Material&, const std::function<std::shared_ptr<engine::Texture>(Color32)>&);
        bool plain;  // looks like the plain quad
    } cases[] = {
        {"plain", [](engine::Material&, const auto&) {}, true},
        {"glow",
         [](engine::Material& m, const auto&) {
             m.emission = {0.6f, 0, 0, 1};
         },
         false},
        {"glow under a black map",
         [](engine::Material& m, const auto& pic) {
             m.emission = {0.6f, 0, 0, 1};
             m.emissionMap = pic({0, 0, 0, 255});
         },
         true},
        {"metal", [](engine::Material& m, const auto&) { m.metallic = 1; }, false},
        {"metal under a map without metal",
         [](engine::Material& m, const auto& pic) {
             m.metallic = 1;
             m.metallicRoughnessMap = pic({0, 255, 0, 255});
         },
         true},
    };
    const int n = static_cast<int>(std::size(cases));
    for (int i = 0; i < n; ++i) {
        auto* q = Solid(cases[i].name, engine::PrimitiveType::Quad, {(i - (n - 1) * 0.5f) * 1.6f, 0, 0},
                        {0.5f, 0.5f, 0.5f, 1});
        q->material()->roughness = 0.6f;
        cases[i].set(*q->material(), picture);
    }
    auto shot = Shot();
    ASSERT_TRUE(shot);
    const Color32 plain = At(*shot, cam->WorldToScreenPoint({(0 - (n - 1) * 0.5f) * 1.6f, 0, 0}));
    EXPECT_GT(Brightness(plain), 30) << "the plain quad is lit";
    for (int i = 1; i < n; ++i) {
        const Color32 c = At(*shot, cam->WorldToScreenPoint({(i - (n - 1) * 0.5f) * 1.6f, 0, 0}));
        const int diff = std::max({std::abs(c.r - plain.r), std::abs(c.g - plain.g), std::abs(c.b - plain.b)});
        if (cases[i].plain)
            EXPECT_LE(diff, 2) << cases[i].name;
        else
            EXPECT_GT(diff, 10) << cases[i].name;
    }
}

#ifdef DV_HAVE_SCENES
// Raises the right hand to a point above the head in the IK pass, while enabled.
class ReachUp : public engine::Component {
    DV_COMPONENT(ReachUp)
public:
    Vector3 goal;
    void OnAnimatorIK(int) override {
        if (!enabled()) return;
        auto* a = GetComponent<engine::Animator>();
        a->SetIKPosition(engine::AvatarIKGoal::RightHand, goal);
        a->SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1);
    }
};

TEST_F(RenderWindowTest, AnArmRaisedByTheIkPassShowsWhereItWasRaised) {
    using packages::character::HumanoidBody;
    engine::Camera* cam;
    ReachUp* reach;
    const Color skin{0.96f, 0.8f, 0.66f, 1};
    {
        engine::Engine::BuildScope scope(e());
        GameObject* camGo = e().CreateObject("Camera");
        cam = camGo->AddComponent<engine::Camera>();
        cam->backgroundColor = Color::black();
        camGo->transform().SetPosition({0, 1.3f, -4});
        GameObject* character = e().CreateObject("Character");
        character->transform().SetEulerAngles({0, 180, 0});  // facing the camera
        character->AddComponent<engine::Animator>();
        engine::HumanoidRig::Build(*character);
        GameObject* holder = GameObject::Create("Body", &character->transform());
        auto body = HumanoidBody::BodyMesh(character->transform(), holder->transform());
        HumanoidBody::Attach(
            *holder, character->transform(), body,
            {engine::Material::Create("shirt", {0.2f, 0.6f, 0.2f, 1}),
             engine::Material::Create("trousers", {0.2f, 0.25f, 0.4f, 1}), engine::Material::Create("skin", skin)});
        reach = character->AddComponent<ReachUp>();
        // above the right shoulder, higher than the head
        reach->goal = {-0.3f, 2.05f, 0};
        auto* sun = e().CreateObject("Sun")->AddComponent<engine::Light>();
        sun->transform().SetEulerAngles({30, 20, 0});
    }
    const Vector3 at = cam->WorldToScreenPoint(reach->goal);
    auto raised = Shot();
    ASSERT_TRUE(raised);
    Color32 hand = At(*raised, at);
    EXPECT_GT(Brightness(hand), 60.0f) << "the raised hand is drawn at its goal";
    reach->SetEnabled(false);
    for (int i = 0; i < 3; ++i) front_->Frame(1.0f / 60.0f);
    auto lowered = Shot();
    EXPECT_LT(Brightness(At(*lowered, at)), 10.0f) << "with the arm down, only the background is there";
}

// Every scene of the game in the window: the frame is not one colour, and an object the scene is known to hold is
// drawn where its camera (or its canvas) puts it.
class SceneWindowTest : public RenderWindowTest {
protected:
    SceneWindowTest() { setup_.registerScenes = scenes::RegisterAll; }
    std::shared_ptr<engine::Texture> Open(const std::string& scene, int frames = 60) {
        EXPECT_TRUE(e().LoadSceneNow(scene));
        for (int i = 0; i < frames && e().activeScene().name == scene; ++i) front_->Frame(1.0f / 60.0f);
        auto shot = front_->Screenshot();
        EXPECT_TRUE(shot);
        return shot;
    }
    static size_t Colours(const engine::Texture& t) {
        std::set<uint32_t> seen;
        for (auto c : t.data()) seen.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        return seen.size();
    }
    static bool Near(Color32 a, Color c, int tolerance = 12) {
        Color32 b = Color32::From(c);
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    // A plain image of the scene shows its own colour just inside its lower right corner.
    void ExpectImageShows(const engine::Texture& shot, const std::string& path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_TRUE(go) << path;
        auto* img = go->GetComponent<engine::Image>();
        ASSERT_TRUE(img) << path;
        engine::Rect r = img->screenRect();
        Vector3 p{r.xMax() - 6, r.y + 6, 0};
        EXPECT_TRUE(Near(At(shot, p), img->color)) << path << " at " << p.x << ", " << p.y;
    }
};

TEST_F(SceneWindowTest, TheFlowScenesShowTheirBackgroundsAndButtons) {
    struct Case {
        const char* scene;
        const char* image;  // a plain image the scene is known to show; null: none (the start screen's art
                            // covers its background, and its own window test compares the art)
    };
    for (const Case& c :
         {Case{"Start", nullptr}, Case{"SplashScreen", "Canvas/Background"}, Case{"Loading", "Canvas/Background"}}) {
        SCOPED_TRACE(c.scene);
        auto shot = Open(c.scene, 20);
        ASSERT_TRUE(shot);
        EXPECT_GE(Colours(*shot), 2u);
        if (c.image) ExpectImageShows(*shot, c.image);
    }
}

TEST_F(SceneWindowTest, TheMainMenuIsDrawnWithItsButtons) {
    auto shot = Open("MainMenu");
    ASSERT_TRUE(shot);
    EXPECT_GT(Colours(*shot), 3u);
    int shown = 0, checked = 0;
    for (auto* img : e().FindObjectsOfType<engine::Image>()) {
        // plain faces and the rounded (sliced) ones, whose white face takes the image's colour
        const bool plain = !img->sprite, rounded = img->sprite && img->imageType == engine::ImageType::Sliced;
        if (!(plain || rounded) || img->color.a < 1 || !img->GetComponent<engine::Button>()) continue;
        engine::Rect r = img->screenRect();
        if (r.width < 20 || r.height < 20) continue;
        ++checked;
        // inside the face's left edge, halfway up: clear of the rounded corners, the shadow, the icon and the caption
        shown += Near(At(*shot, {r.x + 8, r.center().y, 0}), img->color);
    }
    ASSERT_GT(checked, 3);
    EXPECT_GE(shown, checked * 3 / 4);
}

TEST_F(SceneWindowTest, TheStoryDrawsThePlayerWhereItsTaggedCameraSeesIt) {
    // A level that starts in the garden: a software renderer takes a long time over a frame full of lit walls.
    engine::PlayerPrefs::SetInt("Level", 12);
    ASSERT_TRUE(Open("MainScene", 120));
    // the house and the player alone, without the interface over them
    for (auto* c : e().FindObjectsOfType<engine::Canvas>()) c->gameObject().SetActive(false);
    auto shot = Shot();
    ASSERT_TRUE(shot);
    EXPECT_GT(Colours(*shot), 50u);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam) << "the story camera is tagged as the main camera";
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_TRUE(player);
    // the player's body against the floor and the sky beside it on the same row
    Vector3 body = cam->WorldToScreenPoint(player->transform().position() + Vector3{0, 1.0f, 0});
    ASSERT_GT(body.z, 0);
    Color32 atPlayer = At(*shot, body);
    Color32 beside = At(*shot, {body.x + 140, body.y, 0});
    EXPECT_GT(std::abs(Brightness(atPlayer) - Brightness(beside)), 25.0f);
    Color32 bg = Color32::From(cam->backgroundColor);
    EXPECT_FALSE(atPlayer.r == bg.r && atPlayer.g == bg.g && atPlayer.b == bg.b);
}

// The house at the first level's start, from the story camera with the sun's shadow at its best: the whole frame
// (shadow map, depth, colour, blended items and the HUD) stays within the draw calls a phone takes in its stride.
TEST_F(SceneWindowTest, TheHouseAtTheFirstLevelsStartTakesAtMost300DrawCalls) {
    ASSERT_TRUE(Open("MainScene", 10));
    engine::RenderWorld::Get(e()).shadowQuality = engine::ShadowQuality::High;
    front_->Frame(1.0f / 60.0f);
    const int calls = front_->renderer().lastFrame().drawCalls;
    RecordProperty("drawCalls", calls);
    std::printf("draw calls of the house at the first level's start: %d\n", calls);
    EXPECT_GT(calls, 50) << "the house is drawn";
    EXPECT_LE(calls, 300);
}

// The same stride from the story camera where other levels start: in the living room, and in the garden, where
// the whole house front, the fence and the plants are in view at once.
TEST_F(SceneWindowTest, TheHouseFromTheLivingRoomAndTheGardenTakesAtMost300DrawCalls) {
    struct View {
        const char* name;
        int level;  // a level that starts the player there
    };
    for (const View& v : {View{"living room", 3}, View{"garden", 12}}) {
        SCOPED_TRACE(v.name);
        engine::PlayerPrefs::SetInt("Level", v.level);
        ASSERT_TRUE(Open("MainScene", 10));
        engine::RenderWorld::Get(e()).shadowQuality = engine::ShadowQuality::High;
        front_->Frame(1.0f / 60.0f);
        const int calls = front_->renderer().lastFrame().drawCalls;
        std::printf("draw calls of the house from the %s: %d\n", v.name, calls);
        EXPECT_GT(calls, 50) << "the house is drawn";
        EXPECT_LE(calls, 300);
    }
}

// A camera standing in each room of the house, looking at a free patch of the room's floor: the frame shows the
// room lit (not blank, not dark), and the floor is what is drawn where the camera projects that patch. With
// DV_ROOM_SHOTS naming a folder, each room's picture is written there as <room>.png.
TEST_F(SceneWindowTest, EveryRoomOfTheHouseIsDrawnLitFromACameraStandingInIt) {
    ASSERT_TRUE(Open("MainScene", 30));
    for (auto* c : e().FindObjectsOfType<engine::Canvas>()) c->gameObject().SetActive(false);
    std::string error;
    auto layout = scenes::HouseLayout::Read(error);
    ASSERT_TRUE(layout) << error;
    engine::Camera* cam;
    {
        // drawn last and over the whole screen, whatever the scene's own cameras do
        engine::Engine::BuildScope scope(e());
        cam = e().CreateObject("RoomCamera")->AddComponent<engine::Camera>();
        cam->clearFlags = engine::CameraClearFlags::Skybox;
        cam->depth = 100;
        cam->nearClipPlane = 0.05f;
    }
    const int ground = 1 << engine::LayerMask::NameToLayer("Ground");
    const char* shots = std::getenv("DV_ROOM_SHOTS");
    auto save = [&](const engine::Texture& shot, const std::string& name) {
        if (!shots) return;
        auto png = engine::ImageCodec::EncodePng(shot);
        std::filesystem::path file = std::filesystem::path(shots) / (name + ".png");
        if (FILE* out = fopen(file.string().c_str(), "wb")) {
            fwrite(png.bytes.data(), 1, png.bytes.size(), out);
            fclose(out);
        }
    };
    struct Patch {
        const scenes::HouseLayout::Room* room;
        Vector3 point;
        engine::MeshRenderer* floor;
    };
    std::vector<Patch> patches;
    // the floor painted magenta shows magenta at the patch, and goes back to its own colour after
    auto expectFloorAt = [&](const Patch& p, const engine::Texture& shot) {
        const Vector3 at = cam->WorldToScreenPoint(p.point);
        const Color32 own = At(shot, at);
        const auto materials = p.floor->materials;
        p.floor->materials = {engine::Material::Create("marker", {1, 0, 1, 1})};
        const Color32 marked = At(*Shot(), at);
        p.floor->materials = materials;
        EXPECT_GT(std::min(marked.r, marked.b), marked.g + 60) << "the floor is drawn where the camera sees it";
        EXPECT_EQ(At(*Shot(), at), own);
    };
    for (const auto& room : layout->rooms) {
        if (room.name == "Garden") continue;
        SCOPED_TRACE(room.name);
        const float floorY = room.floorHeight();
        const Vector3 eye = room.centre() + Vector3{0, 1.7f, 0};
        // the first patch of floor on a grid over the room that nothing stands on and that the eye sees
        std::optional<Vector3> patch;
        engine::MeshRenderer* floor = nullptr;
        for (int i = 0; i < 49 && !patch; ++i) {
            float u = 0.1f + 0.8f * static_cast<float>(i % 7) / 6, v = 0.1f + 0.8f * static_cast<float>(i / 7) / 6;
            Vector3 p{room.min.x + (room.max.x - room.min.x) * u, floorY, room.min.y + (room.max.y - room.min.y) * v};
            if ((p - eye).magnitude() < 1.5f) continue;
            engine::RaycastHit down, sight;
            if (!engine::Physics::Raycast(p + Vector3{0, 2.5f, 0}, Vector3::down(), down, 3, ~0, false)) continue;
            if (std::abs(down.point.y - floorY) > 0.05f || !(ground >> down.transform()->gameObject().layer & 1))
                continue;
            if (!engine::Physics::Raycast(eye, (p - eye).normalized(), sight, 30, ~0, false)) continue;
            if (sight.collider.get() != down.collider.get() || (sight.point - p).magnitude() > 0.05f) continue;
            floor = down.transform()->gameObject().GetComponent<engine::MeshRenderer>();
            if (floor) patch = p;
        }
        ASSERT_TRUE(patch) << "no free patch of floor in view";
        cam->transform().SetPosition(eye);
        cam->transform().LookAt(*patch);
        auto shot = Shot();
        ASSERT_TRUE(shot);
        save(*shot, room.name);
        EXPECT_GT(Colours(*shot), 200u) << "the frame is not blank";
        double sum = 0;
        for (auto c : shot->data()) sum += Brightness(c);
        EXPECT_GT(sum / static_cast<double>(shot->data().size()), 60.0) << "the room is lit";
        patches.push_back({&room, *patch, floor});
        expectFloorAt(patches.back(), *shot);
    }

    // Each storey from above, what lies over it left out: every room's patch shows.
    cam->orthographic = true;
    cam->orthographicSize = 10;
    cam->farClipPlane = 100;
    const Vector3 middle = layout->house.position + Vector3{4, 0, 6};
    for (int storey = 0; storey < 2; ++storey) {
        SCOPED_TRACE("storey " + std::to_string(storey));
        std::vector<engine::MeshRenderer*> above;
        for (auto* r : e().FindObjectsOfType<engine::MeshRenderer>()) {
            if (!r->mesh || !r->enabled()) continue;
            const auto& b = r->mesh->bounds;
            float low = 1e9f;
            for (int c = 0; c < 8; ++c)
                low = std::min(low, r->transform()
                                        .TransformPoint(b.center + Vector3{(c & 1 ? 1.f : -1.f) * b.extents.x,
                                                                           (c & 2 ? 1.f : -1.f) * b.extents.y,
                                                                           (c & 4 ? 1.f : -1.f) * b.extents.z})
                                        .y);
            // over the storey: what starts at its ceiling or higher (the floor above), and the roof, which also
            // covers the one-storey garage
            if (low > storey * 3.0f + 2.0f || r->gameObject().name.find("Roof") != std::string::npos)
                above.push_back(r);
        }
        for (auto* r : above) r->SetEnabled(false);
        cam->transform().SetPosition(middle + Vector3{0, 40, 0});
        cam->transform().SetEulerAngles({90, 0, 0});
        auto shot = Shot();
        save(*shot, "Storey" + std::to_string(storey));
        for (const auto& p : patches)
            if (p.room->storey == storey) {
                SCOPED_TRACE(p.room->name);
                expectFloorAt(p, *shot);
            }
        for (auto* r : above) r->SetEnabled(true);
    }
}

// The player's camera in the hall, the player beyond the living room's wall: the wall fades and the player shows
// at its projected point much as with no wall at all, where the wall stood solid before. With DV_ROOM_SHOTS naming
// a folder, the three pictures are written there.
TEST_F(SceneWindowTest, ThePlayerShowsThroughTheWallBetweenItAndItsCamera) {
    engine::PlayerPrefs::SetInt("Level", 12);  // free to walk at the start: no opening scene holds the player
    ASSERT_TRUE(Open("MainScene", 3));
    for (auto* c : e().FindObjectsOfType<engine::Canvas>()) c->gameObject().SetActive(false);
    GameObject* player = GameObject::FindWithTag("Player");
    GameObject* eye = GameObject::Find("PlayerCamera");
    ASSERT_TRUE(player && eye);
    auto* fade = eye->GetComponent<packages::character::WallFade>();
    auto* cam = eye->GetComponent<engine::Camera>();
    ASSERT_TRUE(fade && cam);
    eye->GetComponent<packages::character::ThirdPersonCamera>()->SetEnabled(false);
    player->transform().SetPosition({1.5f, 0.05f, 12.5f});
    player->transform().SetEulerAngles({0, 130, 0});  // turned to the camera
    eye->transform().SetPosition({5, 1.6f, 9});
    const Vector3 chest = player->transform().position() + Vector3{0, 1.1f, 0};
    eye->transform().LookAt(chest);
    const char* shots = std::getenv("DV_ROOM_SHOTS");
    auto save = [&](const engine::Texture& shot, const std::string& name) {
        if (!shots) return;
        auto png = engine::ImageCodec::EncodePng(shot);
        if (FILE* out = fopen((std::filesystem::path(shots) / (name + ".png")).string().c_str(), "wb")) {
            fwrite(png.bytes.data(), 1, png.bytes.size(), out);
            fclose(out);
        }
    };

    fade->SetEnabled(false);
    auto solid = Shot();
    fade->SetEnabled(true);
    fade->Snap();
    auto faded = Shot();
    engine::MeshRenderer* wall = nullptr;
    for (size_t i = 0; i < fade->wallCount(); ++i)
        if (fade->blocking(i)) wall = fade->wall(i);
    ASSERT_TRUE(wall) << "a wall stands between";
    wall->SetEnabled(false);
    auto open = Shot();
    ASSERT_TRUE(solid && faded && open);
    save(*solid, "WallSolid");
    save(*faded, "WallFaded");
    save(*open, "WallLeftOut");

    // the trousers at the hips (one blob, not between the legs): darker than the shirt against the light wallpaper
    const Vector3 at = cam->WorldToScreenPoint(player->transform().position() + Vector3{0, 0.9f, 0});
    ASSERT_GT(at.z, 0);
    const Color32 s = At(*solid, at), f = At(*faded, at), o = At(*open, at);
    auto distance = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    ASSERT_GT(distance(s, o), 90) << "the wall and the player look apart here";
    // a fifth of the wall over the player
    EXPECT_LT(distance(f, o), distance(s, o) / 3) << "the player shows through the faded wall";
}

TEST_F(SceneWindowTest, TheJigsawPuzzleDrawsItsPiecesWhereTheCameraPutsThem) {
    auto shot = Open("JigsawPuzzle", 120);
    ASSERT_TRUE(shot);
    EXPECT_GT(Colours(*shot), 50u);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    int checked = 0, shown = 0;
    for (auto* sr : e().FindObjectsOfType<engine::SpriteRenderer>()) {
        if (!sr->sprite || !sr->sprite->texture || sr->color.a < 1 ||
            sr->gameObject().name.find("Shadow") != std::string::npos)
            continue;
        const auto& sp = *sr->sprite;
        // the middle texel of the piece's picture, where its camera projects the piece's middle
        Vector3 mid = sr->transform().TransformPoint(
            {(sp.localMin().x + sp.localMax().x) * 0.5f, (sp.localMin().y + sp.localMax().y) * 0.5f, 0});
        Vector3 px = cam->WorldToScreenPoint(mid);
        if (px.x < 0 || px.y < 0 || px.x >= shot->width() || px.y >= shot->height()) continue;
        Color32 texel =
            sp.texture->GetPixel32(static_cast<int>(sp.rect.center().x), static_cast<int>(sp.rect.center().y));
        if (texel.a < 250) continue;
        ++checked;
        Color32 got = At(*shot, px);
        shown += std::abs(got.r - texel.r) < 40 && std::abs(got.g - texel.g) < 40 && std::abs(got.b - texel.b) < 40;
        if (checked == 30) break;
    }
    ASSERT_GT(checked, 3);
    EXPECT_GE(shown, checked * 2 / 3);
}
#endif

}  // namespace

// Backing into the baby's room wall the camera rises over the head and still shows the player there: at the
// point it looks at the frame has the player's colours, not what stands behind the player. With DV_ROOM_SHOTS
// naming a folder, the walk is written there as BackingIntoAWall_<n>.png, one picture each fifth of a second.
TEST_F(SceneWindowTest, BackedIntoAWallTheCameraLooksOverThePlayerAtThePlayer) {
    engine::PlayerPrefs::SetInt("Level", 12);  // free to walk at the start
    ASSERT_TRUE(Open("MainScene", 3));
    GameObject* player = GameObject::FindWithTag("Player");
    GameObject* eye = GameObject::Find("PlayerCamera");
    ASSERT_TRUE(player && eye);
    auto* follow = eye->GetComponent<packages::character::ThirdPersonCamera>();
    auto* cam = eye->GetComponent<engine::Camera>();
    ASSERT_TRUE(follow && cam);
    player->GetComponent<engine::Rigidbody>()->isKinematic = true;  // moved by the test alone
    std::string error;
    const auto layout = scenes::HouseLayout::Read(error);
    ASSERT_TRUE(layout) << error;
    const auto* room = layout->FindRoom("BabyRoom");
    ASSERT_TRUE(room);
    // facing east, backing toward the west wall north of the door
    const float y = room->floorHeight() + 0.02f, z = (room->min.y + room->max.y) / 2 + 0.9f;
    const float open = room->min.x + 2.0f, back = room->min.x + 0.45f;
    auto put = [&](float x) {
        player->transform().SetPosition({x, y, z});
        player->transform().SetEulerAngles({0, 90, 0});
        engine::Physics::SyncTransforms();
    };
    put(open);
    follow->SetLook(90, 20);
    follow->Snap();
    const char* shots = std::getenv("DV_ROOM_SHOTS");
    for (int f = 0; f < 150; ++f) {
        put(std::max(back, open - 1.2f / 60 * static_cast<float>(f)));
        front_->Frame(1.0f / 60.0f);
        if (!shots || f % 12 != 0) continue;
        auto png = engine::ImageCodec::EncodePng(*front_->Screenshot());
        const auto file = std::filesystem::path(shots) / ("BackingIntoAWall_" + std::to_string(f / 12) + ".png");
        if (FILE* out = fopen(file.string().c_str(), "wb")) {
            fwrite(png.bytes.data(), 1, png.bytes.size(), out);
            fclose(out);
        }
    }
    ASSERT_GT(follow->currentPitch(), 40.0f) << "it rose over the head";
    ASSERT_GT(follow->currentDistance(), 0.3f) << "it stands clear of the head";
    auto withPlayer = Shot();
    auto renderers = player->GetComponentsInChildren<engine::MeshRenderer>();
    for (auto* r : renderers) r->SetEnabled(false);
    auto without = Shot();
    for (auto* r : renderers) r->SetEnabled(true);
    ASSERT_TRUE(withPlayer && without);
    const Vector3 at = cam->WorldToScreenPoint(follow->pivot());
    ASSERT_GT(at.z, 0);
    const Color32 a = At(*withPlayer, at), b = At(*without, at);
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60)
        << "at " << at.x << ", " << at.y << ": " << int(a.r) << " " << int(a.g) << " " << int(a.b) << " against "
        << int(b.r) << " " << int(b.g) << " " << int(b.b) << " with the player left out";
}
