// From the start screen to a level of each mode: splash, menu, play, dress-up, mode, level 0, loading, level.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/automation/AutomationDriver.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/story/GameManager.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"
#include "packages/automation/ServiceCommands.h"
#include "scenes/Scenes.h"

namespace {

using nlohmann::json;

class ScenarioTest : public ::testing::Test {
protected:
    // The engine and the driver are already built when this body runs. The data folder is set
    // before the reset and the first scene load, so files they use under it belong to this test
    // alone. mkdtemp writes the final name over the X's, which is why the pattern is a modifiable
    // string.
    ScenarioTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dv-scenario-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        engine::AppData::SetOverride(dir_);
        engine::ResetAllForTests();
        scenes::RegisterAll(engine_);
        packages::AddServiceCommands(driver_);
        engine_.LoadSceneNow(engine_.scenes().front().name);
    }
    // Runs while the engine and driver still exist, since members are destroyed after the body.
    // The error code keeps a folder that cannot be removed from throwing out of a destructor.
    ~ScenarioTest() override {
        engine::ResetAllForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Talks to the driver in the same process, as JSON text both ways. An answer that is not ok is
    // recorded as a failure without stopping the test.
    json Send(const json& request) {
        json answer = json::parse(driver_.Handle(request.dump()), nullptr, false);
        EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }
    std::string Scene() { return Send({{"cmd", "scene"}})["name"]; }
    // Steps a quarter second at a time until `scene` is up, at most `seconds` of game time.
    bool StepUntilScene(const std::string& scene, float seconds) {
        // Quarters are exact in a float, so the count does not drift: 30 seconds is 120 rounds of
        // 15 frames.
        for (float t = 0; t < seconds; t += 0.25f) {
            if (Scene() == scene) return true;
            Send({{"cmd", "step"}, {"frames", 15}});
        }
        return Scene() == scene;
    }
    // Three frames are enough for the click to be handled, not for a panel to finish changing;
    // tests that look at the next panel step further where it needs longer.
    void Click(const std::string& path) {
        Send({{"cmd", "click"}, {"path", path}});
        Send({{"cmd", "step"}, {"frames", 3}});
    }
    // Goes to the driver directly instead of through Send, because a path that is not found is a
    // plain false here and must not fail the test.
    bool Active(const std::string& path) {
        json a = json::parse(driver_.Handle(json({{"cmd", "get"}, {"path", path}}).dump()));
        return a.value("ok", false) && a["object"].value("activeInHierarchy", false);
    }
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        // Kept in a named variable so the events outlive the loop; a reference into a temporary
        // answer would dangle.
        const json answer = Send({{"cmd", "analytics"}});
        for (auto& e : answer["events"]) names.push_back(e["name"]);
        return names;
    }
    // Returns JSON text, so one helper serves both types: an int 0 comes back as 0, a string
    // Puzzle with its quotes. Expected strings have to be dumped the same way.
    std::string Pref(const std::string& key, const std::string& type) {
        return Send({{"cmd", "prefs"}, {"op", "get"}, {"key", key}, {"type", type}})["value"].dump();
    }

    std::filesystem::path dir_;
    engine::Engine engine_{engine::EngineOptions{nullptr, 11}};
    // Declared after the engine it refers to, so it is built later and destroyed earlier.
    engine::AutomationDriver driver_{engine_};
};

// One mode's route. Buttons count from 1 and stored levels from 0, so the Level1 button leaves 0
// under `levelKey`. A null `levelEvent` means no event is expected from the level.
struct Way {
    const char* mode;
    const char* modeButton;
    const char* levelButton;
    const char* levelKey;
    const char* levelScene;
    const char* modeEvent;
    const char* levelEvent;  // logged by the level scene when it starts, if any
};

// Found by the test framework when it prints a parameter; without it a failure would show the raw
// bytes of the pointers.
void PrintTo(const Way& way, std::ostream* os) {
    *os << way.mode;
}

class MenuToLevel : public ScenarioTest, public ::testing::WithParamInterface<Way> {};

TEST_P(MenuToLevel, FromTheStartScreenToLevelZero) {
    const Way& way = GetParam();
    // Interstitials close by themselves a few frames after they show, as a player would close them.
    Send({{"cmd", "ads"}, {"appOpen", false}, {"interstitial", true}, {"rewarded", false}});
    packages::ads::AdService::Instance().SetAutoClose(packages::ads::AutoClose::Close, 5);

    ASSERT_TRUE(StepUntilScene("SplashScreen", 30)) << "stuck in " << Scene();
    ASSERT_TRUE(StepUntilScene("MainMenu", 30)) << "stuck in " << Scene();
    // Counted before the first click, so the check at the end can tell events of the splash and
    // menu start from those of the clicks.
    const size_t before = Events().size();
    EXPECT_TRUE(Active("Canvas/MainMenu"));

    Click("Canvas/MainMenu/PlayButton");
    Send({{"cmd", "step"}, {"frames", 20}});
    ASSERT_TRUE(Active("Canvas/CharacterCustomizePanel"));
    EXPECT_TRUE(Active("Character"));
    Click("Canvas/CharacterCustomizePanel/PlayButton");
    ASSERT_TRUE(Active("Canvas/ModeSelection"));
    Click(std::string("Canvas/ModeSelection/") + way.modeButton);
    Send({{"cmd", "step"}, {"frames", 20}});
    ASSERT_TRUE(Active("Canvas/LevelSelection"));
    EXPECT_FALSE(Active("Canvas/ModeSelection"));
    Click(std::string("Canvas/LevelSelection/") + way.levelButton);
    // Click steps only three frames, so the loading scene is still up.
    EXPECT_EQ(Scene(), "Loading");
    EXPECT_EQ(Pref("Mode", "string"), json(way.mode).dump());
    EXPECT_EQ(Pref(way.levelKey, "int"), "0");
    ASSERT_TRUE(StepUntilScene(way.levelScene, 60)) << "stuck in " << Scene();

    // Gives the level half a second to start and log its event before the list is compared.
    Send({{"cmd", "step"}, {"frames", 30}});

    // The whole way logs exactly these, in this order; nothing before the menu.
    EXPECT_EQ(before, 0u);
    std::vector<std::string> expected = {"Play Button Clicked Menu ", "Character Screen Play Button Clicked",
                                         way.modeEvent};
    if (way.levelEvent) expected.push_back(way.levelEvent);
    EXPECT_EQ(Events(), expected);
}

class ReturnToMenu : public ScenarioTest {
protected:
    // With every kind of ad off, none can cover the menu between the short clicks of these tests.
    ReturnToMenu() { Send({{"cmd", "ads"}, {"appOpen", false}, {"interstitial", false}, {"rewarded", false}}); }
    // Finds the first object with the component and reads its current level. Empty when the scene
    // has no such object, so a missing manager shows as a failed comparison.
    std::optional<int> Played(const std::string& type) {
        const json found = Send({{"cmd", "find"}, {"type", type}});
        if (found["paths"].empty()) return std::nullopt;
        const json got = Send({{"cmd", "get"}, {"path", found["paths"][0]}});
        return got["object"]["components"][type]["currentLevel"].get<int>();
    }
    void ToTheGrid(const char* modeButton) {
        Click("Canvas/MainMenu/PlayButton");
        Click("Canvas/CharacterCustomizePanel/PlayButton");
        Click(std::string("Canvas/ModeSelection/") + modeButton);
    }
};

TEST_F(ReturnToMenu, AfterANextLevelRunTheMenuOpensOnTheGridOnceAndTheChosenLevelIsPlayed) {
    Send({{"cmd", "prefs"}, {"op", "set"}, {"key", "LevelCompleted"}, {"type", "int"}, {"value", 7}});
    Send({{"cmd", "prefs"}, {"op", "set"}, {"key", "Mode"}, {"type", "string"}, {"value", "Story"}});
    // Set after the fixture's reset and before the menu loads, since the menu reads it as it
    // opens.
    game::GameManager::next = true;  // the next button of a won level, before the player went back to the menu
    Send({{"cmd", "load"}, {"scene", "MainMenu"}});
    Send({{"cmd", "step"}, {"frames", 3}});
    EXPECT_FALSE(Active("Canvas/MainMenu"));
    ASSERT_TRUE(Active("Canvas/LevelSelection/StoryLevels"));
    // Seven completed levels open one more: Level8 has index 7 and is free, Level9 is still
    // locked.
    EXPECT_FALSE(Active("Canvas/LevelSelection/StoryLevels/Level8/Lock"));
    EXPECT_TRUE(Active("Canvas/LevelSelection/StoryLevels/Level9/Lock"));
    Click("Canvas/LevelSelection/StoryLevels/Level4");
    ASSERT_TRUE(StepUntilScene("MainScene", 60)) << "stuck in " << Scene();
    // Level4 has index 3. Getting 3 and not the stored 7 shows that the click decides the level.
    EXPECT_EQ(Played("GameManager"), 3);

    // The second visit has to open on the main panel, which shows that the first one used the flag
    // up.
    Send({{"cmd", "load"}, {"scene", "MainMenu"}});
    Send({{"cmd", "step"}, {"frames", 3}});
    EXPECT_TRUE(Active("Canvas/MainMenu"));
    EXPECT_FALSE(Active("Canvas/LevelSelection"));
}

TEST_F(ReturnToMenu, AfterANextPuzzleRunTheLevelChosenInTheGridIsTheOnePlayed) {
    Send({{"cmd", "prefs"}, {"op", "set"}, {"key", "LevelCompletedPuzzle"}, {"type", "int"}, {"value", 5}});
    game::GameManagerPuzzle::nextPuzzleNew = true;  // the next button of a won puzzle
    Send({{"cmd", "load"}, {"scene", "MainMenu"}});
    Send({{"cmd", "step"}, {"frames", 3}});
    // The menu has cleared the flag within three frames, so it cannot override the level picked
    // below.
    EXPECT_FALSE(game::GameManagerPuzzle::nextPuzzleNew);
    ToTheGrid("PuzzleButton");
    Click("Canvas/LevelSelection/PuzzleLevels/Level3");
    ASSERT_TRUE(StepUntilScene("JigsawPuzzle", 60)) << "stuck in " << Scene();
    // Level3 is index 2. The stored value and the level the manager really plays are checked
    // separately, because they could differ.
    EXPECT_EQ(Pref("LevelPuzzle", "int"), "2");
    const auto played = Played("GameManagerPuzzle");
    ASSERT_TRUE(played.has_value()) << "the puzzle scene has its level manager";
    EXPECT_EQ(*played, 2);
}

// The last argument names each run after its mode, so modes must be unique and made of characters
// allowed in a test name.
INSTANTIATE_TEST_SUITE_P(Modes, MenuToLevel,
                         ::testing::Values(Way{"Puzzle", "PuzzleButton", "PuzzleLevels/Level1", "LevelPuzzle",
                                               "JigsawPuzzle", "PuzzleModeSelected", "level_start1"},
                                           Way{"Story", "StoryButton", "StoryLevels/Level1", "Level", "MainScene",
                                               "StoryModeSelected", "level_Check0"}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
