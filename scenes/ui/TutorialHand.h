#pragma once
#include "engine/scene/Component.h"

namespace game {
class GameController;
}

namespace scenes {

// The puzzle's first-level hint: the hand drags a loose piece to its place, over and over, until the player has
// put a piece home once; then it hides for good. It lives on the hand's own image, anchored at the canvas's lower
// left corner, and finds the piece through the level being played.
class TutorialHand : public engine::Component {
    DV_COMPONENT(TutorialHand)
public:
    static constexpr float kLoop = 1.8f;  // seconds a drag takes, with a rest at each end

    void OnEnable() override;
    void Update() override;
    // Where in its loop the hand is: 0 over the piece, 1 over its place.
    float progress() const { return progress_; }

    static void Reflect(engine::Reflector<TutorialHand>& r);

private:
    static game::GameController* Current();
    int startPieces_ = -1;
    float clock_ = 0, progress_ = 0;
};

}  // namespace scenes
