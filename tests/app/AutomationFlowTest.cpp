/*
 * Plays through scene changes by sending JSON commands to AutomationDriver, and checks how the
 * store links file is read, both when it is valid and when it is broken. In DriverFlowTest, Ask
 * sends a command and returns the parsed answer, so tests set preferences, load scenes and step
 * frames as an outside tool would. LinksFileTest points the scene data folder at the scratch
 * folder and compares the error text.
 */
#include <nlohmann/json.hpp>

#include "engine/automation/AutomationDriver.h"
#include "engine/prefs/PlayerPrefs.h"
#include "scenes/Scenes.h"
#include "scenes/StoreLinks.h"
#include "tests/app/AppTestSupport.h"

using nlohmann::json;

namespace {

struct DriverFlowTest : dvtest::GameFixture {
    std::unique_ptr<engine::AutomationDriver> driver;
    void SetUp() override {
        GameFixture::SetUp();
        scenes::RegisterAll(*engine);
        driver = std::make_unique<engine::AutomationDriver>(*engine);
    }
    void TearDown() override {
        // The driver was built on a reference to the engine, so it must go before the base class
        // destroys the engine.
        driver.reset();
        GameFixture::TearDown();
    }
    json Ask(const json& request) {
        // An answer without an "ok" key counts as a failure. The check does not stop the test,
        // because the fatal gtest macros can't be used in a function that returns a value.
        const json answer = json::parse(driver->Handle(request.dump()));
        EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }
    std::string SceneName() { return Ask({{"cmd", "scene"}})["name"]; }
};

TEST_F(DriverFlowTest, LoadingScreenPicksTheLevelSceneByTheStoredMode) {
    struct Case {
        const char* mode;  // null: the key is absent
        const char* scene;
    };
    // The mode must match exactly: lower-case "story", an empty text and an absent key all leave
    // the player on the loading screen.
    const Case cases[] = {
        {"Puzzle", "JigsawPuzzle"}, {"Story", "MainScene"}, {"", "Loading"}, {"story", "Loading"}, {nullptr, "Loading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "(absent)");
        // Preferences carry over between cases, so the absent case has to delete the key that the
        // case before it stored.
        if (c.mode)
            Ask({{"cmd", "prefs"}, {"op", "set"}, {"key", "Mode"}, {"type", "string"}, {"value", c.mode}});
        else
            Ask({{"cmd", "prefs"}, {"op", "delete"}, {"key", "Mode"}});
        Ask({{"cmd", "load"}, {"scene", "Loading"}});
        Ask({{"cmd", "step"}, {"frames", 414}});  // 6.9 s
        EXPECT_EQ(SceneName(), "Loading");
        // 414 + 12 = 426 frames, so the two checks sit on either side of the seven-second mark.
        Ask({{"cmd", "step"}, {"frames", 12}});  // 7.1 s
        EXPECT_EQ(SceneName(), c.scene);
    }
}

TEST_F(DriverFlowTest, HeadlessLaunchGoesThroughTheSplashAndTheAppOpenAdToTheMenu) {
    Ask({{"cmd", "load"}, {"scene", 0}});
    Ask({{"cmd", "step"}, {"frames", 60 * 4}});
    EXPECT_EQ(SceneName(), "SplashScreen");
    // Nine seconds in all by now; time alone must not open the menu.
    Ask({{"cmd", "step"}, {"frames", 60 * 5}});
    EXPECT_EQ(SceneName(), "SplashScreen") << "held behind the app-open ad";
    // The player closes the ad.
    ASSERT_TRUE(packages::ads::AdService::Instance().End(packages::ads::AdOutcome::Close));
    Ask({{"cmd", "step"}, {"frames", 3}});
    EXPECT_EQ(SceneName(), "MainMenu");
}

struct LinksFileTest : dvtest::GameFixture {
    void Write(const std::string& text) {
        dvtest::WriteText(dir.path() / "links.json", text);
        scenes::SetDataFolder(dir.path());
    }
};

TEST_F(LinksFileTest, BadFilesNameTheFileThePlaceAndWhatWasExpected) {
    // Two of the three addresses are valid here, so the cases that add to it can fail only on
    // promotedGamePage.
    const std::string good = R"("storePage": "https://a.example/x", "publisherPage": "https://a.example/y")";
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all; "/": a folder in its place
        std::string error;
    };
    // Lines and columns count from 1. In the 1e400 case, two spaces, eleven characters of quoted
    // key, a colon and a space put the number at column 16.
    const Case cases[] = {
        {"missing file", "", "scenes/data/links.json: the file is missing; expected a JSON data file"},
        {"a folder", "/", "scenes/data/links.json: it is a folder, not a file; expected a JSON data file"},
        {"a number beyond a double", "{\n  \"storePage\": 1e400}",
         "scenes/data/links.json: line 2, column 16: number overflow parsing '1e400'; expected a number within the "
         "range of a double"},
        {"broken JSON", "{\n  \"storePage\": \"https://a.example\",\n  oops\n}",
         "scenes/data/links.json: line 3, column 3:"},
        {"not an object", "[1, 2]",
         "scenes/data/links.json: the top level: expected an object of store addresses, found [1, 2]"},
        {"key missing", "{" + good + "}",
         "scenes/data/links.json: promotedGamePage: expected an http(s) address, found nothing"},
        {"wrong type", "{" + good + R"(, "promotedGamePage": 7})",
         "scenes/data/links.json: promotedGamePage: expected an http(s) address, found 7"},
        {"not a web address", "{" + good + R"(, "promotedGamePage": "file:///etc/passwd"})",
         "scenes/data/links.json: promotedGamePage: expected an http(s) address, found \"file:///etc/passwd\""},
        {"an empty address", "{" + good + R"(, "promotedGamePage": ""})",
         "scenes/data/links.json: promotedGamePage: expected an http(s) address, found an empty text"},
        {"the first key wrong", R"({"storePage": null, "publisherPage": 1, "promotedGamePage": 2})",
         "scenes/data/links.json: storePage: expected an http(s) address, found null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a file or a folder under this name; remove_all clears
        // either and accepts that nothing is there.
        std::filesystem::remove_all(dir.path() / "links.json");
        // Set even when no file is written, so the missing-file case looks in the scratch folder
        // and not at the shipped data.
        scenes::SetDataFolder(dir.path());
        if (c.text == "/")
            std::filesystem::create_directory(dir.path() / "links.json");
        else if (!c.text.empty())
            Write(c.text);
        std::string error;
        EXPECT_FALSE(scenes::LoadStoreLinks(error).has_value());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find(dir.path().string()), std::string::npos) << "no machine path in messages: " << error;
    }
}

TEST_F(LinksFileTest, TheShippedFileIsValid) {
    std::string error;
    // No folder is set in this test, so the default that SetUp restored is read.
    auto links = scenes::LoadStoreLinks(error);
    ASSERT_TRUE(links.has_value()) << error;
    EXPECT_FALSE(links->storePage.empty());
    EXPECT_FALSE(links->publisherPage.empty());
    EXPECT_FALSE(links->promotedGamePage.empty());
}

TEST_F(LinksFileTest, LoadingScreenWithABadFileIsNotBuiltAtAll) {
    // The text breaks off after 14 characters, which is why the error is reported at column 15.
    Write("{\"storePage\": ");
    scenes::RegisterAll(*engine);
    engine::PlayerPrefs::SetString("Mode", "Story");
    engine->LoadSceneNow("Loading");
    EXPECT_TRUE(engine->rootObjects().empty());
    const std::string line = LogLineWith("(the \"Loading\" screen was not built)");
    EXPECT_EQ(line.rfind("scenes/data/links.json: line 1, column 15: ", 0), 0u) << line;
    // Longer than the seven seconds after which a "Story" player would move on; with no objects
    // built, nothing starts that change.
    Run(8.0f);
    EXPECT_EQ(Scene(), "Loading");
}

}  // namespace
