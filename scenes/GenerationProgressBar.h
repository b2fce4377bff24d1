#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"

namespace scenes {

// The bar on screen while a puzzle is cut over several frames: shows `panel` while `generator` works, fills `fill`
// as far as the cut has come and says so in `label`, and hides the panel when the puzzle is ready. Lives on an
// object that stays active, so that it can show a hidden panel.
class GenerationProgressBar : public engine::Component {
    DV_COMPONENT(GenerationProgressBar)
public:
    engine::Ref<game::PuzzleGenerator_Runtime> generator;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> label;

    void Update() override;
    // "Cutting 10000 pieces: 42%".
    static std::string Caption(int _pieces, float _progress);

    static void Reflect(engine::Reflector<GenerationProgressBar>& r);
};

}  // namespace scenes
