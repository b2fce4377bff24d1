#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Subsystem.h"

namespace engine {

// What one engine offers the game beside its objects: input, random numbers, the preference store, the
// subsystems, work posted from other threads, focus and quit state and the screen's size.
class EngineServices {
public:
    // A null store means an in-memory one; a zero seed is taken from the clock.
    EngineServices(std::unique_ptr<PrefsStore> prefs, uint32_t randomSeed);
    ~EngineServices();
    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

    InputState& input() { return input_; }
    RandomGenerator& random() { return random_; }
    PrefsStore& prefs() { return *prefs_; }
    void SetPrefs(std::unique_ptr<PrefsStore> store);

    void AddSubsystem(std::shared_ptr<Subsystem> s);
    template <typename T>
    T* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Work handed over from another thread; runs on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);

    bool focused() const { return focused_; }
    bool quitRequested() const { return quitRequested_; }

    // Screen size in pixels (the backend sets it; headless defaults to 1280 x 720).
    int screenWidth = 1280;
    int screenHeight = 720;
    float screenDpi = 96.0f;

protected:
    void RunPosted();
    // Points the static facades (Input, Random, PlayerPrefs) at these services, or at nothing for null.
    static void BindFacades(EngineServices* services);
    void ClearSubsystems() { subsystems_.clear(); }

    std::vector<std::shared_ptr<Subsystem>> subsystems_;
    bool focused_ = true;
    bool quitRequested_ = false;

private:
    std::unique_ptr<PrefsStore> prefs_;
    InputState input_;
    RandomGenerator random_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace engine
