/*
 * Holds a scene object's state and the typed lookups over its components. The lookups rest on
 * GetComponent and GetComponents, which try dynamic_cast in the order of attachment, so asking for
 * a base class also finds derived components, and those marked for destruction are skipped. The
 * parent and child searches repeat this along the Transform links. The Component templates at the
 * end only forward to the owning object and stand here because they need GameObject complete.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/TagName.h"
#include "engine/scene/Transform.h"

namespace engine {

// A named thing in the scene: tag, layer (0..31), active flag, a Transform and components.
// Create objects through the engine (GameObject::Create or Engine::CreateObject); the scene owns them.
class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);

    std::string name;
    // Bound to this object so that assigning a tag can reach TagChanged.
    TagName tag{*this};
    int layer = 0;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <typename T, typename... A>
    T* AddComponent(A&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* GetComponentByTypeName(const std::string& typeName) const;

    // Finds an active object by name, or by a "root/child" path from a scene root.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class Engine;
    friend class Transform;
    friend class TagName;
    Component* AttachComponent(std::unique_ptr<Component> c);
    void SetActiveInHierarchy(bool on);
    void TagChanged(const std::string& old);

    // Not owned: points at the first Transform in components_. It must be set before transform()
    // is called.
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    // While set, lookups by name and tag pass over the object although the engine may still list
    // it.
    bool destroyRequested_ = false;
    bool persistent_ = false;  // survives scene loads
    bool inTagIndex_ = false;  // listed under its tag by the engine
    size_t index_ = 0;         // place in the engine's object list
};

template <typename T, typename... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    (void)TypeOf<T>();
    // The cast back needs no check, because the component was just built as a T.
    return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<A>(args)...)));
}

template <typename T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyRequested_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyRequested_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

// Starts at this object, so its own component wins over an ancestor's. Inactive objects are
// searched too.
template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

// An object's own components come before those of its children. Unless includeInactive is set, an
// inactive object ends its branch: with A active, B inactive below it and C below B, only A's
// components are returned.
template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const GameObject*> stack{this};
    // depth-first, in sibling order
    std::function<void(const GameObject*)> walk = [&](const GameObject* g) {
        if (!includeInactive && !g->activeInHierarchy()) return;
        for (auto* c : g->GetComponents<T>()) out.push_back(c);
        for (auto* ch : g->transform().children()) walk(&ch->gameObject());
    };
    walk(this);
    return out;
}

// Builds the full list and takes its front, so this object's own match comes first, but the whole
// subtree is walked even then.
template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

// Works only once AttachComponent has set gameObject_, so it cannot be called from a component's
// constructor.
template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
