#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

// What the chores share: showing a wired object, and handing an item over at a laundry or grocery place.
namespace game::chores {

void Show(const engine::Ref<engine::GameObject>& o, bool on);

// Hides the delivered item, shows the matching placed copy and, on the fourth delivery, reports the task and lights
// the next trigger; returns the new delivery count.
int Deliver(engine::GameObject* item, const std::string& tag, const std::vector<engine::Ref<engine::GameObject>>& shown,
            int delivered, const engine::Ref<engine::GameObject>& nextTrigger);

}  // namespace game::chores
