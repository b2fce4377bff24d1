/*
 * Launches the built executable as a child process and judges it from outside, by the lines it
 * prints, its exit code and the files it leaves. Runs that save something get a temporary folder
 * as their data folder, so a second process started on the same folder shows what the first one
 * stored. A conversation writes requests, reads answers, ends the input or sends a signal, and
 * then waits for the exit code. ReadAll serves runs that end without further prompting, ReadLine
 * those where the test must act between two answers.
 */
#include <algorithm>
// The real game, driven the way a bot drives it: requests on its standard input, answers on its standard output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/automation/ChildProcess.h"

#ifdef DOVRELLE_EXE

namespace {

using nlohmann::json;

// Calling this twice with the same folder describes two runs that share their saved state, which
// is how the restart tests work.
std::vector<std::string> GameArgs(const dvtest::TempFolder& dir) {
    return {DOVRELLE_EXE, "--headless", "--automation", "--data-dir", dir.path().string()};
}

json Parse(const std::string& line) {
    // The third argument turns parse exceptions off, so a bad line becomes a discarded value. The
    // check below then reports the text itself, and since it is not fatal the caller still gets
    // the value back.
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << line;
    return j;
}

TEST(ScriptedRunTest, APreferenceSetBeforeQuitIsThereAfterARestart) {
    dvtest::TempFolder dir;
    {
        // The block closes the first run before the next one opens the same folder.
        dvtest::ChildProcess game(GameArgs(dir));
        ASSERT_TRUE(game.started());
        game.WriteLine(R"({"cmd": "scene", "id": "s"})");
        game.WriteLine(R"({"cmd": "prefs", "op": "set", "key": "TotalCoins", "type": "int", "value": 1250, "id": 1})");
        // The bad line must cost one error answer and no more: the request after it is still
        // served and answers with its own id.
        game.WriteLine(R"({"cmd": "prefs", "op": "set" "key": "broken"})");  // malformed: a comma is missing
        game.WriteLine(
            R"({"cmd": "prefs", "op": "set", "key": "PlayerName", "type": "string", "value": "Ada", "id": 2})");
        game.WriteLine(R"({"cmd": "quit", "id": 3})");
        game.WriteLine(R"({"cmd": "time", "id": "after quit"})");  // never served: the game has gone
        game.CloseInput();
        const auto lines = game.ReadAll();
        // Six lines went in and five answers come out, because quit is answered and the request
        // after it is not. The count is fatal since the checks below index into the list.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(Parse(lines[0]), json({{"id", "s"}, {"ok", true}, {"name", "Start"}, {"buildIndex", 0}}));
        EXPECT_EQ(Parse(lines[1]), json({{"id", 1}, {"ok", true}}));
        EXPECT_EQ(Parse(lines[2])["ok"], false);
        EXPECT_EQ(Parse(lines[2])["error"], "not valid JSON");
        EXPECT_EQ(Parse(lines[3]), json({{"id", 2}, {"ok", true}}));
        EXPECT_EQ(Parse(lines[4]), json({{"id", 3}, {"ok", true}}));
        EXPECT_EQ(game.Wait(), 0);
    }
    {
        dvtest::ChildProcess game(GameArgs(dir));
        // These requests carry no id, and comparing whole objects proves that the answers then
        // have no id member either.
        game.WriteLine(R"({"cmd": "prefs", "op": "get", "key": "TotalCoins", "type": "int"})");
        game.WriteLine(R"({"cmd": "prefs", "op": "list"})");
        game.WriteLine(R"({"cmd": "quit"})");
        game.CloseInput();
        const auto lines = game.ReadAll();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(Parse(lines[0]), json({{"ok", true}, {"present", true}, {"type", "int"}, {"value", 1250}}));
        // An exact match of the whole object also shows that the key from the malformed line was
        // not stored.
        EXPECT_EQ(Parse(lines[1])["entries"], json({{"PlayerName", {{"type", "string"}, {"value", "Ada"}}},
                                                    {"TotalCoins", {{"type", "int"}, {"value", 1250}}}}));
        EXPECT_EQ(game.Wait(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "dovrelle.log"));
}

TEST(ScriptedRunTest, ATerminationSignalWhileWaitingForARequestTakesTheQuitPath) {
    dvtest::TempFolder dir;
    {
        dvtest::ChildProcess game(GameArgs(dir));
        game.WriteLine(R"({"cmd": "prefs", "op": "set", "key": "Level", "type": "int", "value": 7})");
        // Waiting for the answer proves that the preference was taken before the signal goes out.
        // If no line arrives, "{}" stands in, and the missing "ok" fails the check instead of the
        // parser.
        ASSERT_EQ(Parse(game.ReadLine().value_or("{}"))["ok"], true);
        // Standard input stays open: the game sits waiting for the next request when the signal comes.
        kill(game.pid(), SIGTERM);
        EXPECT_EQ(game.Wait(), 0);
    }
    dvtest::ChildProcess game(GameArgs(dir));
    game.WriteLine(R"({"cmd": "prefs", "op": "get", "key": "Level"})");
    game.CloseInput();
    EXPECT_EQ(Parse(game.ReadLine().value_or("{}"))["value"], 7);
    EXPECT_EQ(game.Wait(), 0) << "the end of input is a quit too";
}

// A step of a million frames of the house takes a long while (an empty frame is too quick: a fast machine ran a
// million of them before the signal came); the signal is seen between two of them, and a second signal while the
// quit path saves does not cut it off.
TEST(ScriptedRunTest, ATerminationSignalDuringALongStepTakesTheQuitPathWithinAFrame) {
    dvtest::TempFolder dir;
    {
        dvtest::ChildProcess game(GameArgs(dir));
        game.WriteLine(R"({"cmd": "prefs", "op": "set", "key": "Cash", "type": "int", "value": 900})");
        ASSERT_EQ(Parse(game.ReadLine().value_or("{}"))["ok"], true);
        game.WriteLine(R"({"cmd": "load", "scene": "MainScene"})");
        // Loading the scene gets 30 seconds, so a slow machine does not fail here.
        ASSERT_EQ(Parse(game.ReadLine(std::chrono::seconds(30)).value_or("{}"))["ok"], true);
        game.WriteLine(R"({"cmd": "step", "frames": 1000000, "id": "long"})");
        // The pause lets the game read the request and get into the step; a signal seen before
        // that would end the run without an answer for "long".
        usleep(300 * 1000);
        kill(game.pid(), SIGTERM);
        const json answer = Parse(game.ReadLine(std::chrono::seconds(10)).value_or("{}"));
        EXPECT_EQ(answer["id"], "long");
        EXPECT_EQ(answer["ok"], true);
        // A step cut short still counts as a success: ok stays true, quitting tells why it
        // stopped, and a frame number below 1000000 shows that it stopped early.
        EXPECT_EQ(answer["quitting"], true);
        ASSERT_TRUE(answer["frame"].is_number());
        EXPECT_LT(answer["frame"].get<int64_t>(), 1000000);
        // Sent only after the step's answer has been read, so that the quit is already under way
        // when it arrives.
        kill(game.pid(), SIGTERM);
        EXPECT_EQ(game.Wait(), 0) << "the second signal waited for the quit path";
    }
    dvtest::ChildProcess game(GameArgs(dir));
    game.WriteLine(R"({"cmd": "prefs", "op": "get", "key": "Cash"})");
    game.CloseInput();
    EXPECT_EQ(Parse(game.ReadLine().value_or("{}"))["value"], 900);
    EXPECT_EQ(game.Wait(), 0);
}

TEST(ScriptedRunTest, An80MegabyteRequestLineIsRefusedAndTheNextRequestIsServed) {
    dvtest::TempFolder dir;
    dvtest::ChildProcess game(GameArgs(dir));
    // 80u << 20 is 83,886,080 characters for the value alone. The line is well-formed JSON, so the
    // refusal concerns its length and not its syntax.
    game.WriteLine("{\"cmd\": \"prefs\", \"op\": \"set\", \"key\": \"k\", \"value\": \"" + std::string(80u << 20, 'x') +
                   "\"}");
    game.WriteLine(R"({"cmd": "time", "id": 2})");
    const json refused = Parse(game.ReadLine(std::chrono::seconds(60)).value_or("{}"));
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused.value("error", "").find("longer than the limit"), std::string::npos) << refused.dump();
    // Getting id 2 next shows that the rest of the long line was skipped and not taken for further
    // requests.
    EXPECT_EQ(Parse(game.ReadLine().value_or("{}"))["id"], 2);
    game.CloseInput();
    EXPECT_EQ(game.Wait(), 0);
}

TEST(ScriptedRunTest, TheHeadlessDemoPlaysPuzzleLevelOneThenStoryLevelOneFromTheStartScreen) {
    dvtest::TempFolder dir;
    dvtest::ChildProcess game({DOVRELLE_EXE, "--headless", "--demo", "--data-dir", dir.path().string()});
    // The demo needs no requests, so its input is closed at once and it has to reach its end
    // unaided.
    game.CloseInput();
    const auto lines = game.ReadAll();
    // Searches the whole output, so the steps listed below are checked for being present, not for
    // their order. Only the first and the last line have a fixed place.
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    };
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines.front().find("scene \"Start\""), std::string::npos) << lines.front();
    for (const char* step : {"scene \"SplashScreen\"", "scene \"MainMenu\"", "chose the puzzle mode",
                             "scene \"Loading\"", "scene \"JigsawPuzzle\"", "puzzle assembled", "collected the reward",
                             "went home to the menu", "chose the story mode", "scene \"MainScene\"",
                             "pressed the task panel's button", "pressed the hand button", "story level 1 won"})
        EXPECT_TRUE(has(step)) << step;
    EXPECT_NE(lines.back().find("coins now 1000; done"), std::string::npos) << lines.back();
    EXPECT_EQ(game.Wait(), 0);
}

TEST(ScriptedRunTest, TheCommandLineIsCheckedBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // Exit code 2 covers an unknown option, an option without its value, an empty value, and two
    // modes that exclude each other; asking for help is a success.
    const Case cases[] = {
        {{"--frobnicate"}, 2}, {{"--headless", "--data-dir"}, 2}, {{"--data-dir="}, 2}, {{"--automation", "--demo"}, 2},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{DOVRELLE_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.back());
        dvtest::ChildProcess game(argv);
        // Should a case start the game after all, the end of input keeps it from waiting for
        // requests.
        game.CloseInput();
        const auto out = game.ReadAll();
        EXPECT_EQ(game.Wait(), c.exitCode);
        if (c.exitCode == 0) {
            ASSERT_FALSE(out.empty());
            // rfind with position 0 can match only at the very start of the line.
            EXPECT_EQ(out[0].rfind("usage: dovrelle", 0), 0u);
        }
    }
}

// A mistyped asset folder would run a game without pictures or sounds: the game refuses to start and says why.
TEST(ScriptedRunTest, AnAssetsFolderWithoutTheLicenceListIsRefusedAtStart) {
    dvtest::TempFolder dir;
    // The folder exists and even holds a sounds folder, so the one thing it lacks is the list.
    std::filesystem::create_directories(dir.path() / "not-assets" / "sounds");
    const auto err = dir.path() / "stderr.txt";
    // A shell runs this one because the test needs an environment variable and the error output in
    // a file.
    const std::string command = "DV_ASSETS_DIR='" + (dir.path() / "not-assets").string() +
                                "' '" DOVRELLE_EXE "' --headless --automation --data-dir '" +
                                (dir.path() / "data").string() + "' </dev/null >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, from which an exit code can be taken only if the process ended
    // normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(dvtest::ReadFile(err).find("DV_ASSETS_DIR points at " + (dir.path() / "not-assets").string() +
                                         ", which has no LICENSES.md"),
              std::string::npos)
        << dvtest::ReadFile(err);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "prefs.sqlite")) << "nothing started";
}

}  // namespace

#endif
