// The cost of the frame itself: walking many ticking components, and resuming many waiting sequences.
// Targets: 10,000 components with empty ticks <= 0.5 ms a frame; 10,000 sequences waiting a frame each <= 1 ms.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Overrides every tick with nothing, so the frame does its full walk and calls each one.
class EmptyTicks : public Component {
    DV_COMPONENT(EmptyTicks)
public:
    void FixedUpdate() override {}
    void Update() override {}
    void LateUpdate() override {}
};

// Owns sequences that wait one frame, again and again.
class Waiter : public Component {
    DV_COMPONENT(Waiter)
public:
    int64_t resumes = 0;
    Sequence EveryFrame() {
        for (;;) {
            co_await nextFrame();
            ++resumes;
        }
    }
};

void BM_FrameWithEmptyTicks(benchmark::State& state) {
    Debug::SetStderrEnabled(false);
    Engine engine{EngineOptions{nullptr, 1}};
    const int count = static_cast<int>(state.range(0));
    {
        Engine::BuildScope scope(engine);
        // A hundred objects of a hundred components each: components, not objects, are what the frame walks.
        for (int i = 0; i < count / 100; ++i) {
            auto* go = engine.CreateObject("Ticker" + std::to_string(i));
            for (int j = 0; j < 100; ++j) go->AddComponent<EmptyTicks>();
        }
    }
    engine.Frame(1 / 60.f);  // Start runs once, outside the measurement
    for (auto _ : state) engine.Frame(1 / 60.f);
    state.counters["components"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithEmptyTicks)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameResumingSequences(benchmark::State& state) {
    Debug::SetStderrEnabled(false);
    Engine engine{EngineOptions{nullptr, 1}};
    const int count = static_cast<int>(state.range(0));
    std::vector<Waiter*> waiters;
    {
        Engine::BuildScope scope(engine);
        for (int i = 0; i < 100; ++i) waiters.push_back(engine.CreateObject("Waiter")->AddComponent<Waiter>());
    }
    engine.Frame(1 / 60.f);
    for (int i = 0; i < count; ++i) {
        Waiter* w = waiters[i % waiters.size()];
        w->StartSequence(w->EveryFrame());
    }
    engine.Frame(1 / 60.f);
    for (auto _ : state) engine.Frame(1 / 60.f);
    int64_t resumes = 0;
    for (auto* w : waiters) resumes += w->resumes;
    if (resumes < static_cast<int64_t>(state.iterations()) * count) state.SkipWithError("not every sequence resumed");
    state.counters["sequences"] = static_cast<double>(engine.liveSequenceCount());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameResumingSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
