#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "scenes/CreatePuzzlePanel.h"

namespace scenes {

// A picture file dropped on the window becomes a puzzle: the create panel cuts it with its sliders' rows and
// columns, as if its path had been given as the location. Only the first of several files dropped at once is
// taken. Lives on an object that stays active, so that drops count while the panel is closed.
class PictureDrop : public engine::Component {
    DV_COMPONENT(PictureDrop)
public:
    engine::Ref<CreatePuzzlePanel> panel;

    void Update() override;

    static void Reflect(engine::Reflector<PictureDrop>& r);
};

}  // namespace scenes
