#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "game/story/GameManager.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"
#include "tests/story/StoryFixture.h"
#include "tests/support/TempFolder.h"

using engine::GameObject;
using game::GameManager;
using Json = nlohmann::json;

namespace {

constexpr float kStep = 1.0f / 60;

size_t CountCutscenes(const Json& j) {
    size_t n = 0;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) n += (it.key() == "cutscene") + CountCutscenes(*it);
    } else if (j.is_array()) {
        for (const auto& v : j) n += CountCutscenes(v);
    }
    return n;
}

struct StoryCutsceneTest : story_test::StoryTest {
    StoryCutsceneTest() {
        NoAds();
        scenes::Register(engine, "MainScene");
    }
    ~StoryCutsceneTest() override { scenes::SetDataFolder(std::nullopt); }

    Json Shipped() {
        std::ifstream in(scenes::DataFolder() / "story_levels.json");
        return Json::parse(in);
    }
    void Use(const Json& levels) {
        std::ofstream(scratch.path() / "story_levels.json") << levels.dump();
        for (const auto& f : std::filesystem::directory_iterator(scenes::DataFolder()))
            if (f.path().filename() != "story_levels.json")
                std::filesystem::copy_file(f.path(), scratch.path() / f.path().filename());
        scenes::SetDataFolder(scratch.path());
    }
    dvtest::TempFolder scratch;
};

}  // namespace

// Every cutscene of the shipped levels is built with all the objects it names.
TEST_F(StoryCutsceneTest, EveryShippedCutsceneFindsWhatItNames) {
    const size_t expected = CountCutscenes(Shipped());
    auto cap = engine::LogCapture::Start();
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(kStep);
    cap->Stop();
    for (const auto& l : cap->lines()) EXPECT_EQ(l.text.find("cutscene is left out"), std::string::npos) << l.text;
    EXPECT_EQ(engine::FindObjectsOfType<game::CutsceneDirector>(true).size(), expected);
}

// A cutscene written into a level's step plays in the story scene: its rig's camera is the one on screen, the
// mother waves, her line is typed into the dialogue box, and at its end the step is done as any step is.
TEST_F(StoryCutsceneTest, AStepsCutscenePlaysInTheStoryScene) {
    Json levels = Shipped();
    Json& step = levels["levels"][1]["objectives"][0];
    step.erase("length");
    step["cutscene"] = Json::parse(R"({
        "length": 3, "returnBlend": 0.5,
        "shots": [{"at": 0, "position": [0, 1.6, 12], "lookAt": [-1.5, 1.2, 15.2], "fov": 45}],
        "characters": [{"at": 0.2, "until": 2.5, "object": "Mother", "flag": "Wave"}],
        "lines": [{"at": 0.3, "duration": 2.2, "speaker": "Mother", "text": "Good morning, sleepyhead!"}]
    })");
    Use(levels);
    engine::PlayerPrefs::SetInt("Level", 1);
    auto cap = engine::LogCapture::Start();
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(kStep);
    cap->Stop();
    for (const auto& l : cap->lines()) EXPECT_EQ(l.text.find("left out"), std::string::npos) << l.text;
    auto* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    auto* trigger = GameObject::Find("Levels/Level2/Step1");
    ASSERT_NE(trigger, nullptr);
    auto* t = trigger->GetComponent<game::TriggerScene>();
    ASSERT_NE(t->cineCamera.get(), nullptr);
    auto* rigCamera = t->cineCamera->GetComponent<engine::Camera>();
    auto* playerCamera = GameObject::FindWithTag("MainCamera")->GetComponent<engine::Camera>();
    EXPECT_GT(rigCamera->depth, playerCamera->depth);

    t->Entered(*gm->Player);
    gm->handIcon->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(t->cineCamera->activeInHierarchy());
    EXPECT_NEAR(t->cineCamera->transform().position().z, 12, 1e-4);
    EXPECT_NEAR(rigCamera->fieldOfView, 45, 1e-4);
    engine.Frames(60, kStep);
    auto* window = GameObject::Find("StoryCanvas/CutsceneDialog");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(GameObject::Find("StoryCanvas/CutsceneDialog/CutsceneSpeaker")->GetComponent<engine::Text>()->text,
              "Mother");
    const std::string typed =
        GameObject::Find("StoryCanvas/CutsceneDialog/CutsceneText")->GetComponent<engine::Text>()->text;
    EXPECT_GT(typed.size(), 3u);
    EXPECT_LT(typed.size(), std::string("Good morning, sleepyhead!").size());
    auto* mother = GameObject::Find("Mother");
    ASSERT_NE(mother, nullptr);
    EXPECT_TRUE(mother->GetComponentInChildren<engine::Animator>(true)->GetBool("Wave"));

    engine.Frames(125, kStep);
    EXPECT_FALSE(t->cineCamera->activeInHierarchy());
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(gm->textCount, 1);
    EXPECT_FALSE(mother->GetComponentInChildren<engine::Animator>(true)->GetBool("Wave"));
}

// Feeding the baby: the bottle that the player fetched is in the right hand, and the cutscene brings that hand to
// the baby's mouth; at its end the hand lets go, the bottle is put away and the level is won.
TEST_F(StoryCutsceneTest, FeedingTheBabyHoldsTheBottleToItsMouth) {
    engine::PlayerPrefs::SetInt("Level", 4);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(kStep);
    auto* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    gm->textCount = 2;  // up to the baby's room and the milk fetched
    GameObject::Find("Levels/Level5/Step1")->SetActive(false);
    auto* bottle = GameObject::Find("PlayerItems");
    ASSERT_NE(bottle, nullptr);
    auto* milk = bottle->transform().Find("HandMilk");
    ASSERT_NE(milk, nullptr);
    milk->gameObject().SetActive(true);  // the pick-up brings the feeding step out
    auto* feed = GameObject::Find("Levels/Level5/Step3");
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(feed->activeSelf());
    auto* t = feed->GetComponent<game::TriggerScene>();
    t->Entered(*gm->Player);
    gm->handIcon->GetComponent<engine::Button>()->Click();

    auto* anim = gm->Player->GetComponent<engine::Animator>();
    auto* hand = anim->GetBoneTransform(engine::HumanBodyBones::RightHand);
    ASSERT_NE(hand, nullptr);
    auto* mouth = GameObject::Find("Levels/Level5/BabyMouth");  // the spot the hand reaches for, marked in the level
    ASSERT_NE(mouth, nullptr);
    engine.RunFor(2.0f);
    EXPECT_TRUE(milk->gameObject().activeInHierarchy());
    EXPECT_LT(engine::Vector3::Distance(hand->position(), mouth->transform().position()), 0.2f);
    const float reaching = engine::Vector3::Distance(hand->position(), mouth->transform().position());

    engine.RunFor(3.5f);
    EXPECT_GT(engine::Vector3::Distance(hand->position(), mouth->transform().position()), reaching + 0.2f)
        << "the hand lets go at the end";
    EXPECT_FALSE(milk->gameObject().activeSelf()) << "the bottle is put away";
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
}
