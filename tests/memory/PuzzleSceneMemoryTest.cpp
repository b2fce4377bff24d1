// What the puzzle scene holds in memory, as the system counts it: the process's resident set after the scene is
// loaded headless, and what a 35 x 35 puzzle made with "create your own" adds to it. Each test is a process of its
// own (CTest runs them one by one), so nothing another test allocated is counted.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "scenes/CreatePuzzlePanel.h"
#include "tests/support/PuzzleScreenFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kMiB = 1024.0 * 1024.0;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// VmRSS of this process, in bytes.
double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
    return -1;
}

struct PuzzleSceneMemory : dvtest::PuzzleScreenFixture<3> {
    void LoadScene() {
        engine.LoadSceneNow("JigsawPuzzle");
        engine.Frames(3, kFrame);
    }
    scenes::CreatePuzzlePanel* Panel() {
        auto found = engine.FindObjectsOfType<scenes::CreatePuzzlePanel>(true);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found[0];
    }
    game::GameController* Controller() {
        auto* m = game::GameManagerPuzzle::Instance();
        EXPECT_NE(m, nullptr);
        return m ? m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get() : nullptr;
    }
    // The cut runs on a worker thread: its end is waited for in time, as headless frames are quick.
    bool WaitFor35x35(game::GameController* gc) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!(gc->puzzle && gc->puzzle->pieces.size() == 1225u && gc->enabled()) &&
               std::chrono::steady_clock::now() < deadline)
            engine.Frame(kFrame);
        return gc->puzzle && gc->puzzle->pieces.size() == 1225u;
    }
};

}  // namespace

TEST_F(PuzzleSceneMemory, TheLoadedSceneStaysUnderOneHundredMebibytes) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory is no figure of the game's";
    LoadScene();
    const double rss = ResidentBytes();
    ASSERT_GT(rss, 0) << "no VmRSS in /proc/self/status";
    std::printf("resident after loading \"JigsawPuzzle\": %.1f MiB\n", rss / kMiB);
    EXPECT_LT(rss, 100 * kMiB);
}

TEST_F(PuzzleSceneMemory, ACreatedPuzzleOfThirtyFiveByThirtyFiveAddsAtMostFortyMebibytes) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory is no figure of the game's";
    LoadScene();
    const double before = ResidentBytes();
    auto found = engine.FindObjectsOfType<scenes::CreatePuzzlePanel>(true);
    ASSERT_EQ(found.size(), 1u);
    auto* panel = found[0];
    panel->Open();
    ASSERT_FALSE(panel->pictures.empty());
    // the largest bundled picture, as a player with the biggest grid would pick
    int largest = 0;
    for (size_t i = 0; i < panel->pictures.size(); ++i)
        if (panel->pictures[i]->width() * panel->pictures[i]->height() >
            panel->pictures[static_cast<size_t>(largest)]->width() *
                panel->pictures[static_cast<size_t>(largest)]->height())
            largest = static_cast<int>(i);
    panel->ChoosePicture(largest);
    // Past what the sliders allow on a phone, 35 x 35 is a huge puzzle.
    panel->hugeSlider->SetValue(35);
    panel->GenerateHuge();
    auto* m = game::GameManagerPuzzle::Instance();
    ASSERT_NE(m, nullptr);
    auto* gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
    // the cut runs on a worker thread: its end is waited for in time, as headless frames are quick
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(gc->puzzle && gc->puzzle->pieces.size() == 1225u && gc->enabled()) &&
           std::chrono::steady_clock::now() < deadline)
        engine.Frame(kFrame);
    ASSERT_TRUE(gc->puzzle);
    ASSERT_EQ(gc->puzzle->pieces.size(), 1225u);
    engine.Frames(10, kFrame);
    const double after = ResidentBytes();
    std::printf("resident before the 35 x 35 create: %.1f MiB, after: %.1f MiB (+%.1f MiB)\n", before / kMiB,
                after / kMiB, (after - before) / kMiB);
    EXPECT_LE(after - before, 40 * kMiB);
}

// A 35 x 35 puzzle picked from the saved list is held once: the list keeps no hidden copy of its pieces.
TEST_F(PuzzleSceneMemory, ASaved35x35PickedFromTheListIsHeldOnce) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory is no figure of the game's";
    LoadScene();
    auto* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->Open();
    panel->hugeSlider->SetValue(35);
    panel->GenerateHuge();
    auto* gc = Controller();
    ASSERT_TRUE(WaitFor35x35(gc));
    engine.Frames(10, kFrame);
    gc->Save();

    LoadScene();
    malloc_trim(0);
    const double before = ResidentBytes();
    panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->Open();
    for (int pick = 0; pick < 2; ++pick) {
        panel->LoadSaved("0");
        gc = Controller();
        ASSERT_TRUE(WaitFor35x35(gc));
        engine.Frames(10, kFrame);
    }
    EXPECT_EQ(engine.FindObjectsOfType<game::PuzzleController>(true).size(), 1u);
    const double after = ResidentBytes();
    std::printf("resident before picking the saved 35 x 35: %.1f MiB, after two picks: %.1f MiB (+%.1f MiB)\n",
                before / kMiB, after / kMiB, (after - before) / kMiB);
    EXPECT_LE(after - before, 40 * kMiB);
}
