#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "game/ui/AnimationClip.h"

namespace game {

// Plays one clip on its object from the moment the object is shown; the clip can be swapped and the play time
// set (a dialog frozen at time scale 0 jumps its window to the end pose that way).
class ClipPlayer : public engine::Component {
    DV_COMPONENT(ClipPlayer)
public:
    std::shared_ptr<AnimationClip> clip;
    float time = 0.0f;  // play time in seconds, held at the clip's end

    void OnEnable() override { time = 0.0f; }
    void Update() override;
    void SetTime(float t) { time = t < 0 ? 0 : t; }

    static void Reflect(engine::Reflector<ClipPlayer>& r);
};

}  // namespace game
