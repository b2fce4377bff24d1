/*
 * Turns typed fields and methods of components into entries that can be read, written and called
 * with JSON alone. field() and method() capture a member pointer in lambdas and append them to
 * info_; when run, those lambdas cast the Component back to T and pass the value through ToJson or
 * FromJson. Reading JSON is strict: a value that does not fit is refused and the target keeps what
 * it had. Method calls use the same conversion for each argument and report a misfit by throwing
 * instead.
 */
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector4.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"

// The JSON side of the type registry: how field values cross into JSON and the bodies of Reflector's field() and
// method(). Included by the source files that define a Reflect and by the code that reads or writes fields.
namespace engine {

// How field values cross into JSON (the automation driver, data files, the inspector).
namespace codec {
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

Object* TargetObjectFor(GameObject* go, const std::type_info& wanted, Component* (*cast)(GameObject*));

// Picks the form at compile time. Vectors, colours and quaternions become plain arrays in the same
// component order that FromJson reads, so those it accepts survive a round trip.
template <typename T>
Json ToJson(const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int>(v);
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return Json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return Json::array({v.x, v.y, v.z});
    } else if constexpr (std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion>) {
        return Json::array({v.x, v.y, v.z, v.w});
    } else if constexpr (std::is_same_v<T, Color>) {
        return Json::array({v.r, v.g, v.b, v.a});
    } else if constexpr (std::is_same_v<T, Rect>) {
        return Json::array({v.x, v.y, v.width, v.height});
    } else if constexpr (IsRef<T>::value) {
        // get() gives null for a destroyed target, so a stale reference is written as null and
        // ObjectPath only sees a live object.
        auto* p = v.get();
        return p ? Json(ObjectPath(p)) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(ToJson(e));
        return a;
    } else {
        return Json("<" + std::string(typeid(T).name()) + ">");
    }
}

// A JSON number that is a whole number within int64 (3 and 3.0, not 2.9 or 1e300).
inline bool WholeNumber(const Json& j, int64_t& out) {
    // Tested first because the JSON library also counts unsigned numbers as integers; a value such
    // as 2^63 would otherwise be read as a signed number and wrap.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(j.get<uint64_t>());
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (!j.is_number_float()) return false;
    const double d = j.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    out = static_cast<int64_t>(d);
    return true;
}

// On false, `out` may already hold the infinite or NaN value, so callers read into a local first.
inline bool FiniteNumber(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

// Between `least` and `most` numbers that fit a float; the rest of `out` is left as it is.
inline bool Floats(const Json& j, size_t least, size_t most, float* out) {
    if (!j.is_array() || j.size() < least || j.size() > most) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        double d = 0;
        // The range is checked while still a double: 1e39 is finite here but has no finite float.
        if (!FiniteNumber(j[i], d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Whether an enum type has an enumerator of this value: the compiler's own name for the template argument ends
// in an enumerator's name for a declared value, and is a cast, "(E)99", for any other.
template <auto V>
constexpr bool IsEnumeratorName() {
    // For a declared value the text after the last "= " is a name such as "E::Red"; for others it
    // is a cast such as "(E)99". Relies on __PRETTY_FUNCTION__, which GCC and Clang provide.
    constexpr std::string_view name = __PRETTY_FUNCTION__;
    const size_t eq = name.rfind("= ");
    const size_t end = name.rfind(']');
    if (eq == std::string_view::npos || end == std::string_view::npos || end < eq) return false;
    std::string_view value = name.substr(eq + 2, end - eq - 2);
    // Drops the cast, whose type name has letters of its own: "(E)99" becomes "99", and "(E)-3"
    // becomes "-3". What is left counts as a name as soon as one character is neither a digit nor
    // a minus sign.
    if (const size_t paren = value.rfind(')'); paren != std::string_view::npos) value = value.substr(paren + 1);
    for (char c : value)
        if (c != '-' && (c < '0' || c > '9')) return true;
    return false;
}

inline constexpr int64_t kEnumLowest = -16;
// An enumerator outside this range is refused by IsNamedValue even though it is declared, so widen
// the range if an enum needs it. Each extra value costs one more template instantiation per enum
// type.
inline constexpr int64_t kEnumCount = 528;  // -16..511 covers every enum the registry carries

template <typename E, size_t... I>
constexpr std::array<bool, sizeof...(I)> EnumeratorTable(std::index_sequence<I...>) {
    return {IsEnumeratorName<static_cast<E>(kEnumLowest + static_cast<int64_t>(I))>()...};
}

// Looks n up in a table built once per enum at compile time. The index is n + 16, so -16 reads
// entry 0, 3 reads entry 19 and 511 reads the last entry, 527.
template <typename E>
bool IsNamedValue(int64_t n) {
    using U = std::underlying_type_t<E>;
    if (n < kEnumLowest || n >= kEnumLowest + kEnumCount) return false;
    // Keeps out numbers the underlying type cannot hold. With uint8_t, 300 would become 44 in the
    // cast and could be taken for another enumerator.
    if (n < static_cast<int64_t>(std::numeric_limits<U>::lowest()) ||
        n > static_cast<int64_t>(std::numeric_limits<U>::max()))
        return false;
    static constexpr auto table = EnumeratorTable<E>(std::make_index_sequence<kEnumCount>());
    return table[static_cast<size_t>(n - kEnumLowest)];
}

// Returns false when the JSON does not fit the field's type; the field is then unchanged.
template <typename T>
bool FromJson(const Json& j, T& out) {
    try {
        // bool must be tested before the integral branch, since it is an integral type too and
        // would then accept numbers.
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            // 2.9 is no int and 3e9 no int32: refused, never cut down to something else.
            int64_t n = 0;
            // For uint8_t, -1 fails the lower bound and 300 the upper one. The upper test compares
            // as unsigned so that the maximum of uint64_t does not turn negative, and n > 0 keeps
            // negative numbers out of that cast.
            if (!WholeNumber(j, n) || n < static_cast<int64_t>(std::numeric_limits<T>::lowest()) ||
                (n > 0 && static_cast<uint64_t>(n) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
                return false;
            out = static_cast<T>(n);
        } else if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            if (!FiniteNumber(j, d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(d);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return false;
            out = j.get<std::string>();
        } else if constexpr (std::is_enum_v<T>) {
            int64_t n = 0;
            if (!WholeNumber(j, n) || !IsNamedValue<T>(n)) return false;
            out = static_cast<T>(n);
        } else if constexpr (std::is_same_v<T, Vector2>) {
            float v[2];
            if (!Floats(j, 2, 2, v)) return false;
            out = {v[0], v[1]};
        } else if constexpr (std::is_same_v<T, Vector3>) {
            float v[3];
            if (!Floats(j, 3, 3, v)) return false;
            out = {v[0], v[1], v[2]};
        } else if constexpr (std::is_same_v<T, Quaternion>) {
            float v[4];
            if (!Floats(j, 4, 4, v)) return false;
            out = {v[0], v[1], v[2], v[3]};
        } else if constexpr (std::is_same_v<T, Color>) {
            // Alpha starts at 1, so [1, 0, 0] gives opaque red; Floats leaves the fourth entry
            // alone when only three are given.
            float v[4] = {0, 0, 0, 1};
            if (!Floats(j, 3, 4, v)) return false;
            out = {v[0], v[1], v[2], v[3]};
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return false;
            // Filled aside and moved in at the end, so [1, "x"] read as a list of ints leaves
            // `out` as it was instead of half replaced.
            T tmp;
            for (const auto& e : j) {
                typename T::value_type v{};
                if (!FromJson(e, v)) return false;
                tmp.push_back(std::move(v));
            }
            out = std::move(tmp);
        } else {
            return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace codec

namespace detail {
// References and const are stripped first, so const std::string& is reported as "string". Enums
// are reported as "int" because they travel as numbers.
template <typename A>
std::string ArgTypeName() {
    using T = std::decay_t<A>;
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return "int";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_same_v<T, Vector2>)
        return "vector2";
    else if constexpr (std::is_same_v<T, Vector3>)
        return "vector3";
    else
        return "value";
}

// The count is checked before any args[I] is read. Conversion stops at the first argument that
// fails, and the method is then not called at all. A void method answers with JSON null.
template <typename C, typename R, typename... A, size_t... I>
Json CallWith(C& obj, R (C::*fn)(A...), const Json& args, std::index_sequence<I...>) {
    if (!args.is_array() || args.size() != sizeof...(A))
        throw std::invalid_argument("expected " + std::to_string(sizeof...(A)) + " argument(s)");
    // Holds decayed copies, so a parameter taken by reference binds to a value that lives until
    // the call returns. Each argument type must therefore be default constructible.
    std::tuple<std::decay_t<A>...> vals;
    bool ok = true;
    ((ok = ok && codec::FromJson(args[I], std::get<I>(vals))), ...);
    if (!ok) throw std::invalid_argument("argument of the wrong type");
    if constexpr (std::is_void_v<R>) {
        (obj.*fn)(std::get<I>(vals)...);
        return nullptr;
    } else {
        return codec::ToJson((obj.*fn)(std::get<I>(vals)...));
    }
}
}  // namespace detail

// C may be a base of T that declares the member. The lambdas cast without a check, so an entry may
// only be used on a component that really is a T. remap is set just for a Ref or a vector of Refs
// and stays empty for other fields.
template <typename T>
template <typename F, typename C>
Reflector<T>& Reflector<T>::field(const std::string& name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.get = [member](const Component& c) { return codec::ToJson(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Json& j) { return codec::FromJson(j, static_cast<T&>(c).*member); };
    if constexpr (codec::IsRef<F>::value) {
        f.remap = [member](Component& c, const RemapFn& fn) { RemapRef(static_cast<T&>(c).*member, fn); };
    } else if constexpr (codec::IsVector<F>::value) {
        if constexpr (codec::IsRef<typename F::value_type>::value)
            f.remap = [member](Component& c, const RemapFn& fn) {
                for (auto& r : static_cast<T&>(c).*member) RemapRef(r, fn);
            };
    }
    info_.fields.push_back(std::move(f));
    return *this;
}

template <typename T>
template <typename R, typename C, typename... A>
Reflector<T>& Reflector<T>::method(const std::string& name, R (C::*fn)(A...)) {
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo m;
    m.name = name;
    (m.argTypes.push_back(detail::ArgTypeName<A>()), ...);
    m.invoke = [fn](Component& c, const Json& args) {
        // Goes down to T and then up to C, because C may be a base of T that is unrelated to
        // Component and cannot be reached from it directly.
        return detail::CallWith(static_cast<C&>(static_cast<T&>(c)), fn, args, std::index_sequence_for<A...>{});
    };
    info_.methods.push_back(std::move(m));
    return *this;
}

// An empty or dead reference is left alone, as is one for which fn returns null or the same
// object. If the replacement is not an X, the cast fails and the reference becomes null.
template <typename T>
template <typename X>
void Reflector<T>::RemapRef(Ref<X>& r, const RemapFn& fn) {
    X* p = r.get();
    if (!p) return;
    Object* mapped = fn(static_cast<Object*>(p));
    if (mapped && mapped != p) r = Ref<X>(dynamic_cast<X*>(mapped));
}

}  // namespace engine
