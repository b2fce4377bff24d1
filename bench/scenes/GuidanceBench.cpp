// The story's guidance: one redraw of the path line across both floors of the house (the path query, the floor
// line's rays) and one headless frame of the scene with the line, the arrow, the minimap and the camera running.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "game/story/GameManager.h"
#include "game/story/NavmeshPathDraw.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"

namespace {

using engine::Vector3;

void BM_PathRedrawFromTheHallToTheBabysRoom(benchmark::State& state) {
    engine::Debug::SetStderrEnabled(false);
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    scenes::RegisterAll(engine);
    engine.LoadSceneNow("MainScene");
    engine.Frame(1.0f / 60.0f);
    std::string error;
    auto layout = scenes::HouseLayout::Read(error);
    auto* gm = game::GameManager::Instance();
    if (!layout || !gm || !gm->navPathDraw) {
        state.SkipWithError("no story scene");
        return;
    }
    auto* path = gm->navPathDraw.get();
    auto* goal = engine.CreateObject("Goal");
    goal->transform().SetPosition(layout->FindRoom("BabyRoom")->standingPoint());
    gm->Player->transform().SetPosition(layout->FindRoom("EntranceHall")->standingPoint() + Vector3{0, 0.05f, 0});
    path->destination = &goal->transform();
    for (auto _ : state) path->Draw();
    state.counters["corners"] = static_cast<double>(path->corners.size());
    state.counters["points"] = static_cast<double>(path->lr->points.size());
}
BENCHMARK(BM_PathRedrawFromTheHallToTheBabysRoom)->Unit(benchmark::kMicrosecond);

}  // namespace
