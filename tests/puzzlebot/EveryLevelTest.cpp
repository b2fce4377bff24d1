/*
 * Wins each of the 20 puzzle levels with a bot that acts through the engine's pointer and its R
 * key. For each level the test stores the number in the preferences, loads the scene, alternates
 * bot ticks with frames until the win, then checks the progress stored. The preferences are
 * written before the load, and the manager is checked to have opened that level.
 */
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/bot/PuzzleBot.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "tests/support/PuzzleScreenFixture.h"

namespace {

using engine::Engine;
using engine::PlayerPrefs;

constexpr float kFrame = 1.0f / 30.0f;

struct PuzzleLevels : dvtest::PuzzleScreenFixture<5> {
    // Plays the shown level to its win through the pointer alone; the number of frames it took, or -1.
    int PlayToWin(int maxFrames) {
        game::PuzzleBot bot(
            [this](engine::Vector2 p, bool down) {
                engine.input().SetPointer(p);
                engine.input().SetMouseButton(0, down);
            },
            [this](bool down) { engine.input().SetKey(engine::KeyCode::R, down); });
        for (int f = 0; f < maxFrames; ++f) {
            // The bot acts before the frame runs, so a win made in one frame is reported at the
            // next tick.
            auto status = bot.Tick();
            if (status == game::PuzzleBot::Status::Won) return f;
            if (status == game::PuzzleBot::Status::Stuck) return -1;
            engine.Frame(kFrame);
        }
        return -1;
    }
};

TEST_F(PuzzleLevels, TheBotWinsEveryLevelThroughThePointer) {
    for (int level = 0; level < 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayerPrefs::SetInt("LevelPuzzle", level);
        PlayerPrefs::SetInt("LevelCompletedPuzzle", level);
        ASSERT_TRUE(engine.LoadSceneNow("JigsawPuzzle"));
        engine.Frame(kFrame);
        auto* manager = game::GameManagerPuzzle::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->currentLevel, level);
        // 30 * 60 * 10 is 18000 frames, ten minutes of game time; a stuck bot and a spent budget
        // both give -1.
        ASSERT_GE(PlayToWin(30 * 60 * 10), 0) << "the bot did not finish the puzzle";
        engine.RunFor(2.6f, kFrame);  // the win is announced 2.5 s after the last piece
        // Winning level 4 must leave 5 stored; level 19 has no successor, so 19 stays.
        EXPECT_EQ(PlayerPrefs::GetInt("LevelCompletedPuzzle"), level < 19 ? level + 1 : 19);
    }
}

}  // namespace
