// The shipped "JigsawPuzzle" scene played as a player meets it: its real layout, its generated pieces, its saved
// progress across leaving, quitting and starting again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/TestResets.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/Toggle.h"
#include "game/puzzle/game/ChoosePuzzleFromList.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/PieceTray.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"
#include "scenes/CreatePuzzlePanel.h"
#include "scenes/ui/Palette.h"
#include "tests/support/PuzzleScreenFixture.h"

namespace {

using engine::PlayerPrefs;
using engine::Vector3;

constexpr float kFrame = 1.0f / 30.0f;

struct PuzzleMode : dvtest::PuzzleScreenFixture<7> {
    void SetUp() override {
        PuzzleScreenFixture::SetUp();
        // No interstitials unless a case asks: their panels would sit over the screen.
        packages::ads::AdService::Instance().SetReady(packages::ads::AdKind::Interstitial, false);
    }
    void TearDown() override {
        engine::ResetAllForTests();
        PuzzleScreenFixture::TearDown();
    }
    void Play(int level) {
        PlayerPrefs::SetInt("LevelPuzzle", level);
        if (PlayerPrefs::GetInt("LevelCompletedPuzzle") < level) PlayerPrefs::SetInt("LevelCompletedPuzzle", level);
        ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
        engine.Frame(kFrame);
    }
    game::PuzzleController& puzzle() { return *controller().puzzle.get(); }
    // A puzzle of the player's own: the sunset cut `side` x `side` in the create panel, one piece home by a hint,
    // and saved as a phone sends the app away.
    void CreateAndKeep(int side) {
        Play(0);
        Click("Canvas/BottomBar/CreateButton");
        Click("Canvas/CreatePanel/Picture_sunset");
        for (const char* slider : {"Canvas/CreatePanel/RowsSlider", "Canvas/CreatePanel/ColumnsSlider"})
            engine::GameObject::Find(slider)->GetComponent<engine::Slider>()->SetValue(static_cast<float>(side));
        Click("Canvas/CreatePanel/GenerateButton");
        engine.RunFor(2.5f, kFrame);
        ASSERT_EQ(puzzle().pieces.size(), static_cast<size_t>(side * side));
        controller().ShowHint();
        engine.RunFor(0.5f, kFrame);
        engine.SetFocus(false);
        engine.SetFocus(true);
    }
    void Click(const std::string& path) {
        auto* go = engine::GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path;
        go->GetComponent<engine::Button>()->Click();
    }
    bool Shown(const std::string& path) {
        auto* go = engine::GameObject::Find(path);
        return go && go->activeInHierarchy();
    }
    std::vector<Vector3> Positions() {
        std::vector<Vector3> out;
        for (auto& p : puzzle().pieces) out.push_back(p->transform->position());
        return out;
    }
    engine::Vector2 CentreOf(const std::string& path) {
        auto* go = engine::GameObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        if (!go) return {};
        const engine::Rect r = go->GetComponent<engine::RectTransform>()->screenRect();
        return r.center();
    }
    // A press and release at a screen point, one frame each, through the same input a player's finger uses.
    void Tap(engine::Vector2 at) {
        engine.input().SetPointer(at);
        engine.input().SetMouseButton(0, true);
        engine.Frame(kFrame);
        engine.input().SetMouseButton(0, false);
        engine.Frame(kFrame);
    }
    // A piece's turn in degrees, 0 up to 360.
    float TurnOf(int id) {
        float a = std::fmod(puzzle().pieces.at(static_cast<size_t>(id))->transform->rotation().eulerAngles().z, 360.0f);
        return a < 0 ? a + 360 : a;
    }
    engine::Vector2 ScreenOf(Vector3 world) {
        const Vector3 s = controller().gameCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Picks a loose piece up at its middle, turns it with the R key `turns` times while holding it, carries it over
    // its home and lets go.
    void DragHome(int id, int turns = 0) {
        const auto& piece = *puzzle().pieces.at(static_cast<size_t>(id));
        engine.input().SetPointer(ScreenOf(piece.bounds().center));
        engine.input().SetMouseButton(0, true);
        engine.Frame(kFrame);
        ASSERT_EQ(puzzle().currentPiece, id);
        for (int k = 0; k < turns; ++k) {
            engine.input().SetKey(engine::KeyCode::R, true);
            engine.Frame(kFrame);
            engine.input().SetKey(engine::KeyCode::R, false);
            engine.RunFor(0.3f, kFrame);
        }
        const Vector3 home = puzzle().transform().TransformPoint(piece.startPosition) + puzzle().pieceCenterOffset;
        engine.input().SetPointer(ScreenOf(home));
        engine.Frame(kFrame);
        engine.input().SetMouseButton(0, false);
        engine.Frame(kFrame);
        engine.RunFor(0.5f, kFrame);
    }
    bool Loose(int id) {
        const auto& m = puzzle().movedPieces;
        return std::find(m.begin(), m.end(), id) != m.end();
    }
    std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (const auto& e : packages::analytics::AnalyticsService::Instance().events()) names.push_back(e.name);
        return names;
    }
};

// Quitting before the pieces have flown out keeps them loose: the next start is the scatter, not a won picture.
TEST_F(PuzzleMode, QuittingDuringTheScatterDelayKeepsEveryPieceLoose) {
    Play(0);
    const size_t count = puzzle().pieces.size();
    ASSERT_EQ(puzzle().remainingPieces(), static_cast<int>(count));
    engine.RunFor(1.0f, kFrame);  // the glides start 2 s after the start
    engine.Quit();
    engine.Frame(kFrame);

    Play(0);
    engine.RunFor(3.0f, kFrame);
    EXPECT_EQ(puzzle().remainingPieces(), static_cast<int>(count)) << "no piece came back placed";
    EXPECT_FALSE(Shown("Canvas/WinPanel"));
    EXPECT_FALSE(controller().gameFinished);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), 0);
    for (const auto& name : Events()) EXPECT_EQ(name.find("level_Completed_Puzzle"), std::string::npos) << name;
    for (size_t i = 0; i < count; ++i) {
        const auto& p = *puzzle().pieces[i];
        EXPECT_GT((p.transform->localPosition() - p.startPosition).magnitude(), 0.1f) << "piece " << i << " is home";
    }
}

// Home, Next and the app going to the background each keep the moves made since the last quit.
TEST_F(PuzzleMode, ProgressIsKeptWhenTheLevelIsLeftOrTheAppLosesFocus) {
    struct Case {
        const char* way;
        std::function<void(PuzzleMode&)> leave;
    };
    const Case cases[] = {
        {"Home", [](PuzzleMode& t) { t.Click("Canvas/TopBar/HomeButton"); }},
        {"Next", [](PuzzleMode&) { game::GameManagerPuzzle::Instance()->nextFunc(); }},
        {"focus lost", [](PuzzleMode& t) { t.engine.SetFocus(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        PlayerPrefs::DeleteAll();
        Play(1);
        engine.RunFor(3.0f, kFrame);
        controller().ShowHint();
        controller().ShowHint();
        engine.RunFor(1.0f, kFrame);
        const int loose = puzzle().remainingPieces();
        ASSERT_EQ(loose, static_cast<int>(puzzle().pieces.size()) - 2);
        const auto where = Positions();
        c.leave(*this);
        engine.Frame(kFrame);
        engine.SetFocus(true);
        game::GameManagerPuzzle::ClearNextPuzzle();

        Play(1);  // compared before the restored pieces are regrouped, which may snap neighbours together
        EXPECT_EQ(puzzle().remainingPieces(), loose);
        const auto back = Positions();
        ASSERT_EQ(back.size(), where.size());
        for (size_t i = 0; i < back.size(); ++i) EXPECT_LT((back[i] - where[i]).magnitude(), 1e-3f) << "piece " << i;
    }
}

// The pause ad closes whenever it closes: afterwards the pause panel is on top and Resume plays on.
TEST_F(PuzzleMode, ThePauseAdNeverCoversThePausePanel) {
    for (int frames : {1, 3, 8, 14, 40}) {
        SCOPED_TRACE(frames);
        auto& ads = packages::ads::AdService::Instance();
        ads.SetReady(packages::ads::AdKind::Interstitial, true);
        ads.SetInterstitialInterval(0);  // one interstitial per pass, passes seconds apart
        ads.SetAutoClose(packages::ads::AutoClose::Close, frames);
        Play(0);
        engine.RunFor(0.5f, kFrame);
        Click("Canvas/TopBar/PauseButton");
        engine.Frame(kFrame);
        if (frames > 1) {
            EXPECT_TRUE(ads.screen().fullScreen.has_value()) << "the ad is up";
            EXPECT_TRUE(Shown("Canvas/AdLoadingPanelPause"));
        }
        engine.Frames(frames + 30, kFrame);
        EXPECT_FALSE(Shown("Canvas/AdLoadingPanelPause"));
        EXPECT_TRUE(Shown("Canvas/PausePanel"));
        EXPECT_EQ(engine.timeScale(), 0.0f);
        Click("Canvas/PausePanel/ResumeButton");
        engine.Frame(kFrame);
        EXPECT_FALSE(Shown("Canvas/PausePanel"));
        EXPECT_EQ(engine.timeScale(), 1.0f);
    }
}

// A level's pieces have the same outlines at every start, so saved pieces come back as they were left.
TEST_F(PuzzleMode, ALevelsPiecesKeepTheirShapesFromOneStartToTheNext) {
    auto outlines = [&] {
        std::vector<std::vector<uint8_t>> out;
        for (auto& p : puzzle().pieces) {
            auto* sr = p->transform->gameObject().GetComponent<engine::SpriteRenderer>();
            const auto& t = *sr->sprite->texture;
            std::vector<uint8_t> alpha;
            for (int y = 0; y < t.height(); ++y)
                for (int x = 0; x < t.width(); ++x) alpha.push_back(t.GetPixel32(x, y).a);
            out.push_back(std::move(alpha));
        }
        return out;
    };
    for (int level : {2, 12}) {
        SCOPED_TRACE(level);
        Play(level);
        const auto first = outlines();
        Play(level);
        EXPECT_TRUE(outlines() == first);
    }
}

// The create panel as it opens (the first picture at 4 x 4) cuts the same picture and grid as level 3; the
// level's progress is the level's all the same, and the saved list holds the player's own puzzles only.
TEST_F(PuzzleMode, APuzzleCutInTheCreatePanelNeverTouchesALevelsProgress) {
    Play(2);
    engine.RunFor(3.0f, kFrame);
    controller().ShowHint();
    engine.RunFor(0.5f, kFrame);
    const std::string levelKey = puzzle().puzzleName();
    engine.SetFocus(false);  // saved as a phone sends the app away (a quit can come only once a run)
    engine.SetFocus(true);
    const std::string savedInPlace = PlayerPrefs::GetString(levelKey);
    const std::string savedLoose = PlayerPrefs::GetString(levelKey + "_Positions");
    ASSERT_FALSE(savedInPlace.empty());

    Play(2);
    Click("Canvas/BottomBar/CreateButton");
    Click("Canvas/CreatePanel/GenerateButton");
    engine.RunFor(2.5f, kFrame);
    const std::string created = puzzle().puzzleName();
    EXPECT_EQ(created, "Puzzle_sunset_4x4");
    EXPECT_NE(created, levelKey);
    EXPECT_EQ(PlayerPrefs::GetString(levelKey), savedInPlace) << "Generate cleared the level's progress";
    controller().ShowHint();
    engine.RunFor(0.5f, kFrame);
    engine.Quit();
    engine.Frame(kFrame);
    EXPECT_EQ(PlayerPrefs::GetString(levelKey), savedInPlace) << "the quit saved the created puzzle over the level";
    EXPECT_EQ(PlayerPrefs::GetString(levelKey + "_Positions"), savedLoose);
    EXPECT_TRUE(PlayerPrefs::HasKey(created));

    Play(2);
    EXPECT_EQ(puzzle().puzzleName(), levelKey);
    EXPECT_EQ(puzzle().remainingPieces(), static_cast<int>(puzzle().pieces.size()) - 1);
    Click("Canvas/BottomBar/CreateButton");
    auto* content = engine::GameObject::Find("Canvas/CreatePanel/SavedList/Content");
    ASSERT_NE(content, nullptr);
    std::vector<std::string> listed;
    for (int i = 0; i < content->transform().childCount(); ++i)
        listed.push_back(
            content->transform().GetChild(i)->gameObject().GetComponentInChildren<engine::Text>(true)->text);
    EXPECT_EQ(listed, std::vector<std::string>{"sunset 4x4"});
}

// The saved list brings a puzzle back with its progress through the chooser, which keeps only the puzzle being
// played as pieces: the one left goes, and the one already on the table is not cut a second time.
TEST_F(PuzzleMode, TheSavedListBringsAPuzzleBackAndKeepsOnlyTheOneBeingPlayed) {
    for (int side : {3, 5}) {
        SCOPED_TRACE(side);
        ASSERT_NO_FATAL_FAILURE(CreateAndKeep(side));
    }
    Play(0);
    auto* chooser = engine::GameObject::Find("PuzzleCreation")->GetComponent<game::ChoosePuzzleFromList>();
    ASSERT_NE(chooser, nullptr);
    auto pick = [&](int entry) {
        Click("Canvas/BottomBar/CreateButton");
        Click("Canvas/CreatePanel/SavedList/Content/" + std::to_string(entry));
        engine.RunFor(0.5f, kFrame);
        EXPECT_FALSE(Shown("Canvas/CreatePanel"));
    };
    auto puzzlesInScene = [&] { return engine.FindObjectsOfType<game::PuzzleController>(true).size(); };
    struct Pick {
        int entry;
        const char* name;
        int loose;
    };
    game::PuzzleController* first = nullptr;
    for (const Pick& p : {Pick{1, "Puzzle_sunset_5x5", 24}, Pick{0, "Puzzle_sunset_3x3", 8}}) {
        SCOPED_TRACE(p.name);
        pick(p.entry);
        EXPECT_EQ(chooser->activePuzzle, p.entry);
        EXPECT_EQ(puzzle().puzzleName(), p.name);
        EXPECT_EQ(puzzle().remainingPieces(), p.loose) << "the hint's piece is still in place";
        EXPECT_EQ(chooser->puzzles.at(static_cast<size_t>(p.entry)).puzzle.get(), &puzzle());
        EXPECT_EQ(puzzlesInScene(), 1u) << "only the puzzle being played is kept as pieces";
        first = &puzzle();
    }
    EXPECT_EQ(chooser->puzzles.at(1).puzzle.get(), nullptr) << "the puzzle left is let go";
    pick(0);
    EXPECT_EQ(&puzzle(), first) << "the puzzle on the table is not cut again";
    EXPECT_TRUE(controller().enabled());
    EXPECT_EQ(puzzle().remainingPieces(), 8);
}

// The saved list shows three entries whole at once on a portrait phone and on a landscape screen (which leaves it
// the least height), each big enough to tap and to read, and scrolls to the ones after: a fourth is brought into
// sight and picked by a tap, and an entry scrolled off the list never takes a tap meant for the buttons above it.
TEST_F(PuzzleMode, TheSavedListShowsThreeEntriesAtOnceAndScrollsToTheRest) {
    for (int side : {3, 4, 5, 6}) ASSERT_NO_FATAL_FAILURE(CreateAndKeep(side));
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{720, 1280}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        Play(0);
        Click("Canvas/BottomBar/CreateButton");
        engine.Frame(kFrame);
        const std::string list = "Canvas/CreatePanel/SavedList";
        const engine::Rect view = engine::GameObject::Find(list)->GetComponent<engine::RectTransform>()->screenRect();
        const float scale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
        auto entry = [&](int k) {
            return engine::GameObject::Find(list + "/Content/" + std::to_string(k))
                ->GetComponent<engine::RectTransform>()
                ->screenRect();
        };
        auto inside = [](const engine::Rect& r, const engine::Rect& in) {
            return r.xMin() >= in.xMin() - 0.5f && r.xMax() <= in.xMax() + 0.5f && r.yMin() >= in.yMin() - 0.5f &&
                   r.yMax() <= in.yMax() + 0.5f;
        };
        const engine::Rect screenRect{0, 0, static_cast<float>(screen.w), static_cast<float>(screen.h)};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("entry " + std::to_string(k));
            const engine::Rect r = entry(k);
            EXPECT_TRUE(inside(r, view)) << "entry " << r.y << ".." << r.yMax() << ", list " << view.y << ".."
                                         << view.yMax();
            EXPECT_TRUE(inside(r, screenRect));
            EXPECT_GE(r.height, 44.0f) << "big enough for a finger";
            auto* label = engine::GameObject::Find(list + "/Content/" + std::to_string(k))
                              ->GetComponentInChildren<engine::Text>(true);
            EXPECT_GE(static_cast<float>(label->fontSize) * scale, static_cast<float>(scenes::Palette::kCaption));
        }
        // The list's end scrolled into view: the fourth entry whole inside the list, and a tap on it picks it.
        auto* scroll = engine::GameObject::Find(list)->GetComponent<engine::ScrollRect>();
        scroll->SetNormalizedPosition({0, 0});
        engine.Frame(kFrame);
        EXPECT_TRUE(inside(entry(3), view));
        // Scrolled so, the first entry lies (hidden) above the list: the Generate button keeps its own taps.
        const engine::Rect generate = engine::GameObject::Find("Canvas/CreatePanel/GenerateButton")
                                          ->GetComponent<engine::RectTransform>()
                                          ->screenRect();
        const engine::Vector2 foot{generate.center().x, generate.yMin() + 3};
        if (screen.w > screen.h) {
            ASSERT_TRUE(entry(0).Contains(foot)) << "the case needs the entry under the button";
        }
        auto* top = engine::EventSystem::RaycastTop(foot);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->gameObject().name, "GenerateButton");
        Tap(entry(3).center());
        engine.RunFor(2.5f, kFrame);
        EXPECT_FALSE(Shown("Canvas/CreatePanel"));
        EXPECT_EQ(puzzle().puzzleName(), "Puzzle_sunset_6x6");
    }
}

// Every part of the create panel lies on screen, from the narrowest phone (a canvas about 630 wide) to a landscape
// screen, and the note on how far the sliders go is read whole.
TEST_F(PuzzleMode, TheCreatePanelFitsTheScreenAtEveryShape) {
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{720, 1680}, Screen{720, 1280}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        Play(0);
        Click("Canvas/BottomBar/CreateButton");
        engine.Frame(kFrame);
        auto* panel = engine::GameObject::Find("Canvas/CreatePanel");
        int checked = 0;
        for (auto* child : panel->transform().children()) {
            auto& go = child->gameObject();
            if (!go.activeInHierarchy()) continue;
            const engine::Rect r = go.GetComponent<engine::RectTransform>()->screenRect();
            if (r.width <= 0 || r.height <= 0) continue;  // a holder, no part of its own
            ++checked;
            EXPECT_TRUE(r.xMin() >= -0.5f && r.xMax() <= static_cast<float>(screen.w) + 0.5f && r.yMin() >= -0.5f &&
                        r.yMax() <= static_cast<float>(screen.h) + 0.5f)
                << go.name << " " << r.xMin() << ".." << r.xMax() << " x " << r.yMin() << ".." << r.yMax();
        }
        EXPECT_GE(checked, 15);
        auto* note = engine::GameObject::Find("Canvas/CreatePanel/GridLimitNote");
        ASSERT_NE(note, nullptr) << "every one of these screens limits the sliders";
        auto* text = note->GetComponent<engine::Text>();
        const float scale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
        EXPECT_LE(engine::TextMetrics::Width(text->plainText(), static_cast<float>(text->fontSize), scale),
                  note->GetComponent<engine::RectTransform>()->screenRect().width)
            << text->text;
    }
}

// Progress saved under the picture-and-grid name, before levels had names of their own, is the level's.
TEST_F(PuzzleMode, ProgressSavedUnderTheOldLevelNameIsTheLevelsAndLeavesTheSavedList) {
    const std::string old = "Puzzle_clipart_fruit_3x3";  // level 1's picture and grid
    PlayerPrefs::SetString(old, "0|4|");
    PlayerPrefs::SetString(old + "_Positions",
                           "1/-1/3/-0.002/0|2/0/3/-0.003/0|3/1/3/-0.004/0|5/-1/-3/-0.006/0|6/0/-3/-0.007/0|"
                           "7/1/-3/-0.008/0|8/1.5/-3.5/-0.009/0|");
    PlayerPrefs::SetFloat(old + "_timer", -42);
    PlayerPrefs::SetInt(old + "_X", 3);
    PlayerPrefs::SetInt(old + "_Y", 3);
    Play(0);
    const std::string now = puzzle().puzzleName();
    EXPECT_NE(now, old);
    EXPECT_EQ(PlayerPrefs::GetString(now), "0|4|");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(now + "_timer"), -42);
    for (const char* suffix : {"", "_Positions", "_timer", "_X", "_Y"})
        EXPECT_FALSE(PlayerPrefs::HasKey(old + suffix)) << suffix;
    EXPECT_EQ(puzzle().remainingPieces(), 7);
    EXPECT_NEAR(puzzle().pieces[8]->transform->position().x, 1.5f, 1e-4f);
}

// A level lost to its countdown and then left starts afresh next time, instead of being lost again at once.
TEST_F(PuzzleMode, ALevelLostToTheClockAndLeftStartsAfreshNextTime) {
    Play(4);
    const std::string key = puzzle().puzzleName();
    PlayerPrefs::SetFloat(key + "_timer", 1.5f);  // as left with a second and a half to go
    Play(4);
    engine.RunFor(3.0f, kFrame);
    ASSERT_TRUE(Shown("Canvas/LosePanel"));
    Click("Canvas/LosePanel/HomeButton");
    engine.Frame(kFrame);

    Play(4);
    engine.RunFor(3.0f, kFrame);
    EXPECT_FALSE(Shown("Canvas/LosePanel"));
    EXPECT_FALSE(controller().gameFinished);
    EXPECT_EQ(puzzle().remainingPieces(), static_cast<int>(puzzle().pieces.size()));
    EXPECT_EQ(engine::GameObject::Find("Canvas/TopBar/Countdown")->GetComponent<engine::Text>()->text, "2:57");
}

// Every loose piece lies wholly inside the table between the HUD's bars once the scatter is over, at the narrowest
// phone, the usual phone and a landscape screen, for a small, a large and a turned level.
TEST_F(PuzzleMode, EveryLoosePieceStartsOnScreenBetweenTheBarsAtEveryShape) {
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{720, 1680}, Screen{720, 1280}, Screen{1280, 720}}) {
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        for (int level : {0, 12, 19}) {
            SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) + " level " +
                         std::to_string(level + 1));
            PlayerPrefs::DeleteAll();
            Play(level);
            engine.RunFor(3.0f, kFrame);
            auto* area = engine::GameObject::Find("Canvas/TableArea");
            ASSERT_NE(area, nullptr);
            const engine::Rect table = area->GetComponent<engine::RectTransform>()->screenRect();
            const engine::Rect top =
                engine::GameObject::Find("Canvas/TopBar")->GetComponent<engine::RectTransform>()->screenRect();
            EXPECT_LE(top.yMax(), screen.h - 50.0f * std::max(0.5f, std::min(screen.w, screen.h) / 720.0f) + 0.5f)
                << "the top bar is clear of the banner";
            auto* cam = controller().gameCamera.get();
            ASSERT_NE(cam, nullptr);
            ASSERT_EQ(puzzle().remainingPieces(), static_cast<int>(puzzle().pieces.size()));
            int outside = 0;
            for (size_t i = 0; i < puzzle().pieces.size(); ++i) {
                const engine::Bounds b = puzzle().pieces[i]->bounds();
                const Vector3 lo = cam->WorldToScreenPoint(b.min()), hi = cam->WorldToScreenPoint(b.max());
                const bool inside = lo.x >= table.xMin() - 0.5f && lo.y >= table.yMin() - 0.5f &&
                                    hi.x <= table.xMax() + 0.5f && hi.y <= table.yMax() + 0.5f;
                if (!inside) ++outside;
            }
            EXPECT_EQ(outside, 0) << "of " << puzzle().pieces.size();
            // The picture itself is in view too, where the pieces go home.
            const Vector3 plo = cam->WorldToScreenPoint(puzzle().puzzleBounds.min()),
                          phi = cam->WorldToScreenPoint(puzzle().puzzleBounds.max());
            EXPECT_GE(plo.y, table.yMin() - 0.5f);
            EXPECT_LE(phi.y, table.yMax() + 0.5f);
            EXPECT_GE(plo.x, table.xMin() - 0.5f);
            EXPECT_LE(phi.x, table.xMax() + 0.5f);
        }
    }
}

// The bars' buttons and counts lie wholly on screen and clear of each other at the narrowest phone (a canvas about
// 630 wide), the usual phone and a landscape screen, on a level with a countdown.
TEST_F(PuzzleMode, TheBarsButtonsAndCountsFitEveryShapeWithoutOverlapping) {
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{720, 1680}, Screen{720, 1280}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        PlayerPrefs::DeleteAll();
        Play(4);
        engine.RunFor(0.5f, kFrame);
        const float scale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
        struct Part {
            std::string name;
            engine::Rect rect;
        };
        std::vector<Part> parts;
        for (const char* bar : {"Canvas/TopBar", "Canvas/ToolBar", "Canvas/BottomBar"})
            for (auto* child : engine::GameObject::Find(bar)->transform().children()) {
                auto& go = child->gameObject();
                if (!go.activeInHierarchy()) continue;
                const engine::Rect r = go.GetComponent<engine::RectTransform>()->screenRect();
                if (go.GetComponent<engine::Button>() || go.GetComponent<engine::Toggle>()) {
                    parts.push_back({go.name, r});
                } else if (auto* t = go.GetComponent<engine::Text>()) {
                    // a count: the part of its box its text is drawn in (centred)
                    const float w = engine::TextMetrics::Width(t->plainText(), static_cast<float>(t->fontSize), scale);
                    parts.push_back({go.name, {r.center().x - w / 2, r.y, w, r.height}});
                }
            }
        ASSERT_GE(parts.size(), 11u) << "3 + 3 buttons, 4 in the bottom bar, and the counts";
        for (size_t i = 0; i < parts.size(); ++i) {
            const engine::Rect& a = parts[i].rect;
            EXPECT_TRUE(a.xMin() >= -0.5f && a.xMax() <= static_cast<float>(screen.w) + 0.5f && a.yMin() >= -0.5f &&
                        a.yMax() <= static_cast<float>(screen.h) + 0.5f)
                << parts[i].name << " " << a.xMin() << ".." << a.xMax();
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const engine::Rect& b = parts[j].rect;
                const bool overlap = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > 0.5f &&
                                     std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > 0.5f;
                EXPECT_FALSE(overlap) << parts[i].name << " and " << parts[j].name;
            }
        }
    }
}

// The win panel leads on: Play again clears the puzzle's saved pieces and scatters it afresh.
TEST_F(PuzzleMode, TheWinPanelOffersTheSamePictureAgainAndTheWayHome) {
    Play(0);
    engine.RunFor(2.5f, kFrame);
    puzzle().ReturnAll(0);
    engine.RunFor(3.0f, kFrame);
    ASSERT_TRUE(Shown("Canvas/WinPanel"));
    EXPECT_TRUE(Shown("Canvas/WinPanel/HomeButton"));
    controller().Save();
    ASSERT_FALSE(PlayerPrefs::GetString(puzzle().puzzleName()).empty());
    Click("Canvas/WinPanel/ReplayButton");
    engine.Frame(kFrame);
    EXPECT_FALSE(Shown("Canvas/WinPanel"));
    EXPECT_FALSE(PlayerPrefs::HasKey(puzzle().puzzleName() + "_Positions"));
    EXPECT_TRUE(PlayerPrefs::GetString(puzzle().puzzleName()).empty());
    EXPECT_EQ(puzzle().remainingPieces(), static_cast<int>(puzzle().pieces.size()));
    EXPECT_FALSE(controller().gameFinished);
}

// Winning the last level at the frontier leaves nothing new for Next: the panel says so instead of offering the
// same puzzle again, and the button's handler leads to the menu. Any other win offers the next puzzle.
TEST_F(PuzzleMode, AfterTheLastLevelNextNeverReplaysIt) {
    struct Case {
        int level;
        bool nextOffered;
    };
    for (Case c : {Case{0, true}, Case{19, false}}) {
        SCOPED_TRACE(c.level);
        PlayerPrefs::DeleteAll();
        Play(c.level);
        engine.RunFor(2.5f, kFrame);
        puzzle().ReturnAll(0);
        engine.RunFor(3.0f, kFrame);
        ASSERT_TRUE(Shown("Canvas/WinPanel"));
        EXPECT_EQ(Shown("Canvas/WinPanel/NextButton"), c.nextOffered);
        EXPECT_EQ(Shown("Canvas/WinPanel/AllDoneLabel"), !c.nextOffered);
        game::GameManagerPuzzle::Instance()->nextFunc();
        engine.Frames(2, kFrame);
        EXPECT_EQ(engine.activeScene().name, c.nextOffered ? "JigsawPuzzle" : "MainMenu");
        if (c.nextOffered) {
            EXPECT_EQ(game::GameManagerPuzzle::Instance()->currentLevel, c.level + 1);
        }
        game::GameManagerPuzzle::ClearNextPuzzle();
    }
}

// The tap that closes a dialog is no first half of a double tap: a tap on the table right after it leaves the
// view as it was. Two taps on the table still zoom.
TEST_F(PuzzleMode, ATapRightAfterADialogClosesDoesNotZoom) {
    struct Case {
        const char* dialog;
        std::function<void(PuzzleMode&)> open;
        const char* closeButton;
    };
    const Case cases[] = {
        {"pause", [](PuzzleMode& t) { t.Click("Canvas/TopBar/PauseButton"); }, "Canvas/PausePanel/ResumeButton"},
        {"reward offer", [](PuzzleMode&) { game::GameManagerPuzzle::Instance()->rewardPanelHintFunc(); },
         "Canvas/RewardPanelForHint/CloseButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        PlayerPrefs::DeleteAll();
        Play(0);
        engine.RunFor(3.0f, kFrame);  // the pieces have left the picture: its middle is bare table
        auto* cam = controller().gameCamera.get();
        const float size = cam->orthographicSize;
        const Vector3 mid = cam->WorldToScreenPoint(puzzle().puzzleBounds.center);
        c.open(*this);
        engine.Frame(kFrame);
        Tap(CentreOf(c.closeButton));
        ASSERT_FALSE(Shown(c.closeButton)) << "the dialog closed";
        Tap({mid.x, mid.y});
        engine.Frame(kFrame);
        EXPECT_FLOAT_EQ(cam->orthographicSize, size);
        Tap({mid.x, mid.y});
        EXPECT_NE(cam->orthographicSize, size) << "a double tap on the table zooms";
    }
}

// From the tenth level on the pieces come turned, by quarter turns only; the first such level says how to turn them.
TEST_F(PuzzleMode, LevelsFromTheTenthOnScatterTheirPiecesTurnedInQuarterTurns) {
    struct Case {
        int level;
        bool turned, hint;
    };
    for (Case c : {Case{8, false, false}, Case{9, true, true}, Case{19, true, false}}) {
        SCOPED_TRACE(c.level);
        PlayerPrefs::DeleteAll();
        Play(c.level);
        engine.RunFor(3.0f, kFrame);
        int turned = 0;
        for (int id = 0; id < static_cast<int>(puzzle().pieces.size()); ++id) {
            const float a = TurnOf(id);
            const float offStep = std::fabs(a / 90.0f - std::round(a / 90.0f));
            EXPECT_LT(offStep, 0.01f) << "piece " << id << " at " << a;
            if (std::fabs(a) > 1 && std::fabs(a - 360) > 1) ++turned;
        }
        EXPECT_EQ(turned > 0, c.turned) << turned << " turned";
        EXPECT_EQ(Shown("Canvas/TurnHint/Line"), c.hint);
    }
}

// Each way of turning gives the piece under the pointer or finger one quarter turn.
TEST_F(PuzzleMode, EveryWayOfTurningGivesAQuarterTurn) {
    struct Case {
        const char* way;
        std::function<void(PuzzleMode&, engine::Vector2)> act;
        float turn;
    };
    auto frame = [](PuzzleMode& t) { t.engine.Frame(kFrame); };
    const Case cases[] = {
        {"R key",
         [&](PuzzleMode& t, engine::Vector2 at) {
             t.engine.input().SetPointer(at);
             t.engine.input().SetKey(engine::KeyCode::R, true);
             frame(t);
             t.engine.input().SetKey(engine::KeyCode::R, false);
             frame(t);
         },
         90},
        {"right click",
         [&](PuzzleMode& t, engine::Vector2 at) {
             t.engine.input().SetPointer(at);
             t.engine.input().SetMouseButton(1, true);
             frame(t);
             t.engine.input().SetMouseButton(1, false);
             frame(t);
         },
         90},
        {"wheel while dragging",
         [&](PuzzleMode& t, engine::Vector2 at) {
             t.engine.input().SetPointer(at);
             t.engine.input().SetMouseButton(0, true);
             frame(t);
             t.engine.input().AddScroll({0, 1});
             frame(t);
             t.engine.input().SetMouseButton(0, false);
             frame(t);
         },
         90},
        {"double tap",
         [&](PuzzleMode& t, engine::Vector2 at) {
             t.engine.input().SetTouches({engine::Touch{0, at, {0, 0}, 2, engine::TouchPhase::Began}});
             frame(t);
             t.engine.input().SetTouches({});
             frame(t);
         },
         90},
        {"two-finger twist",
         [&](PuzzleMode& t, engine::Vector2 at) {
             t.engine.input().SetTouches({engine::Touch{0, at, {0, 0}, 1, engine::TouchPhase::Began}});
             frame(t);
             // the second finger swings 60 degrees round, as seen from the screen's corner
             const float a0 = std::atan2(at.y, at.x), r = 300;
             const engine::Vector2 from{r * std::cos(a0 - 0.52f), r * std::sin(a0 - 0.52f)},
                 to{r * std::cos(a0 + 0.52f), r * std::sin(a0 + 0.52f)};
             t.engine.input().SetTouches({engine::Touch{0, at, {0, 0}, 1, engine::TouchPhase::Stationary},
                                          engine::Touch{1, to, to - from, 1, engine::TouchPhase::Moved}});
             frame(t);
             t.engine.input().SetTouches({});
             frame(t);
         },
         90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        PlayerPrefs::DeleteAll();
        Play(9);
        engine.RunFor(3.0f, kFrame);
        const Vector3 middle = puzzle().pieces[0]->bounds().center;
        const int id = puzzle().GetPointedPieceId(middle, true);
        ASSERT_GE(id, 0);
        const float before = TurnOf(id);
        c.act(*this, ScreenOf(middle));
        engine.RunFor(0.3f, kFrame);
        const float turned = std::fmod(TurnOf(id) - before + 360.0f, 360.0f);
        EXPECT_NEAR(turned, c.turn, 1.0f);
    }
}

// A turned piece dropped on its home stays loose; turned right, the same drop puts it in place.
TEST_F(PuzzleMode, ATurnedPieceFitsOnlyOnceItIsTurnedRight) {
    Play(9);
    engine.RunFor(3.0f, kFrame);
    int id = -1;
    for (int i = 0; i < static_cast<int>(puzzle().pieces.size()) && id < 0; ++i) {
        const bool onTop = puzzle().GetPointedPieceId(puzzle().pieces[i]->bounds().center, true) == i;
        if (onTop && std::fabs(TurnOf(i) - 180) < 90.5f) id = i;
    }
    ASSERT_GE(id, 0) << "a turned piece that nothing covers";
    const int steps = static_cast<int>(std::round((360 - TurnOf(id)) / 90));
    const Vector3 away = puzzle().pieces[static_cast<size_t>(id)]->bounds().center;
    DragHome(id);
    EXPECT_TRUE(Loose(id)) << "placed while turned";
    // back where it lay, where nothing covers it, and home again, turned right on the way
    puzzle().MovePiece(id,
                       puzzle().pieces[static_cast<size_t>(id)]->transform->position() +
                           (away - puzzle().pieces[static_cast<size_t>(id)]->bounds().center),
                       false, 0);
    DragHome(id, steps);
    EXPECT_NEAR(std::fmod(TurnOf(id) + 1, 360.0f), 1, 1.0f);
    EXPECT_FALSE(Loose(id));
}

// The turns of loose pieces are part of the saved progress.
TEST_F(PuzzleMode, LoosePiecesComeBackWithTheirTurns) {
    Play(12);
    engine.RunFor(3.0f, kFrame);
    std::vector<float> turns;
    for (int id = 0; id < static_cast<int>(puzzle().pieces.size()); ++id) turns.push_back(TurnOf(id));
    engine.SetFocus(false);
    engine.SetFocus(true);
    Play(12);
    for (int id = 0; id < static_cast<int>(turns.size()); ++id) {
        const float d = std::fabs(TurnOf(id) - turns[static_cast<size_t>(id)]);
        EXPECT_LT(std::min(d, 360 - d), 0.5f) << "piece " << id;
    }
}

// Each start of a level reports it once, counted from 1.
TEST_F(PuzzleMode, EachLevelStartIsReportedCountedFromOne) {
    for (int level : {0, 9, 19}) {
        SCOPED_TRACE(level);
        packages::analytics::AnalyticsService::Instance().ResetForTests();
        Play(level);
        engine.RunFor(1.0f, kFrame);
        const std::string name = "level_start" + std::to_string(level + 1);
        int starts = 0;
        for (const auto& e : packages::analytics::AnalyticsService::Instance().events()) {
            if (e.name.rfind("level_start", 0) != 0) continue;
            ++starts;
            EXPECT_EQ(e.name, name);
            ASSERT_EQ(e.params.size(), 1u);
            EXPECT_EQ(e.params[0].name, "level_number");
            EXPECT_EQ(e.params[0].value, level + 1);
        }
        EXPECT_EQ(starts, 1);
    }
}

// While the pause ad is fetched its panel shows a bar on the move; the next time it shows, the bar starts empty.
TEST_F(PuzzleMode, ThePauseAdPanelShowsAMovingBarFromEmptyEachTime) {
    auto& ads = packages::ads::AdService::Instance();
    ads.SetReady(packages::ads::AdKind::Interstitial, true);
    ads.SetAutoClose(packages::ads::AutoClose::Close, 40);
    ads.SetInterstitialInterval(0);  // an ad at each pause, however close together
    Play(0);
    engine.RunFor(0.5f, kFrame);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        Click("Canvas/TopBar/PauseButton");
        engine.Frame(kFrame);
        auto* fill = engine::GameObject::Find("Canvas/AdLoadingPanelPause/LoadingBarBack/LoadingBar");
        auto* text = engine::GameObject::Find("Canvas/AdLoadingPanelPause/LoadingText");
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_LT(fill->GetComponent<engine::Image>()->fillAmount(), 0.1f) << "starts empty";
        engine.Frames(20, kFrame);
        ASSERT_TRUE(Shown("Canvas/AdLoadingPanelPause"));
        EXPECT_GT(fill->GetComponent<engine::Image>()->fillAmount(), 0.1f);
        const std::string shownText = text->GetComponent<engine::Text>()->text;
        EXPECT_EQ(shownText.back(), '%');
        EXPECT_NE(shownText, "0%");
        engine.Frames(40, kFrame);
        ASSERT_TRUE(Shown("Canvas/PausePanel"));
        Click("Canvas/PausePanel/ResumeButton");
        engine.Frame(kFrame);
    }
}

// Gather brings every loose piece back into the table at once, wherever the player left them.
TEST_F(PuzzleMode, GatherBringsTheLoosePiecesBackIntoViewAtOnce) {
    Play(19);
    engine.RunFor(3.0f, kFrame);
    // a pile far off to one side, out of sight
    const Vector3 far = puzzle().puzzleBounds.center + Vector3{40, 40, 0};
    for (int id = 0; id < static_cast<int>(puzzle().pieces.size()); id += 2) puzzle().MovePiece(id, far, false, 0);
    Click("Canvas/ToolBar/GatherButton");
    engine.RunFor(0.5f, kFrame);
    const engine::Rect table =
        engine::GameObject::Find("Canvas/TableArea")->GetComponent<engine::RectTransform>()->screenRect();
    int outside = 0;
    for (int id : puzzle().ungroupedPieces) {
        const engine::Bounds b = puzzle().pieces[static_cast<size_t>(id)]->bounds();
        const engine::Vector2 lo = ScreenOf(b.min()), hi = ScreenOf(b.max());
        if (lo.x < table.xMin() - 0.5f || lo.y < table.yMin() - 0.5f || hi.x > table.xMax() + 0.5f ||
            hi.y > table.yMax() + 0.5f)
            ++outside;
    }
    EXPECT_EQ(outside, 0) << "of " << puzzle().ungroupedPieces.size();
    EXPECT_EQ(puzzle().remainingPieces(), static_cast<int>(puzzle().pieces.size()));
}

// Edges leaves only the border's loose pieces in view and in reach; pressed again, every piece is back.
TEST_F(PuzzleMode, EdgesShowsTheBorderPiecesOnlyUntilPressedAgain) {
    Play(2);  // 4 x 4: twelve border pieces round four middle ones
    engine.RunFor(3.0f, kFrame);
    auto shownPieces = [&] {
        int n = 0;
        for (auto& p : puzzle().pieces) n += p->gameObject()->activeInHierarchy() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(shownPieces(), 16);
    Click("Canvas/ToolBar/EdgesButton");
    EXPECT_EQ(shownPieces(), 12);
    EXPECT_EQ(engine::GameObject::Find("Canvas/ToolBar/EdgesButton/Label")->GetComponent<engine::Text>()->text, "All");
    for (int id = 0; id < 16; ++id) {
        if (!puzzle().pieces[static_cast<size_t>(id)]->gameObject()->activeInHierarchy()) {
            EXPECT_NE(puzzle().GetPointedPieceId(puzzle().pieces[static_cast<size_t>(id)]->bounds().center, true), id)
                << "a hidden piece is in reach";
        }
    }
    Click("Canvas/ToolBar/EdgesButton");
    EXPECT_EQ(shownPieces(), 16);
}

// Picture shows the whole picture at full strength for a moment, then faint again.
TEST_F(PuzzleMode, PictureShowsTheWholePictureForAMoment) {
    Play(0);
    engine.RunFor(3.0f, kFrame);
    auto alpha = [&] { return controller().background->color.a; };
    const float faint = alpha();
    ASSERT_LT(faint, 0.5f);
    Click("Canvas/ToolBar/PictureButton");
    engine.RunFor(1.0f, kFrame);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    engine.RunFor(2.0f, kFrame);
    EXPECT_FLOAT_EQ(alpha(), faint);
}

// The hint button's badge carries the hints left; a level with endless hints shows the button with no badge at all,
// not an empty one.
TEST_F(PuzzleMode, TheHintBadgeShowsTheHintsLeftAndNothingForEndlessHints) {
    struct Case {
        int level;
        bool badge;
        const char* text;
    };
    for (const Case c : {Case{0, false, ""}, Case{4, true, "3"}}) {
        SCOPED_TRACE(c.level);
        Play(c.level);
        engine.RunFor(1.0f, kFrame);
        ASSERT_TRUE(Shown("Canvas/BottomBar/HintButton"));
        EXPECT_EQ(Shown("Canvas/BottomBar/HintButton/HintCounter"), c.badge);
        int emptyBoxes = 0;  // a box on the button with no word on it, other than the icon
        for (auto* child : engine::GameObject::Find("Canvas/BottomBar/HintButton")->transform().children()) {
            auto& go = child->gameObject();
            if (!go.activeInHierarchy() || !go.GetComponent<engine::Image>() || go.name == "Icon") continue;
            bool worded = false;
            for (auto* t : go.GetComponentsInChildren<engine::Text>())
                worded = worded || (t->gameObject().activeInHierarchy() && !t->text.empty());
            if (!worded) ++emptyBoxes;
        }
        EXPECT_EQ(emptyBoxes, 0);
        if (auto* counter = engine::GameObject::Find("Canvas/BottomBar/HintButton/HintCounter"); c.badge && counter) {
            EXPECT_EQ(counter->GetComponent<engine::Text>()->text, c.text);
        }
    }
}

}  // namespace

namespace {

// The create panel's sliders stop where a piece's body would come out smaller than a fingertip on this screen, and
// say so; one more column or row than they allow would indeed be too small when the table shows it.
TEST_F(PuzzleMode, TheGridSlidersStopWherePiecesWouldBeTooSmallToPick) {
    struct Screen {
        int w, h;
    };
    const float smallest = scenes::CreatePuzzlePanel::kSmallestPiece;
    for (Screen screen : {Screen{720, 1280}, Screen{1080, 2520}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        PlayerPrefs::DeleteAll();
        Play(0);
        Click("Canvas/BottomBar/CreateButton");
        Click("Canvas/CreatePanel/Picture_sunset");
        auto* rows = engine::GameObject::Find("Canvas/CreatePanel/RowsSlider")->GetComponent<engine::Slider>();
        auto* cols = engine::GameObject::Find("Canvas/CreatePanel/ColumnsSlider")->GetComponent<engine::Slider>();
        // Each slider's limit follows the other's value: both pushed to their ends in turn until they rest there.
        for (int k = 0; k < 4; ++k) {
            cols->SetValue(35);
            rows->SetValue(35);
        }
        EXPECT_EQ(rows->maxValue, rows->value());
        const int maxCols = static_cast<int>(cols->value()), maxRows = static_cast<int>(rows->value());
        EXPECT_LT(maxCols * maxRows, 35 * 35) << "a phone's table cannot show 35 x 35 pickable pieces";
        EXPECT_GE(std::min(maxCols, maxRows), 4);
        EXPECT_EQ(cols->maxValue, static_cast<float>(maxCols));
        EXPECT_EQ(engine::GameObject::Find("Canvas/CreatePanel/ColumnsValue")->GetComponent<engine::Text>()->text,
                  std::to_string(maxCols));
        ASSERT_TRUE(Shown("Canvas/CreatePanel/GridLimitNote"));
        EXPECT_EQ(engine::GameObject::Find("Canvas/CreatePanel/GridLimitNote")->GetComponent<engine::Text>()->text,
                  "At most " + std::to_string(maxCols) + " x " + std::to_string(maxRows) +
                      " on this screen: smaller pieces could not be picked");

        // Generate at the sliders' limit, then one column or one row more straight through the front end.
        Click("Canvas/CreatePanel/GenerateButton");
        engine.RunFor(0.2f, kFrame);
        auto* gen = controller().gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
        auto* front = engine::GameObject::Find("PuzzleCreation")->GetComponent<game::RuntimeGeneration>();
        ASSERT_NE(gen, nullptr);
        ASSERT_NE(front, nullptr);
        const float canvasScale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
        struct Cut {
            int cols, rows;
            bool pickable;
        };
        const Cut cuts[] = {{maxCols, maxRows, true}, {maxCols + 1, maxRows, false}, {maxCols, maxRows + 1, false}};
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::to_string(cut.cols) + " x " + std::to_string(cut.rows));
            if (cut.cols > 35 || cut.rows > 35) continue;
            if (!cut.pickable) {
                gen->cols = cut.cols;
                gen->rows = cut.rows;
                front->GeneratePuzzle();
                engine.RunFor(0.2f, kFrame);
            }
            auto& p = puzzle();
            ASSERT_EQ(p.pieces.size(), static_cast<size_t>(cut.cols * cut.rows));
            // A body is the step from one piece's home to the next one's, tabs left out.
            const float bodyW = p.pieces[1]->startPosition.x - p.pieces[0]->startPosition.x;
            const float bodyH =
                std::fabs(p.pieces[static_cast<size_t>(cut.cols)]->startPosition.y - p.pieces[0]->startPosition.y);
            const float unitsPerPixel = controller().gameCamera->orthographicSize * 2 / static_cast<float>(screen.h);
            const float wide = bodyW / unitsPerPixel / canvasScale, high = bodyH / unitsPerPixel / canvasScale;
            if (cut.pickable) {
                EXPECT_GE(wide, smallest);
                EXPECT_GE(high, smallest);
            } else {
                EXPECT_LT(cut.cols > maxCols ? wide : high, smallest);
            }
        }
    }
}

}  // namespace

namespace {

// A puzzle of more than a hundred pieces keeps its loose pieces in the strip along the bottom of the table.
struct PieceStrip : PuzzleMode {
    // The smallest huge puzzle of the sunset on this screen (where the sliders stop short of a hundred pieces).
    void CreateLarge() {
        Play(0);
        Click("Canvas/BottomBar/CreateButton");
        Click("Canvas/CreatePanel/Picture_sunset");
        auto* huge = engine::GameObject::Find("Canvas/CreatePanel/HugeSlider")->GetComponent<engine::Slider>();
        huge->SetValue(huge->minValue);
        const int side = static_cast<int>(huge->value());
        count = static_cast<size_t>(side * side);
        ASSERT_GT(count, 100u);
        Click("Canvas/CreatePanel/HugeButton");
        WaitForThePuzzle();
        engine.RunFor(2.5f, kFrame);
        ASSERT_EQ(puzzle().pieces.size(), count);
    }
    // The cut runs on a worker thread, so its end is waited for in time, not in frames: headless frames are quick.
    void WaitForThePuzzle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!(controller().puzzle && controller().enabled() && puzzle().pieces.size() == count) &&
               std::chrono::steady_clock::now() < deadline)
            engine.Frame(kFrame);
    }
    size_t count = 0;
    game::PieceTray& tray() { return *controller().tray.get(); }
    engine::Rect StripRect() {
        return engine::GameObject::Find("Canvas/TableArea/PieceTray")
            ->GetComponent<engine::RectTransform>()
            ->screenRect();
    }
    // Once the strip has been used, its hint is gone and remembered: the next large puzzle shows none.
    void ExpectTheStripHintGoneForGood() {
        const std::string line = "Canvas/StripHint/Line";
        EXPECT_FALSE(Shown(line));
        EXPECT_EQ(PlayerPrefs::GetInt("StripHintSeen"), 1);
        CreateLarge();
        ASSERT_TRUE(tray().active());
        engine.Frame(kFrame);
        EXPECT_FALSE(Shown(line));
    }
    bool HomeInTopHalf(int id) {
        return puzzle().transform().TransformPoint(puzzle().pieces[static_cast<size_t>(id)]->startPosition).y >=
               puzzle().puzzleBounds.center.y;
    }
    // Scrolls the strip so that the first piece it holds that `wanted` accepts shows in window slot `k`, and gives
    // its id (-1 when there is none). The strip's order depends on when the cut's thread is done, so which pieces
    // a window shows differs from run to run.
    int BringIntoSlot(const std::function<bool(int)>& wanted, int k) {
        const std::vector<int> held = tray().held();
        for (size_t i = static_cast<size_t>(k); i + static_cast<size_t>(tray().windowSlots() - k) <= held.size(); ++i) {
            if (!wanted(held[i])) continue;
            tray().SetScroll(static_cast<float>(i) - static_cast<float>(k));
            engine.Frame(kFrame);
            return held[i];
        }
        return -1;
    }
    // The screen point in the middle of slot `k` of the window.
    engine::Vector2 SlotPoint(int k) {
        const engine::Rect r = StripRect();
        const float slot = r.height;
        const float left = r.xMin() + (r.width - static_cast<float>(tray().windowSlots()) * slot) / 2;
        return {left + (static_cast<float>(k) + 0.5f) * slot, r.center().y};
    }
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 6) {
        engine.input().SetPointer(from);
        engine.input().SetMouseButton(0, true);
        engine.Frame(kFrame);
        for (int i = 1; i <= steps; ++i) {
            engine.input().SetPointer(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            engine.Frame(kFrame);
        }
        engine.input().SetMouseButton(0, false);
        engine.Frame(kFrame);
    }
    int ShownInStrip() {
        int n = 0;
        for (int id : tray().held()) n += puzzle().pieces[static_cast<size_t>(id)]->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(PieceStrip, OnlyPuzzlesOfMoreThanAHundredPiecesUseTheStrip) {
    Play(19);  // 10 x 10
    engine.RunFor(3.0f, kFrame);
    EXPECT_FALSE(controller().tray->active());
    EXPECT_FALSE(Shown("Canvas/TableArea/PieceTray"));
    EXPECT_EQ(controller().tray->held().size(), 0u);

    CreateLarge();
    ASSERT_TRUE(tray().active());
    EXPECT_TRUE(Shown("Canvas/TableArea/PieceTray"));
    EXPECT_EQ(tray().held().size(), count) << "every piece waits in the strip once the scatter is due";
    const int window = tray().windowSlots();
    ASSERT_GE(window, 4);
    EXPECT_EQ(ShownInStrip(), window) << "only the slots in view are drawn";
    // Each piece in view lies wholly on the strip, and the picture above it.
    const engine::Rect strip = StripRect();
    for (int id : tray().held()) {
        const auto& piece = *puzzle().pieces[static_cast<size_t>(id)];
        if (!piece.gameObject()->activeSelf()) continue;
        const engine::Vector2 lo = ScreenOf(piece.bounds().min()), hi = ScreenOf(piece.bounds().max());
        EXPECT_GE(lo.x, strip.xMin() - 0.5f);
        EXPECT_LE(hi.x, strip.xMax() + 0.5f);
        EXPECT_GE(lo.y, strip.yMin() - 0.5f);
        EXPECT_LE(hi.y, strip.yMax() + 0.5f);
        EXPECT_GE(hi.x - lo.x, scenes::CreatePuzzlePanel::kSmallestPiece)
            << "a piece in the strip is big enough to pick";
    }
    EXPECT_GE(ScreenOf(puzzle().puzzleBounds.min()).y, strip.yMax() - 0.5f);
}

TEST_F(PieceStrip, ASidewaysSwipeScrollsAndASwipeUpPullsThePieceOut) {
    CreateLarge();
    const Vector3 camera = controller().gameCamera->transform().position();
    const float slot = StripRect().height;
    // two slots to the left: the strip moves on by two, nothing is picked, the view stays
    Drag(SlotPoint(3), SlotPoint(3) - engine::Vector2{2 * slot, 0});
    EXPECT_NEAR(tray().scroll(), 2.0f, 0.05f);
    EXPECT_EQ(puzzle().currentPiece, -1);
    EXPECT_EQ(controller().gameCamera->transform().position(), camera) << "a swipe on the strip never pans";
    EXPECT_EQ(ShownInStrip(), tray().windowSlots());
    // the wheel over the strip
    engine.input().SetPointer(SlotPoint(1));
    engine.input().AddScroll({0, -1});
    engine.Frame(kFrame);
    EXPECT_NEAR(tray().scroll(), 3.0f, 0.05f);

    // up out of slot 1: that piece is carried, full size, and stays on the table where it is let go
    // one whose home is far below the free band where it will be let go
    const int id = BringIntoSlot([&](int piece) { return !HomeInTopHalf(piece); }, 1);
    ASSERT_GE(id, 0);
    // the middle of the free band between the picture and the top of the table, far from any piece's home
    const engine::Rect area =
        engine::GameObject::Find("Canvas/TableArea")->GetComponent<engine::RectTransform>()->screenRect();
    const engine::Vector2 free{area.center().x, (ScreenOf(puzzle().puzzleBounds.max()).y + area.yMax()) / 2};
    ASSERT_GT(area.yMax() - ScreenOf(puzzle().puzzleBounds.max()).y, 80.0f);
    engine.input().SetPointer(SlotPoint(1));
    engine.input().SetMouseButton(0, true);
    engine.Frame(kFrame);
    engine.input().SetPointer(SlotPoint(1) + engine::Vector2{0, 30});
    engine.Frame(kFrame);
    EXPECT_EQ(puzzle().currentPiece, id);
    EXPECT_FALSE(tray().Holds(id));
    EXPECT_EQ(puzzle().pieces[static_cast<size_t>(id)]->transform->localScale().x, 1.0f);
    engine.input().SetPointer(free);
    engine.Frame(kFrame);
    engine.input().SetMouseButton(0, false);
    engine.Frame(kFrame);
    engine.RunFor(0.3f, kFrame);
    EXPECT_FALSE(tray().Holds(id));
    EXPECT_TRUE(Loose(id));
    EXPECT_EQ(tray().held().size(), count - 1);

    // picked up again and let go on the strip: back in it, at the slot it was dropped on
    const engine::Vector2 at = ScreenOf(puzzle().pieces[static_cast<size_t>(id)]->bounds().center);
    engine.RunFor(0.2f, kFrame);
    Drag(at, SlotPoint(2));
    engine.RunFor(0.2f, kFrame);
    ASSERT_TRUE(tray().Holds(id));
    EXPECT_EQ(tray().held().size(), count);
    EXPECT_EQ(tray().held().at(static_cast<size_t>(std::lround(tray().scroll())) + 2), id);
}

// A piece let go on the strip right where it would fit its picture neighbour lying in the strip goes back into the
// strip on its own: the strip's pieces are in the box, not on the table, and nothing joins them there.
TEST_F(PieceStrip, APieceLetGoBesideItsNeighbourInTheStripGoesInRatherThanJoiningIt) {
    CreateLarge();
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(count))));
    // one whose home is far below the band above the picture where it is let go
    const int slot = 0;
    const int a = BringIntoSlot([&](int piece) { return !HomeInTopHalf(piece); }, slot);
    ASSERT_GE(a, 0);
    const Vector3 spot = puzzle().puzzleBounds.center + Vector3{0, puzzle().puzzleBounds.extents.y * 1.3f, 0};
    Drag(SlotPoint(slot), ScreenOf(spot), 10);
    engine.RunFor(0.3f, kFrame);
    ASSERT_TRUE(Loose(a));
    ASSERT_FALSE(tray().Holds(a));
    // its neighbour on the same row, brought to the strip's third slot
    const int b = a % side + 1 < side ? a + 1 : a - 1;
    const auto& held = tray().held();
    const auto at = std::find(held.begin(), held.end(), b);
    ASSERT_NE(at, held.end());
    tray().SetScroll(static_cast<float>(at - held.begin()) - 2);
    engine.Frame(kFrame);
    const long bSlot = (at - held.begin()) - std::lround(tray().scroll());
    ASSERT_GE(bSlot, 0);
    const auto& pb = *puzzle().pieces[static_cast<size_t>(b)];
    const auto& pa = *puzzle().pieces[static_cast<size_t>(a)];
    // where a belongs beside b as b lies now
    const Vector3 fit = pb.transform->position() + (pa.startPosition - pb.startPosition);
    const engine::Vector2 target = ScreenOf(fit + (pa.bounds().center - pa.transform->position()));
    ASSERT_TRUE(StripRect().Contains(target));
    engine.RunFor(0.2f, kFrame);
    Drag(ScreenOf(pa.bounds().center), target, 10);
    engine.RunFor(0.2f, kFrame);
    EXPECT_TRUE(tray().Holds(a)) << "back in the strip";
    EXPECT_TRUE(tray().Holds(b));
    EXPECT_EQ(pa.transform->parent(), &puzzle().transform()) << "joined to nothing";
    EXPECT_EQ(pb.transform->parent(), &puzzle().transform());
}

TEST_F(PieceStrip, TheStripComesBackAsItWasLeftAndLetsGoOfPlacedPieces) {
    CreateLarge();
    // one piece out on the table (above the picture, so one whose home is not near), the strip scrolled on
    const int out = BringIntoSlot([&](int piece) { return !HomeInTopHalf(piece); }, 0);
    ASSERT_GE(out, 0);
    const Vector3 spot = puzzle().puzzleBounds.center + Vector3{0, puzzle().puzzleBounds.extents.y * 1.3f, 0};
    Drag(SlotPoint(0), ScreenOf(spot), 10);
    engine.RunFor(0.3f, kFrame);
    ASSERT_FALSE(tray().Holds(out));
    ASSERT_TRUE(Loose(out));
    tray().SetScroll(5);
    engine.Frame(kFrame);
    std::vector<int> order(tray().held());
    controller().Save();
    const std::string name = puzzle().puzzleName();

    Play(0);
    Click("Canvas/BottomBar/CreateButton");
    auto* content = engine::GameObject::Find("Canvas/CreatePanel/SavedList/Content");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->transform().childCount(), 1);
    content->transform().GetChild(0)->gameObject().GetComponent<engine::Button>()->Click();
    engine.Frame(kFrame);
    WaitForThePuzzle();
    engine.RunFor(0.5f, kFrame);
    ASSERT_EQ(puzzle().puzzleName(), name);
    ASSERT_TRUE(tray().active());
    EXPECT_EQ(tray().held(), order) << "the strip's pieces come back in the strip, in its order";
    EXPECT_TRUE(Loose(out));
    EXPECT_FALSE(tray().Holds(out)) << "the piece on the table stays on the table";

    // A hint puts a piece home from wherever it is; the strip lets go of it, full size.
    for (int k = 0; k < 3; ++k) controller().ShowHint();
    engine.RunFor(1.0f, kFrame);
    int home = 0;
    for (size_t id = 0; id < puzzle().pieces.size(); ++id)
        if (!Loose(static_cast<int>(id))) {
            ++home;
            EXPECT_FALSE(tray().Holds(static_cast<int>(id)));
            EXPECT_EQ(puzzle().pieces[id]->transform->localScale().x, 1.0f);
        }
    EXPECT_EQ(home, 3);
    // Gather brings the table's piece into the strip.
    Click("Canvas/ToolBar/GatherButton");
    EXPECT_TRUE(tray().Holds(out) || !Loose(out));
    EXPECT_EQ(tray().held().size(), count - 3);
}

// With the strip holding the loose pieces, the picture takes the room their areas had: it fills the table above the
// strip from side to side or from top to bottom, at the narrowest phone, the usual phone and a landscape screen,
// with every piece and the picture clear of the strip, the bars and the screen's edges.
TEST_F(PieceStrip, ThePictureFillsTheTableAboveTheStripAtEveryShape) {
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{720, 1680}, Screen{720, 1280}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        PlayerPrefs::DeleteAll();
        CreateLarge();
        ASSERT_TRUE(tray().active());
        const engine::Rect table =
            engine::GameObject::Find("Canvas/TableArea")->GetComponent<engine::RectTransform>()->screenRect();
        const engine::Rect strip = StripRect();
        // the row of the strip's hint, while it is still to be seen, is kept free as well
        float foot = strip.yMax();
        if (Shown("Canvas/StripHint/Room"))
            foot = engine::GameObject::Find("Canvas/StripHint/Room")
                       ->GetComponent<engine::RectTransform>()
                       ->screenRect()
                       .yMax();
        const engine::Rect above{table.xMin(), foot, table.width, table.yMax() - foot};
        const engine::Vector2 lo = ScreenOf(puzzle().puzzleBounds.min()), hi = ScreenOf(puzzle().puzzleBounds.max());
        EXPECT_GE(lo.x, above.xMin() - 0.5f);
        EXPECT_LE(hi.x, above.xMax() + 0.5f);
        EXPECT_GE(lo.y, above.yMin() - 0.5f);
        EXPECT_LE(hi.y, above.yMax() + 0.5f);
        EXPECT_GE(std::max((hi.x - lo.x) / above.width, (hi.y - lo.y) / above.height), 0.9f)
            << "the picture is fitted to the table, not to the table and the loose pieces' areas";
        int outside = 0;
        for (size_t id = 0; id < puzzle().pieces.size(); ++id) {
            const auto& piece = puzzle().pieces[id];
            if (!piece->gameObject()->activeSelf()) continue;  // in the strip, out of its window
            const engine::Vector2 plo = ScreenOf(piece->bounds().min()), phi = ScreenOf(piece->bounds().max());
            const engine::Rect& room = tray().Holds(static_cast<int>(id)) ? strip : above;
            if (plo.x < room.xMin() - 0.5f || phi.x > room.xMax() + 0.5f || plo.y < room.yMin() - 0.5f ||
                phi.y > room.yMax() + 0.5f)
                ++outside;
        }
        EXPECT_EQ(outside, 0) << "of " << puzzle().pieces.size();
    }
}

// The strip's one line of help shows the first time the strip does, stays while the strip is only scrolled, goes
// once a piece is taken out of it, and is not shown again: not with the next large puzzle, not after a restart.
TEST_F(PieceStrip, TheStripsHintShowsUntilAPieceIsFirstTakenOutAndNeverAgain) {
    const std::string line = "Canvas/StripHint/Line";
    Play(19);  // 10 x 10: no strip, no hint
    engine.RunFor(3.0f, kFrame);
    EXPECT_FALSE(Shown(line));

    CreateLarge();
    EXPECT_TRUE(Shown(line));
    // Both hints lie over the table and under every panel, which covers them when it opens.
    auto order = [](const char* name) {
        // hidden panels too, which a search from the root passes by
        auto* child = engine::GameObject::Find("Canvas")->transform().Find(name);
        EXPECT_NE(child, nullptr) << name;
        return child ? child->GetSiblingIndex() : -1;
    };
    for (const char* hint : {"StripHint", "TurnHint"})
        for (const char* panel : {"PausePanel", "WinPanel", "CreatePanel", "LosePanel"}) {
            SCOPED_TRACE(std::string(hint) + " under " + panel);
            EXPECT_GT(order(hint), order("TableArea"));
            EXPECT_LT(order(hint), order(panel));
        }
    const float slot = StripRect().height;
    Drag(SlotPoint(3), SlotPoint(3) - engine::Vector2{2 * slot, 0});
    EXPECT_TRUE(Shown(line)) << "scrolling does not take a piece out";
    Drag(SlotPoint(1), SlotPoint(1) + engine::Vector2{0, 3 * slot});
    engine.Frame(kFrame);
    ExpectTheStripHintGoneForGood();
}

// A piece put back on the strip shows the player knows the strip as well as one taken out: the hint goes and does
// not come back. (The piece lies on the table from a save made before the hint was ever seen.)
TEST_F(PieceStrip, TheStripsHintAlsoGoesOnceAPieceIsPutBackAndNeverComesAgain) {
    const std::string line = "Canvas/StripHint/Line";
    CreateLarge();
    // A piece whose home lies in the picture's top half: let go on the strip, it cannot land home instead.
    const int slot = 0;
    const int out = BringIntoSlot([&](int piece) { return HomeInTopHalf(piece); }, slot);
    ASSERT_GE(out, 0);
    const Vector3 spot = puzzle().puzzleBounds.center + Vector3{0, puzzle().puzzleBounds.extents.y * 1.3f, 0};
    Drag(SlotPoint(slot), ScreenOf(spot), 10);
    engine.RunFor(0.3f, kFrame);
    ASSERT_TRUE(Loose(out));
    ASSERT_FALSE(tray().Holds(out));
    controller().Save();
    PlayerPrefs::DeleteKey("StripHintSeen");

    Play(0);
    Click("Canvas/BottomBar/CreateButton");
    Click("Canvas/CreatePanel/SavedList/Content/0");
    engine.Frame(kFrame);
    WaitForThePuzzle();
    engine.RunFor(0.5f, kFrame);
    ASSERT_TRUE(tray().active());
    ASSERT_FALSE(tray().Holds(out)) << "the piece came back on the table";
    EXPECT_TRUE(Shown(line));
    Drag(ScreenOf(puzzle().pieces[static_cast<size_t>(out)]->bounds().center), SlotPoint(1), 10);
    engine.RunFor(0.2f, kFrame);
    ASSERT_TRUE(tray().Holds(out)) << "put back on the strip";
    EXPECT_FALSE(Shown("Canvas/StripHint/Room")) << "its row is no longer kept free";
    ExpectTheStripHintGoneForGood();
}

// The hint's line lies over the strip's top edge in a row of its own: clear of the picture and of the pieces in the
// strip, on screen with its whole text, at the narrowest phone, the usual phone and a landscape screen; the picture
// still fills the table above that row.
TEST_F(PieceStrip, TheStripsHintCoversNeitherThePictureNorTheStripAtEveryShape) {
    struct Screen {
        int w, h;
    };
    for (Screen screen : {Screen{720, 1680}, Screen{720, 1280}, Screen{1280, 720}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        engine.screenWidth = screen.w;
        engine.screenHeight = screen.h;
        PlayerPrefs::DeleteAll();
        CreateLarge();
        ASSERT_TRUE(Shown("Canvas/StripHint/Line"));
        auto rectOf = [](const std::string& path) {
            return engine::GameObject::Find(path)->GetComponent<engine::RectTransform>()->screenRect();
        };
        const engine::Rect hint = rectOf("Canvas/StripHint/Line");
        const engine::Vector2 lo = ScreenOf(puzzle().puzzleBounds.min()), hi = ScreenOf(puzzle().puzzleBounds.max());
        const engine::Rect picture{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
            return std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > 0.5f &&
                   std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > 0.5f;
        };
        EXPECT_FALSE(overlap(hint, picture))
            << "hint " << hint.y << ".." << hint.yMax() << ", picture " << picture.y << ".." << picture.yMax();
        EXPECT_FALSE(overlap(hint, StripRect())) << "the pieces in the strip are not covered";
        EXPECT_GE(hint.xMin(), -0.5f);
        EXPECT_LE(hint.xMax(), static_cast<float>(screen.w) + 0.5f);
        EXPECT_GE(hint.yMin(), -0.5f);
        EXPECT_LE(hint.yMax(), static_cast<float>(screen.h) + 0.5f);
        auto* text = engine::GameObject::Find("Canvas/StripHint/Line/Text")->GetComponent<engine::Text>();
        const float scale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
        EXPECT_LE(engine::TextMetrics::Width(text->plainText(), static_cast<float>(text->fontSize), scale), hint.width)
            << "the whole line is read, at size " << text->fontSize;
        const engine::Rect table = rectOf("Canvas/TableArea");
        EXPECT_GE(std::max((hi.x - lo.x) / table.width, (hi.y - lo.y) / (table.yMax() - hint.yMax())), 0.9f)
            << "the picture still fills the table above the hint's row";
    }
}

// The first level's hand leads from a piece the player can see: with the strip, one in its window.
TEST_F(PieceStrip, TheTutorialHandStartsFromAPieceInSight) {
    CreateLarge();
    auto* hand = engine::GameObject::Find("Canvas/HandPointer");
    ASSERT_TRUE(hand && hand->activeInHierarchy());
    // shown again, its loop starts over: it rests with the fingertip on the piece it leads from
    hand->SetActive(false);
    hand->SetActive(true);
    engine.Frame(kFrame);
    const float scale = engine::GameObject::Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
    const engine::Vector2 centre = hand->GetComponent<engine::RectTransform>()->screenRect().center();
    const engine::Vector2 tip{centre.x - 8 * scale, centre.y + 40 * scale};
    const engine::Rect strip = StripRect();
    EXPECT_TRUE(tip.x >= strip.xMin() && tip.x <= strip.xMax() && tip.y >= strip.yMin() && tip.y <= strip.yMax())
        << tip.x << ", " << tip.y;
    // the piece lies in the strip's first slot, at the screen's left edge: its caption is still read whole
    const engine::Rect label =
        engine::GameObject::Find("Canvas/HandPointer/Tip/Label")->GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_GE(label.xMin(), 0.0f);
    EXPECT_LE(label.xMax(), static_cast<float>(engine.screenWidth));
    EXPECT_GE(label.yMin(), 0.0f);
    EXPECT_LE(label.yMax(), static_cast<float>(engine.screenHeight));
}
}  // namespace

namespace {

// The largest puzzle the create panel makes, 100 x 100: every piece, in the strip or on the table, lies in front of
// the camera. The strip lies nearer the viewer than 10,000 loose pieces stacked a thousandth apart, which once put
// it behind the camera: the strip held its pieces and drew none.
TEST_F(PieceStrip, EveryPieceOfTheLargestPuzzleLiesInFrontOfTheCamera) {
    Play(0);
    Click("Canvas/BottomBar/CreateButton");
    Click("Canvas/CreatePanel/Picture_sunset");
    auto* huge = engine::GameObject::Find("Canvas/CreatePanel/HugeSlider")->GetComponent<engine::Slider>();
    huge->SetValue(huge->maxValue);
    const int side = static_cast<int>(huge->value());
    ASSERT_EQ(side, 100);
    count = static_cast<size_t>(side * side);
    Click("Canvas/CreatePanel/HugeButton");
    WaitForThePuzzle();
    engine.RunFor(3.5f, kFrame);
    ASSERT_TRUE(tray().active());
    ASSERT_EQ(tray().held().size(), count);
    const engine::Camera& camera = *controller().gameCamera.get();
    const float nearest = camera.transform().position().z + camera.nearClipPlane;
    const float farthest = camera.transform().position().z + camera.farClipPlane;
    int outside = 0;
    for (const auto& piece : puzzle().pieces) {
        const float z = piece->transform->position().z;
        if (z <= nearest || z >= farthest) ++outside;
    }
    EXPECT_EQ(outside, 0) << "of " << count << " pieces, nearest allowed " << nearest;
}

}  // namespace
