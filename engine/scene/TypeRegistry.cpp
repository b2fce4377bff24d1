/*
 * Looks up component types, fields and methods by exact name, and turns scene objects into
 * slash-joined paths and back. Registration and type lookup share one map under a mutex, while the
 * path functions take no lock and walk the live parent and child links.
 */
#include "engine/scene/TypeRegistry.h"

#include <mutex>

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {
std::mutex gRegistryMutex;
std::map<std::string, const TypeInfo*>& Registry() {
    // Built on first use, so a type registered during static initialization finds it ready.
    // Callers hold gRegistryMutex while they use the map.
    static std::map<std::string, const TypeInfo*> r;
    return r;
}
}  // namespace

const FieldInfo* TypeInfo::Field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::Method(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    std::lock_guard lock(gRegistryMutex);
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

void TypeRegistry::Add(const TypeInfo* info) {
    std::lock_guard lock(gRegistryMutex);
    Registry()[info->name] = info;
}

std::vector<std::string> TypeRegistry::Names() {
    std::lock_guard lock(gRegistryMutex);
    std::vector<std::string> out;
    for (auto& [k, v] : Registry()) out.push_back(k);
    return out;
}

std::string ObjectPath(const Object* o) {
    const GameObject* go = dynamic_cast<const GameObject*>(o);
    if (!go)
        if (auto* c = dynamic_cast<const Component*>(o)) go = &c->gameObject();
    if (!go) return "";
    std::string path = go->name;
    for (const Transform* t = go->transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

GameObject* ObjectAtPath(const std::string& path) {
    if (path.empty() || !Engine::hasCurrent()) return nullptr;
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (auto* root : Engine::current().rootObjects()) {
        if (root->name != rootName) continue;
        if (slash == std::string::npos) return root;
        // Roots may share a name, so a failed search goes on to the next one: "A/B/C" looks for
        // "B/C" under each root named A until one has it.
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace engine
