#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace scenes {

// The one line that tells how to turn a piece, on the first level whose pieces come turned: shown while that level
// is played, gone after the player's first turn (or once the puzzle is over). Lives on an object that stays active,
// so that it can show a hidden line.
class TurnHint : public engine::Component {
    DV_COMPONENT(TurnHint)
public:
    engine::Ref<engine::GameObject> line;
    // The level (zero-based) that shows the line; -1: none.
    int firstTurnedLevel = -1;

    void Update() override;

    static void Reflect(engine::Reflector<TurnHint>& r);

private:
    bool turned_ = false;
};

}  // namespace scenes
