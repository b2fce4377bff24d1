/*
 * Creation, activation changes and tag moves go through the current Engine, while each object
 * keeps its own components and flags. The searches by name and by tag read the engine's lists and
 * pass over objects that are inactive or marked for destruction; a name containing a slash is
 * resolved as a path instead.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/Engine.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return Engine::current().CreateObject(name, parent);
}

// Takes ownership and returns a plain pointer into components_. The owner link and the Transform
// slot are filled before the engine is told, and the first Transform attached stays the object's
// transform.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (auto* t = dynamic_cast<Transform*>(raw); t && !transform_) transform_ = t;
    Engine::current().ComponentAttached(raw);
    return raw;
}

Component* GameObject::GetComponentByTypeName(const std::string& typeName) const {
    for (auto& c : components_)
        if (!c->destroyRequested_ && c->type().name == typeName) return c.get();
    return nullptr;
}

// Under an inactive parent only activeSelf_ changes: switching on gives now = false, which matches
// activeInHierarchy_, so the engine is not told. The object must already have its Transform,
// through which the parent is read.
void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    bool parentActive = !transform_->parent() || transform_->parent()->gameObject().activeInHierarchy();
    bool now = on && parentActive;
    if (now != activeInHierarchy_) Engine::current().ActivationChanged(*this, now);
}

void GameObject::SetActiveInHierarchy(bool on) {
    activeInHierarchy_ = on;
}

void GameObject::TagChanged(const std::string& old) {
    if (inTagIndex_) Engine::current().Retag(this, old);
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    auto& e = Engine::current();
    if (nameOrPath.find('/') != std::string::npos) {
        GameObject* go = ObjectAtPath(nameOrPath);
        return go && go->activeInHierarchy() ? go : nullptr;
    }
    for (auto* go : e.objects())
        if (!go->destroyRequested_ && go->activeInHierarchy() && go->name == nameOrPath) return go;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (auto* go : Engine::current().objectsWithTag(tag))
        if (!go->destroyRequested_ && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (auto* go : Engine::current().objectsWithTag(tag))
        if (!go->destroyRequested_ && go->activeInHierarchy()) out.push_back(go);
    return out;
}

}  // namespace engine
