/*
 * Passes the first dropped path to the create panel as its address and only then has it generate
 * the puzzle; without a drop or a panel, nothing happens.
 */
#include "scenes/PictureDrop.h"

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflection.h"

namespace scenes {

void PictureDrop::Reflect(engine::Reflector<PictureDrop>& r) {
    r.field("panel", &PictureDrop::panel);
}

void PictureDrop::Update() {
    const auto& dropped = engine::Input::droppedFiles();
    if (dropped.empty()) return;
    auto* p = panel.get();
    if (!p) return;
    if (dropped.size() > 1)
        engine::Debug::Log("Several files were dropped; the first makes the puzzle: " + dropped.front());
    p->SetAddress(dropped.front());
    p->Generate();
}

}  // namespace scenes
