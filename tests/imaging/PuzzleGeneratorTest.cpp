/*
 * Checks how a picture becomes a puzzle: how the settings are limited, how pieces are named,
 * placed and shaded, which cuts are refused, and how pictures from a location are loaded. A
 * picture enters directly, through a location that is read over several frames, or through a
 * generation spread over frames or moved to a worker thread. The result appears in the generator's
 * puzzle member, which the tests poll while running frames. Failures surface as a null puzzle and
 * as log lines, so the captured log is shared state that has to be cleared between cases. The
 * fixture's tab and base size apply wherever a test does not replace them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Transform.h"
#include "game/puzzle/generation/PieceCutter.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "tests/imaging/TestSupport.h"
#include "tests/support/VectorNear.h"
#include "tools/tabgen/TabShape.h"

using dvtest::ExpectNear;
using engine::Vector3;
using game::PuzzleGenerator_Runtime;

namespace {

struct PuzzleGeneratorTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 11}};
    std::shared_ptr<engine::LogCapture> log = engine::LogCapture::Start();
    PuzzleGenerator_Runtime* gen = nullptr;

    PuzzleGeneratorTest() {
        gen = engine::GameObject::Create("Generator")->AddComponent<PuzzleGenerator_Runtime>();
        // The tab's width sets the range of elementBaseSize. 160 is twice this tab's width, the
        // smallest base size it allows, so the fixture's own value passes the clamp unchanged.
        gen->subElement = tabgen::MakeTab();  // 80 wide
        gen->elementBaseSize = 160;
    }
    ~PuzzleGeneratorTest() override { log->Stop(); }

    static std::shared_ptr<engine::Texture> Picture(int w, int h, const std::string& name) {
        auto t = dvtest::Pattern(w, h);
        t->name = name;
        return t;
    }
};

}  // namespace

TEST_F(PuzzleGeneratorTest, SettingsAreClampedAndStayClamped) {
    struct Case {
        int cols, rows, base, ppu;
        int wantCols, wantRows, wantBase, wantPpu;
    };
    // A tab 40 wide makes the allowed base size 80 to 160, that is two to four tab widths: 50
    // rises to 80, 500 drops to 160 and 100 stays.
    gen->subElement = dvtest::Pattern(40, 20);
    for (Case c : {Case{1, 40, 50, 5, 2, 35, 80, 10}, Case{36, 2, 500, 5000, 35, 2, 160, 1024},
                   Case{4, 3, 100, 100, 4, 3, 100, 100}}) {
        gen->cols = c.cols, gen->rows = c.rows, gen->elementBaseSize = c.base, gen->pixelsPerUnit = c.ppu;
        // 140 x 105 pixels still give whole pixels at the upper grid limit: 140 / 35 = 4 across
        // and 105 / 35 = 3 down.
        auto* controller = gen->CreatePuzzleFromImage(Picture(140, 105, "Clamp"));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(gen->cols, c.wantCols);
        EXPECT_EQ(gen->rows, c.wantRows);
        EXPECT_EQ(gen->elementBaseSize, c.wantBase);
        EXPECT_EQ(gen->pixelsPerUnit, c.wantPpu);
        // The pieces are the puzzle's only children, so both counts equal the clamped grid: 70, 70
        // and 12 for the three cases.
        EXPECT_EQ(controller->transform().childCount(), c.wantCols * c.wantRows);
        EXPECT_EQ(controller->pieces.size(), size_t(c.wantCols * c.wantRows));
        engine.DestroyImmediate(&controller->gameObject());
    }
}

TEST_F(PuzzleGeneratorTest, NamesKeysAndSettingsOfAGeneratedPuzzle) {
    gen->cols = 4, gen->rows = 3;
    auto* controller = gen->CreatePuzzleFromImage(Picture(4 * 160, 3 * 160, "Sunset"));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(gen->puzzle.get(), controller);
    EXPECT_EQ(controller->gameObject().name, "Puzzle_Sunset_4x3");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Puzzle_Sunset_4x3_X"), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Puzzle_Sunset_4x3_Y"), 3);
    auto& root = controller->transform();
    // Pieces run row by row from the top: i % 4 is the column and i / 4 the row, so piece 5 is
    // named piece_1x1.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(root.GetChild(i)->gameObject().name, "piece_" + std::to_string(i % 4) + "x" + std::to_string(i / 4));
    EXPECT_EQ(root.GetChild(2)->gameObject().name, "piece_2x0");
    // Copied after Prepare, so the generator's offsets win over the ones derived from the first piece.
    EXPECT_FLOAT_EQ(controller->allowedDistance, 0.75f);
    ExpectNear(controller->horizontalAreaOffset, {1, 0, 1});
    ExpectNear(controller->verticalAreaOffset, {0, 1, 1});

    auto* nameless = gen->CreatePuzzleFromImage(Picture(320, 320, ""));
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->gameObject().name, "Puzzle__4x3");
}

TEST_F(PuzzleGeneratorTest, AnchoringPlacesTheCellsCorners) {
    gen->cols = 4, gen->rows = 2, gen->pixelsPerUnit = 100;
    auto* topLeft = gen->CreatePuzzleFromImage(Picture(800, 300, "A"));
    ASSERT_NE(topLeft, nullptr);
    // cells of 2 x 1.5 units; the puzzle grows to the right and downward from the origin
    ExpectNear(topLeft->transform().GetChild(0)->position(), {0, 0, 0});
    // Child 7 of a grid with 4 columns is column 3, row 1: 3 x 2 = 6 units to the right and 1.5
    // down.
    ExpectNear(topLeft->transform().GetChild(7)->position(), {6, -1.5f, 0});
    gen->anchoring = game::PuzzleAnchor::Center;
    auto* centred = gen->CreatePuzzleFromImage(Picture(800, 300, "B"));
    ASSERT_NE(centred, nullptr);
    // The whole puzzle measures 8 x 3 units, so centring moves its top left corner to (-4, 1.5).
    // Child 5, in column 1 and row 1, is then at (-4 + 2, 1.5 - 1.5) = (-2, 0).
    ExpectNear(centred->transform().GetChild(0)->position(), {-4, 1.5f, 0});
    ExpectNear(centred->transform().GetChild(5)->position(), {-2, 0, 0});
}

TEST_F(PuzzleGeneratorTest, ImageScaleRoundsHalvesToEven) {
    gen->imageScale = 0.5f;
    // Half of 1001 is 500.5 and goes down to 500, while half of 1003 is 501.5 and goes up to 502.
    // Rounding halves up would give 501 for the first, and cutting them off would give 501 for the
    // second. 1000 is the case with nothing to round.
    for (auto [w, want] : {std::pair{1001, 500}, {1003, 502}, {1000, 500}}) {
        ASSERT_NE(gen->CreatePuzzleFromImage(Picture(w, 400, "S")), nullptr);
        EXPECT_EQ(gen->GetSourceImage()->width(), want);
        // Scaling must carry the name over, because the puzzle's name and keys are made from it.
        EXPECT_EQ(gen->GetSourceImage()->name, "S");
    }
}

TEST_F(PuzzleGeneratorTest, ShadowsAreTheOnlyChildOfEachPiece) {
    gen->useShadows = true;
    // Set so that the two material checks below can differ: the piece gets this material, its
    // shadow gets none.
    gen->material = engine::Material::Create("pieces");
    auto* controller = gen->CreatePuzzleFromImage(Picture(320, 320, "Shade"));
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < controller->transform().childCount(); ++i) {
        engine::Transform* piece = controller->transform().GetChild(i);
        // Asserted rather than expected, since the next line reaches for child 0.
        ASSERT_EQ(piece->childCount(), 1);
        engine::GameObject& shadow = piece->GetChild(0)->gameObject();
        EXPECT_EQ(shadow.name, piece->gameObject().name + "_Shadow");
        ExpectNear(shadow.transform().localPosition(), {0.1f, -0.1f, 1});
        auto* sr = shadow.GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        // One below zero in the sorting order, so that the shadow is drawn behind renderers of
        // order 0.
        EXPECT_EQ(sr->sortingOrder, -1);
        EXPECT_EQ(sr->color, engine::Color(0, 0, 0, 0.5f));
        EXPECT_EQ(sr->material, nullptr);
        EXPECT_EQ(piece->gameObject().GetComponent<engine::SpriteRenderer>()->material, gen->material);
    }
}

TEST_F(PuzzleGeneratorTest, AFailedCutIsReportedAndLeavesNoPuzzle) {
    gen->subElement = nullptr;
    EXPECT_EQ(gen->CreatePuzzleFromImage(Picture(320, 320, "Broken")), nullptr);
    EXPECT_EQ(gen->puzzle.get(), nullptr);
    auto lines = log->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
    // rfind with a start position of 0 can match only at the very beginning, which makes this a
    // test for a prefix.
    EXPECT_EQ(lines[0].text.rfind("<color=red>SOMETHING WENT WRONG!</color> \n", 0), 0u);
    // The size keys must not be stored for a cut that failed, or a puzzle that never existed would
    // leave traces. 2x2 is the grid of a generator whose cols and rows were not set.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Puzzle_Broken_2x2_X"));
    // A scale that makes the picture empty fails the same way, after Scale's own warning.
    gen->subElement = tabgen::MakeTab();
    // 320 x 0.0001 is 0.032 pixels, which leaves nothing on either side.
    gen->imageScale = 0.0001f;
    EXPECT_EQ(gen->CreatePuzzleFromImage(Picture(320, 320, "Tiny")), nullptr);
    EXPECT_TRUE(log->Contains("Scale is impossible! Target size should be at least 1x1"));
}

// Memory that is reserved but never touched: a picture's size without its cost.
std::shared_ptr<engine::Texture> Untouched(int w, int h) {
    // Suits only code that looks at the size. Writing to the pixels would bring the memory cost
    // back.
    return std::make_shared<engine::Texture>(w, h, engine::PixelBuffer(static_cast<size_t>(w) * h));
}

TEST_F(PuzzleGeneratorTest, SettingsWhosePiecesWouldBeTooLargeAreRefusedBeforeTheCut) {
    struct Case {
        const char* what;
        std::shared_ptr<engine::Texture> tab;
        float imageScale;
        std::string reason;
    };
    // The limits are met one at a time. In the first case the outline is four times the tab, 4 x
    // 8192 = 32768, and goes past the side limit; at 4 bytes a pixel that is the 4 GiB. The same
    // factor takes the 4096 tab to exactly 16384, which the side limit admits, so the total of 545
    // MiB against 512 decides. In the third, 320 x 1000 gives the 320000 in the message. For NaN
    // no size can be worked out, and the message shows question marks.
    const Case cases[] = {
        // Each of its masks would take 4 GiB.
        {"a tab the size of a photograph", Untouched(8192, 8192), 1,
         "the tab image (8192 x 8192) makes piece outlines of up to 32768 x 32768 pixels; at most 16384 on a side "
         "are cut"},
        {"a tab whose outline takes more than the cut may", Untouched(4096, 4096), 1,
         "cutting 2 x 2 pieces with the tab image (4096 x 4096) would take up to 545 MiB; at most 512 MiB are "
         "allowed"},
        {"a scale past the picture limits", tabgen::MakeTab(), 1000,
         "imageScale 1000.000000 makes the picture 320000 x 320000 pixels; a picture is cut at most 16384 pixels on "
         "a side and 256 MiB in all"},
        {"a scale that is not a number", tabgen::MakeTab(), std::nanf(""), "makes the picture ? x ? pixels"},
    };
    // Expects exactly one line in the log, so the caller has to clear it first. A failing ASSERT
    // inside leaves only this lambda, not the whole test. The reason is searched for as a part of
    // the text, which lets a case give just a fragment of it.
    auto refused = [&](std::shared_ptr<engine::Texture> picture, const std::string& reason) {
        EXPECT_EQ(gen->CreatePuzzleFromImage(std::move(picture)), nullptr);
        EXPECT_EQ(gen->puzzle.get(), nullptr);
        const auto lines = log->lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text.rfind("<color=red>SOMETHING WENT WRONG!</color> \n", 0), 0u);
        EXPECT_NE(lines[0].text.find(reason), std::string::npos) << lines[0].text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        // All three settings are written in every pass: the clamp stores its result in the
        // generator, so a base size raised for a huge tab could otherwise carry over to the next
        // case.
        gen->subElement = c.tab;
        gen->elementBaseSize = 160;  // clamped to twice the tab's width and more
        gen->imageScale = c.imageScale;
        refused(Picture(320, 320, "Huge"), c.reason);
    }
    // A picture at the decoders' limit in four pieces: each piece larger than a quarter of it.
    log->Clear();
    gen->subElement = tabgen::MakeTab();
    gen->imageScale = 1;
    refused(Untouched(16384, 16384),
            "cutting 2 x 2 pieces with the tab image (80 x 40) would take up to 2880 MiB; at most 512 MiB are allowed");
    // The largest cuts the settings allow with the shipped tab stay inside the limits, for a picture as loaded and
    // for one at the decoders' limit.
    for (int side : {PuzzleGenerator_Runtime::kLargestPictureSide, 8192})
        EXPECT_EQ(game::PieceCutter::SizeRefusal(35, 35, *tabgen::MakeTab(), 320, *Untouched(side, side)), "");
}

TEST_F(PuzzleGeneratorTest, APictureFromALocationIsReducedToWhatThePuzzleNeeds) {
    dvtest::TempFolder temp;
    // Wider than the limit by 200 pixels, so the loaded picture has to be reduced before it is
    // cut.
    const int w = PuzzleGenerator_Runtime::kLargestPictureSide + 200;
    dvtest::WriteBytes(temp.path() / "wide.png", engine::ImageCodec::EncodePng(*dvtest::Pattern(w, 300)).bytes);
    gen->CreateFromExternalImage("file://" + (temp.path() / "wide.png").string());
    ASSERT_TRUE(dvtest::FramesUntil(engine, [&] { return gen->puzzle.get() != nullptr; }));
    EXPECT_EQ(gen->GetSourceImage()->width(), PuzzleGenerator_Runtime::kLargestPictureSide);
    // The height shrinks by the same ratio as the width, limit / w, so the picture keeps its
    // shape.
    EXPECT_EQ(gen->GetSourceImage()->height(), std::lround(300.0 * PuzzleGenerator_Runtime::kLargestPictureSide / w));
}

TEST_F(PuzzleGeneratorTest, APictureFromALocationIsCutWhenItArrives) {
    dvtest::TempFolder temp;
    dvtest::WriteBytes(temp.path() / "pic.png", engine::ImageCodec::EncodePng(*dvtest::Pattern(320, 320)).bytes);
    gen->CreateFromExternalImage("file://" + (temp.path() / "pic.png").string());
    EXPECT_EQ(gen->puzzle.get(), nullptr);
    EXPECT_EQ(gen->GetSourceImage()->width(), 1);  // the placeholder
    ASSERT_TRUE(dvtest::FramesUntil(engine, [&] { return gen->puzzle.get() != nullptr; }));
    EXPECT_EQ(gen->GetSourceImage()->width(), 320);
    // The grid was left at its default of 2 x 2, hence four pieces.
    EXPECT_EQ(gen->puzzle->pieces.size(), 4u);
}

TEST_F(PuzzleGeneratorTest, ALocationThatFailsLogsThreeLinesAndMakesNoPuzzle) {
    dvtest::TempFolder temp;
    dvtest::WriteBytes(temp.path() / "words.txt", {'h', 'e', 'l', 'l', 'o'});
    int closedPort;
    {
        // The server lives only for this block. It is opened to learn a port number and closed
        // again, so that a connection to that port finds nobody listening.
        dvtest::LocalHttpServer s;
        closedPort = s.port();
    }
    // Three different ways to fail: a file that does not exist, a connection that is refused, and
    // a file that can be read but holds no picture.
    for (std::string where : {"file://" + (temp.path() / "nothing.png").string(),
                              "http://127.0.0.1:" + std::to_string(closedPort) + "/a.png",
                              "file://" + (temp.path() / "words.txt").string()}) {
        SCOPED_TRACE(where);
        log->Clear();
        gen->CreateFromExternalImage(where);
        ASSERT_TRUE(dvtest::FramesUntil(engine, [&] { return log->lines().size() >= 3; }));
        // The wait above ends at three lines; these extra frames would reveal a fourth, or a
        // puzzle made in spite of the failure.
        engine.Frames(3);
        auto lines = log->lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].text, "Probably this is wrong external source: " + where);
        EXPECT_EQ(lines[1].text,
                  "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for local)");
        // The last line holds the cause, which differs between the three failures, so only its
        // presence is checked.
        EXPECT_FALSE(lines[2].text.empty());
        EXPECT_EQ(gen->puzzle.get(), nullptr);
        EXPECT_TRUE(engine.FindObjectsOfType<game::PuzzleController>(true).empty());
    }
}

namespace {

// What a player can tell of a cut: each piece's pixels, size, pivot and place, and the sides of the grid.
struct CutPieces {
    // The first three vectors follow the order of the controller's pieces and share one index;
    // sides follows the order of the generator's grid instead.
    std::vector<engine::PixelBuffer> pixels;
    std::vector<engine::Vector2> pivots;
    std::vector<Vector3> places;
    std::vector<std::array<int, 4>> sides;
};

// Has to be called while the puzzle still exists, because it reads through the pieces' renderers.
// The result is kept by value and can be compared after the puzzle is destroyed.
CutPieces Collect(const game::PuzzleController& c, const std::vector<game::PuzzleElement>& grid) {
    CutPieces out;
    for (const auto& piece : c.pieces) {
        const auto& sprite = *piece->renderer->sprite;
        out.pixels.push_back(sprite.texture->data());
        out.pivots.push_back(sprite.pivot);
        out.places.push_back(piece->startPosition);
    }
    for (const auto& e : grid) out.sides.push_back({e.top, e.left, e.bottom, e.right});
    return out;
}

}  // namespace

// From one seed, the pieces cut within one frame, a slice in each frame and on a worker thread are the same.
TEST_F(PuzzleGeneratorTest, EveryWayOfCuttingCutsTheSamePiecesFromTheSameSeed) {
    // The tab directions are random, so without a repeatable seed the runs would differ for
    // reasons unrelated to the way of cutting. The picture's name is the same in each run and
    // gives each the same seed.
    gen->seedFromName = true;
    // The picture below is 430 x 296 pixels, so a cell is about 61.43 pixels wide and 59.2 high.
    gen->cols = 7, gen->rows = 5;
    // Sizes that do not divide evenly, so each piece's block rounds its own way.
    const auto picture = Picture(7 * 61 + 3, 5 * 59 + 1, "Same");
    auto* once = gen->CreatePuzzleFromImage(picture);
    ASSERT_NE(once, nullptr);
    const CutPieces expected = Collect(*once, gen->puzzleGrid);
    ASSERT_EQ(expected.pixels.size(), 35u);
    // The loop further down waits for gen->puzzle to be set. The earlier puzzle goes first, so
    // that the wait cannot end on it.
    engine.DestroyImmediate(&once->gameObject());
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "on a worker thread" : "a slice in each frame");
        gen->cutOnWorkerThread = worker;
        gen->CreatePuzzleOverFrames(picture, 7, 5);
        // The frame count is a bound: a cut that never finishes fails at the assertion below
        // instead of hanging the test.
        for (int f = 0; f < 100000 && !gen->puzzle; ++f) engine.Frame(1.0f / 60);
        ASSERT_TRUE(gen->puzzle);
        const CutPieces got = Collect(*gen->puzzle, gen->puzzleGrid);
        // Sides come first because the rest depends on them: a different tab direction also
        // changes pixels and pivots, and this check then points to the real cause.
        EXPECT_EQ(got.sides, expected.sides);
        EXPECT_EQ(got.pivots, expected.pivots);
        EXPECT_EQ(got.places, expected.places);
        ASSERT_EQ(got.pixels.size(), expected.pixels.size());
        // Compared piece by piece with a plain ==, so a failure names the piece. EXPECT_EQ would
        // try to print both pixel buffers.
        for (size_t i = 0; i < got.pixels.size(); ++i)
            EXPECT_TRUE(got.pixels[i] == expected.pixels[i]) << "piece " << i;
        engine.DestroyImmediate(&gen->puzzle->gameObject());
    }
}

// A new generation, or the generator going away, while the worker cuts: the old cut is stopped and waited for, and
// only the newest generation makes a puzzle.
TEST_F(PuzzleGeneratorTest, ACutOnAWorkerThreadGivesWayToANewerOneAndToItsGeneratorsEnd) {
    const auto big = Picture(1600, 1600, "Big"), small = Picture(4 * 160, 3 * 160, "Small");
    gen->CreatePuzzleOverFrames(big, 40, 40);
    engine.Frame(1.0f / 60);
    // Makes sure that the second request really interrupts a running generation; with a finished
    // one the test would prove nothing.
    ASSERT_TRUE(gen->IsGenerating());
    gen->CreatePuzzleOverFrames(small, 4, 3);
    for (int f = 0; f < 100000 && !gen->puzzle; ++f) engine.Frame(1.0f / 60);
    ASSERT_TRUE(gen->puzzle);
    EXPECT_EQ(gen->puzzle->gameObject().name, "Puzzle_Small_4x3");
    EXPECT_FALSE(gen->IsGenerating());
    // Gives a leftover of the first generation time to appear, should it not have been stopped.
    engine.Frames(3, 1.0f / 60);
    EXPECT_EQ(engine::GameObject::Find("Puzzle_Big_40x40"), nullptr);

    gen->CreatePuzzleOverFrames(big, 40, 40);
    engine.Frame(1.0f / 60);
    // From here on gen points to a destroyed component and must not be used, so the remaining
    // lines go through the engine alone.
    engine.DestroyImmediate(&gen->gameObject());
    engine.Frames(3, 1.0f / 60);
    EXPECT_EQ(engine::GameObject::Find("Puzzle_Big_40x40"), nullptr);
}
