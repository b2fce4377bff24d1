#pragma once
#include <memory>
#include <vector>

#include "engine/graphics/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

namespace game {

// Flips an image through its pictures, one every changeInterval seconds, and leaves the scene after the last.
class PopUpImageScript : public engine::Component {
    DV_COMPONENT(PopUpImageScript)
public:
    engine::Ref<engine::Image> popUpImage;
    std::vector<std::shared_ptr<engine::Sprite>> popUpSprites;
    float timer = 0.0f;
    float changeInterval = 1.0f;
    int currentIndex = 0;  // the scene shows picture 0 to begin with

    void Update() override;
    void changeSprite();

    static void Reflect(engine::Reflector<PopUpImageScript>& r);

private:
    void Show(int index);
};

}  // namespace game
