/*
 * Plays cutscene triggers by hand and checks what each does to the hand button, the player, the
 * controls and the level's step count. Entered offers the button, a click or a direct triggerFunc
 * call starts the cutscene, and once disableTime has passed the step counts, the trigger hides and
 * its nextObject appears. The "Level" preference picks the level root that BuildChain hangs the
 * triggers under, so it must be set before the chain is built.
 */
#include "StoryFixture.h"
#include "game/story/InverseKinematics.h"
#include "game/story/TriggerScene.h"

using namespace story_test;
using engine::PlayerPrefs;
using game::TriggerScene;

namespace {

// Plain pointers to objects living in the scene. The middle trigger has no field: tests reach it
// through first->nextObject.
struct Chain {
    TriggerScene* first = nullptr;
    TriggerScene* last = nullptr;
    GameObject* afterLast = nullptr;
    GameObject* mark = nullptr;
};

// Three cutscene triggers in a row under the level root; the last shows one more object when it is done.
Chain BuildChain(engine::Engine& e, StoryScene& s, float disableTime) {
    engine::Engine::BuildScope scope(e);
    Chain c;
    auto* level = s.gm->levels[static_cast<size_t>(engine::PlayerPrefs::GetInt("Level"))].get();
    c.mark = GameObject::Create("Mark");
    c.mark->transform().SetPosition({3, 0, 4});
    // The mark's yaw is 90 while the triggers' yaws are 45, 90 and 135, so the first and last
    // steps can tell whether the player ends up facing as the mark or as the trigger does. The
    // triggers' pitch of 20 and roll of 10 must not reach the player.
    c.mark->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    c.afterLast = GameObject::Create("AfterLast", &level->transform());
    c.afterLast->SetActive(false);
    TriggerScene* prev = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* go = GameObject::Create("Trigger" + std::to_string(i), &level->transform());
        go->transform().SetRotation(engine::Quaternion::Euler(20, 45.0f * static_cast<float>(i + 1), 10));
        auto* t = go->AddComponent<TriggerScene>();
        t->disableTime = disableTime;
        t->playerPos = c.mark;
        t->animationParameter = "Sit";
        // Links each trigger to the one before it and hides it, so only the first can be entered
        // at the start.
        if (prev) {
            prev->nextObject = go;
            go->SetActive(false);
        }
        if (i == 0) c.first = t;
        c.last = t;
        prev = t;
    }
    c.last->nextObject = c.afterLast;
    return c;
}

}  // namespace

TEST_F(StoryTest, EnteringOffersTheHandButtonAndOnlyThePlayerCounts) {
    NoAds();
    auto s = BuildScene();
    auto c = BuildChain(engine, s, 1.0f);
    engine.Frame(1.0f / 60);
    auto* stranger = GameObject::Create("Cat");
    c.first->Entered(*stranger);
    EXPECT_FALSE(s.handIcon->activeSelf());
    c.first->Entered(*s.player);
    EXPECT_TRUE(s.handIcon->activeSelf());
    EXPECT_EQ(s.hand()->onClick.listenerCount(), 1u);
    // Leaving withdraws the offer by hiding the icon alone.
    c.first->Exited(*s.player);
    EXPECT_FALSE(s.handIcon->activeSelf());
    EXPECT_EQ(s.hand()->onClick.listenerCount(), 1u);  // the handler stays until someone replaces it
}

TEST_F(StoryTest, LastTriggerOfTheChainWinsAfterItsCutscene) {
    NoAds();
    auto s = BuildScene();
    auto c = BuildChain(engine, s, 1.5f);
    engine.Frame(1.0f / 60);

    TriggerScene* t = c.first;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        // From the second step on, this also proves that the previous cutscene showed its
        // nextObject.
        ASSERT_TRUE(t->gameObject().activeInHierarchy());
        t->Entered(*s.player);
        auto cap = engine::LogCapture::Start();
        s.hand()->Click();
        cap->Stop();
        EXPECT_TRUE(cap->Contains("Trigger Func"));
        EXPECT_FALSE(s.handIcon->activeSelf());
        EXPECT_FALSE(s.gm->playerControls->activeSelf());
        EXPECT_FALSE(s.gm->navigationPath->activeSelf());
        EXPECT_EQ(s.player->transform().position(), (engine::Vector3{3, 0, 4}));
        // The two runs straddle disableTime: 1.4 s is still inside the 1.5 s cutscene, and 0.2 s
        // more makes 1.6 s, just past it.
        engine.RunFor(1.4f);
        EXPECT_EQ(s.gm->textCount, step);
        EXPECT_FALSE(s.gm->youWinPanel->activeSelf());
        engine.RunFor(0.2f);
        EXPECT_EQ(s.gm->textCount, step + 1);
        EXPECT_FALSE(t->gameObject().activeSelf());
        EXPECT_TRUE(s.gm->playerControls->activeSelf());
        EXPECT_TRUE(s.gm->navigationPath->activeSelf());
        // upright, facing the trigger's yaw
        const auto e = s.player->transform().eulerAngles();
        EXPECT_NEAR(e.x, 0, 1e-3);
        EXPECT_NEAR(e.z, 0, 1e-3);
        EXPECT_NEAR(e.y, t->transform().eulerAngles().y, 1e-3);
        EXPECT_EQ(s.gm->youWinPanel->activeSelf(), step == 2);
        // The last trigger's nextObject carries no TriggerScene, so the walk stops there.
        if (step < 2) t = t->nextObject->GetComponent<TriggerScene>();
    }
    EXPECT_TRUE(c.afterLast->activeSelf());  // still shown after the win
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 1);
}

TEST_F(StoryTest, HandObjectsShownThenHiddenEndHidden) {
    NoAds();
    auto s = BuildScene();
    auto c = BuildChain(engine, s, 1.0f);
    GameObject* cup;
    {
        engine::Engine::BuildScope scope(engine);
        cup = GameObject::Create("Cup");
        cup->SetActive(false);
    }
    c.first->handObject = {cup};
    c.first->handObjectBool = true;
    c.first->handObjectSetFalse = true;
    engine.Frame(1.0f / 60);
    // With both flags set the hide has the last word, and the cup is checked as soon as the call
    // returns, with no frame between.
    c.first->triggerFunc();
    EXPECT_FALSE(cup->activeSelf());
}

TEST_F(StoryTest, CutsceneBindsTheHandsAndRaisesTheExtraActions) {
    NoAds();
    auto s = BuildScene();
    auto c = BuildChain(engine, s, 2.0f);
    game::InverseKinematics* ik;
    GameObject* target;
    {
        engine::Engine::BuildScope scope(engine);
        ik = s.player->AddComponent<game::InverseKinematics>();
        target = GameObject::Create("Handle");
    }
    c.first->rightHandBool = true;
    c.first->IKObjectRight = target;
    c.first->canikbeFalse = true;
    c.first->functionCall = true;
    c.first->callFunctionTime = 0.5f;
    int calls = 0;
    c.first->callFunction.AddListener([&] { ++calls; });
    engine.Frame(1.0f / 60);
    c.first->triggerFunc();
    EXPECT_TRUE(ik->ikActive);
    EXPECT_TRUE(ik->rightHandBool);
    EXPECT_EQ(ik->rightHandObj.get(), &target->transform());
    // The extra action is due at 0.5 s and the cutscene's end at 2 s. At 0.6 s the action has
    // fired once; at 2.1 s the end has released the hands, as canikbeFalse asks.
    engine.RunFor(0.6f);
    EXPECT_EQ(calls, 1);
    engine.RunFor(1.5f);
    EXPECT_FALSE(ik->ikActive);
}

TEST_F(StoryTest, CarStepAdvancesOnlyInLevelSevenAndOnlyOnce) {
    NoAds();
    // Level 7 with its neighbour on either side, to catch a condition that is off by one or
    // open-ended.
    for (int level : {6, 7, 8}) {
        SCOPED_TRACE(level);
        engine::Engine e{engine::EngineOptions{nullptr, 1}};
        // The manager is reached through a static instance, so it is reset for each level's new
        // engine. The level is stored before the scene and the chain are built.
        game::GameManager::ResetForTests();
        PlayerPrefs::SetInt("Level", level);
        StoryScene s;
        {
            engine::Engine::BuildScope scope(e);
            s = StoryScene::Build();
        }
        auto c = BuildChain(e, s, 1.0f);
        e.Frame(1.0f / 60);
        // Three calls in a row may advance the step count by 1, not 3. In levels 6 and 8 they
        // leave the trigger in place and its successor hidden.
        for (int i = 0; i < 3; ++i) c.first->triggerFuncForCar();
        const bool advances = level == 7;
        EXPECT_EQ(s.gm->textCount, advances ? 1 : 0);
        EXPECT_EQ(c.first->gameObject().activeSelf(), !advances);
        EXPECT_EQ(c.first->nextObject->activeSelf(), advances);
        EXPECT_EQ(c.first->carStepDone(), advances);
    }
}
