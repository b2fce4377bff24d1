// The same way into a level, driven through the real game's standard input and output, as a bot drives it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/automation/ChildProcess.h"

#ifdef DOVRELLE_EXE

namespace {

using nlohmann::json;

class GameProcess {
public:
    // The game gets the test's folder as its data folder, so whatever it should find there at
    // start must be written before this object is built.
    explicit GameProcess(const dvtest::TempFolder& dir)
        : game_({DOVRELLE_EXE, "--headless", "--automation", "--data-dir", dir.path().string()}) {}
    // Asks the game to quit, then ends its input, then waits. Input is closed before the wait so
    // that a game still reading gets an end of file instead of both sides waiting on each other.
    ~GameProcess() {
        game_.WriteLine(R"({"cmd": "quit"})");
        game_.CloseInput();
        game_.Wait();
    }
    // One request line out, one answer line back, so requests and answers stay paired. An answer
    // that is not ok fails the test but is still returned, and the run goes on.
    json Ask(const json& request) {
        game_.WriteLine(request.dump());
        auto line = game_.ReadLine();
        // With no answer line nothing is reported here; Scene() then gives an empty name, which
        // fails the caller's own check.
        if (!line) return json{{"ok", false}, {"error", "no answer"}};
        json answer = json::parse(*line, nullptr, false);
        EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << request.dump() << " -> " << *line;
        return answer;
    }
    std::string Scene() { return Ask({{"cmd", "scene"}}).value("name", ""); }
    // Each round is 15 frames, a quarter second at 60 a second, so 200 allows 3000 frames. The
    // scene is checked before each step and once more after the last, so a scene already up costs
    // no frames.
    bool StepUntil(const std::string& scene, int quarterSeconds) {
        for (int i = 0; i < quarterSeconds && Scene() != scene; ++i) Ask({{"cmd", "step"}, {"frames", 15}});
        return Scene() == scene;
    }
    void Click(const std::string& path, int frames = 20) {
        Ask({{"cmd", "click"}, {"path", path}});
        Ask({{"cmd", "step"}, {"frames", frames}});
    }
    bool started() const { return game_.started(); }

private:
    dvtest::ChildProcess game_;
};

TEST(GameProcessScenario, StartScreenToTheFirstPuzzleWithEveryAdClosedByThePlayer) {
    dvtest::TempFolder dir;
    // The player closes every full-screen ad a few frames after it shows.
    std::ofstream(dir.path() / "ads.json") << R"({"inventory": {"appOpen": true, "interstitial": true,
        "rewarded": true}, "autoClose": "close", "autoCloseFrames": 5})";
    // The stream above was a temporary, so ads.json is flushed and closed before the game starts.
    // `dir` is declared earlier and therefore outlives the process that uses it.
    GameProcess game(dir);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.StepUntil("MainMenu", 200)) << "stuck in " << game.Scene();
    game.Click("Canvas/MainMenu/PlayButton");
    game.Click("Canvas/CharacterCustomizePanel/PlayButton");
    game.Click("Canvas/ModeSelection/PuzzleButton");
    // A single frame, because the default 20 could run past the loading scene that the next line
    // expects to see.
    game.Click("Canvas/LevelSelection/PuzzleLevels/Level1", 1);
    EXPECT_EQ(game.Scene(), "Loading");
    ASSERT_TRUE(game.StepUntil("JigsawPuzzle", 200)) << "stuck in " << game.Scene();

    const json prefs = game.Ask({{"cmd", "prefs"}, {"op", "get"}, {"key", "Mode"}, {"type", "string"}});
    EXPECT_EQ(prefs["value"], "Puzzle");
    std::vector<std::string> names;
    const json analytics = game.Ask({{"cmd", "analytics"}});
    for (const auto& e : analytics["events"]) names.push_back(e["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Play Button Clicked Menu ", "Character Screen Play Button Clicked",
                                               "PuzzleModeSelected", "level_start1"}));
}

}  // namespace

#endif
