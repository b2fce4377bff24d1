#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/graphics/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace game::menu_util {

using ObjectRef = engine::Ref<engine::GameObject>;

// Shows or hides a scene-set object; an unset one is reported under the owner's and field's names and skipped.
void SetShown(const ObjectRef& o, bool on, const char* owner, const char* field);
// Whether a scene-set object is up in the scene (false when unset).
bool IsUp(const ObjectRef& o);
// The whole number a coin label shows; a label that shows no number counts as 0.
int ShownNumber(const engine::Text& label);
// One step of the one-second coin count: from `from` towards `to` at fraction t (clamped), halves to even.
int CountUpValue(int from, int to, float t);
void Play(const engine::Ref<engine::AudioSource>& sound);

// A shirt or hair style goes on as both the main and the detail texture of the material.
void Dress(const std::shared_ptr<engine::Material>& material, const std::vector<std::shared_ptr<engine::Texture>>& list,
           int index, const char* owner, const char* what);
// The entry `index` of a list of scene objects, or null when the index is outside it (reported).
engine::GameObject* Entry(const std::vector<ObjectRef>& list, int index, const char* owner, const char* what);

}  // namespace game::menu_util
