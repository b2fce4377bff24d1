#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "game/story/InverseKinematics.h"
#include "game/story/TimelineTesting.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "scenes/CutsceneReader.h"
#include "scenes/CutsceneStage.h"
#include "scenes/FlowScenes.h"
#include "scenes/ui/UiKit.h"
#include "tests/story/StoryFixture.h"

using engine::GameObject;
using engine::Vector3;
using game::CutsceneDirector;
using game::TriggerScene;

namespace {

constexpr float kStep = 1.0f / 60;

// One level of one objective: its only trigger's cutscene ends the level. Around it the gameplay camera, the
// dialogue box, a mother with an animator, a cup and a vase, and a player with a hand binding.
struct CutsceneTest : story_test::StoryTest {
    story_test::StoryScene s;
    scenes::CutsceneStage stage;
    GameObject* camera = nullptr;
    GameObject* mother = nullptr;
    GameObject* cup = nullptr;
    GameObject* vase = nullptr;
    GameObject* next = nullptr;
    game::InverseKinematics* hands = nullptr;
    TriggerScene* trigger = nullptr;
    CutsceneDirector* director = nullptr;

    void SetUp() override {
        NoAds();
        engine::Engine::BuildScope scope(engine);
        s = story_test::StoryScene::Build(1);
        camera = GameObject::Create("PlayerCamera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        camera->transform().SetPosition({0, 2, -4});
        hands = s.player->AddComponent<game::InverseKinematics>();
        mother = GameObject::Create("Mother");
        mother->AddComponent<engine::Animator>();
        cup = GameObject::Create("Cup");
        cup->SetActive(false);
        vase = GameObject::Create("Vase");
        stage = scenes::CutsceneStage::Build(scenes::UiKit().Canvas("Canvas")->transform());
        stage.typewriter->typingSpeed = 0.05f;
    }

    // The trigger of the level's one objective; `cutscene` empty: a plain trigger of `plainTime` seconds.
    TriggerScene* Step(const std::string& cutscene, float plainTime = 0) {
        engine::Engine::BuildScope scope(engine);
        auto* level = s.gm->levels[0].get();
        auto* go = GameObject::Create("Greeting", &level->transform());
        go->transform().SetRotation(engine::Quaternion::Euler(0, 30, 0));
        trigger = go->AddComponent<TriggerScene>();
        trigger->playerPos = GameObject::Create("GreetingMark", &go->transform());
        next = GameObject::Create("AfterGreeting", &level->transform());
        next->SetActive(false);
        trigger->nextObject = next;
        if (cutscene.empty()) {
            trigger->disableTime = plainTime;
            trigger->cineCamera = GameObject::Create("PlainRig", &go->transform());
            trigger->cineCamera->SetActive(false);
            return trigger;
        }
        std::string error;
        auto timeline =
            scenes::CutsceneReader::Read(nlohmann::json::parse(cutscene), "story_levels.json", "cutscene", error);
        EXPECT_TRUE(timeline) << error;
        auto find = [this](const std::string& name) {
            return scenes::CutsceneStage::FindUnder({s.player, mother, cup, vase}, name);
        };
        director = stage.Wire(*trigger, *timeline, find, "cutscene", error);
        EXPECT_TRUE(director) << error;
        return trigger;
    }

    void Start() {
        engine.Frame(kStep);  // the level manager shows the level
        trigger->triggerFunc();
    }
    // Frames of `dt` until the cutscene's clock (scaled or not) has gone `seconds` further.
    void Run(float seconds, float dt = kStep) { engine.Frames(static_cast<int>(std::lround(seconds / dt)), dt); }
    std::string Typed() const { return stage.text->text; }
};

const char* kGreeting = R"({"length": 3, "shots": [{"at": 0, "position": [0, 2, 2], "lookAt": [0, 1, 6]}]})";

struct EndCase {
    const char* name;
    bool timeline;
};

class CutsceneEnd : public CutsceneTest, public ::testing::WithParamInterface<EndCase> {};

// A step whose cutscene is a timeline ends as a plain trigger of that length ends: in the same frame, with the
// objective advanced, the level won, the rig hidden, the controls back, the next step shown and the player upright.
TEST_P(CutsceneEnd, EndsLikeThePlainTriggerOfItsLength) {
    Step(GetParam().timeline ? kGreeting : "", 3);
    int finishedAt = -1, finishes = 0;
    if (director)
        director->finished.AddListener([&] {
            ++finishes;
            finishedAt = static_cast<int>(engine::Time::frameCount());
        });
    Start();
    EXPECT_TRUE(trigger->cineCamera->activeSelf());
    EXPECT_FALSE(s.gm->playerControls->activeSelf());
    int endedAt = -1;
    for (int f = 0; f < 200 && endedAt < 0; ++f) {
        engine.Frame(kStep);
        if (s.gm->textCount == 1) endedAt = static_cast<int>(engine::Time::frameCount());
    }
    EXPECT_NEAR(engine::Time::time(), kStep + 3.0f, kStep * 0.5f);
    EXPECT_TRUE(s.gm->youWinPanel->activeSelf());
    EXPECT_FALSE(trigger->cineCamera->activeSelf());
    EXPECT_FALSE(trigger->gameObject().activeSelf());
    EXPECT_TRUE(next->activeSelf());
    for (auto* shown :
         {s.gm->playerControls.get(), s.gm->miniMap.get(), s.gm->TaskText.get(), s.gm->navigationPath.get()})
        EXPECT_TRUE(shown->activeSelf()) << shown->name;
    EXPECT_NEAR(s.player->transform().eulerAngles().y, 30, 1e-3);
    if (director) {
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(finishedAt, endedAt);
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTimeline, CutsceneEnd,
                         ::testing::Values(EndCase{"Plain", false}, EndCase{"Timeline", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pause panel stops game time, and with it the camera, the typing and the step's end.
TEST_F(CutsceneTest, PauseFreezesTheCutscene) {
    Step(R"({"length": 4, "shots": [{"at": 0, "position": [0, 2, 0], "lookAt": [0, 1, 5]},
                                      {"at": 0.5, "position": [6, 2, 0], "lookAt": [6, 1, 5], "blend": 2}],
             "lines": [{"at": 0.2, "duration": 3, "text": "Breakfast is ready, come and sit down!"}]})");
    Start();
    Run(1.0f);
    auto* rig = director->cineCamera.get();
    const float t = director->time();
    const Vector3 at = rig->transform().position();
    const std::string typed = Typed();
    ASSERT_GT(at.x, 0.1f);
    ASSERT_LT(at.x, 5.9f);
    s.gm->pauseFunc();
    Run(5.0f);
    EXPECT_FLOAT_EQ(director->time(), t);
    EXPECT_EQ(rig->transform().position(), at);
    EXPECT_EQ(Typed(), typed);
    EXPECT_EQ(s.gm->textCount, 0);
    s.gm->resumeFunc();
    Run(2.9f);
    EXPECT_EQ(s.gm->textCount, 0);
    Run(0.2f);
    EXPECT_EQ(s.gm->textCount, 1);
}

struct ClockCase {
    const char* name;
    const char* clock;
};
class CutsceneLines : public CutsceneTest, public ::testing::WithParamInterface<ClockCase> {};

// A line shows in the dialogue box from its time, with its speaker, typed at the typewriter's rate (one character
// at once, one more each 0.05 s) on the cutscene's clock, also in a film that freezes game time; the box goes
// when the line's time is over.
TEST_P(CutsceneLines, TypedAtTheTypewritersRate) {
    const std::string clock = GetParam().clock;
    Step(std::string(R"({"length": 4, )") + clock +
         R"("lines": [{"at": 0.5, "duration": 2, "speaker": "Mother", "text": "Good morning, everyone!"}]})");
    Start();
    Run(0.4f);
    EXPECT_FALSE(stage.dialogWindow->activeSelf());
    const std::string line = "Good morning, everyone!";
    float now = 0.4f;
    for (float since : {0.1f, 0.3f, 0.6f, 1.5f}) {
        SCOPED_TRACE(since);
        Run(0.5f + since - now);
        now = 0.5f + since;
        EXPECT_TRUE(stage.dialogWindow->activeSelf());
        EXPECT_EQ(stage.speaker->text, "Mother");
        const size_t expected = std::min(line.size(), static_cast<size_t>(since / 0.05f + 1e-3f) + 1);
        EXPECT_NEAR(static_cast<double>(Typed().size()), static_cast<double>(expected), 1.0);
        EXPECT_EQ(Typed(), line.substr(0, Typed().size()));
    }
    Run(2.6f - now);
    EXPECT_FALSE(stage.dialogWindow->activeSelf());
    EXPECT_EQ(stage.speaker->text, "");
}

INSTANTIATE_TEST_SUITE_P(Clocks, CutsceneLines,
                         ::testing::Values(ClockCase{"GameTime", ""},
                                           ClockCase{"FrozenGameTime", R"("clock": "unscaled", "pauseGame": true, )"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A film freezes game time while it runs on its own clock (the countdown waits), holds it frozen against the
// pause panel's resume (one frame slips through before it stops time again), waits itself while that panel is
// up, and gives game time back at its end; the step ends a quarter second of game time later.
TEST_F(CutsceneTest, FilmFreezesGameTimeAndGivesItBack) {
    Step(R"({"length": 3, "clock": "unscaled", "pauseGame": true,
             "shots": [{"at": 0, "position": [0, 2, 0], "lookAt": [0, 1, 5]},
                       {"at": 1, "position": [6, 2, 0], "lookAt": [6, 1, 5], "blend": 1}]})");
    Start();
    const float gameTime = engine::Time::time();
    Run(1.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(engine::Time::time(), gameTime);
    EXPECT_NEAR(director->time(), 1.0f, 1e-4);

    s.gm->pauseFunc();
    Run(1.0f);
    EXPECT_NEAR(director->time(), 1.0f, 1e-4);
    s.gm->resumeFunc();
    Run(0.5f);
    EXPECT_EQ(engine::Time::timeScale(), 0);  // the film holds game time
    EXPECT_NEAR(engine::Time::time(), gameTime + kStep, 1e-5);
    EXPECT_NEAR(director->time(), 1.5f, 1e-4);
    EXPECT_NEAR(director->cineCamera->transform().position().x, 3, 1e-3);
    EXPECT_EQ(s.gm->textCount, 0);

    Run(1.5f);
    EXPECT_FALSE(director->playing());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(trigger->cineCamera->activeSelf());
    Run(0.2f);
    EXPECT_EQ(s.gm->textCount, 0);
    Run(0.05f);
    EXPECT_EQ(s.gm->textCount, 1);
    EXPECT_TRUE(s.gm->youWinPanel->activeSelf());
}

struct FilmCase {
    const char* name;
    const char* clock;
    engine::AnimatorUpdateMode during;
};
class FilmCast : public CutsceneTest, public ::testing::WithParamInterface<FilmCase> {};

// Under a film's frozen game time its cast sits down and moves on real time: the mother its cue seats and the
// player the step seats. The pause panel holds them with the film; at the end each is back on game time. A
// cutscene on game time leaves the clock of its cast alone.
TEST_P(FilmCast, SitsDownOnTheCutscenesClock) {
    using engine::AnimatorUpdateMode;
    auto* motherAnim = mother->GetComponent<engine::Animator>();
    engine::Animator* playerAnim = nullptr;
    {
        engine::Engine::BuildScope scope(engine);
        engine::HumanoidRig::Build(*mother);
        playerAnim = s.player->AddComponent<engine::Animator>();
        engine::HumanoidRig::Build(*s.player);
    }
    auto hipsY = [](engine::Animator* a) {
        return a->GetBoneTransform(engine::HumanBodyBones::Hips)->localPosition().y;
    };
    Step(std::string(R"({"length": 3, )") + GetParam().clock +
         R"("characters": [{"at": 0, "until": 3, "object": "Mother", "flag": "Sit"}]})");
    trigger->animationParameter = "Sit";
    trigger->animPlay = true;
    engine.Frames(2);
    const float motherStanding = hipsY(motherAnim), playerStanding = hipsY(playerAnim);
    Start();
    Run(1.0f);
    EXPECT_EQ(motherAnim->updateMode, GetParam().during);
    EXPECT_EQ(playerAnim->updateMode, GetParam().during);
    EXPECT_LT(hipsY(motherAnim), motherStanding - 0.2f) << "the mother sits";
    EXPECT_LT(hipsY(playerAnim), playerStanding - 0.2f) << "the player sits";
    if (GetParam().during == AnimatorUpdateMode::UnscaledTime) {
        s.gm->pauseFunc();
        Run(0.1f);
        EXPECT_EQ(motherAnim->updateMode, AnimatorUpdateMode::Normal) << "held still with the film";
        EXPECT_EQ(playerAnim->updateMode, AnimatorUpdateMode::Normal);
        s.gm->resumeFunc();
        Run(0.1f);
        EXPECT_EQ(motherAnim->updateMode, AnimatorUpdateMode::UnscaledTime);
    }
    Run(3.0f);
    EXPECT_FALSE(director->playing());
    EXPECT_EQ(motherAnim->updateMode, AnimatorUpdateMode::Normal);
    EXPECT_EQ(playerAnim->updateMode, AnimatorUpdateMode::Normal);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, FilmCast,
                         ::testing::Values(FilmCase{"FrozenGameTime", R"("clock": "unscaled", "pauseGame": true, )",
                                                    engine::AnimatorUpdateMode::UnscaledTime},
                                           FilmCase{"GameTime", "", engine::AnimatorUpdateMode::Normal}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cues happen at their times and are undone at their ends; a hand bound without an end lets go when the cutscene
// ends. The states and the camera at a given second are the same at any frame rate.
TEST_F(CutsceneTest, CuesInTimeOrderAtAnyFrameRate) {
    Step(R"({"length": 4,
             "shots": [{"at": 0, "position": [0, 2, 0], "lookAt": [0, 1, 5]},
                       {"at": 1, "position": [4, 2, 0], "lookAt": [4, 1, 5], "blend": 2}],
             "objects": [{"at": 0.5, "until": 2, "object": "Cup", "show": true},
                         {"at": 0, "object": "Vase", "show": false}],
             "characters": [{"at": 1, "until": 2.5, "object": "Mother", "flag": "Wave"}],
             "ik": [{"at": 1, "until": 3, "object": "Player", "hand": "right", "target": "Cup"},
                    {"at": 1.2, "object": "Player", "hand": "left", "target": "Vase"}]})");
    trigger->disableTime = 1000;  // the cutscene is replayed here; its step must not end meanwhile
    Start();
    auto* anim = mother->GetComponent<engine::Animator>();
    for (float dt : {1.0f / 60, 1.0f / 24, 1.0f / 10}) {
        SCOPED_TRACE(dt);
        director->Play();
        Run(1.5f, dt);
        EXPECT_TRUE(cup->activeSelf());
        EXPECT_FALSE(vase->activeSelf());
        EXPECT_TRUE(anim->GetBool("Wave"));
        EXPECT_TRUE(hands->ikActive);
        EXPECT_TRUE(hands->rightHandBool);
        EXPECT_EQ(hands->rightHandObj.get(), &cup->transform());
        EXPECT_EQ(hands->leftHandObj.get(), &vase->transform());
        // a quarter into the eased blend: 0.15625 of the way
        EXPECT_NEAR(director->cineCamera->transform().position().x, 0.625f, 1e-3);
        Run(2.0f, dt);
        EXPECT_FALSE(cup->activeSelf());
        EXPECT_FALSE(anim->GetBool("Wave"));
        EXPECT_FALSE(hands->rightHandBool);
        EXPECT_TRUE(hands->leftHandBool);
        Run(0.5f, dt);
        EXPECT_FALSE(director->playing());
        EXPECT_FALSE(hands->leftHandBool);
        EXPECT_FALSE(hands->ikActive);
        vase->SetActive(true);
    }
}

// TimelineTesting replays the cutscene outside its step; with nobody to hide the rig, its camera switches itself
// off at the end, so the gameplay camera's picture is the one on screen again.
TEST_F(CutsceneTest, AReplayEndsOnTheGameplayCamera) {
    Step(kGreeting);
    engine.Frame(kStep);
    trigger->gameObject().GetComponent<game::TimelineTesting>()->timelinePlay();
    ASSERT_TRUE(director->playing());
    EXPECT_TRUE(director->cineCamera->isActiveAndEnabled());
    Run(3.1f);
    EXPECT_FALSE(director->playing());
    EXPECT_FALSE(director->cineCamera->isActiveAndEnabled());
    EXPECT_EQ(s.gm->textCount, 0);  // a replay is not the step
    trigger->gameObject().GetComponent<game::TimelineTesting>()->timelinePlay();
    EXPECT_TRUE(director->cineCamera->isActiveAndEnabled());
}

// A cue names its object by its name or by the end of its path, which tells two objects of one name apart.
TEST_F(CutsceneTest, ANameWithSlashesIsTheEndOfAPath) {
    GameObject *family, *seated;
    {
        engine::Engine::BuildScope scope(engine);
        auto* home = GameObject::Create("Family");
        family = GameObject::Create("Father", &home->transform());
        auto* props = GameObject::Create("Props");
        auto* prop = GameObject::Create("FilmFather", &props->transform());
        seated = GameObject::Create("Father", &prop->transform());
        seated->SetActive(false);
    }
    const std::vector<GameObject*> roots{GameObject::Find("Props"), GameObject::Find("Family")};
    struct PathCase {
        const char* name;
        GameObject* found;
    };
    for (const PathCase& c : {PathCase{"Father", seated}, PathCase{"Family/Father", family},
                              PathCase{"FilmFather/Father", seated}, PathCase{"Props/FilmFather/Father", seated},
                              PathCase{"Kitchen/Father", nullptr}, PathCase{"Props/Father", nullptr},
                              PathCase{"Family/", nullptr}, PathCase{"/Father", nullptr}, PathCase{"", nullptr}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scenes::CutsceneStage::FindUnder(roots, c.name), c.found);
    }
}

TEST_F(CutsceneTest, ANameTheSceneDoesNotHaveIsRefused) {
    engine::Engine::BuildScope scope(engine);
    auto* go = GameObject::Create("Lonely", &s.gm->levels[0]->transform());
    auto* t = go->AddComponent<TriggerScene>();
    std::string error;
    auto timeline = scenes::CutsceneReader::Read(
        nlohmann::json::parse(R"({"length": 2, "objects": [{"at": 0, "object": "Ghost", "show": true}]})"),
        "story_levels.json", "levels[0].triggers[0].cutscene", error);
    ASSERT_TRUE(timeline);
    EXPECT_FALSE(stage.Wire(
        *t, *timeline, [](const std::string&) { return nullptr; }, "levels[0].triggers[0].cutscene", error));
    EXPECT_EQ(error, "levels[0].triggers[0].cutscene: the cutscene names \"Ghost\", which the scene does not have");
    EXPECT_EQ(go->transform().childCount(), 0);
}

}  // namespace
