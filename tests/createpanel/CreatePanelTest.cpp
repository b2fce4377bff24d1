#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/automation/AutomationDriver.h"
#include "engine/io/app/Assets.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "scenes/CreatePuzzlePanel.h"
#include "scenes/SceneData.h"
#include "tests/support/PuzzleScreenFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Engine;
using engine::PlayerPrefs;
using scenes::CreatePuzzlePanel;

constexpr float kFrame = 1.0f / 30.0f;
// Level 1's picture (chelsea) is not among the create panel's pictures, so its own puzzle never shows in the list.
constexpr int kLevel = 1;

struct CreatePanel : dvtest::PuzzleScreenFixture<11> {
    void SetUp() override {
        PuzzleScreenFixture::SetUp();
        PlayerPrefs::SetInt("LevelPuzzle", kLevel);
        PlayerPrefs::SetInt("LevelCompletedPuzzle", kLevel);
        LoadScene();
    }

    void LoadScene() {
        ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
        engine.Frame(kFrame);
    }
    CreatePuzzlePanel& panel() {
        auto found = engine.FindObjectsOfType<CreatePuzzlePanel>(true);
        EXPECT_EQ(found.size(), 1u);
        return *found.at(0);
    }
    // A child of the panel by name, searched through the whole panel.
    engine::GameObject* PanelPart(const std::string& name) {
        for (auto* t : panel().gameObject().GetComponentsInChildren<engine::Transform>(true))
            if (t->gameObject().name == name) return &t->gameObject();
        return nullptr;
    }
    engine::Button& PanelButton(const std::string& name) {
        auto* go = PanelPart(name);
        EXPECT_NE(go, nullptr) << name;
        return *go->GetComponent<engine::Button>();
    }
    void OpenPanel() {
        auto* create = engine::GameObject::Find("Canvas/BottomBar/CreateButton");
        ASSERT_NE(create, nullptr);
        create->GetComponent<engine::Button>()->Click();
        ASSERT_TRUE(panel().gameObject().activeSelf());
    }
    // The game started again and the panel opened: the entries of its list of saved puzzles.
    std::vector<engine::GameObject*> SavedListAfterARestart() {
        LoadScene();
        OpenPanel();
        std::vector<engine::GameObject*> entries;
        auto* content = PanelPart("Content");
        EXPECT_NE(content, nullptr);
        if (!content) return entries;
        for (int i = 0; i < content->transform().childCount(); ++i)
            entries.push_back(&content->transform().GetChild(i)->gameObject());
        return entries;
    }
    static std::string LabelOf(const engine::GameObject& entry) {
        return entry.GetComponentInChildren<engine::Text>(true)->text;
    }
    // Through the panel as a player would: picture button, both sliders, Generate.
    void GenerateFromPicture(const std::string& picture, float cols, float rows) {
        OpenPanel();
        PanelButton("Picture_" + picture).Click();
        PanelPart("RowsSlider")->GetComponent<engine::Slider>()->SetValue(rows);
        PanelPart("ColumnsSlider")->GetComponent<engine::Slider>()->SetValue(cols);
        PanelButton("GenerateButton").Click();
        engine.RunFor(2.5f, kFrame);  // the pieces fly out to the table 2 s after the start
    }
    // Frames until the puzzle named `cut` is shown. A file is read on the web request's worker, so frames alone may
    // outrun it: real time passes between them, at most a minute.
    void WaitForPuzzle(const std::string& cut) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (controller().puzzle->gameObject().name != cut && std::chrono::steady_clock::now() < deadline) {
            engine.Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Through the panel with a picture file of the player's: both sliders, its location, Generate, and the wait.
    void GenerateFromFile(const std::filesystem::path& file, float cols, float rows, const std::string& cut) {
        OpenPanel();
        PanelPart("RowsSlider")->GetComponent<engine::Slider>()->SetValue(rows);
        PanelPart("ColumnsSlider")->GetComponent<engine::Slider>()->SetValue(cols);
        panel().SetAddress(file.string());
        PanelButton("GenerateButton").Click();
        WaitForPuzzle(cut);
    }
};

// A copy of the moon picture named `fileName` in `folder`: a picture file of the player's own.
std::filesystem::path WriteMoonPicture(const dvtest::TempFolder& folder, const std::string& fileName) {
    std::string error;
    auto bytes = engine::Assets::Read("pictures/moon.png", error);
    EXPECT_TRUE(bytes) << error;
    const auto file = folder.path() / fileName;
    if (bytes)
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return file;
}

TEST_F(CreatePanel, GeneratesTheChosenPictureWithTheSlidersGridInPlaceOfTheLevelsPuzzle) {
    struct Case {
        std::string picture;
        float cols, rows;
        int wantCols, wantRows;  // the sliders keep to 2..35, and to pieces big enough to pick on this screen
    };
    const Case cases[] = {
        {"sunset", 5, 3, 5, 3},
        {"balloons", 1, 6, 2, 6},
        {"moon", 3, 99, 3, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        engine::Ref<game::PuzzleController> before = controller().puzzle;
        ASSERT_TRUE(before);
        GenerateFromPicture(c.picture, c.cols, c.rows);

        auto& gc = controller();
        ASSERT_TRUE(gc.puzzle);
        EXPECT_FALSE(before) << "the puzzle that was shown is torn down";
        EXPECT_EQ(gc.puzzle->gameObject().name,
                  "Puzzle_" + c.picture + "_" + std::to_string(c.wantCols) + "x" + std::to_string(c.wantRows));
        EXPECT_EQ(gc.puzzle->pieces.size(), static_cast<size_t>(c.wantCols * c.wantRows));
        EXPECT_EQ(gc.puzzle->remainingPieces(), c.wantCols * c.wantRows)
            << "a new puzzle starts with every piece loose";
        EXPECT_TRUE(gc.enabled());
        EXPECT_FALSE(panel().gameObject().activeSelf());
        EXPECT_EQ(PanelPart("RowsValue")->GetComponent<engine::Text>()->text, std::to_string(c.wantRows));
        EXPECT_EQ(PanelPart("ColumnsValue")->GetComponent<engine::Text>()->text, std::to_string(c.wantCols));
    }
}

TEST_F(CreatePanel, ASavedGeneratedPuzzleIsListedAfterAReloadAndComesBackWithItsProgress) {
    GenerateFromPicture("sunset", 4, 3);
    auto& gc = controller();
    ASSERT_EQ(gc.puzzle->gameObject().name, "Puzzle_sunset_4x3");
    gc.ShowHint();
    gc.ShowHint();
    engine.Frames(3, kFrame);
    ASSERT_EQ(gc.puzzle->remainingPieces(), 10);
    // Leaving it for another generated puzzle saves it; that one is never saved, so it is not listed.
    GenerateFromPicture("coffee", 2, 2);
    ASSERT_EQ(controller().puzzle->gameObject().name, "Puzzle_coffee_2x2");

    const auto listed = SavedListAfterARestart();
    ASSERT_EQ(listed.size(), 1u);
    auto& entry = *listed[0];
    EXPECT_EQ(entry.name, "0");
    EXPECT_EQ(LabelOf(entry), "sunset 4x3");

    // Chosen while another picture is picked: the entry's own picture comes back.
    PanelButton("Picture_moon").Click();
    entry.GetComponent<engine::Button>()->Click();
    engine.Frames(3, kFrame);
    auto& back = controller();
    ASSERT_TRUE(back.puzzle);
    EXPECT_EQ(back.puzzle->gameObject().name, "Puzzle_sunset_4x3");
    EXPECT_EQ(back.puzzle->pieces.size(), 12u);
    EXPECT_EQ(back.puzzle->remainingPieces(), 10) << "the two placed pieces stay placed";
    EXPECT_FALSE(panel().gameObject().activeSelf());
}

// The huge path: past the sliders' 35, cut over many frames with the bar on screen, then played, saved and brought
// back with its progress from the saved list, all at the full 100 x 100.
TEST_F(CreatePanel, AHugePuzzleIsCutOverFramesWithTheBarShownAndComesBackWithItsProgress) {
    OpenPanel();
    PanelButton("Picture_sunset").Click();
    auto* huge = PanelPart("HugeSlider");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->GetComponent<engine::Slider>()->value(), 100.0f) << "the huge side starts at its largest";
    PanelButton("HugeButton").Click();
    EXPECT_FALSE(panel().gameObject().activeSelf());

    auto* bar = engine::GameObject::Find("Canvas/GenerationProgress");
    ASSERT_NE(bar, nullptr);
    auto barPart = [&](const std::string& name) -> engine::GameObject* {
        for (auto* t : bar->GetComponentsInChildren<engine::Transform>(true))
            if (t->gameObject().name == name) return &t->gameObject();
        return nullptr;
    };
    auto* progressPanel = barPart("ProgressPanel");
    auto* fill = barPart("Fill")->GetComponent<engine::Image>();
    auto* label = barPart("Label")->GetComponent<engine::Text>();
    auto& gc = controller();
    int frames = 0, shown = 0;
    float lastFill = 0;
    bool risingFill = true;
    // The pixels are cut on a worker thread while the frames go on, so the wait is bounded in real time, not frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(gc.puzzle && gc.enabled()) && std::chrono::steady_clock::now() < deadline) {
        engine.Frame(kFrame);
        ++frames;
        if (progressPanel->activeSelf()) {
            ++shown;
            risingFill = risingFill && fill->fillAmount() >= lastFill;
            lastFill = fill->fillAmount();
            EXPECT_EQ(label->text.rfind("Cutting 10000 pieces: ", 0), 0u) << label->text;
        }
    }
    ASSERT_TRUE(gc.puzzle);
    EXPECT_GT(shown, 2) << "the cut takes several frames, the bar on screen in each";
    EXPECT_TRUE(risingFill);
    engine.Frame(kFrame);
    EXPECT_FALSE(progressPanel->activeSelf()) << "the bar goes once the puzzle is ready";
    EXPECT_EQ(gc.puzzle->gameObject().name, "Puzzle_sunset_100x100");
    ASSERT_EQ(gc.puzzle->pieces.size(), 10000u);
    EXPECT_EQ(PlayerPrefs::GetInt("Puzzle_sunset_100x100_X"), 100);
    EXPECT_EQ(PlayerPrefs::GetInt("Puzzle_sunset_100x100_Y"), 100);
    // The generator's own grid keeps no masks.
    auto* gen = gc.gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
    for (const auto& e : gen->puzzleGrid) ASSERT_TRUE(e.mask.empty());
    EXPECT_EQ(gen->cols, 100) << "the huge path is not held to the generator's 35";

    engine.RunFor(2.5f, kFrame);
    gc.ShowHint();
    gc.ShowHint();
    gc.ShowHint();
    engine.Frames(3, kFrame);
    ASSERT_EQ(gc.puzzle->remainingPieces(), 9997);
    gc.Save();

    engine::GameObject* entry = nullptr;
    for (auto* listed : SavedListAfterARestart())
        if (LabelOf(*listed) == "sunset 100x100") entry = listed;
    ASSERT_NE(entry, nullptr) << "the huge puzzle is listed";
    entry->GetComponent<engine::Button>()->Click();
    auto& back = controller();
    const auto backDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(back.puzzle && back.enabled()) && std::chrono::steady_clock::now() < backDeadline) engine.Frame(kFrame);
    engine.Frames(3, kFrame);
    ASSERT_TRUE(back.puzzle);
    EXPECT_EQ(back.puzzle->gameObject().name, "Puzzle_sunset_100x100");
    EXPECT_EQ(back.puzzle->pieces.size(), 10000u);
    EXPECT_EQ(back.puzzle->remainingPieces(), 9997) << "the three placed pieces stay placed";
}

TEST_F(CreatePanel, APictureFromALocalPathIsNamedAfterItsFile) {
    dvtest::TempFolder folder;
    GenerateFromFile(WriteMoonPicture(folder, "night sky%1.png"), 3, 2, "Puzzle_night sky%1_3x2");
    EXPECT_EQ(controller().puzzle->gameObject().name, "Puzzle_night sky%1_3x2");
    EXPECT_EQ(controller().puzzle->pieces.size(), 6u);
    EXPECT_TRUE(controller().enabled());
}

// The player taps the address field, types a path (here through the driver, as the keyboard's text comes) and
// presses Enter: that picture is cut. A picture button empties the field again, and a location from elsewhere
// (a dropped file) shows in it.
TEST_F(CreatePanel, APathTypedInTheAddressFieldIsCutOnEnter) {
    dvtest::TempFolder folder;
    const auto file = WriteMoonPicture(folder, "typed.png");
    engine::AutomationDriver driver{engine};
    auto ok = [&](const nlohmann::json& request) {
        const auto answer = nlohmann::json::parse(driver.Handle(request.dump()));
        EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
    };
    ok({{"cmd", "click"}, {"path", "Canvas/BottomBar/CreateButton"}});
    PanelPart("RowsSlider")->GetComponent<engine::Slider>()->SetValue(2);
    PanelPart("ColumnsSlider")->GetComponent<engine::Slider>()->SetValue(2);
    auto* field = panel().addressField.get();
    ASSERT_NE(field, nullptr);
    const engine::Rect r = field->GetComponent<engine::RectTransform>()->screenRect();
    ASSERT_EQ(engine::EventSystem::RaycastTop(r.center())->gameObject().name, "AddressField")
        << "nothing covers the field";
    ok({{"cmd", "touch"}, {"touches", {{{"x", r.center().x}, {"y", r.center().y}, {"phase", "began"}}}}});
    ok({{"cmd", "step"}, {"frames", 1}});
    ok({{"cmd", "touch"}, {"touches", {{{"x", r.center().x}, {"y", r.center().y}, {"phase", "ended"}}}}});
    ok({{"cmd", "step"}, {"frames", 1}});
    ASSERT_TRUE(field->focused());
    ok({{"cmd", "text"}, {"text", file.string()}});
    ok({{"cmd", "step"}, {"frames", 1}});
    EXPECT_EQ(field->text(), file.string());
    EXPECT_EQ(panel().address, CreatePuzzlePanel::LocationOf(file.string()));
    ok({{"cmd", "key"}, {"key", "Return"}, {"down", true}});
    ok({{"cmd", "step"}, {"frames", 1}});
    ok({{"cmd", "key"}, {"key", "Return"}, {"down", false}});
    EXPECT_FALSE(field->focused());
    WaitForPuzzle("Puzzle_typed_2x2");
    EXPECT_EQ(controller().puzzle->gameObject().name, "Puzzle_typed_2x2");

    OpenPanel();
    PanelButton("Picture_" + panel().pictures.at(0)->name).Click();
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(panel().address.empty());
    panel().SetAddress("https://example.org/dropped.png");
    EXPECT_EQ(field->text(), "https://example.org/dropped.png");
}

// A photograph far larger than any screen shows is reduced while it is read, before it reaches the cut.
TEST_F(CreatePanel, APictureLargerThanThePuzzleNeedsIsReducedWhileLoaded) {
    dvtest::TempFolder folder;
    const int side = game::PuzzleGenerator_Runtime::kLargestPictureSide;
    engine::Texture wide(side * 2, side / 8, engine::Color32{40, 90, 160, 255});
    const auto file = folder.path() / "wide.png";
    const auto png = engine::ImageCodec::EncodePng(wide);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    OpenPanel();
    panel().SetAddress(file.string());
    PanelButton("GenerateButton").Click();
    // the picture is read and reduced on the worker, which takes real time in a debug build
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (controller().puzzle->gameObject().name.rfind("Puzzle_wide_", 0) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        engine.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(controller().puzzle->gameObject().name.rfind("Puzzle_wide_", 0), 0u);
    auto* generator = controller().gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetSourceImage()->width(), side);
    EXPECT_EQ(generator->GetSourceImage()->height(), side / 16);
}

TEST_F(CreatePanel, ALocationThatCannotBeLoadedIsLoggedAndChangesNothing) {
    auto& gc = controller();
    engine::Ref<game::PuzzleController> before = gc.puzzle;
    ASSERT_TRUE(before);
    const int loose = before->remainingPieces();
    // The way a location gets in without a text field: the automation driver's calls.
    engine::AutomationDriver driver{engine};
    auto ok = [&](const std::string& request) {
        const auto answer = nlohmann::json::parse(driver.Handle(request));
        EXPECT_TRUE(answer.value("ok", false)) << request << " -> " << answer.dump();
    };
    auto cap = engine::LogCapture::Start();
    ok(R"({"cmd": "click", "path": "Canvas/BottomBar/CreateButton"})");
    ok(R"({"cmd": "call", "path": "Canvas/CreatePanel", "component": "CreatePuzzlePanel", "method": "SetAddress",
           "args": ["/no/such/folder/picture.png"]})");
    ok(R"({"cmd": "call", "path": "Canvas/CreatePanel", "component": "CreatePuzzlePanel", "method": "Generate"})");
    const std::string first = "Probably this is wrong external source: file:///no/such/folder/picture.png";
    for (int f = 0; f < 3000 && !cap->Contains(first); ++f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.Frame(kFrame);
    }
    engine.Frames(3, kFrame);
    cap->Stop();

    auto lines = cap->lines();
    size_t at = 0;
    while (at < lines.size() && lines[at].text != first) ++at;
    ASSERT_LT(at + 2, lines.size()) << "the three lines of a failed load";
    EXPECT_EQ(lines[at].level, engine::LogLevel::Warning);
    EXPECT_NE(lines[at + 1].text.find("DON'T FORGET"), std::string::npos);
    EXPECT_FALSE(lines[at + 2].text.empty()) << "the reason";
    EXPECT_EQ(gc.puzzle.get(), before.get());
    EXPECT_EQ(before->remainingPieces(), loose);
    EXPECT_TRUE(gc.enabled());
    EXPECT_TRUE(panel().gameObject().activeSelf()) << "the panel stays up for another try";
}

// Whether a captured line contains `part` (the capture's own test is whole lines).
bool Logged(const engine::LogCapture& cap, const std::string& part) {
    for (const auto& l : cap.lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

// A broken picture list costs the panel its picture buttons, never the levels.
TEST_F(CreatePanel, ABrokenPictureListIsReportedAndThePuzzleScreenStillPlays) {
    struct Case {
        std::string name;
        nlohmann::json list;  // null: the key is left out
        std::string logged;
    };
    const Case cases[] = {
        {"missing", nullptr,
         "scenes/data/puzzle_levels.json: createPictures: expected a list of at most 4 picture names under assets/, "
         "found nothing"},
        {"not a name",
         {"pictures/sunset.png", 42},
         "scenes/data/puzzle_levels.json: createPictures[1]: expected the name of a picture under assets/, found 42"},
        {"too many",
         {"a.png", "b.png", "c.png", "d.png", "e.png"},
         "createPictures: expected a list of at most 4 picture names under assets/, found a list of 5 entries"},
        {"no such picture", {"pictures/sunset.png", "pictures/nope.png"}, "pictures/nope.png"},
        {"a folder", {"pictures/sunset.png", "pictures"}, "assets/pictures: it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dvtest::TempFolder folder;
        for (const auto& f : std::filesystem::directory_iterator(scenes::DataFolder()))
            std::filesystem::copy(f.path(), folder.path() / f.path().filename());
        auto levels = nlohmann::json::parse(dvtest::ReadFile(folder.path() / "puzzle_levels.json"));
        if (c.list.is_null())
            levels.erase("createPictures");
        else
            levels["createPictures"] = c.list;
        dvtest::WriteText(folder.path() / "puzzle_levels.json", levels.dump(2));
        scenes::SetDataFolder(folder.path());
        auto cap = engine::LogCapture::Start();
        LoadScene();
        cap->Stop();
        scenes::SetDataFolder(std::nullopt);

        EXPECT_TRUE(Logged(*cap, c.logged));
        EXPECT_TRUE(Logged(*cap, "(the create panel offers locations only)"));
        ASSERT_NE(game::GameManagerPuzzle::Instance(), nullptr);
        EXPECT_TRUE(controller().puzzle) << "the level is there to play";
        OpenPanel();
        EXPECT_EQ(PanelPart("Picture_sunset"), nullptr);
        auto cap2 = engine::LogCapture::Start();
        PanelButton("GenerateButton").Click();
        cap2->Stop();
        EXPECT_TRUE(Logged(*cap2, "Choose a picture or give a location"));
    }
}

TEST(CreatePanelLocations, TypedTextBecomesALocationAndAPictureName) {
    struct Case {
        std::string typed, location, name;
    };
    const Case cases[] = {
        {"  https://example.org/img/cat.jpg?size=2#top ", "https://example.org/img/cat.jpg?size=2#top", "cat"},
        {"https://example.org/", "https://example.org/", "picture"},
        {"file:///photos/a b.png", "file:///photos/a b.png", "a b"},
        {"/photos/100%.png", "file:///photos/100%25.png", "100%"},
        {"https://example.org/my%20photo.png", "https://example.org/my%20photo.png", "my photo"},
        {"   ", "", "picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string location = CreatePuzzlePanel::LocationOf(c.typed);
        EXPECT_EQ(location, c.location);
        EXPECT_EQ(CreatePuzzlePanel::PictureNameOf(location), c.name);
    }
}

}  // namespace

namespace {

TEST_F(CreatePanel, WinningACreatedPuzzleIsNotWinningTheLevel) {
    GenerateFromPicture("sunset", 2, 2);
    controller().youWinfunc();
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), kLevel) << "a picture of the player's own unlocks nothing";
    LoadScene();
    controller().youWinfunc();
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), kLevel + 1) << "the level's own puzzle still counts";
}

// A picture file dropped on the window is cut into a puzzle, with the panel closed; a file that is no picture says
// so on screen and leaves the puzzle on the table.
TEST_F(CreatePanel, AFileDroppedOnTheWindowBecomesAPuzzleOrSaysItIsNoPicture) {
    dvtest::TempFolder folder;
    const auto picture = WriteMoonPicture(folder, "dropped.png"), notPicture = folder.path() / "notes.png";
    std::ofstream(notPicture) << "a shopping list, not a picture";
    struct Case {
        std::filesystem::path file;
        bool isPicture;
    };
    for (const Case& c : {Case{notPicture, false}, Case{picture, true}}) {
        SCOPED_TRACE(c.file.string());
        const std::string before = controller().puzzle->gameObject().name;
        engine.input().AddDroppedFile(c.file.string());
        bool noticed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!noticed && controller().puzzle->gameObject().name == before &&
               std::chrono::steady_clock::now() < deadline) {
            engine.Frame(kFrame);
            auto* notice = engine::GameObject::Find("Canvas/BadPictureNotice");
            noticed = notice && notice->activeInHierarchy();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(noticed, !c.isPicture);
        EXPECT_EQ(controller().puzzle->gameObject().name, c.isPicture ? "Puzzle_dropped_4x4" : before);
        engine.RunFor(2.0f, kFrame);  // the notice goes by itself
        EXPECT_EQ(engine::GameObject::Find("Canvas/BadPictureNotice"), nullptr);
    }
}

}  // namespace

namespace {

// A picture of the player's own is kept: once its file is gone and the game starts again, its saved puzzle is in
// the list, labelled with the picture's name, and comes back cut as before with its progress.
TEST_F(CreatePanel, APictureOfThePlayersComesBackInTheListAfterItsFileIsGone) {
    dvtest::TempFolder folder;
    const auto file = WriteMoonPicture(folder, "garden.png");
    GenerateFromFile(file, 4, 3, "Puzzle_garden_4x3");
    ASSERT_EQ(controller().puzzle->gameObject().name, "Puzzle_garden_4x3");
    engine.RunFor(2.5f, kFrame);
    controller().ShowHint();
    engine.Frames(3, kFrame);
    std::vector<engine::Vector3> homes;
    for (const auto& p : controller().puzzle->pieces) homes.push_back(p->startPosition);
    controller().Save();
    std::filesystem::remove(file);

    const auto listed = SavedListAfterARestart();
    ASSERT_EQ(listed.size(), 1u);
    auto& entry = *listed[0];
    EXPECT_EQ(LabelOf(entry), "garden 4x3");
    entry.GetComponent<engine::Button>()->Click();
    engine.Frames(3, kFrame);
    auto& back = controller();
    ASSERT_TRUE(back.puzzle);
    EXPECT_EQ(back.puzzle->gameObject().name, "Puzzle_garden_4x3");
    ASSERT_EQ(back.puzzle->pieces.size(), 12u);
    EXPECT_EQ(back.puzzle->remainingPieces(), 11) << "the placed piece stays placed";
    for (size_t i = 0; i < homes.size(); ++i)
        EXPECT_EQ(back.puzzle->pieces[i]->startPosition, homes[i]) << "cut from the picture at its own size";
}

}  // namespace
