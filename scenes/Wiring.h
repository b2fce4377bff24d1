#pragma once
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace scenes {

// How every scene joins an event to what it does. The call is a member function of a component, named to the
// compiler, so a misspelt one does not build; the target is held by a weak reference, so an event after it has
// gone does nothing. A target missing while the scene is built is an error in the log, which the test that builds
// every scene catches. An event that does more than one thing gets a lambda that holds its targets the same way.
template <class T, class C, class... Params, class... Args>
requires std::is_base_of_v<C, T> std::function<void()> Call(T* target, void (C::*call)(Params...), Args... args) {
    if (!target) {
        engine::Debug::LogError("Scene wiring: an event is wired to a component that is not there.");
        return {};
    }
    engine::Ref<T> ref(target);
    return [ref, call, args...] {
        if (T* t = ref.get()) (t->*call)(args...);
    };
}

template <class T, class C, class... Params, class... Args>
requires std::is_base_of_v<C, T>
void Wire(engine::Event<>& event, T* target, void (C::*call)(Params...), Args... args) {
    if (auto f = Call(target, call, args...)) event.AddListener(std::move(f));
}

// Shows (`on`) or hides `target` on the event.
inline void WireShow(engine::Event<>& event, engine::GameObject* target, bool on) {
    if (!target) {
        engine::Debug::LogError("Scene wiring: an event shows or hides an object that is not there.");
        return;
    }
    engine::Ref<engine::GameObject> ref(target);
    event.AddListener([ref, on] {
        if (auto* go = ref.get()) go->SetActive(on);
    });
}

}  // namespace scenes
