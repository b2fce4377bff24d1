#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace scenes {

// The one line that tells how to take a piece out of the strip of loose pieces and put one back: shown the first
// time the strip is on screen, until the player has done either once. The preference "StripHintSeen" remembers that
// for good. Lives on an object that stays active, so that it can show a hidden line.
//
// The line lies in a row of its own over the strip, `room`, which the table's fit keeps clear of the picture while
// the row is active: from the scene's build until the player has used the strip once.
class StripHint : public engine::Component {
    DV_COMPONENT(StripHint)
public:
    static constexpr const char* kKey = "StripHintSeen";
    engine::Ref<engine::GameObject> line;
    engine::Ref<engine::GameObject> room;  // made active by the scene's build only while the hint is still to be seen
    // The line's text: set in the largest of `fontSizes` (largest first) that fits the screen's width.
    engine::Ref<engine::Text> label;
    std::vector<int> fontSizes;

    void Start() override;
    void Update() override;

    static void Reflect(engine::Reflector<StripHint>& r);

private:
    void FitLabel();
    // The strip's count of uses when the line first showed; below 0: not shown yet.
    int usesAtShow_ = -1;
    bool seen_ = false;
};

}  // namespace scenes
