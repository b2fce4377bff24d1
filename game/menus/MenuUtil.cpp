/*
 * Helpers shared by the menu classes for scene objects, coin labels and clothes. They hold no
 * state, and a missing object or bad index ends in a warning, a null or a default instead of a
 * crash.
 */
#include "game/menus/MenuUtil.h"

#include <charconv>

#include "engine/core/Debug.h"
#include "engine/core/Mathf.h"

namespace game::menu_util {

void SetShown(const ObjectRef& o, bool on, const char* owner, const char* field) {
    if (!o) {
        engine::Debug::LogWarning(std::string(owner) + ": " + field + " is not set in the scene.");
        return;
    }
    o->SetActive(on);
}

bool IsUp(const ObjectRef& o) {
    return o && o->activeInHierarchy();
}

// The leading blanks are skipped by hand because from_chars does not skip them. Parsing stops at
// the first non-digit, so " 250 coins" gives 250; text without a leading number, or one too big
// for int, gives 0.
int ShownNumber(const engine::Text& label) {
    const std::string s = label.plainText();
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return 0;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data() + b, s.data() + s.size(), v);
    (void)p;
    return ec == std::errc() ? v : 0;
}

// The difference is taken in double so that distant int values cannot overflow. From 500 to 800 at
// 0.25 gives 575.
int CountUpValue(int from, int to, float t) {
    const double f = engine::Mathf::Clamp01(t);
    return engine::Mathf::RoundToInt(static_cast<float>(from + (static_cast<double>(to) - from) * f));
}

void Play(const engine::Ref<engine::AudioSource>& sound) {
    if (sound) sound->Play();
}

void Dress(const std::shared_ptr<engine::Material>& material, const std::vector<std::shared_ptr<engine::Texture>>& list,
           int index, const char* owner, const char* what) {
    if (!material) {
        engine::Debug::LogWarning(std::string(owner) + ": no material to put the " + what + " on.");
        return;
    }
    // An empty slot is treated like an index outside the list: the material is left untouched.
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) {
        engine::Debug::LogWarning(std::string(owner) + ": there is no " + what + " number " + std::to_string(index) +
                                  "; the character keeps what it wears.");
        return;
    }
    material->SetTexture("_MainTex", list[index]);
    material->SetTexture("_DetailAlbedoMap", list[index]);
}

// The pointer returned does not own the object, and callers must test it for null.
engine::GameObject* Entry(const std::vector<ObjectRef>& list, int index, const char* owner, const char* what) {
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) {
        engine::Debug::LogWarning(std::string(owner) + ": there is no " + what + " number " + std::to_string(index) +
                                  ".");
        return nullptr;
    }
    return list[index].get();
}

}  // namespace game::menu_util
