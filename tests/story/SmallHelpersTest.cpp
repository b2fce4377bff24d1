/*
 * Covers small scripts that draw lines, point arrows, swap materials, place the player, stop time
 * or raise events. Scripts that need the manager, the player or the navigation path run in the
 * fixture scene, while the line and the arrow need just a bare engine. Most checks follow one
 * pattern: wire the fields inside a build scope, run a frame so the scripts start, trigger one
 * action and read the result. Time scale is global, so the test that stops it also sets it going
 * again.
 */
#include "StoryFixture.h"
#include "game/story/ArrowNavigation.h"
#include "game/story/BabyLevelScript.h"
#include "game/story/CheckPointScript.h"
#include "game/story/DrawAndStopInputs.h"
#include "game/story/PathDrawer.h"
#include "game/story/PlayerPosScript.h"
#include "game/story/TimeManager.h"
#include "game/story/TimelineTesting.h"

using namespace story_test;
using namespace game;
using engine::Vector3;

TEST_F(StoryTest, PathKeysStopDrawAndPickTheDestination) {
    NoAds();
    auto s = BuildScene();
    DrawAndStopInputs* keys;
    {
        engine::Engine::BuildScope scope(engine);
        keys = GameObject::Create("Keys")->AddComponent<DrawAndStopInputs>();
        keys->navmeshDraw = s.pathDraw;
    }
    engine.Frame(1.0f / 60);
    // Gives the line two points first, so that a count of 0 after the key press shows it was
    // cleared rather than never drawn.
    s.pathDraw->lr->SetPositions({{0, 0, 0}, {1, 0, 0}});
    engine.input().SetKey(engine::KeyCode::S, true);
    engine.Frame(1.0f / 60);
    // Released straight after its frame, so S is not still held when A is tested.
    engine.input().SetKey(engine::KeyCode::S, false);
    EXPECT_TRUE(s.pathDraw->stopped());
    EXPECT_EQ(s.pathDraw->lr->positionCount(), 0);
    // no destination yet: A draws nothing and the pause stays
    engine.input().SetKey(engine::KeyCode::A, true);
    engine.Frame(1.0f / 60);
    engine.input().SetKey(engine::KeyCode::A, false);
    EXPECT_TRUE(s.pathDraw->stopped());
}

TEST(LineHelpers, StraightLineFollowsItsEndsAtItsInterval) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    PathDrawer* drawer;
    GameObject *a, *b, *arrow;
    {
        engine::Engine::BuildScope scope(e);
        a = GameObject::Create("A");
        b = GameObject::Create("B");
        b->transform().SetPosition({0, 0, 4});
        drawer = GameObject::Create("Line")->AddComponent<PathDrawer>();
        drawer->startObject = a;
        drawer->endObject = b;
        drawer->lineWidth = 0.25f;
        arrow = GameObject::Create("Arrow");
        arrow->AddComponent<ArrowNavigation>()->Target = b;
    }
    e.Frame(0.02f);
    auto* line = drawer->lineRenderer.get();
    // The test adds no LineRenderer of its own, so a non-null one must have come with the drawer.
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->startWidth, 0.25f);
    EXPECT_EQ(line->GetPosition(1), (Vector3{0, 0, 4}));
    b->transform().SetPosition({3, 0, 0});
    // The end moved just before these frames, and the line must still show the old point after
    // 0.06 s. Three more frames make 0.12 s, by which time it must have caught up, so the refresh
    // falls between the two.
    e.Frames(3, 0.02f);  // 0.06 s: not yet
    EXPECT_EQ(line->GetPosition(1), (Vector3{0, 0, 4}));
    e.Frames(3, 0.02f);
    EXPECT_EQ(line->GetPosition(1), (Vector3{3, 0, 0}));
    // The arrow stands at the origin and its target is now at (3, 0, 0). Turning from +Z to +X is
    // a yaw of 90 degrees.
    EXPECT_NEAR(arrow->transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(StoryTest, SmallSceneEventsDoWhatTheySay) {
    NoAds();
    auto s = BuildScene();
    BabyLevelScript* baby;
    TimelineTesting* timeline;
    GameObject* director;
    PlayerPosScript* pos;
    auto sick = engine::Material::Create("sick");
    auto healthy = engine::Material::Create("healthy");
    auto eyes = engine::Material::Create("eyes");
    {
        engine::Engine::BuildScope scope(engine);
        auto* babyObj = GameObject::Create("Baby");
        auto* renderer = babyObj->AddComponent<engine::MeshRenderer>();
        renderer->materials = {healthy, eyes};
        baby = babyObj->AddComponent<BabyLevelScript>();
        baby->meshRender = renderer;
        // One sick material against two slots on the renderer: slot 0 is replaced and slot 1, the
        // eyes, must be kept. The change is called twice below to show that repeating it does no
        // harm.
        baby->sickMaterials = {sick};
        director = GameObject::Create("Director");
        timeline = GameObject::Create("Timeline")->AddComponent<TimelineTesting>();
        timeline->PD = director;
        auto* mark = GameObject::Create("BedMark");
        mark->transform().SetPosition({2, 0, 2});
        auto* posObj = GameObject::Create("PlaceOnBed");
        // Starts inactive so that the move to the bed mark happens on activation, which the test
        // checks without running a frame.
        posObj->SetActive(false);
        pos = posObj->AddComponent<PlayerPosScript>();
        pos->playerPos = mark;
        GameObject::Create("Clock")->AddComponent<TimeManager>();
    }
    engine.Frame(1.0f / 60);
    baby->changeToSick();
    baby->changeToSick();
    EXPECT_EQ(baby->meshRender->materials[0], sick);
    EXPECT_EQ(baby->meshRender->materials[1], eyes);

    auto cap = engine::LogCapture::Start();
    timeline->debugMessage();
    cap->Stop();
    EXPECT_TRUE(cap->Contains("Signal working"));

    pos->gameObject().SetActive(true);
    EXPECT_EQ(s.player->transform().position(), (Vector3{2, 0, 2}));

    GameObject::Find("Clock")->GetComponent<TimeManager>()->timeStop();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Restarting goes through the manager, not the clock that stopped time, so both have to work
    // on the same global scale.
    s.gm->TimeMove();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(StoryTest, CheckPointRaisesItsEventOnEveryPlayerEntry) {
    NoAds();
    auto s = BuildScene();
    CheckPointScript* point;
    {
        engine::Engine::BuildScope scope(engine);
        point = GameObject::Create("CheckPoint")->AddComponent<CheckPointScript>();
    }
    int raised = 0;
    point->UE.AddListener([&] { ++raised; });
    auto* cat = GameObject::Create("Cat");
    point->Entered(*cat);
    point->Entered(*s.player);
    point->Entered(*s.player);
    // Three entries give two events: the cat has no player tag and is ignored. The player's second
    // entry counts although no Exited came between, so the checkpoint is not used up by the first.
    EXPECT_EQ(raised, 2);
}
