#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "engine/scene/EngineServices.h"
#include "engine/scene/FrameClock.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TickList.h"

namespace engine {

using SceneBuilder = std::function<void()>;

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

struct EngineOptions {
    std::unique_ptr<PrefsStore> prefs;  // null: an in-memory store
    uint32_t randomSeed = 0;            // 0: seeded from the clock
};

// One running game. The engine itself keeps the objects and the scenes and runs the frame; its pieces keep the
// rest: FrameClock the frame count and time, Scheduler the sequences and delayed calls, EngineServices input,
// random numbers, the preference store, subsystems, posted work and focus. The most recently constructed engine is
// the current one that the static facades read.
class Engine : public FrameClock, public Scheduler, public EngineServices {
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
    // Live objects that carry the tag, in creation order (inactive ones and those waiting to leave included).
    const std::vector<GameObject*>& objectsWithTag(const std::string& tag) const;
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

    // Focus changes reach every active component's OnApplicationFocus.
    void SetFocus(bool focused);
    // The quit path: every OnApplicationQuit, then the store is flushed; the app loop ends after the frame.
    void Quit();

private:
    // Component, GameObject and Transform report what happens to them.
    friend class Component;
    friend class GameObject;
    friend class Transform;
    void ComponentAttached(Component* c);
    void ActivationChanged(GameObject& root, bool nowActive);
    void ComponentEnabledChanged(Component* c);

    void WakeComponent(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void ProcessDestroyQueue();
    void DoSceneLoad(std::string name);
    template <typename F>
    void ForEachTicking(F&& f);
    // One pass of the frame over a tick list: the members created before the pass began that are still enabled
    // when their turn comes.
    template <typename F>
    void Pass(TickList& list, F&& f);
    void JoinTicks(Component* c);
    void LeaveTicks(Component* c);
    void IndexByType(Component* c);
    void UnindexByType(Component* c);
    void IndexByTag(GameObject* go);
    void UnindexByTag(GameObject* go, const std::string& tag);
    void Retag(GameObject* go, const std::string& old);

    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> objects_;  // creation order
    std::vector<Component*> ticking_;   // creation order; null where removed
    bool tickingDirty_ = false;
    uint64_t nextSerial_ = 1;  // creation numbers of components
    // Enabled components by the moment of the frame they take part in; Start holds those still to start.
    TickList startList_{0}, fixedUpdateList_{1}, updateList_{2}, lateUpdateList_{3};
    // Live components by their exact type, so that a search by type reads only the types that match.
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    // Live objects by tag, each list in creation order (by index_, whose order compaction keeps).
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    // Refs, not pointers: destroying a parent frees the children that may also wait in the queue.
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    int buildDepth_ = 0;
    std::vector<Component*> pendingWake_;

    std::map<std::string, std::pair<int, SceneBuilder>> sceneRegistry_;
    SceneInfo activeScene_;
    std::string pendingScene_;

    Engine* previous_ = nullptr;
};

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    // Every component of one exact type is a T or none is, so one look per type decides its whole list. The
    // order is that of a walk over the objects in creation order, each object's components in their order.
    struct Hit {
        size_t object;
        uint64_t serial;
        T* component;
    };
    std::vector<Hit> hits;
    for (const auto& [type, list] : byType_) {
        if (list.empty() || !dynamic_cast<T*>(list.front())) continue;
        for (Component* c : list) {
            const GameObject* go = c->gameObject_;
            if (go->destroyRequested_ || c->destroyRequested_) continue;
            if (!includeInactive && !go->activeInHierarchy()) continue;
            hits.push_back({go->index_, c->serial_, dynamic_cast<T*>(c)});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.object != b.object ? a.object < b.object : a.serial < b.serial;
    });
    std::vector<T*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(h.component);
    return out;
}

// Object helpers of the running engine.
inline void Destroy(GameObject* go) {
    Engine::current().Destroy(go);
}
inline void Destroy(Component* c) {
    Engine::current().Destroy(c);
}
inline GameObject* Instantiate(GameObject& original, Transform* parent = nullptr) {
    return Engine::current().Instantiate(original, parent);
}
inline void DontDestroyOnLoad(GameObject* go) {
    Engine::current().DontDestroyOnLoad(go);
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::current().FindObjectsOfType<T>(includeInactive);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::current().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine

// The facades of the clock and the scenes, for code that includes the engine as a whole.
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
