#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

// The line across the top of every screen that tells the player their progress is not being saved (a full disk,
// a read-only store). It shows while the store reports a problem and goes away once writes are saved again.
class SaveProblemNotice : public engine::Component {
    DV_COMPONENT(SaveProblemNotice)
public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> label;

    void Update() override;

    // "Progress cannot be saved: the disk is full."
    static std::string NoticeText(const std::string& problem);

    static void Reflect(engine::Reflector<SaveProblemNotice>& r);

private:
    std::string shown_;
};

}  // namespace game
