#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace scenes {

// Shows another label's text after a prefix (the win card's "Time 0:1:23" from the HUD's play time), so that a
// panel can repeat what the game writes elsewhere without the game knowing.
class MirrorText : public engine::Component {
    DV_COMPONENT(MirrorText)
public:
    engine::Ref<engine::Text> source;
    std::string prefix;

    void OnEnable() override { Copy(); }
    void Update() override { Copy(); }

    static void Reflect(engine::Reflector<MirrorText>& r);

private:
    void Copy();
};

}  // namespace scenes
