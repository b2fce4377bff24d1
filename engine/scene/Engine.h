#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/sequence/Sequence.h"

namespace engine {

// A part of the engine that takes part in the frame beside the components (physics, animation, rendering).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnInput() {}                               // after the frame's input, before the fixed steps
    virtual void OnFixedStep(float /*fixedDeltaTime*/) {}   // after the components' FixedUpdate
    virtual void OnAnimate(float /*deltaTime*/) {}          // after LateUpdate: animation and the IK pass
    virtual void OnRender() {}                              // after animation
    virtual void OnSceneLoaded() {}                         // after a scene's Awake/OnEnable
    virtual void OnComponentDisabling(Component& /*c*/) {}  // a component leaves (deactivated or destroyed)
};

using SceneBuilder = std::function<void()>;

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

struct EngineOptions {
    std::unique_ptr<PrefsStore> prefs;  // null: an in-memory store
    uint32_t randomSeed = 0;            // 0: seeded from the clock
    bool headless = true;
};

// One running game: objects, the frame, time, input, random numbers, the preference store, scenes.
// The most recently constructed engine is the current one that the static facades read.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool hasCurrent();

    // --- the frame ---
    // One frame of `unscaledDeltaTime` real seconds, in the documented order.
    void Frame(float unscaledDeltaTime);
    void Frames(int count, float unscaledDeltaTime = 1.0f / 60.0f);
    // Runs frames until `seconds` of unscaled time have passed.
    void RunFor(float seconds, float unscaledDeltaTime = 1.0f / 60.0f);

    // --- time ---
    float time() const { return static_cast<float>(time_); }
    double timeAsDouble() const { return time_; }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float f) { fixedDeltaTime_ = f > 0 ? f : fixedDeltaTime_; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // --- objects ---
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Deferred to the end of the frame.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    // Now, for tooling and tests; never from inside the component being destroyed.
    void DestroyImmediate(GameObject* go);
    // A deep copy of the tree; references inside it point into the copy.
    GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(GameObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    void DontDestroyOnLoad(GameObject* go);
    const std::vector<GameObject*>& objects() const { return objects_; }
    std::vector<GameObject*> rootObjects() const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // While a build scope is open, Awake/OnEnable of new components wait until it closes, so that a builder can
    // set fields before the components wake up (scene builders and test fixtures use this).
    class BuildScope {
    public:
        explicit BuildScope(Engine& e);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;

    private:
        Engine& e_;
    };
    bool building() const { return buildDepth_ > 0; }

    // --- scenes ---
    void RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Deferred to the end of the frame; false for an unknown scene.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    // Loads at once (outside a frame): for the app's start and for tests.
    bool LoadSceneNow(const std::string& name);
    const SceneInfo& activeScene() const { return activeScene_; }
    std::vector<SceneInfo> scenes() const;
    bool sceneLoadPending() const { return !pendingScene_.empty(); }

    // --- services ---
    InputState& input() { return input_; }
    RandomGenerator& random() { return random_; }
    PrefsStore& prefs() { return *prefs_; }
    void SetPrefs(std::unique_ptr<PrefsStore> store);
    bool headless() const { return headless_; }

    void AddSubsystem(std::shared_ptr<Subsystem> s);
    template <typename T>
    T* GetSubsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Work handed over from another thread; runs on the main thread at the start of the next frame.
    void Post(std::function<void()> fn);

    // Focus changes reach every active component's OnApplicationFocus.
    void SetFocus(bool focused);
    bool focused() const { return focused_; }
    // The quit path: every OnApplicationQuit, then the store is flushed; the app loop ends after the frame.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // Screen size in pixels (the backend sets it; headless defaults to 1280 x 720).
    int screenWidth = 1280;
    int screenHeight = 720;
    float screenDpi = 96.0f;

    // --- internals used by Component and GameObject ---
    void ComponentAttached(Component* c);
    void ActivationChanged(GameObject& root, bool nowActive);
    void ComponentEnabledChanged(Component* c);
    SequenceId StartSequence(Component* owner, Sequence s);
    void StopSequence(const Component* owner, SequenceId id);
    void StopAllSequences(const Component* owner);
    bool IsSequenceRunning(const Component* owner, SequenceId id) const;
    InvokeId AddInvoke(Component* owner, float delay, float repeat, std::function<void()> fn);
    void CancelInvoke(const Component* owner, InvokeId id);
    void CancelAllInvokes(const Component* owner);
    bool IsInvoking(const Component* owner) const;
    size_t liveSequenceCount() const;

private:
    void WakeComponent(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void ProcessDestroyQueue();
    void DoSceneLoad(std::string name);
    void ResumeSequences();
    void RunInvokes();
    void SweepSequences();
    void RunPosted();
    template <typename F>
    void ForEachTicking(F&& f);

    struct InvokeEntry {
        InvokeId id;
        Component* owner;
        std::shared_ptr<ObjectLife> life;
        double due;
        double repeat;
        std::function<void()> fn;
        bool cancelled = false;
    };

    bool headless_ = true;
    std::unique_ptr<PrefsStore> prefs_;
    InputState input_;
    RandomGenerator random_;
    std::vector<std::shared_ptr<Subsystem>> subsystems_;

    double time_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    int64_t frameCount_ = 0;
    bool inFixedStep_ = false;

    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> objects_;   // creation order
    std::vector<Component*> ticking_;    // creation order; null where removed
    bool tickingDirty_ = false;
    // Refs, not pointers: destroying a parent frees the children that may also wait in the queue.
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    int buildDepth_ = 0;
    std::vector<Component*> pendingWake_;

    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    int64_t nextTaskId_ = 1;
    int resuming_ = 0;  // depth of running sequences; frames are destroyed only at depth 0
    std::vector<InvokeEntry> invokes_;
    int64_t nextInvokeId_ = 1;

    std::map<std::string, std::pair<int, SceneBuilder>> sceneRegistry_;
    SceneInfo activeScene_;
    std::string pendingScene_;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    bool focused_ = true;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto* go : objects_) {
        if (go->destroyRequested_) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (auto& c : go->components())
            if (auto* t = dynamic_cast<T*>(c.get()))
                if (!c->destroyRequested_) out.push_back(t);
    }
    return out;
}

// The running engine's clock.
class Time {
public:
    static float time() { return Engine::current().time(); }
    static float unscaledTime() { return Engine::current().unscaledTime(); }
    static float deltaTime() {
        auto& e = Engine::current();
        return e.inFixedStep() ? e.fixedDeltaTime() * e.timeScale() : e.deltaTime();
    }
    static float unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
    static float timeScale() { return Engine::current().timeScale(); }
    static void SetTimeScale(float s) { Engine::current().SetTimeScale(s); }
    static float fixedDeltaTime() { return Engine::current().fixedDeltaTime(); }
    static int64_t frameCount() { return Engine::current().frameCount(); }
};

// Scenes of the running engine by name or build index.
class SceneManager {
public:
    static bool LoadScene(const std::string& name) { return Engine::current().LoadScene(name); }
    static bool LoadScene(int buildIndex) { return Engine::current().LoadScene(buildIndex); }
    static SceneInfo GetActiveScene() { return Engine::current().activeScene(); }
};

// Object helpers of the running engine.
inline void Destroy(GameObject* go) { Engine::current().Destroy(go); }
inline void Destroy(Component* c) { Engine::current().Destroy(c); }
inline GameObject* Instantiate(GameObject& original, Transform* parent = nullptr) {
    return Engine::current().Instantiate(original, parent);
}
inline void DontDestroyOnLoad(GameObject* go) { Engine::current().DontDestroyOnLoad(go); }
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::current().FindObjectsOfType<T>(includeInactive);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::current().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
