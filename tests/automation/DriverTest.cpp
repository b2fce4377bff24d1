/*
 * Checks the automation driver's JSON line protocol from the outside: a request goes in as text,
 * and the test reads the answer and often the engine too, to see what changed. The fixture builds
 * a small yard scene with Crate, whose reflected members the get and call requests reach, and
 * AppWatcher, which records app-wide callbacks. Requests go one at a time through Ask, AskOk or
 * Handle, while two tests feed a stream to Run to check the line limit and quitting. Input and ad
 * results arrive with a frame, so those tests step before they check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/automation/AutomationDriver.h"
#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Button.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"
#include "packages/automation/ServiceCommands.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using nlohmann::json;

namespace {

// Has a field of each kind the tests read back: numbers, text, a flag, a vector, a reference and a
// list. lid is left out of the reflected fields, so it is checked on the component directly, while
// SetLid still reaches it through call.
class Crate : public Component {
    DV_COMPONENT(Crate)
public:
    int coins = 3;
    float weight = 1.5f;
    std::string label = "box";
    bool open = false;
    Vector3 offset{1, 2, 3};
    Ref<GameObject> target;
    std::vector<int> slots{1, 2};
    enum class Lid { Shut, Open, Ajar };
    Lid lid = Lid::Shut;
    // Returns the new total, which a call request answers as its value: 3 + 5 gives 8.
    int AddCoins(int n) { return coins += n; }
    void SetLid(Lid l) { lid = l; }
    void SetWeight(float w) { weight = w; }
    void Open() { open = true; }
    void Rename(std::string s) { label = std::move(s); }
    static void Reflect(Reflector<Crate>& r) {
        r.field("coins", &Crate::coins)
            .field("weight", &Crate::weight)
            .field("label", &Crate::label)
            .field("open", &Crate::open)
            .field("offset", &Crate::offset)
            .field("target", &Crate::target)
            .field("slots", &Crate::slots)
            .method("AddCoins", &Crate::AddCoins)
            .method("SetLid", &Crate::SetLid)
            .method("SetWeight", &Crate::SetWeight)
            .method("Open", &Crate::Open)
            .method("Rename", &Crate::Rename);
    }
};

// Remembers the app-wide moments it was told about.
class AppWatcher : public Component {
    DV_COMPONENT(AppWatcher)
public:
    // Static, so a test can read them without finding the component. They outlive each test's
    // engine, which is why SetUp has to clear them.
    static inline int quits = 0;
    static inline std::vector<bool> focus;
    void OnApplicationQuit() override { ++quits; }
    void OnApplicationFocus(bool f) override { focus.push_back(f); }
};

// The driver is built on the engine, so engine is declared first and destroyed after it.
struct DriverTest : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 42}};
    AutomationDriver driver{engine};
    int doorClicks = 0;

    DriverTest() { packages::AddServiceCommands(driver); }

    void SetUp() override {
        // The services are shared instances that outlive a test. The ads test leaves the
        // interstitial inventory off, for example, and a test that expects it ready would depend
        // on the order of the tests without this reset.
        engine::ResetAllForTests();
        AppWatcher::quits = 0;
        AppWatcher::focus.clear();
        // The yard: House(10,0,0) > Door [Button], Window, Crate [Crate, tag Loot], Attic (inactive) > Crate
        engine.RegisterScene("Yard", 0, [this] {
            auto* house = GameObject::Create("House");
            house->transform().SetPosition({10, 0, 0});
            house->AddComponent<AppWatcher>();
            auto* door = GameObject::Create("Door", &house->transform());
            door->AddComponent<Button>()->onClick.AddListener([this] { ++doorClicks; });
            GameObject::Create("Window", &house->transform());
            auto* crate = GameObject::Create("Crate", &house->transform());
            crate->tag = "Loot";
            crate->layer = 5;
            // House stands at x = 10 without rotation, so a local x of 1 is a world x of 11, and
            // the local and the world turn are the same.
            crate->transform().SetLocalPosition({1, 0, 0});
            crate->transform().SetLocalEulerAngles({0, 90, 0});
            crate->AddComponent<Crate>()->target = door;
            // The second Crate, under an inactive parent, lets the tests show that find, get and
            // call reach inactive objects and that equal names are told apart by path.
            auto* attic = GameObject::Create("Attic", &house->transform());
            GameObject::Create("Crate", &attic->transform())->AddComponent<Crate>();
            attic->SetActive(false);
        });
        engine.RegisterScene("Street", 1, [] { GameObject::Create("Lamp"); });
        // Loads outside any frame, so the objects exist before the first request while the frame
        // count is still 0.
        engine.LoadSceneNow("Yard");
    }
    void TearDown() override {
        engine::ResetAllForTests();
        // The hook is static and one test's hook captures a local variable by reference, so it
        // must not stay set after the test.
        AutomationDriver::SetScreenshotHook(nullptr);
    }

    // Goes through the text form both ways, as a client would. An answer that is not valid JSON
    // makes the parse throw, which fails the test.
    json Ask(const json& request) { return json::parse(driver.Handle(request.dump())); }
    json AskOk(const json& request) {
        json a = Ask(request);
        EXPECT_EQ(a["ok"], true) << request.dump() << " -> " << a.dump();
        return a;
    }
};

TEST_F(DriverTest, EveryBadRequestIsAnsweredWithAnErrorAndTheNextOneIsServed) {
    struct Case {
        std::string line;
        std::string error;  // a part of the error text
    };
    // The numbers sit where a careless conversion would wrap or cut: 18446744073709551615 is the
    // largest unsigned 64-bit value and turns into -1 when read as signed, 9223372036854775808 is
    // one above the largest signed one, 3000000000 is above the int limit of 2147483647, and 1e39
    // is above the largest float, about 3.4e38. The enumerators of Lid run from 0 to 2, so 99 and
    // -1 name none of them.
    const Case cases[] = {
        {"this is not json", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"id": 1})", "missing \"cmd\""},
        {R"({"cmd": 7})", "missing \"cmd\""},
        {R"({"cmd": "fly"})", "unknown command \"fly\""},
        {R"({"cmd": "step", "frames": -1})", "\"frames\""},
        {R"({"cmd": "step", "frames": 1.5})", "\"frames\""},
        {R"({"cmd": "step", "frames": 18446744073709551615})", "\"frames\""},
        {R"({"cmd": "step", "dt": 0})", "\"dt\""},
        {R"({"cmd": "get"})", "missing \"path\""},
        {R"({"cmd": "get", "path": "House/Garage"})", "no object at path \"House/Garage\""},
        {R"({"cmd": "load", "scene": "Moon"})", "unknown scene"},
        {R"({"cmd": "load", "scene": 9})", "no scene with build index 9"},
        {R"({"cmd": "load", "scene": [0]})", "\"scene\""},
        {R"({"cmd": "load", "scene": 9223372036854775808})", "no scene with build index 9223372036854775808"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Barrel", "method": "Open"})", "has no Barrel"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "Fly"})", "no operation \"Fly\""},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "AddCoins", "args": ["x"]})",
         "Crate.AddCoins(int)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "AddCoins"})", "argument"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "AddCoins", "args": [2.9]})",
         "Crate.AddCoins(int)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "AddCoins", "args": [1e300]})",
         "Crate.AddCoins(int)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "AddCoins", "args": [3000000000]})",
         "Crate.AddCoins(int)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "SetLid", "args": [99]})",
         "Crate.SetLid(int)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "SetLid", "args": [-1]})",
         "Crate.SetLid(int)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "SetWeight", "args": [1e39]})",
         "Crate.SetWeight(float)"},
        {R"({"cmd": "call", "path": "House/Crate", "component": "Crate", "method": "Open", "args": 3})", "\"args\""},
        {R"({"cmd": "click", "path": "House/Window"})", "has no Button"},
        {R"({"cmd": "key", "key": "Banana", "down": true})", "unknown key"},
        {R"({"cmd": "key", "key": "Space"})", "missing \"down\""},
        {R"({"cmd": "pointer", "x": "left", "y": 0})", "\"x\""},
        {R"({"cmd": "touch", "touches": [{"x": 1}]})", "touch 0: missing \"y\""},
        {R"({"cmd": "touch", "touches": [{"x": 1, "y": 2, "phase": "wiggle"}]})", "\"phase\""},
        {R"({"cmd": "focus", "focused": "yes"})", "\"focused\""},
        {R"({"cmd": "find"})", "exactly one"},
        {R"({"cmd": "find", "name": "Crate", "tag": "Loot"})", "exactly one"},
        {R"({"cmd": "prefs", "op": "frob", "key": "k"})", "\"op\""},
        {R"({"cmd": "prefs", "op": "set", "key": "k", "type": "int", "value": 3000000000})", "32-bit"},
        {R"({"cmd": "prefs", "op": "set", "key": "k", "type": "int", "value": "3"})", "whole number"},
        {R"({"cmd": "prefs", "op": "set", "key": "k", "type": "double", "value": 1})", "\"type\""},
        {R"({"cmd": "prefs", "op": "get"})", "missing \"key\""},
        {R"({"cmd": "prefs", "op": "set", "key": "k", "type": "float", "value": 1e39})", "32-bit float"},
        {R"({"cmd": "prefs", "op": "set", "key": "k", "value": -1e39})", "32-bit float"},
        {R"({"cmd": "ads", "action": "close"})", "no ad is being shown"},
        {R"({"cmd": "ads", "action": "explode"})", "\"action\""},
        {R"({"cmd": "ads", "rewarded": 1})", "\"rewarded\""},
        {R"({"cmd": "screenshot", "file": "shot.png"})", "no renderer"},
        {R"({"cmd": "screenshot"})", "missing \"file\""},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const json a = json::parse(driver.Handle(c.line));
        EXPECT_EQ(a["ok"], false);
        ASSERT_TRUE(a["error"].is_string());
        EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a["error"];
        // The fresh id shows that this answer belongs to this request, and that the error before
        // it left the driver able to serve.
        const json next = AskOk({{"cmd", "time"}, {"id", ++id}});
        EXPECT_EQ(next["id"], id);
    }
    EXPECT_EQ(json::parse(driver.Handle(R"({"cmd": "fly", "id": "x"})"))["id"], "x") << "errors echo the id too";
    // The JSON reader would stop at the NUL and carry out the first half.
    const std::string withNul("{\"cmd\": \"quit\"}\0{\"cmd\": \"time\"}", 31);
    // The length 31 is given because a plain C string would end at the NUL: two requests of 15
    // characters with the NUL between them.
    EXPECT_EQ(json::parse(driver.Handle(withNul))["error"], "a request must not contain a NUL byte");
    EXPECT_FALSE(engine.quitRequested());
    // Every set request in the table uses the key k, so one lookup covers them all.
    EXPECT_FALSE(engine.prefs().Has("k")) << "a refused request writes nothing";
    const Crate* crate = GameObject::Find("House/Crate")->GetComponent<Crate>();
    EXPECT_EQ(crate->coins, 3) << "a refused argument is not cut down to something else";
    EXPECT_EQ(crate->lid, Crate::Lid::Shut);
    EXPECT_EQ(crate->weight, 1.5f);
    // What does fit goes in: a whole number written as a float, the last enumerator.
    AskOk({{"cmd", "call"}, {"path", "House/Crate"}, {"component", "Crate"}, {"method", "AddCoins"}, {"args", {4.0}}});
    AskOk({{"cmd", "call"}, {"path", "House/Crate"}, {"component", "Crate"}, {"method", "SetLid"}, {"args", {2}}});
    // 3 + 4 gives 7, so none of the refused AddCoins calls left a trace.
    EXPECT_EQ(crate->coins, 7);
    EXPECT_EQ(crate->lid, Crate::Lid::Ajar);
}

// The answer comes when the write is committed; a store that keeps writes in memory only must not answer ok.
TEST(DriverPrefsTest, AWriteThatIsNotSavedIsAnsweredWithTheReason) {
    // The fixture is not used here, because the store has to be handed over when the engine is
    // built. Log output to stderr is off while the store fails to open.
    Debug::SetStderrEnabled(false);
    dvtest::TempFolder folder;
    dvtest::WriteText(folder.path() / "plain", "x");
    EngineOptions options;
    // A data folder "inside" a plain file: no store file can be made, whoever runs the test.
    options.prefs = SqlitePrefsStore::Open(folder.path() / "plain" / "data");
    Engine engine(std::move(options));
    AutomationDriver driver(engine);
    Debug::SetStderrEnabled(true);
    for (const char* line : {R"({"cmd": "prefs", "op": "set", "key": "Cash", "type": "int", "value": 500})",
                             R"({"cmd": "prefs", "op": "set", "key": "Name", "value": "Ada"})",
                             R"({"cmd": "prefs", "op": "delete", "key": "Name"})"}) {
        SCOPED_TRACE(line);
        const json a = json::parse(driver.Handle(line));
        EXPECT_EQ(a["ok"], false);
        // rfind with a start of 0 can match only at the front, so the error must begin with this
        // text and not merely contain it.
        EXPECT_EQ(a["error"].get<std::string>().rfind("not saved: ", 0), 0u) << a["error"];
    }
    const json got = json::parse(driver.Handle(R"({"cmd": "prefs", "op": "get", "key": "Cash"})"));
    EXPECT_EQ(got["value"], 500) << "the value is kept for the run";
}

TEST_F(DriverTest, DeepNestingIsRefusedButBracketsInsideTextsAreJustText) {
    // A parser that recurses once for each level could run out of stack at 100000 levels, which
    // would end the process instead of giving an answer.
    const std::string deep =
        std::string(R"({"cmd": "time", "id": )") + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(json::parse(driver.Handle(deep))["ok"], false);
    EXPECT_EQ(json::parse(driver.Handle(std::string(1000000, '{')))["ok"], false);
    // The name holds a backslash and a quote between 200 brackets and 200 braces, and both are
    // escaped in the dumped request. A scan that took the quote for the end of the text would
    // count the braces as nesting and refuse a valid request.
    const std::string name = std::string(200, '[') + "\\\"" + std::string(200, '{');
    EXPECT_EQ(AskOk({{"cmd", "find"}, {"name", name}})["paths"], json::array());
}

TEST_F(DriverTest, APartlyWrongRequestChangesNothing) {
    // The inventory part is valid and the action is not. That the interstitial is still ready
    // shows that the whole request is checked before the first change is made.
    Ask({{"cmd", "ads"}, {"interstitial", false}, {"action", "explode"}});
    EXPECT_TRUE(packages::ads::AdService::Instance().IsInterstitialReady());
    // The first touch is complete and only the second lacks its y. Touches reach the input with a
    // frame, so one has to run before a count of 0 means anything.
    Ask({{"cmd", "touch"}, {"touches", {{{"x", 1}, {"y", 2}}, {{"x", 1}}}}});
    engine.Frame(1 / 60.f);
    EXPECT_EQ(engine.input().touchCount(), 0);
}

TEST_F(DriverTest, GetDescribesPlacementChildrenAndRegisteredFields) {
    const json o = AskOk({{"cmd", "get"}, {"path", "House/Crate"}})["object"];
    EXPECT_EQ(o["name"], "Crate");
    EXPECT_EQ(o["active"], true);
    EXPECT_EQ(o["activeInHierarchy"], true);
    EXPECT_EQ(o["tag"], "Loot");
    EXPECT_EQ(o["layer"], 5);
    EXPECT_EQ(o["position"], json({11, 0, 0}));
    EXPECT_EQ(o["localPosition"], json({1, 0, 0}));
    // Angles and quaternions pass through float trigonometry, so they are compared within a
    // tolerance, unlike the positions above.
    EXPECT_NEAR(o["euler"][1].get<double>(), 90, 1e-3);
    EXPECT_NEAR(o["rotation"][1].get<double>(), std::sqrt(0.5), 1e-5);  // (0, sin 45, 0, cos 45)
    EXPECT_NEAR(o["rotation"][3].get<double>(), std::sqrt(0.5), 1e-5);
    EXPECT_EQ(o["children"], json::array());
    const json crate = o["components"]["Crate"];
    // Compares the whole object, so a missing or an extra field fails too: lid is not a reflected
    // field and must not appear. The weight 1.5 is exact in binary, so plain equality holds.
    EXPECT_EQ(crate, json({{"coins", 3},
                           {"weight", 1.5},
                           {"label", "box"},
                           {"open", false},
                           {"offset", {1, 2, 3}},
                           {"target", "House/Door"},
                           {"slots", {1, 2}}}));
    EXPECT_TRUE(o["components"].contains("Transform"));

    const json house = AskOk({{"cmd", "get"}, {"path", "House"}})["object"];
    EXPECT_EQ(house["children"], json({"Door", "Window", "Crate", "Attic"}));
    // Children are listed in sibling order and not in order of creation, so moving Crate to the
    // front must change the answer.
    GameObject::Find("House/Crate")->transform().SetAsFirstSibling();
    EXPECT_EQ(AskOk({{"cmd", "get"}, {"path", "House"}})["object"]["children"],
              json({"Crate", "Door", "Window", "Attic"}));

    // This Crate's own flag is on and only its parent Attic is off, so the two answers differ. Its
    // target was not set, which reads as null.
    const json attic = AskOk({{"cmd", "get"}, {"path", "House/Attic/Crate"}})["object"];
    EXPECT_EQ(attic["active"], true);
    EXPECT_EQ(attic["activeInHierarchy"], false);
    EXPECT_TRUE(attic["components"]["Crate"]["target"].is_null());

    // Done last, because the checks above count on Door being there.
    engine.DestroyImmediate(GameObject::Find("House/Door"));
    EXPECT_TRUE(AskOk({{"cmd", "get"}, {"path", "House/Crate"}})["object"]["components"]["Crate"]["target"].is_null())
        << "a reference to a destroyed object reads null";
}

TEST_F(DriverTest, FindReturnsPathsThatGetAccepts) {
    struct Case {
        json request;
        json paths;
    };
    // Arrays compare by position, so the order of the paths matters as well. The Crate under the
    // inactive Attic is expected too, and a search without a match answers an empty array, not an
    // error.
    const Case cases[] = {
        {{{"cmd", "find"}, {"name", "Crate"}}, {"House/Crate", "House/Attic/Crate"}},
        {{{"cmd", "find"}, {"tag", "Loot"}}, {"House/Crate"}},
        {{{"cmd", "find"}, {"type", "Button"}}, {"House/Door"}},
        {{{"cmd", "find"}, {"type", "Crate"}}, {"House/Crate", "House/Attic/Crate"}},
        {{{"cmd", "find"}, {"name", "Garage"}}, json::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        const json paths = AskOk(c.request)["paths"];
        EXPECT_EQ(paths, c.paths);
        // Each path is sent back in a get and must come out unchanged, so a client can use a find
        // answer as an address.
        for (const auto& p : paths) EXPECT_EQ(AskOk({{"cmd", "get"}, {"path", p}})["object"]["path"], p);
    }
}

TEST_F(DriverTest, CallRunsRegisteredOperationsWithTheirArguments) {
    EXPECT_EQ(AskOk({{"cmd", "call"},
                     {"path", "House/Crate"},
                     {"component", "Crate"},
                     {"method", "AddCoins"},
                     {"args", {5}}})["value"],
              8);
    const json open = AskOk({{"cmd", "call"}, {"path", "House/Crate"}, {"component", "Crate"}, {"method", "Open"}});
    EXPECT_FALSE(open.contains("value")) << "an operation without a result answers no value";
    // This goes to the Crate under Attic, while the checks below read coins and open from the
    // other one. A lookup that went by the last name alone would mix the two up.
    AskOk({{"cmd", "call"},
           {"path", "House/Attic/Crate"},
           {"component", "Crate"},
           {"method", "Rename"},
           {"args", {"lid"}}});
    EXPECT_EQ(GameObject::Find("House/Crate")->GetComponent<Crate>()->coins, 8);
    EXPECT_TRUE(GameObject::Find("House/Crate")->GetComponent<Crate>()->open);
    EXPECT_EQ(AskOk({{"cmd", "get"}, {"path", "House/Attic/Crate"}})["object"]["components"]["Crate"]["label"], "lid");
}

TEST_F(DriverTest, ClickPressesAButtonAPlayerCouldPress) {
    AskOk({{"cmd", "click"}, {"path", "House/Door"}});
    EXPECT_EQ(doorClicks, 1);
    auto* door = GameObject::Find("House/Door");
    // The refusals are tried one at a time: interactable is set back before the object is switched
    // off, so the second error can come only from the inactive object. That error also shows that
    // an inactive object is still found by its path.
    door->GetComponent<Button>()->interactable = false;
    EXPECT_NE(Ask({{"cmd", "click"}, {"path", "House/Door"}})["error"].get<std::string>().find("not interactable"),
              std::string::npos);
    door->GetComponent<Button>()->interactable = true;
    door->SetActive(false);
    EXPECT_NE(Ask({{"cmd", "click"}, {"path", "House/Door"}})["error"].get<std::string>().find("not active"),
              std::string::npos);
    EXPECT_EQ(doorClicks, 1);
}

TEST_F(DriverTest, LoadAnswersWithTheLiveSceneByNameOrBuildIndex) {
    // The new scene is live by the time the answer comes, so the find that follows needs no step
    // in between.
    EXPECT_EQ(AskOk({{"cmd", "load"}, {"scene", "Street"}}),
              json({{"ok", true}, {"name", "Street"}, {"buildIndex", 1}}));
    EXPECT_EQ(AskOk({{"cmd", "find"}, {"name", "Lamp"}})["paths"], json({"Lamp"}));
    EXPECT_EQ(AskOk({{"cmd", "scene"}})["name"], "Street");
    // 0 is the build index of Yard. Lamp is gone afterwards, so a load replaces the objects of the
    // scene before it instead of adding to them.
    EXPECT_EQ(AskOk({{"cmd", "load"}, {"scene", 0}})["name"], "Yard");
    EXPECT_EQ(AskOk({{"cmd", "find"}, {"name", "Lamp"}})["paths"], json::array());
}

TEST_F(DriverTest, StepAdvancesFramesAndReportsTheClock) {
    // 0.1 has no exact binary form, so three frames add up to 0.3 only within rounding.
    json a = AskOk({{"cmd", "step"}, {"frames", 3}, {"dt", 0.1}});
    EXPECT_EQ(a["frame"], 3);
    EXPECT_NEAR(a["time"].get<double>(), 0.3, 1e-6);
    engine.SetTimeScale(0);
    // Without a frames value the request runs one frame, which takes the count from 3 to 4. With
    // 0, at the end of the test, it runs none and only reports the clock.
    a = AskOk({{"cmd", "step"}});
    EXPECT_EQ(a["frame"], 4);
    EXPECT_NEAR(a["time"].get<double>(), 0.3, 1e-6) << "scaled time stands still";
    EXPECT_EQ(a["timeScale"], 0.0);
    EXPECT_EQ(AskOk({{"cmd", "time"}})["frame"], 4);
    EXPECT_EQ(AskOk({{"cmd", "step"}, {"frames", 0}})["frame"], 4);
}

TEST_F(DriverTest, InputRequestsReachTheNextFrame) {
    // The three requests take effect together in the next frame. A button or key counts as just
    // pressed for a single frame, so exactly one step lies between sending and checking.
    AskOk({{"cmd", "pointer"}, {"x", 100}, {"y", 50}, {"down", true}});
    AskOk({{"cmd", "key"}, {"key", "Space"}, {"down", true}});
    AskOk({{"cmd", "touch"},
           {"touches",
            {{{"x", 1}, {"y", 2}, {"phase", "began"}, {"tapCount", 2}}, {{"x", 3}, {"y", 4}, {"phase", "moved"}}}}});
    AskOk({{"cmd", "step"}});
    EXPECT_TRUE(engine.input().GetMouseButtonDown(0));
    EXPECT_EQ(engine.input().mousePosition().x, 100);
    EXPECT_EQ(engine.input().mousePosition().y, 50);
    EXPECT_TRUE(engine.input().GetKeyDown(KeyCode::Space));
    ASSERT_EQ(engine.input().touchCount(), 2);
    EXPECT_EQ(engine.input().GetTouch(0).tapCount, 2);
    EXPECT_EQ(engine.input().GetTouch(1).phase, TouchPhase::Moved);
    // Unlike the input above, a change of focus is told to the components at once, without a step.
    AskOk({{"cmd", "focus"}, {"focused", false}});
    EXPECT_EQ(AppWatcher::focus, std::vector<bool>{false});
}

TEST_F(DriverTest, PrefsKeepTheirTypes) {
    AskOk({{"cmd", "prefs"}, {"op", "set"}, {"key", "coins"}, {"type", "int"}, {"value", 300}});
    AskOk({{"cmd", "prefs"}, {"op", "set"}, {"key", "volume"}, {"type", "float"}, {"value", 0.5}});
    AskOk({{"cmd", "prefs"}, {"op", "set"}, {"key", "name"}, {"value", "Ada"}});  // type taken from the value
    AskOk({{"cmd", "prefs"}, {"op", "set"}, {"key", "level"}, {"value", 4}});
    struct Case {
        json request;
        json expected;
    };
    // The second case asks for coins as a string: a key stored under another type counts as not
    // present, and the answer then names no type. When the request leaves the type out, as for
    // volume, the stored type is reported.
    const Case cases[] = {
        {{{"key", "coins"}, {"type", "int"}}, {{"ok", true}, {"present", true}, {"type", "int"}, {"value", 300}}},
        {{{"key", "coins"}, {"type", "string"}}, {{"ok", true}, {"present", false}, {"value", nullptr}}},
        {{{"key", "volume"}}, {{"ok", true}, {"present", true}, {"type", "float"}, {"value", 0.5}}},
        {{{"key", "name"}}, {{"ok", true}, {"present", true}, {"type", "string"}, {"value", "Ada"}}},
        {{{"key", "level"}, {"type", "int"}}, {{"ok", true}, {"present", true}, {"type", "int"}, {"value", 4}}},
        {{{"key", "ghost"}}, {{"ok", true}, {"present", false}, {"value", nullptr}}},
    };
    for (const Case& c : cases) {
        json req = c.request;
        req["cmd"] = "prefs";
        req["op"] = "get";
        EXPECT_EQ(AskOk(req), c.expected) << req.dump();
    }
    EXPECT_EQ(AskOk({{"cmd", "prefs"}, {"op", "has"}, {"key", "coins"}})["value"], true);
    AskOk({{"cmd", "prefs"}, {"op", "delete"}, {"key", "coins"}});
    EXPECT_EQ(AskOk({{"cmd", "prefs"}, {"op", "has"}, {"key", "coins"}})["value"], false);
    // The whole list is compared, so this also shows that the deleted coins is gone. 0.5 is exact
    // as a float, so it comes back equal.
    EXPECT_EQ(AskOk({{"cmd", "prefs"}, {"op", "list"}})["entries"],
              json({{"level", {{"type", "int"}, {"value", 4}}},
                    {"name", {{"type", "string"}, {"value", "Ada"}}},
                    {"volume", {{"type", "float"}, {"value", 0.5}}}}));
}

TEST_F(DriverTest, LogAnswersTheLinesSinceTheLastCall) {
    // Takes away the lines logged so far, so that the next answer holds just the two written here.
    AskOk({{"cmd", "log"}});
    Debug::Log("door opened");
    Debug::LogWarning("door creaks");
    EXPECT_EQ(AskOk({{"cmd", "log"}})["lines"],
              json({{{"level", "info"}, {"text", "door opened"}}, {{"level", "warning"}, {"text", "door creaks"}}}));
    EXPECT_EQ(AskOk({{"cmd", "log"}})["lines"], json::array());
}

TEST_F(DriverTest, AnalyticsListsTheEventsSoFar) {
    auto& analytics = packages::analytics::AnalyticsService::Instance();
    dvtest::TempFolder scratch;
    analytics.SetFile(scratch.path() / "analytics.jsonl");
    analytics.LogEvent("StoryModeSelected");
    analytics.LogEvent("level_Check3", "level_number", 3);
    // Events come in the order they were logged, and one without parameters has an empty object
    // there, not null.
    EXPECT_EQ(AskOk({{"cmd", "analytics"}})["events"],
              json({{{"name", "StoryModeSelected"}, {"params", json::object()}},
                    {{"name", "level_Check3"}, {"params", {{"level_number", 3}}}}}));
    // The service outlives this test, so it must let go of the file in the temporary folder.
    analytics.SetFile(std::nullopt);
}

TEST_F(DriverTest, AdsSetsInventoryAndEndsTheShownAd) {
    auto& ads = packages::ads::AdService::Instance();
    // Only the kinds named in the request change: rewarded is not among them and stays available.
    const json a = AskOk({{"cmd", "ads"}, {"interstitial", false}, {"appOpen", false}});
    EXPECT_EQ(a["inventory"]["interstitial"], false);
    EXPECT_EQ(a["inventory"]["rewarded"], true);
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsAppOpenAdReady());

    struct Case {
        const char* action;
        bool watched;
    };
    for (const Case& c : {Case{"complete", true}, Case{"skip", false}, Case{"close", false}}) {
        SCOPED_TRACE(c.action);
        // Empty means that the callback has not run, which is different from false. The ad ends at
        // once, but its result is delivered in the next frame, so the value is still empty before
        // the step. The step belongs inside the loop, because the callback refers to this round's
        // variable.
        std::optional<bool> watched;
        ads.ShowRewardedVideo([&](bool w) { watched = w; });
        EXPECT_EQ(AskOk({{"cmd", "ads"}})["shown"], "rewarded");
        EXPECT_TRUE(AskOk({{"cmd", "ads"}, {"action", c.action}})["shown"].is_null());
        EXPECT_FALSE(watched.has_value());
        AskOk({{"cmd", "step"}});
        // An empty optional equals neither true nor false, so a callback that did not come fails
        // here too.
        EXPECT_EQ(watched, c.watched);
    }
}

TEST_F(DriverTest, ScreenshotGoesThroughTheRendererHook) {
    dvtest::TempFolder data;
    AppData::SetOverride(data.path());
    int asked = 0;
    // The hook fills in the image bytes and returns an empty text for success or the reason for a
    // failure. Its second call fails, which shows that the reason is passed on unchanged as the
    // error.
    AutomationDriver::SetScreenshotHook([&](std::vector<uint8_t>& png) {
        png = {1, 2, 3};
        return ++asked == 2 ? std::string("the window is not open") : std::string();
    });
    EXPECT_EQ(AskOk({{"cmd", "screenshot"}, {"file", "menu.png"}})["file"], "menu.png");
    EXPECT_EQ(dvtest::ReadFile(data.path() / "menu.png"), "\x01\x02\x03");
    EXPECT_EQ(Ask({{"cmd", "screenshot"}, {"file", "menu.png"}})["error"], "the window is not open");
    AppData::ClearOverride();
}

// A screenshot replaces the file of its name in the data folder and touches nothing else: not what a link points
// at, not a pipe (which would block the game), nothing outside the folder.
TEST_F(DriverTest, ScreenshotsAreWrittenOnlyInsideTheDataFolder) {
    namespace fs = std::filesystem;
    dvtest::TempFolder root;
    // canonical resolves links in the temporary folder's own path, so the cases with a whole path
    // name the real location.
    const fs::path data = fs::canonical(root.path()) / "data", outside = fs::canonical(root.path()) / "outside";
    fs::create_directories(data / "shots");
    fs::create_directories(outside);
    dvtest::WriteText(outside / "precious.txt", "keep");
    // Three traps inside the data folder: a link to a folder outside, a link to a file outside,
    // and a pipe, where opening for writing would wait for a reader.
    fs::create_directory_symlink(outside, data / "out");
    fs::create_symlink(outside / "precious.txt", data / "link.png");
    ASSERT_EQ(mkfifo((data / "pipe.png").c_str(), 0644), 0);
    AppData::SetOverride(data);
    AutomationDriver::SetScreenshotHook([](std::vector<uint8_t>& png) {
        png = {0x89, 'P', 'N', 'G'};
        return std::string();
    });
    struct Case {
        std::string file;
        std::string error;  // a part of it; empty: written at `written`
        fs::path written;
    };
    const std::string notInside = "must be a file name in the data folder or a path inside it";
    // A path is judged by where it ends up, so shots/../up.png is accepted and lands in data
    // itself. shots is an existing folder: its place is accepted, but the write fails. The names
    // .. and shots/ give no file name, and missing/x.png has no folder to go into. The length 13
    // in the last case keeps the NUL and the 4 characters after it.
    const Case cases[] = {
        {"menu.png", "", data / "menu.png"},
        {"shots/menu.png", "", data / "shots" / "menu.png"},
        {(data / "shots" / "whole.png").string(), "", data / "shots" / "whole.png"},
        {"shots/../up.png", "", data / "up.png"},
        {"link.png", "", data / "link.png"},
        {"pipe.png", "", data / "pipe.png"},
        {"../escape.png", notInside, {}},
        {(outside / "whole.png").string(), notInside, {}},
        {"out/through-the-link.png", notInside, {}},
        {"missing/x.png", notInside, {}},
        {"..", notInside, {}},
        {"shots/", notInside, {}},
        {"shots", "cannot write \"shots\"", {}},
        {std::string("menu.png\0.txt", 13), "must not contain a NUL byte", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const json a = Ask({{"cmd", "screenshot"}, {"file", c.file}});
        if (c.error.empty()) {
            ASSERT_EQ(a["ok"], true) << a.dump();
            // Both checks are needed: is_regular_file follows a link and would accept one that is
            // still in place, while is_symlink looks at the entry itself and so shows that it was
            // replaced.
            EXPECT_FALSE(fs::is_symlink(c.written));
            EXPECT_TRUE(fs::is_regular_file(c.written));
            EXPECT_EQ(dvtest::ReadFile(c.written), "\x89PNG");
        } else {
            EXPECT_EQ(a["ok"], false);
            EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a["error"];
        }
    }
    EXPECT_EQ(dvtest::ReadFile(outside / "precious.txt"), "keep");
    // The one entry is precious.txt, so no case made a new file outside, neither through the
    // folder link nor by a whole path.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(data / "menu.png.txt"));
    // Looks through the subfolders as well, so neither a finished write nor the failed one to
    // shots may leave a partial file.
    for (const auto& e : fs::recursive_directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << "left behind: " << e.path();
    AppData::ClearOverride();
}

// Each byte is looked at once and a line is held only up to the limit, however long it is.
TEST_F(DriverTest, ALineOverTheLimitIsAnsweredWithAnErrorAndTheNextLineIsServed) {
    // The first line is one byte over the limit, not counting its newline. The last one has a full
    // limit of spaces before a valid request, so leading blanks count towards the length too.
    std::string input(AutomationDriver::kMaxLineBytes + 1, 'x');
    input += "\n{\"cmd\": \"time\", \"id\": 2}\n" + std::string(AutomationDriver::kMaxLineBytes, ' ') +
             "{\"cmd\": \"scene\", \"id\": 3}";
    std::istringstream in(input);
    std::ostringstream out;
    // There is no quit request in the stream, so Run returns at the end of the input. Three lines
    // must give three answers in the same order.
    driver.Run(in, out);
    std::istringstream answers(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(answers, line));
    EXPECT_NE(json::parse(line)["error"].get<std::string>().find("longer than the limit"), std::string::npos);
    ASSERT_TRUE(std::getline(answers, line));
    EXPECT_EQ(json::parse(line)["id"], 2);
    ASSERT_TRUE(std::getline(answers, line)) << "the last line, without a newline, is over the limit too";
    EXPECT_EQ(json::parse(line)["ok"], false);
    EXPECT_FALSE(std::getline(answers, line));
}

TEST_F(DriverTest, QuitTakesTheQuitPathAndEndsTheLoop) {
    // The empty line and the line of blanks get no answer, the carriage return before a newline is
    // accepted, and the request after quit is not served: five lines give two answers.
    std::istringstream in("{\"cmd\": \"time\"}\n\n   \n{\"cmd\": \"quit\", \"id\": 9}\r\n{\"cmd\": \"time\"}\n");
    std::ostringstream out;
    EXPECT_EQ(driver.Run(in, out), 0);
    // Compared as text, so this also fixes one answer to a line, the keys in sorted order and 0.0
    // as the form of a whole float.
    EXPECT_EQ(out.str(),
              "{\"frame\":0,\"ok\":true,\"time\":0.0,\"timeScale\":1.0,\"unscaledTime\":0.0}\n"
              "{\"id\":9,\"ok\":true}\n");
    EXPECT_TRUE(driver.quitRequested());
    EXPECT_TRUE(engine.quitRequested());
    // The components are told once, although both the driver and the engine report the request.
    EXPECT_EQ(AppWatcher::quits, 1);
}

TEST_F(DriverTest, ABrokenByteInANameStillGivesAnAnswer) {
    // The byte 0xff cannot occur in UTF-8, and the JSON library by default throws when it writes
    // such text. The literal is split because d is a hex digit and would be read as part of the
    // escape.
    GameObject::Find("House/Window")->name = std::string("Win\xff") + "dow";
    const json a = AskOk({{"cmd", "get"}, {"path", "House"}});
    // All four children are still listed, so the object with the broken name is not dropped from
    // the answer.
    EXPECT_EQ(a["object"]["children"].size(), 4u);
}

}  // namespace
