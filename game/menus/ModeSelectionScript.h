#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// The mode-choice panel: stores the chosen mode and leads, through an ad-loading panel, to the level list.
class ModeSelectionScript : public engine::Component {
    DV_COMPONENT(ModeSelectionScript)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    ObjectRef modeSelection;
    ObjectRef puzzleModeLevels;
    ObjectRef storyModeLevels;
    ObjectRef levelSelection;
    ObjectRef adLoadingPanel;

    void storyModeSelect();
    void puzzleModeSelect();
    void ModeClosedFunc();

    static void Reflect(engine::Reflector<ModeSelectionScript>& r);
};

}  // namespace game
