#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "StoryFixture.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/story/TriggerScene.h"
#include "packages/character/ThirdPersonController.h"
#include "scenes/SceneData.h"
#include "tests/support/TempFolder.h"

namespace scenes {
void RegisterMainScene(engine::Engine& engine);
}

using namespace story_test;
using engine::PlayerPrefs;
using engine::Vector3;
using game::GameManager;

namespace {

bool LogHas(const engine::LogCapture& cap, const std::string& part) {
    for (const auto& l : cap.lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

struct MainSceneTest : StoryTest {
    MainSceneTest() {
        NoAds();
        scenes::RegisterMainScene(engine);
    }
    ~MainSceneTest() override { scenes::SetDataFolder(std::nullopt); }

    nlohmann::json ShippedLevels() {
        std::ifstream in(scenes::DataFolder() / "story_levels.json");
        return nlohmann::json::parse(in);
    }
    // A data folder holding `text` as the levels file.
    void UseLevelsText(const std::string& text) {
        std::ofstream(scratch.path() / "story_levels.json") << text;
        scenes::SetDataFolder(scratch.path());
    }
    dvtest::TempFolder scratch;
};

}  // namespace

TEST_F(MainSceneTest, BuildsTwentyLevelsFromTheDataFile) {
    const auto data = ShippedLevels();
    PlayerPrefs::SetInt("Level", 6);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->levels.size(), 20u);
    ASSERT_EQ(gm->timeLevels.size(), 20u);
    for (int L = 0; L < 20; ++L) {
        EXPECT_EQ(gm->timeLevels[static_cast<size_t>(L)], data["levels"][L]["timeMinutes"].get<int>());
        EXPECT_EQ(gm->LevelTexts(L)->size(), data["levels"][L]["objectives"].size());
        EXPECT_EQ(gm->levels[static_cast<size_t>(L)]->activeSelf(), L == 6);
    }
    EXPECT_EQ(gm->timerScript->minutes, data["levels"][6]["timeMinutes"].get<int>());
    EXPECT_TRUE(gm->timerScript->timerRunning);
    // the countdown's end is the loss
    gm->timerScript->timeRemaining = 0;
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(gm->youLosePanel->activeSelf());
}

TEST_F(MainSceneTest, LevelZeroWaitsForTheObjectivePanelBeforeCounting) {
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    ASSERT_TRUE(gm->ObjectivePanel->activeSelf());
    EXPECT_FALSE(gm->timerScript->timerRunning);
    auto* start = GameObject::Find("StoryCanvas/ObjectivePanel/StartButton");
    ASSERT_NE(start, nullptr);
    start->GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(gm->ObjectivePanel->activeSelf());
    EXPECT_TRUE(gm->timerScript->timerRunning);
}

TEST_F(MainSceneTest, WalkingIntoEachStepOfTheChainWinsTheLevel) {
    PlayerPrefs::SetInt("Level", 1);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    auto* player = gm->Player.get();
    auto* hand = gm->handIcon->GetComponent<engine::Button>();
    const int steps = gm->maximumTextCount;
    ASSERT_EQ(steps, 3);
    for (int k = 0; k < steps; ++k) {
        SCOPED_TRACE(k);
        auto* step = gm->levels[1]->transform().GetChild(k);
        ASSERT_TRUE(step->gameObject().activeSelf());
        player->transform().SetPosition(step->position() + engine::Vector3{0, 0.05f, 0});
        engine.RunFor(0.1f);  // the physics world reports the volume entered
        ASSERT_TRUE(gm->handIcon->activeSelf());
        hand->Click();
        engine.RunFor(2.2f);
        EXPECT_EQ(gm->textCount, k + 1);
    }
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
}

TEST_F(MainSceneTest, MalformedFileIsNamedWithPlaceAndExpectationAndNothingIsBuilt) {
    auto data = ShippedLevels();
    struct Case {
        std::function<void(nlohmann::json&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[](nlohmann::json& d) { d["levels"][2]["triggers"][1]["disableTime"] = "soon"; },
         "scenes/data/story_levels.json: levels[2].triggers[1].disableTime: expected a number of seconds, 0 or more"},
        {[](nlohmann::json& d) { d["levels"].erase(19); },
         "scenes/data/story_levels.json: levels: expected a list of exactly 20 levels"},
        {[](nlohmann::json& d) { d["levels"][4]["timeMinutes"] = -1; },
         "scenes/data/story_levels.json: levels[4].timeMinutes: expected a whole number of minutes from 0 to 600"},
        {[](nlohmann::json& d) {
             d["levels"][0]["triggers"][0]["position"] = {1, 2};
         },
         "scenes/data/story_levels.json: levels[0].triggers[0].position: expected three numbers [x, y, z]"},
        {[](nlohmann::json& d) { d["levels"][7]["objectives"].push_back("One more"); },
         "scenes/data/story_levels.json: levels[7].triggers: expected a list of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto spoiled = data;
        c.spoil(spoiled);
        UseLevelsText(spoiled.dump());
        auto cap = engine::LogCapture::Start();
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        cap->Stop();
        EXPECT_TRUE(LogHas(*cap, c.message));
        EXPECT_EQ(GameManager::Instance(), nullptr);
        for (auto* r : engine.rootObjects()) ADD_FAILURE() << "left in the scene: " << r->name;
    }
    // Files the JSON reader refuses, or that cannot be read at all.
    std::string overflowing = data.dump();
    overflowing.replace(overflowing.find("\"timeMinutes\":") + 14, 1, "1e400");
    const std::pair<std::string, std::string> unreadable[] = {
        {"{\"levels\": [1, 2,", "scenes/data/story_levels.json: line 1, column"},
        {overflowing, "scenes/data/story_levels.json: line 1, column"},
        {"", "scenes/data/story_levels.json: it is a folder, not a file"},
    };
    for (const auto& [text, message] : unreadable) {
        SCOPED_TRACE(message);
        UseLevelsText(text);
        if (text.empty()) {
            std::filesystem::remove(scratch.path() / "story_levels.json");
            std::filesystem::create_directory(scratch.path() / "story_levels.json");
        }
        auto cap = engine::LogCapture::Start();
        engine.LoadSceneNow("MainScene");
        cap->Stop();
        EXPECT_TRUE(LogHas(*cap, "The story levels cannot be built: " + message));
        EXPECT_TRUE(engine.rootObjects().empty());
        std::filesystem::remove_all(scratch.path() / "story_levels.json");
    }
}

TEST_F(MainSceneTest, PathLeadsToTheCurrentStepAndMovesOnWithTheChain) {
    PlayerPrefs::SetInt("Level", 1);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    auto* draw = gm->navPathDraw.get();
    auto& steps = gm->levels[1]->transform();
    EXPECT_EQ(draw->destination.get(), steps.GetChild(0));
    ASSERT_GE(draw->corners.size(), 2u);
    const Vector3 goal = steps.GetChild(0)->position();
    EXPECT_LT(Vector3::Distance({draw->corners.back().x, 0, draw->corners.back().z}, {goal.x, 0, goal.z}), 0.5f);

    gm->Player->transform().SetPosition(goal + Vector3{0, 0.05f, 0});
    engine.RunFor(0.1f);
    gm->handIcon->GetComponent<engine::Button>()->Click();
    engine.RunFor(2.2f);
    EXPECT_EQ(draw->destination.get(), steps.GetChild(1));
}

TEST_F(MainSceneTest, PlayerWalksLevelTwoWithTheStickAndTapsTheHandButton) {
    PlayerPrefs::SetInt("Level", 1);
    PlayerPrefs::SetInt("LevelCompleted", 1);
    engine::EventSystem::Get();
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    auto* player = gm->Player.get();
    auto* controller = player->GetComponent<packages::character::ThirdPersonController>();
    ASSERT_NE(controller, nullptr);
    controller->useKeyboard = false;

    // The stick is read in the follow camera's frame, as a thumb would push it.
    auto walkTo = [&](Vector3 goal) {
        for (int f = 0; f < 60 * 20; ++f) {
            Vector3 d = goal - player->transform().position();
            d.y = 0;
            if (d.magnitude() < 0.25f) break;
            d = d.normalized();
            const auto& cam = controller->cameraTransform->transform();
            Vector3 fwd = cam.forward(), right = cam.right();
            fwd.y = right.y = 0;
            controller->SetStick({Vector3::Dot(d, right.normalized()), Vector3::Dot(d, fwd.normalized())});
            engine.Frame(1.0f / 60);
        }
        controller->SetStick({0, 0});
        engine.RunFor(0.2f);
    };
    auto tapHand = [&] {
        auto* image = gm->handIcon->GetComponent<engine::Image>();
        const auto r = image->screenRect();
        engine.input().SetPointer({r.x + r.width / 2, r.y + r.height / 2});
        engine.input().SetMouseButton(0, true);
        engine.Frame(1.0f / 60);
        engine.input().SetMouseButton(0, false);
        engine.Frame(1.0f / 60);
    };

    for (int k = 0; k < gm->maximumTextCount; ++k) {
        SCOPED_TRACE(k);
        auto* step = gm->levels[1]->transform().GetChild(k);
        walkTo(step->position());
        ASSERT_TRUE(gm->handIcon->activeSelf()) << "standing in the step's volume";
        tapHand();
        EXPECT_FALSE(gm->playerControls->activeSelf()) << "the cutscene hides the controls";
        engine.RunFor(2.2f);
        EXPECT_EQ(gm->textCount, k + 1);
    }
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 2);
}
