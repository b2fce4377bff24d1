// The story bot winning all twenty levels headless, one after the other, at a fixed 60 frames a game second:
// the wall time of the whole run. Target (release build): under 2 minutes.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/story/GameManager.h"
#include "game/story/bot/StoryBot.h"
#include "packages/ads/AdService.h"
#include "scenes/Scenes.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_BotWinsAllTwentyStoryLevels(benchmark::State& state) {
    // Logging to stderr is off before the first engine exists, so log output adds no console
    // writes to the timed run.
    engine::Debug::SetStderrEnabled(false);
    auto& ads = packages::ads::AdService::Instance();
    ads.Initialize();
    ads.SetReady(packages::ads::AdKind::Interstitial, false);
    ads.SetReady(packages::ads::AdKind::Rewarded, false);
    int won = 0;
    double frames = 0, gameSeconds = 0;
    for (auto _ : state) {
        engine::Engine engine{engine::EngineOptions{nullptr, 3}};
        scenes::RegisterAll(engine);
        won = 0;
        frames = gameSeconds = 0;
        for (int level = 0; level < game::GameManager::kLevelCount; ++level) {
            // The level goes into the prefs before the scene loads, so code that reads them while
            // loading already sees this level.
            engine::PlayerPrefs::SetInt("Level", level);
            engine::PlayerPrefs::SetInt("LevelCompleted", level);
            engine.LoadSceneNow("MainScene");
            // This frame runs before the start time is taken and before the bot exists, so it
            // counts in neither game_s nor frames.
            engine.Frame(kFrame);
            const double start = engine.time();
            game::StoryBot bot({[&engine](const std::vector<engine::Touch>& t) { engine.input().SetTouches(t); },
                                [&engine](engine::KeyCode k, bool down) { engine.input().SetKey(k, down); }});
            // At most 60 * 60 * 10 = 36,000 frames, ten game minutes, go to one level; a level
            // still in play by then is left without counting as won.
            for (int f = 0; f < 60 * 60 * 10; ++f) {
                const auto status = bot.Tick();
                // Won is neither Playing nor Waiting, so the next test leaves the loop at once and
                // a level adds at most one to the total.
                if (status == game::StoryBot::Status::Won) ++won;
                if (status != game::StoryBot::Status::Playing && status != game::StoryBot::Status::Waiting) break;
                engine.Frame(kFrame);
                ++frames;
            }
            gameSeconds += engine.time() - start;
        }
    }
    state.counters["levels_won"] = won;
    state.counters["frames"] = frames;
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_BotWinsAllTwentyStoryLevels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
