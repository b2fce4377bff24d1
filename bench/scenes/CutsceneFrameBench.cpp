// One headless frame of "MainScene" while a cutscene plays: the family in the house, the director moving the
// cutscene camera through blended shots, a mother's flag and a line being typed, and the path to the next step
// drawn again in every frame. Target: at most 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/story/GameManager.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"

namespace {

// The shipped levels with the first step of level 2 turned into a long cutscene, in a folder of its own.
std::filesystem::path CutsceneData() {
    const auto dir = std::filesystem::temp_directory_path() / "dv-cutscene-bench";
    std::filesystem::create_directories(dir);
    for (const auto& f : std::filesystem::directory_iterator(scenes::DataFolder()))
        if (f.path().filename() != "story_levels.json")
            std::filesystem::copy_file(f.path(), dir / f.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(scenes::DataFolder() / "story_levels.json");
    auto levels = nlohmann::json::parse(in);
    auto& step = levels["levels"][1]["objectives"][0];
    step.erase("length");
    nlohmann::json shots = nlohmann::json::array();
    for (int i = 0; i < 60; ++i)
        shots.push_back({{"at", i * 10.0},
                         {"position", {i % 2 ? 2.0 : -2.0, 1.6, 12.0}},
                         {"lookAt", {-1.5, 1.1, 15.2}},
                         {"blend", 4.0}});
    step["cutscene"] = {{"length", 600},
                        {"shots", shots},
                        {"characters", {{{"at", 0}, {"until", 590}, {"object", "Mother"}, {"flag", "Wave"}}}},
                        {"lines",
                         {{{"at", 0},
                           {"duration", 590},
                           {"speaker", "Mother"},
                           {"text", std::string(4000, 'a')}}}}};  // still typing at the end of the run
    std::ofstream(dir / "story_levels.json") << levels.dump();
    return dir;
}

void BM_HeadlessFrameOfMainSceneInACutscene(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    const auto data = CutsceneData();
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    scenes::SetDataFolder(data);
    scenes::RegisterAll(engine);
    engine::PlayerPrefs::SetInt("Level", 1);
    engine.LoadSceneNow("MainScene");
    engine.RunFor(0.5f, 1.0f / 60.0f);
    auto* gm = game::GameManager::Instance();
    auto* trigger = engine::GameObject::Find("Levels/Level2/" + std::string("Step1"));
    if (!gm || !trigger) {
        state.SkipWithError("the story scene or its first step is missing");
        return;
    }
    trigger->GetComponent<game::TriggerScene>()->triggerFunc();
    engine.RunFor(1.0f, 1.0f / 60.0f);
    auto* director = engine::FindObjectOfType<game::CutsceneDirector>();
    game::NavmeshPathDraw* path = gm->navPathDraw.get();
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
        if (path) path->Draw();
    }
    if (!director || !director->playing()) state.SkipWithError("the cutscene was not playing");
    state.counters["objects"] = static_cast<double>(engine.objects().size());
    scenes::SetDataFolder(std::nullopt);
}
BENCHMARK(BM_HeadlessFrameOfMainSceneInACutscene)->Unit(benchmark::kMicrosecond);

}  // namespace
