/*
 * Loads the complete "MainScene" from its data files and checks it from the outside: the levels it
 * builds, the countdown, winning, refusal of malformed data, the path line, one level played by
 * stick and pointer, and the stored shadow choice. The fixture registers the scene and can point
 * the loader at a scratch folder holding a changed levels file. Preferences such as "Level" are
 * set before the load, because they choose what the scene starts with, and a frame is run after it
 * before the results are read. Some tests play objectives through LevelDriver, while the film
 * night test walks and taps for itself.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "LevelDriver.h"
#include "StoryFixture.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "packages/character/ThirdPersonController.h"
#include "scenes/House.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"
#include "scenes/StoryLevels.h"
#include "tests/support/TempFolder.h"

using namespace story_test;
using engine::PlayerPrefs;
using engine::Vector3;
using game::GameManager;

namespace {

// Matches part of a line, so a case need only give the start of a long message.
bool LogHas(const engine::LogCapture& cap, const std::string& part) {
    for (const auto& l : cap.lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

struct MainSceneTest : StoryTest {
    MainSceneTest() {
        NoAds();
        scenes::Register(engine, "MainScene");
    }
    // The data folder is a setting outside the fixture, so it would carry over into later tests.
    // This body runs before the scratch member is destroyed, so the loader has let go of that
    // folder by then.
    ~MainSceneTest() override { scenes::SetDataFolder(std::nullopt); }

    // Reads from whichever folder is in force, so call it before UseLevelsText if the shipped data
    // is wanted.
    nlohmann::json ShippedLevels() {
        std::ifstream in(scenes::DataFolder() / "story_levels.json");
        return nlohmann::json::parse(in);
    }
    // A data folder holding `text` as the levels file.
    // The house stays the shipped one.
    void UseLevelsText(const std::string& text) {
        // Goes back to the shipped folder first. On a second call the folder in force is still the
        // scratch one, and house.json would be copied onto itself.
        scenes::SetDataFolder(std::nullopt);
        std::filesystem::copy_file(scenes::DataFolder() / "house.json", scratch.path() / "house.json",
                                   std::filesystem::copy_options::overwrite_existing);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the folder is switched.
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
    // Compares every level with the file it came from. Only the root of the level chosen by the
    // preference, index 6, may be active.
    for (int L = 0; L < 20; ++L) {
        EXPECT_EQ(gm->timeLevels[static_cast<size_t>(L)], data["levels"][L]["timeLevels"].get<int>());
        EXPECT_EQ(gm->LevelTexts(L)->size(), data["levels"][L]["objectives"].size());
        EXPECT_EQ(gm->levels[static_cast<size_t>(L)]->activeSelf(), L == 6);
    }
    EXPECT_EQ(gm->timerScript->minutes, data["levels"][6]["timeLevels"].get<int>());
    EXPECT_TRUE(gm->timerScript->timerRunning);
    // the countdown's end is the loss
    gm->timerScript->timeRemaining = 0;
    // One frame is enough for the timer to see that no time is left and bring up the losing panel.
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(gm->youLosePanel->activeSelf());
}

TEST_F(MainSceneTest, LevelZeroWaitsForTheObjectivePanelBeforeCounting) {
    // No "Level" is set here, in contrast to the test above, so the scene starts on level 0 with
    // its objective panel up.
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    ASSERT_TRUE(gm->ObjectivePanel->activeSelf());
    EXPECT_FALSE(gm->timerScript->timerRunning);
    auto* start = GameObject::Find("StoryCanvas/ObjectivePanel/StartButton");
    ASSERT_NE(start, nullptr);
    start->GetComponent<engine::Button>()->Click();
    // No frame is run between the click and these checks, so the button has to do its work within
    // the click itself.
    EXPECT_FALSE(gm->ObjectivePanel->activeSelf());
    EXPECT_TRUE(gm->timerScript->timerRunning);
}

TEST_F(MainSceneTest, WalkingIntoEachStepOfTheChainWinsTheLevel) {
    std::string error;
    // The test reads the layout and levels for itself because the driver needs the positions and
    // kinds of the objectives. The house comes first, since the levels refer to its spots and
    // doors by name.
    auto house = scenes::HouseLayout::Read(error);
    ASSERT_TRUE(house) << error;
    auto levels = scenes::StoryLevels::Read(*house, error);
    ASSERT_TRUE(levels) << error;
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    GameObject::Find("StoryCanvas/ObjectivePanel/StartButton")->GetComponent<engine::Button>()->Click();
    // The level data and the index must name the same level: the driver takes positions from the
    // first and finds the scene's step objects through the second.
    story_test::LevelDriver driver{engine, levels->levels[0], 0};
    const int steps = gm->maximumTextCount;
    ASSERT_EQ(steps, 4);
    for (int k = 0; k < steps; ++k) {
        SCOPED_TRACE(k);
        // Checked before the step is played, so a chain that fails to bring out its next step is
        // caught here, under the right trace number.
        ASSERT_TRUE(driver.Step(static_cast<size_t>(k))->activeSelf());
        ASSERT_TRUE(driver.Do(static_cast<size_t>(k)));
        EXPECT_EQ(gm->textCount, k + 1);
    }
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 500);
}

// Each case spoils a fresh copy of the shipped data in one place and loads the scene. The log must
// name the file, the place and what was expected, and neither a manager nor a root object may be
// left behind.
TEST_F(MainSceneTest, MalformedFileIsNamedWithPlaceAndExpectationAndNothingIsBuilt) {
    auto data = ShippedLevels();
    struct Case {
        std::function<void(nlohmann::json&)> spoil;
        std::string message;
    };
    // Messages use this fixed path even though the spoiled file is read from the scratch folder.
    const std::string file = "scenes/data/story_levels.json: ";
    const std::vector<Case> cases = {
        {[](nlohmann::json& d) { d["levels"][2]["objectives"][0]["length"] = "soon"; },
         file + "levels[2].objectives[0].length: expected a number from 0 to 600"},
        {[](nlohmann::json& d) { d["levels"].erase(19); }, file + "levels: expected a list of exactly 20 levels"},
        {[](nlohmann::json& d) { d["levels"][4]["timeLevels"] = -1; },
         file + "levels[4].timeLevels: expected a whole number of minutes from 1 to 600"},
        {[](nlohmann::json& d) { d["levels"][0]["objectives"][0]["at"] = "Attic"; },
         file + "levels[0].objectives[0].at: expected the name of a spot of the house"},
        {[](nlohmann::json& d) { d["levels"][0]["objectives"][0]["do"] = "dance"; },
         file + "levels[0].objectives[0].do: expected one of \"cutscene\""},
        {[](nlohmann::json& d) { d["levels"][3]["objectives"][0]["items"].erase(3); },
         file + "levels[3].objectives[0].items: expected a list of 4 to 16 items to carry"},
        {[](nlohmann::json& d) { d["levels"][2]["objectives"].erase(0); },
         file + "levels[2].objectives[0].do: expected a vacuum step after a step that holds the \"Vacuum\""},
        {[](nlohmann::json& d) { d["levels"][3]["objectives"].erase(1); },
         file + "levels[3].objectives[0]: expected a last objective that is a cutscene, walk or drive step"},
        {[](nlohmann::json& d) { d["levels"][8]["objectives"][0]["do"] = "car"; },
         file + "levels[8].objectives[0].do: expected a car step only in level index 7"},
        {[](nlohmann::json& d) {
             // "Milk" is accepted and "Teapot" is not, so the message has to point at drop[1] and
             // not at the whole list.
             d["levels"][1]["objectives"][2]["drop"] = {"Milk", "Teapot"};
         },
         file + "levels[1].objectives[2].drop[1]: expected a hand item"},
        {[](nlohmann::json& d) { d["levels"][0]["closedDoors"] = {"Door_Cellar"}; },
         file + "levels[0].closedDoors[0]: expected the name of a door of the house"},
        {[](nlohmann::json& d) { d["props"][0]["model"] = "../../secret"; },
         file + "props[0].model: expected a model name like"},
        {[](nlohmann::json& d) {
             // 1e300 is a valid JSON number and fits a double, but it is far beyond the range of a
             // float (about 3.4e38), so the reader must check the range as well as the type.
             d["levels"][0]["objectives"][0]["size"] = {1, 1e300, 1};
         },
         file + "levels[0].objectives[0].size[1]: expected three numbers [x, y, z]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Spoiling a copy keeps one case's damage out of the next.
        auto spoiled = data;
        c.spoil(spoiled);
        UseLevelsText(spoiled.dump());
        auto cap = engine::LogCapture::Start();
        // The load itself reports success even when the levels are refused, so the refusal is
        // judged by the log and the empty scene.
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        cap->Stop();
        EXPECT_TRUE(LogHas(*cap, c.message));
        EXPECT_EQ(GameManager::Instance(), nullptr);
        for (auto* r : engine.rootObjects()) ADD_FAILURE() << "left in the scene: " << r->name;
    }
    // Files the JSON reader refuses, or that cannot be read at all.
    std::string overflowing = data.dump();
    overflowing.replace(overflowing.find("\"timeLevels\":") + 13, 1, "1e400");
    const std::pair<std::string, std::string> unreadable[] = {
        {"{\"levels\": [1, 2,", "scenes/data/story_levels.json: line 1, column"},
        {overflowing, "scenes/data/story_levels.json: line 1, column"},
        {"", "scenes/data/story_levels.json: it is a folder, not a file"},
    };
    for (const auto& [text, message] : unreadable) {
        SCOPED_TRACE(message);
        UseLevelsText(text);
        if (text.empty()) {
            // UseLevelsText has just written a file of this name, and it must go before a folder
            // can take its place.
            std::filesystem::remove(scratch.path() / "story_levels.json");
            std::filesystem::create_directory(scratch.path() / "story_levels.json");
        }
        auto cap = engine::LogCapture::Start();
        engine.LoadSceneNow("MainScene");
        cap->Stop();
        EXPECT_TRUE(LogHas(*cap, "The story levels cannot be built: " + message));
        EXPECT_TRUE(engine.rootObjects().empty());
        // remove_all takes away a file or a folder alike, so whatever case comes next can write
        // its file under this name.
        std::filesystem::remove_all(scratch.path() / "story_levels.json");
    }
}

TEST_F(MainSceneTest, PathLeadsToTheCurrentStepAndMovesOnWithTheChain) {
    std::string error;
    auto house = scenes::HouseLayout::Read(error);
    auto levels = scenes::StoryLevels::Read(*house, error);
    ASSERT_TRUE(levels) << error;
    PlayerPrefs::SetInt("Level", 1);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    auto* draw = gm->navPathDraw.get();
    story_test::LevelDriver driver{engine, levels->levels[1], 1};
    auto* fridge = driver.Step(0);
    EXPECT_EQ(draw->destination.get(), &fridge->transform());
    // A usable path has at least its two ends, the start and the goal.
    ASSERT_GE(draw->corners.size(), 2u);
    const Vector3 goal = fridge->transform().position();
    // Heights are set to 0 on both sides, because the corners follow the walkable surface while
    // the step has a height of its own. Half a metre allows for a goal that is not exactly on that
    // surface.
    EXPECT_LT(Vector3::Distance({draw->corners.back().x, 0, draw->corners.back().z}, {goal.x, 0, goal.z}), 0.5f);

    ASSERT_TRUE(driver.Do(0));
    // The second step is looked up as "Step2MilkBottle", so the line must lead to the bottle
    // itself.
    EXPECT_EQ(draw->destination.get(), &driver.Step(1, "MilkBottle")->transform());
}

TEST_F(MainSceneTest, PlayerWalksFilmNightWithTheStickAndTapsTheHandButton) {
    PlayerPrefs::SetInt("Level", 15);
    PlayerPrefs::SetInt("LevelCompleted", 15);
    // The event system is asked for before the scene loads because the taps below go through the
    // pointer, unlike the direct Click() calls of the other tests.
    engine::EventSystem::Get();
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(1.0f / 60);
    auto* gm = GameManager::Instance();
    auto* player = gm->Player.get();
    auto* controller = player->GetComponent<packages::character::ThirdPersonController>();
    ASSERT_NE(controller, nullptr);
    controller->useKeyboard = false;
    engine.RunFor(4.0f);  // the doors the level opens swing aside
    // A leaf swung open can stand across a corner of the path; walking round it is the bot's business, not this
    // walk's, which follows the corners.
    for (auto* door : GameObject::FindGameObjectsWithTag("Door"))
        if (auto* c = door->GetComponent<engine::BoxCollider>()) c->SetEnabled(false);

    // The stick is read in the follow camera's frame, as a thumb would push it, along the walkable path's corners
    // until the hand button shows.
    auto walkTo = [&](Vector3 goal) {
        engine::NavMeshPath path;
        // A failed assertion in a lambda leaves only the lambda. The caller's check of the hand
        // button then stops the test.
        ASSERT_TRUE(engine::NavMesh::CalculatePath(player->transform().position(), goal, path));
        // Corner 0 is where the player already stands, so the walk heads for corner 1.
        size_t next = 1;
        // The walk ends at the last corner, when the hand button shows, or after 1800 rounds,
        // about 30 seconds. A round that only moves on to the next corner runs no frame.
        for (int f = 0; f < 60 * 30 && next < path.corners.size() && !gm->handIcon->activeSelf(); ++f) {
            Vector3 d = path.corners[next] - player->transform().position();
            d.y = 0;
            if (d.magnitude() < 0.25f) {
                ++next;
                continue;
            }
            d = d.normalized();
            const auto& cam = controller->cameraTransform->transform();
            // Camera axes are laid flat before use, since a camera that looks down would otherwise
            // shorten the push. The two dot products then turn the world direction into stick
            // axes: with the camera facing +x and d = (1, 0, 0), the stick is (0, 1), straight
            // ahead.
            Vector3 fwd = cam.forward(), right = cam.right();
            fwd.y = right.y = 0;
            controller->SetStick({Vector3::Dot(d, right.normalized()), Vector3::Dot(d, fwd.normalized())});
            engine.Frame(1.0f / 60);
        }
        controller->SetStick({0, 0});
        engine.RunFor(0.2f);
    };
    auto tap = [&](GameObject* button) {
        auto* image = button->GetComponent<engine::Image>();
        // Aims at the middle of the button's picture on the screen. Press and release fall in
        // separate frames so that the interface sees both halves of the tap.
        const auto r = image->screenRect();
        engine.input().SetPointer({r.x + r.width / 2, r.y + r.height / 2});
        engine.input().SetMouseButton(0, true);
        engine.Frame(1.0f / 60);
        engine.input().SetMouseButton(0, false);
        engine.Frame(1.0f / 60);
    };

    for (int k = 0; k < gm->maximumTextCount; ++k) {
        SCOPED_TRACE(k);
        auto* step = gm->levels[15]->transform().Find("Step" + std::to_string(k + 1));
        ASSERT_NE(step, nullptr);
        walkTo(step->position());
        const Vector3 at = player->transform().position();
        ASSERT_TRUE(gm->handIcon->activeSelf())
            << "standing in the step's volume; the player is at " << at.x << ", " << at.y << ", " << at.z;
        tap(gm->handIcon.get());
        EXPECT_FALSE(gm->playerControls->activeSelf()) << "the cutscene hides the controls";
        // As long as the step's scene lasts: its timeline's when it plays one (the film's, in unscaled time).
        auto* trigger = step->gameObject().GetComponent<game::TriggerScene>();
        ASSERT_NE(trigger, nullptr);
        // The cine camera is optional, and so is a director on it. Without one the trigger's own
        // time decides the length.
        const auto* director =
            trigger->cineCamera ? trigger->cineCamera->GetComponent<game::CutsceneDirector>() : nullptr;
        // The longer of the two times is used. With a disableTime of 2 and a timeline of 6, the
        // checks below come after 3 seconds and the step must be counted 3.5 seconds later.
        const float length = std::max(trigger->disableTime, director ? director->timeline.length : 0.0f);
        engine.RunFor(length * 0.5f);
        // Halfway through, a film that pauses the game must have stopped scaled time, while the
        // level's timer still counts as running.
        if (director && director->timeline.pauseGame) {
            EXPECT_EQ(engine::Time::timeScale(), 0) << "the film holds the game still";
            EXPECT_TRUE(gm->timerScript->timerRunning);
        }
        engine.RunFor(length * 0.5f + 0.5f);
        EXPECT_EQ(gm->textCount, k + 1);
    }
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 16);
}

// The pause panel's shadow buttons: each choice is used at once and stored, the next start of the scene uses it
// again, and the tick stands beside the choice in force.
TEST_F(MainSceneTest, ThePausePanelsShadowButtonsApplyTheirChoiceNowAndAtTheNextStart) {
    auto& world = engine::RenderWorld::Get(engine);
    struct Case {
        const char* button;
        engine::ShadowQuality quality;
        const char* stored;
    };
    for (const Case& c : {Case{"ShadowsOffButton", engine::ShadowQuality::Off, "Off"},
                          Case{"ShadowsLowButton", engine::ShadowQuality::Low, "Low"},
                          Case{"ShadowsHighButton", engine::ShadowQuality::High, "High"}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(1.0f / 60);
        GameManager::Instance()->pauseFunc();
        engine.Frame(1.0f / 60);
        auto* button = GameObject::Find(std::string("StoryCanvas/PausePanel/") + c.button);
        ASSERT_NE(button, nullptr);
        button->GetComponent<engine::Button>()->Click();
        EXPECT_EQ(world.shadowQuality, c.quality);
        EXPECT_EQ(PlayerPrefs::GetString("ShadowQuality"), c.stored);
        // Sets a quality other than the chosen one, Off after High and High after the rest. If the
        // next start ignored the stored choice, this value would remain and the check below would
        // fail.
        world.shadowQuality =
            c.quality == engine::ShadowQuality::High ? engine::ShadowQuality::Off : engine::ShadowQuality::High;
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(1.0f / 60);
        EXPECT_EQ(world.shadowQuality, c.quality) << "used again as the scene starts";
        // Looks at all three ticks, so a stale tick beside an earlier choice fails as surely as a
        // missing one.
        for (const char* tick : {"Off", "Low", "High"}) {
            auto* t = scenes::FindDescendant(GameObject::Find("StoryCanvas")->transform(),
                                             std::string("Shadows") + tick + "Tick");
            ASSERT_NE(t, nullptr) << tick;
            // Wrapping tick in a string makes this compare the text and not two pointers.
            EXPECT_EQ(t->activeSelf(), std::string(tick) == c.stored) << tick;
        }
    }
}
