/*
 * Has the story bot play every level from loading to its end panel, prints a table of the time
 * used, and checks the win, the pace and the pay. Play alternates a bot tick, which puts touches
 * and keys into the engine's input, with an engine frame that acts on them. Preferences carry over
 * from one level to the next, so Play sets the level before loading and the test reads the cash
 * before each run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "game/story/GameManager.h"
#include "game/story/Timer.h"
#include "game/story/bot/StoryBot.h"
#include "scenes/Scenes.h"
#include "tests/storybot/StoryScenesFixture.h"

namespace {

using engine::PlayerPrefs;

// Serves both as the step of each frame and to turn seconds into a number of frames.
constexpr float kFrame = 1.0f / 60.0f;

struct StoryLevels : storybot_test::StoryScenesFixture {
    // The defaults describe a run that never began: if Play returns early, the status is still
    // Waiting and the caller's check for Won fails.
    struct Run {
        game::StoryBot::Status status = game::StoryBot::Status::Waiting;
        double used = 0, limit = 0;  // countdown seconds
        int presses = 0;
        bool countedBeforeStart = false;
        std::string last;
    };

    // Loads the level and lets the bot play it through the touch screen until a panel ends it.
    Run Play(int level) {
        PlayerPrefs::SetInt("Level", level);
        PlayerPrefs::SetInt("LevelCompleted", level);
        Run run;
        if (!engine.LoadSceneNow("MainScene")) return run;
        engine.Frame(kFrame);
        auto* gm = game::GameManager::Instance();
        if (!gm || !gm->timerScript) return run;
        game::Timer* timer = gm->timerScript.get();
        run.limit = timer->ReturnTotalSeconds();
        game::StoryBot bot({[this](const std::vector<engine::Touch>& t) { engine.input().SetTouches(t); },
                            [this](engine::KeyCode k, bool down) { engine.input().SetKey(k, down); }});
        // a generous bound: the countdown ends a level long before it
        const int maxFrames = static_cast<int>((run.limit + 60) / kFrame);
        // A limit of 120 s allows about (120 + 60) * 60 = 10800 frames. Running out of them leaves
        // the last status, which is not Won.
        for (int f = 0; f < maxFrames; ++f) {
            run.status = bot.Tick();
            // Keeps the latest non-empty report, so a failed level can say what the bot did last.
            if (std::string r = bot.TakeReport(); !r.empty()) run.last = r;
            if (run.status == game::StoryBot::Status::Won || run.status == game::StoryBot::Status::Lost ||
                run.status == game::StoryBot::Status::Stuck)
                break;
            // Once set it stays set, so a single frame of counting behind the open panel is enough
            // to fail the level.
            if (gm->ObjectivePanel && gm->ObjectivePanel->activeSelf() && timer->timerRunning)
                run.countedBeforeStart = true;
            engine.Frame(kFrame);
        }
        // Read before the extra second below, so that time cannot change the result. With a limit
        // of 100 s and 45 s left, 55 s were used.
        run.used = run.limit - timer->timeRemaining;
        run.presses = bot.presses();
        engine.RunFor(1.0f, kFrame);  // anything that would pay twice has had its time
        return run;
    }
};

TEST_F(StoryLevels, TheBotWinsEveryLevelThroughTheTouchScreen) {
    std::printf("level | game time (s) | limit (s) | used | margin (s)\n");
    for (int level = 0; level < game::GameManager::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int cashBefore = PlayerPrefs::GetInt("Cash");
        const Run run = Play(level);
        // Printed and flushed ahead of the checks, so a lost level still gets its row; the ASSERT
        // below then ends the test without playing the levels after it.
        std::printf("%5d | %13.1f | %9.0f | %3.0f %% | %10.1f%s\n", level, run.used, run.limit,
                    run.limit > 0 ? 100.0 * run.used / run.limit : 0.0, run.limit - run.used,
                    run.status == game::StoryBot::Status::Won ? "" : "  (not won)");
        std::fflush(stdout);
        ASSERT_EQ(run.status, game::StoryBot::Status::Won) << "last: " << run.last;
        // A limit that the route uses less than 40 % of gives no hurry; more than 70 %, no room for a detour.
        EXPECT_GE(run.used, 0.4 * run.limit) << "the countdown is too long for the level's content";
        EXPECT_LE(run.used, 0.7 * run.limit) << "the countdown leaves too little room";
        EXPECT_GT(run.presses, 0) << "every level asks for at least one press";
        EXPECT_FALSE(run.countedBeforeStart) << "the countdown waits for the task panel to close";
        // Winning level 3 stores 4, while level 19 is the last and stays at 19.
        EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), level < 19 ? level + 1 : 19);
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cashBefore + 500) << "the win pays once";
    }
}

}  // namespace
