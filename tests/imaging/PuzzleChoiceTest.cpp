/*
 * Drives the choosing and starting of a puzzle through real scene components, from the grid
 * sliders and the list of saved games to the game controller. The first fixture wires a generator,
 * a switched-off controller and the front component that joins them; the second adds a scroll
 * view, a button template and the list component. Grid settings flow from the front or from a
 * saved entry into the generator, and the finished puzzle lands in the controller. Tests that
 * generate run frames before they look at the controller. Saved progress is shared through
 * PlayerPrefs keys built from the picture name and the grid size.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/puzzle/game/ChoosePuzzleFromList.h"
#include "game/puzzle/game/LoadGeneratedPuzzles.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "tests/imaging/TestSupport.h"
#include "tools/tabgen/TabShape.h"

using engine::PlayerPrefs;
using game::GameController;
using game::PuzzleController;
using game::PuzzleGenerator_Runtime;
using game::RuntimeGeneration;

namespace {

// The raw pointers own nothing, and the fixture never deletes what they point to. Members are
// destroyed in reverse order, so the log capture is released before the engine.
struct PuzzleChoiceTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 5}};
    std::shared_ptr<engine::LogCapture> log = engine::LogCapture::Start();
    PuzzleGenerator_Runtime* gen = nullptr;
    GameController* gc = nullptr;
    RuntimeGeneration* front = nullptr;

    PuzzleChoiceTest() {
        // The scope lasts to the end of the constructor, so the references below are all set
        // before it closes.
        engine::Engine::BuildScope scope(engine);
        gen = engine::GameObject::Create("Generator")->AddComponent<PuzzleGenerator_Runtime>();
        gen->subElement = tabgen::MakeTab();
        gen->elementBaseSize = 160;
        auto* gcObject = engine::GameObject::Create("Game");
        gc = gcObject->AddComponent<GameController>();
        // Starts switched off, so that a controller found enabled later was turned on by the code
        // under test.
        gc->SetEnabled(false);
        front = engine::GameObject::Create("Front")->AddComponent<RuntimeGeneration>();
        front->puzzleGenerator = gen;
        front->gameController = gc;
        front->image = Picture("Sunset");
    }
    ~PuzzleChoiceTest() override { log->Stop(); }

    // The name matters as much as the pixels: it becomes part of the puzzle's name and of its save
    // keys.
    static std::shared_ptr<engine::Texture> Picture(const std::string& name) {
        auto t = dvtest::Pattern(320, 240);
        t->name = name;
        return t;
    }
    // Texture and sprite carry the same name, so a save key comes out the same whichever of the
    // two supplies it.
    static std::shared_ptr<engine::Sprite> NamedSprite(const std::string& name) {
        auto s = engine::Sprite::Create(Picture(name), engine::Rect(0, 0, 320, 240));
        s->name = name;
        return s;
    }
};

}  // namespace

TEST_F(PuzzleChoiceTest, SlidersSetTheGridCutTowardZero) {
    auto* rowsLabel = engine::GameObject::Create("Rows")->AddComponent<engine::Text>();
    auto* colsLabel = engine::GameObject::Create("Cols")->AddComponent<engine::Text>();
    front->rows = rowsLabel;
    front->cols = colsLabel;
    front->SetRows(3.9f);
    front->SetCols(100);
    EXPECT_EQ(gen->rows, 3);
    EXPECT_EQ(rowsLabel->text, "3");
    EXPECT_EQ(gen->cols, 100);
    EXPECT_EQ(colsLabel->text, "100");
    front->GeneratePuzzle();
    // SetCols stored 100 as it came; the limit of 35 is applied by GeneratePuzzle and written back
    // to the generator. The label is not refreshed, which is why it still reads 100 further down.
    EXPECT_EQ(gen->cols, 35);  // clamped when cut

    // A value no int holds is clamped, one that is no number at all changes nothing.
    front->SetRows(1e38f);
    // The setter has its own, much wider bounds, 0 to 1000000. The limit of 35 plays no part until
    // the next cut.
    EXPECT_EQ(gen->rows, 1000000);
    front->SetRows(-1e38f);
    EXPECT_EQ(gen->rows, 0);
    // Both old values must survive: 35 in the generator from the clamp, and 100 in the label from
    // the last accepted SetCols.
    front->SetCols(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(gen->cols, 35);
    EXPECT_EQ(colsLabel->text, "100");
}

TEST_F(PuzzleChoiceTest, GeneratingStartsTheNewPuzzleAndReplacesTheOldOne) {
    gen->cols = 4, gen->rows = 3;
    front->GeneratePuzzle();
    engine.Frames(2);
    ASSERT_TRUE(gc->puzzle);
    PuzzleController* first = gc->puzzle.get();
    // Columns come before rows in the name, so cols = 4 and rows = 3 give 4x3.
    EXPECT_EQ(first->puzzleName(), "Puzzle_Sunset_4x3");
    EXPECT_TRUE(gc->enabled());
    EXPECT_TRUE(gc->background);

    front->GeneratePuzzle();
    engine.Frames(2);
    ASSERT_TRUE(gc->puzzle);
    // The old pointer is compared by address and never dereferenced, since its puzzle may be gone
    // by now. The count of one below shows that the old puzzle was removed and not just replaced
    // in the controller.
    EXPECT_NE(gc->puzzle.get(), first);
    EXPECT_EQ(engine.FindObjectsOfType<PuzzleController>(true).size(), 1u);
}

TEST_F(PuzzleChoiceTest, ClearOldSavesDecidesWhetherEarlierProgressSurvives) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        // Written again in each pass, because the first pass, with clear set, removes the saved
        // positions.
        PlayerPrefs::SetString("Puzzle_Sunset_4x3", "saved");
        PlayerPrefs::SetString("Puzzle_Sunset_4x3_Positions", "saved");
        front->clearOldSaves = clear;
        gen->cols = 4, gen->rows = 3;
        front->GeneratePuzzle();
        // the keys are dealt with before the game controller is turned on, in the same frame as the cut
        EXPECT_EQ(PlayerPrefs::HasKey("Puzzle_Sunset_4x3_Positions"), !clear);
        // Lets this pass's puzzle reach the controller before the next pass changes the keys and
        // generates again.
        engine.Frames(2);
    }
}

TEST_F(PuzzleChoiceTest, MissingCollaboratorsAreNamedAndNothingHappens) {
    // One missing reference is enough to stop the generation; the controller is still assigned
    // here, although the message names both.
    front->puzzleGenerator = nullptr;
    front->GeneratePuzzle();
    EXPECT_TRUE(log->Contains(
        "Please assign <i>puzzleGenerator</i> and <i>gameController</i> to Front <b>RuntimeGenerator</b>"));
    EXPECT_TRUE(engine.FindObjectsOfType<PuzzleController>(true).empty());
}

TEST_F(PuzzleChoiceTest, AFailedLoadLeavesTheControllerOffAndWaiting) {
    // The fixture assigns a picture, so it has to be taken away for pathToImage to be used.
    front->image = nullptr;
    front->pathToImage = "file:///no/such/picture.png";
    front->GeneratePuzzle();
    ASSERT_TRUE(dvtest::FramesUntil(
        engine, [&] { return log->Contains("Probably this is wrong external source: file:///no/such/picture.png"); }));
    // The message alone does not end the test: a few more frames give a late switch-on the chance
    // to show itself.
    engine.Frames(5);
    EXPECT_FALSE(gc->enabled());
    EXPECT_FALSE(gc->puzzle);
}

namespace {

// The base constructor runs first, so the front component already exists when the list is given it
// as its generationProcessor.
struct SavedListTest : PuzzleChoiceTest {
    game::LoadGeneratedPuzzles* list = nullptr;
    engine::GameObject* content = nullptr;
    engine::GameObject* templ = nullptr;

    SavedListTest() {
        engine::Engine::BuildScope scope(engine);
        auto* ui = engine::GameObject::Create("GenerationUI");
        auto* scrollObject = engine::GameObject::Create("Scroll");
        auto* scroll = scrollObject->AddComponent<engine::ScrollRect>();
        content = engine::GameObject::Create("Content", &scrollObject->transform());
        scroll->content = content;
        templ = engine::GameObject::Create("Template");
        // The height of 40 is the unit by which the list stacks its buttons; the position check in
        // the stacking test depends on it.
        templ->AddComponent<engine::RectTransform>()->sizeDelta = {200, 40};
        templ->AddComponent<engine::Image>();
        templ->AddComponent<engine::Button>();
        engine::GameObject::Create("Label", &templ->transform())->AddComponent<engine::Text>();
        list = engine::GameObject::Create("List")->AddComponent<game::LoadGeneratedPuzzles>();
        list->generationUI = ui;
        list->generationProcessor = front;
        list->buttonTemplate = templ;
        list->scroll = scroll;
    }
    // Writes the three keys by which the list recognises a save: the puzzle name itself and its _X
    // and _Y sizes. The name comes from the generator's own PuzzleName, so the keys match those of
    // a real puzzle.
    void Save(const std::string& picture, int x, int y) {
        std::string name = PuzzleGenerator_Runtime::PuzzleName(picture, x, y);
        PlayerPrefs::SetString(name, "progress");
        PlayerPrefs::SetInt(name + "_X", x);
        PlayerPrefs::SetInt(name + "_Y", y);
    }
};

}  // namespace

TEST_F(SavedListTest, SavesAreFoundWithinExclusiveLimits) {
    Save("Sunset", 4, 3);
    struct Case {
        engine::Vector2 limits;
        size_t found;
    };
    // Both sizes must lie strictly below the limits. The 4 x 3 save passes 5,4 because 4 < 5 and 3
    // < 4, but fails 4,4 on its columns and 5,3 on its rows.
    for (Case c : {Case{{5, 4}, 1}, Case{{4, 4}, 0}, Case{{5, 3}, 0}, Case{{50, 50}, 1}}) {
        // The same list serves all four cases, so entries of the previous one must not count
        // towards this one.
        list->loadDatas.clear();
        list->maxPuzzleSize = c.limits;
        list->sourceImages = {NamedSprite("Sunset")};
        list->CheckSaves();
        EXPECT_EQ(list->loadDatas.size(), c.found) << c.limits.x << "," << c.limits.y;
    }
    auto* label = content->transform().GetChild(0)->gameObject().GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Sunset 4x3");
}

TEST_F(SavedListTest, ButtonsAreNumberedAndStackedDownward) {
    Save("Sunset", 4, 3);
    Save("Sunset", 6, 2);
    Save("Harbour", 2, 9);
    // The sprites are given in the opposite order to the saves, which shows that the result
    // follows the sprites.
    list->sourceImages = {NamedSprite("Harbour"), NamedSprite("Sunset")};
    engine.Frames(1);  // Start: hides the panel and searches
    EXPECT_FALSE(list->generationUI->activeSelf());
    ASSERT_EQ(list->loadDatas.size(), 3u);
    // sprite order, then columns, then rows
    EXPECT_EQ(list->loadDatas[0], engine::Vector2(2, 9));
    EXPECT_EQ(list->loadDatas[1], engine::Vector2(4, 3));
    EXPECT_EQ(list->loadDatas[2], engine::Vector2(6, 2));
    ASSERT_EQ(content->transform().childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto& b = content->transform().GetChild(i)->gameObject();
        EXPECT_EQ(b.name, std::to_string(i));
        // With a height of 40 the buttons sit at -44, -84 and -124: one height apart, with a tenth
        // of a height left above the first.
        EXPECT_FLOAT_EQ(b.GetComponent<engine::RectTransform>()->anchoredPosition.y, -(i + 1.1f) * 40);
    }
    // A click regenerates with the saved grid and hides the list.
    content->transform().GetChild(2)->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
    // Button 2 stands for loadDatas[2], which is (6, 2): x goes to the columns and y to the rows.
    EXPECT_EQ(gen->cols, 6);
    EXPECT_EQ(gen->rows, 2);
    EXPECT_FALSE(list->scroll->gameObject().activeSelf());
    engine.Frames(2);
    ASSERT_TRUE(gc->puzzle);
    EXPECT_EQ(gc->puzzle->puzzleName(), "Puzzle_Sunset_6x2");
}

TEST_F(SavedListTest, CleanupNeedsTheNameItself) {
    PlayerPrefs::SetInt("Puzzle_Lake_X", 4);
    PlayerPrefs::SetInt("Puzzle_Lake_Y", 3);
    // The sizes are there but the key Puzzle_Lake is not, so Cleanup must leave them alone.
    list->Cleanup("Puzzle_Lake");
    EXPECT_TRUE(PlayerPrefs::HasKey("Puzzle_Lake_X"));
    PlayerPrefs::SetString("Puzzle_Lake", "p");
    PlayerPrefs::SetString("Puzzle_Lake_Positions", "p");
    list->Cleanup("Puzzle_Lake");
    for (const char* k : {"Puzzle_Lake", "Puzzle_Lake_Positions", "Puzzle_Lake_X", "Puzzle_Lake_Y"})
        EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k;
    // The key stored next is the bare picture name, without the prefix and grid size that puzzle
    // names carry.
    front->image->name = "Pond";
    PlayerPrefs::SetString("Pond", "p");
    list->CleanupCurrent();
    EXPECT_TRUE(log->Contains("False"));
}

TEST_F(PuzzleChoiceTest, SwitchingOutsideTheListWarnsAndKeepsTheCurrentEntry) {
    std::vector<PuzzleController*> made;
    for (const char* name : {"One", "Two"}) {
        gen->cols = 2, gen->rows = 2;
        made.push_back(gen->CreatePuzzleFromImage(Picture(name)));
        ASSERT_NE(made.back(), nullptr);
        // Hidden first, so that finding the second puzzle active later proves that SwitchPuzzle
        // showed it.
        made.back()->gameObject().SetActive(false);
    }
    auto* chooser = engine::GameObject::Create("Chooser")->AddComponent<game::ChoosePuzzleFromList>();
    chooser->SetEnabled(false);
    chooser->gameController = gc;
    chooser->puzzles = {{made[0], nullptr}, {made[1], nullptr}};
    chooser->SwitchPuzzle(1);
    EXPECT_EQ(chooser->activePuzzle, 1);
    EXPECT_EQ(gc->puzzle.get(), made[1]);
    EXPECT_TRUE(made[1]->gameObject().activeSelf());
    // The two indices just outside a list of two, whose valid range is 0 to 1.
    for (int bad : {-1, 2}) {
        // Without this the warning of the first bad index would satisfy the check for the second.
        log->Clear();
        chooser->SwitchPuzzle(bad);
        EXPECT_TRUE(
            log->Contains("Saved puzzle number is out of <i>Puzzles list</i> in <b>ChoosePuzzle</b> component"));
        EXPECT_EQ(chooser->activePuzzle, 1);
        EXPECT_EQ(gc->puzzle.get(), made[1]);
        EXPECT_TRUE(gc->enabled());
    }
}
