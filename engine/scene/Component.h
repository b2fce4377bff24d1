#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/sequence/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

using SequenceId = int64_t;
using InvokeId = int64_t;

// A piece of behaviour attached to a GameObject. The engine calls the moments below; see Engine for the order.
class Component : public Object {
public:
    Component() = default;
    // Copies (Instantiate) keep the settings, not the life-cycle state.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override;

    virtual const TypeInfo& type() const = 0;
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    // Stops or restarts ticks (OnDisable/OnEnable when active); sequences and delayed calls go on.
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Moments
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnAnimatorIK(int /*layerIndex*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}

    // Timed sequences: run at once up to the first wait, then resumed by the engine.
    SequenceId StartSequence(Sequence s);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceId id) const;

    // Delayed calls: once after `delay` seconds of scaled time (repeating when `repeat` > 0).
    InvokeId Invoke(float delay, std::function<void()> fn);
    InvokeId InvokeRepeating(float delay, float repeat, std::function<void()> fn);
    void CancelInvoke(InvokeId id);
    void CancelInvoke();
    bool IsInvoking() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class TickList;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool destroyRequested_ = false;
    size_t tickIndex_ = 0;
    uint64_t serial_ = 0;                      // creation number: the order of every pass of the frame
    int32_t tickSlots_[4] = {-1, -1, -1, -1};  // places in the engine's tick lists
    int32_t typeSlot_ = -1;                    // place in the engine's list of its type
};

}  // namespace engine
