#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/scene/Ref.h"

namespace engine {

class Component;
class GameObject;
using Json = nlohmann::json;

// Path of an object from its scene root, names joined with "/"; empty for null.
std::string ObjectPath(const Object* o);
// Resolves a path written by ObjectPath in the running engine; null when nothing is there.
GameObject* ObjectAtPath(const std::string& path);

// Maps objects of a copied tree to their copies; used by Instantiate to retarget references.
using RemapFn = std::function<Object*(Object*)>;

struct FieldInfo {
    std::string name;
    std::function<Json(const Component&)> get;
    std::function<bool(Component&, const Json&)> set;
    std::function<void(Component&, const RemapFn&)> remap;  // empty for non-reference fields
};

struct MethodInfo {
    std::string name;
    std::vector<std::string> argTypes;
    // Returns the result (null for void); throws std::invalid_argument on bad arguments.
    std::function<Json(Component&, const Json& args)> invoke;
};

// The moments of the frame a component type takes part in (those it overrides), so that the frame calls only them.
enum TickRole : uint32_t {
    kTickStart = 1u << 0,
    kTickFixedUpdate = 1u << 1,
    kTickUpdate = 1u << 2,
    kTickLateUpdate = 1u << 3,
};

struct TypeInfo {
    std::string name;
    uint32_t tickRoles = 0;  // TickRole bits
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* Field(const std::string& n) const;
    const MethodInfo* Method(const std::string& n) const;
};

// All component types that have been used in this process, by name.
class TypeRegistry {
public:
    static const TypeInfo* Find(const std::string& name);
    static void Add(const TypeInfo* info);
    static std::vector<std::string> Names();
};

namespace detail {
// A moment is taken part in when the type (or a base between it and Component) declares its own override: then
// the member's class is no longer Component.
template <typename Start, typename Fixed, typename Update, typename Late>
constexpr uint32_t TickRolesOf() {
    using None = void (Component::*)();
    return (std::is_same_v<Start, None> ? 0u : kTickStart) | (std::is_same_v<Fixed, None> ? 0u : kTickFixedUpdate) |
           (std::is_same_v<Update, None> ? 0u : kTickUpdate) | (std::is_same_v<Late, None> ? 0u : kTickLateUpdate);
}
}  // namespace detail

// Handed to T::Reflect to list the fields and operations under the game's names. This header only names the JSON
// type, so that a component's header stays light; the source file that defines a Reflect includes
// engine/scene/Reflection.h for the codecs and the bodies of field() and method().
template <typename T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    // Defined in engine/scene/Reflection.h, which the source file of each Reflect includes.
    template <typename F, typename C>
    Reflector& field(const std::string& name, F C::*member);
    template <typename R, typename C, typename... A>
    Reflector& method(const std::string& name, R (C::*fn)(A...));

    // Runs after any field listed so far is set from outside (a type whose fields feed a cache says so here).
    Reflector& afterSet(std::function<void(T&)> fn) {
        for (auto& f : info_.fields)
            f.set = [inner = f.set, fn](Component& c, const Json& j) {
                if (!inner(c, j)) return false;
                fn(static_cast<T&>(c));
                return true;
            };
        return *this;
    }

private:
    template <typename X>
    static void RemapRef(Ref<X>& r, const RemapFn& fn);
    TypeInfo& info_;
};

template <typename T>
const TypeInfo& TypeOf() {
    static const TypeInfo* info = [] {
        auto* t = new TypeInfo();
        t->name = T::kTypeName;
        Reflector<T> r(*t);
        if constexpr (requires { T::Reflect(r); }) T::Reflect(r);
        if constexpr (requires { T::DvTickRoles(); }) t->tickRoles = T::DvTickRoles();
        TypeRegistry::Add(t);
        return t;
    }();
    return *info;
}

}  // namespace engine

// Declares a component type: its registered name and how Instantiate copies it.
#define DV_COMPONENT(T)                                                                                            \
public:                                                                                                            \
    static constexpr const char* kTypeName = #T;                                                                   \
    static uint32_t DvTickRoles() {                                                                                \
        return ::engine::detail::TickRolesOf<decltype(&T::Start), decltype(&T::FixedUpdate), decltype(&T::Update), \
                                             decltype(&T::LateUpdate)>();                                          \
    }                                                                                                              \
    const ::engine::TypeInfo& type() const override {                                                              \
        return ::engine::TypeOf<T>();                                                                              \
    }                                                                                                              \
    std::unique_ptr<::engine::Component> CloneComponent() const override {                                         \
        if constexpr (std::is_copy_constructible_v<T>)                                                             \
            return std::make_unique<T>(*this);                                                                     \
        else                                                                                                       \
            return nullptr;                                                                                        \
    }                                                                                                              \
                                                                                                                   \
private:
