/*
 * Passes a component's requests on to its game object or to the current engine, handing over
 * `this` so that sequences and delayed calls are kept per component. The timed calls use
 * Engine::current() unchecked and so need a running engine.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name;
}

// Setting the value it already has does nothing, so OnEnable can't run twice in a row. With no
// game object or engine the flag is just stored, and WakeComponent reads it once the component is
// attached and active.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_ && Engine::hasCurrent()) Engine::current().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

SequenceId Component::StartSequence(Sequence s) {
    return Engine::current().StartSequence(this, std::move(s));
}
void Component::StopSequence(SequenceId id) {
    Engine::current().StopSequence(this, id);
}
void Component::StopAllSequences() {
    Engine::current().StopAllSequences(this);
}
bool Component::IsSequenceRunning(SequenceId id) const {
    return Engine::current().IsSequenceRunning(this, id);
}

InvokeId Component::Invoke(float delay, std::function<void()> fn) {
    return Engine::current().AddInvoke(this, delay, 0, std::move(fn));
}
InvokeId Component::InvokeRepeating(float delay, float repeat, std::function<void()> fn) {
    return Engine::current().AddInvoke(this, delay, repeat, std::move(fn));
}
void Component::CancelInvoke(InvokeId id) {
    Engine::current().CancelInvoke(this, id);
}
void Component::CancelInvoke() {
    Engine::current().CancelAllInvokes(this);
}
bool Component::IsInvoking() const {
    return Engine::current().IsInvoking(this);
}

}  // namespace engine
