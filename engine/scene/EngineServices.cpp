/*
 * Holds one engine's services and points the static facades at whichever instance was bound last.
 * gBound remembers that instance, so replacing a store or destroying services touches the facades
 * only when they refer to it. Posted work collects under a mutex until RunPosted runs it as a
 * batch.
 */
#include "engine/scene/EngineServices.h"

#include <chrono>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

namespace {
EngineServices* gBound = nullptr;
}  // namespace

EngineServices::EngineServices(std::unique_ptr<PrefsStore> prefs, uint32_t randomSeed)
    : prefs_(prefs ? std::move(prefs) : std::make_unique<MemoryPrefsStore>()) {
    uint32_t seed =
        randomSeed ? randomSeed : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random_.InitState(seed);
}

EngineServices::~EngineServices() {
    if (gBound == this) BindFacades(nullptr);
}

void EngineServices::SetPrefs(std::unique_ptr<PrefsStore> store) {
    if (!store) return;
    prefs_ = std::move(store);
    // The assignment above destroyed the old store, so the facade must get the new pointer.
    if (gBound == this) BindEnginePrefs(prefs_.get());
}

void EngineServices::BindFacades(EngineServices* services) {
    gBound = services;
    Input::Bind(services ? &services->input_ : nullptr);
    Random::Bind(services ? &services->random_ : nullptr);
    BindEnginePrefs(services ? services->prefs_.get() : nullptr);
}

void EngineServices::AddSubsystem(std::shared_ptr<Subsystem> s) {
    subsystems_.push_back(std::move(s));
}

void EngineServices::Post(std::function<void()> fn) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void EngineServices::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        // Swapping under the lock and calling outside it lets a posted function call Post without
        // deadlock; what it adds waits for the next RunPosted.
        work.swap(posted_);
    }
    for (auto& w : work) w();
}

}  // namespace engine
