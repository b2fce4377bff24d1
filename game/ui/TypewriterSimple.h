#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace game {

// Types fullText into the label on the same object, one character per typingSpeed seconds, after whatever the
// label already shows.
class TypewriterSimple : public engine::Component {
    DV_COMPONENT(TypewriterSimple)
public:
    float typingSpeed = 0.05f;  // seconds per character
    std::string fullText;
    engine::Ref<engine::Text> displayText;

    void Start() override;
    engine::Sequence TypeText();

    static void Reflect(engine::Reflector<TypewriterSimple>& r);
};

}  // namespace game
