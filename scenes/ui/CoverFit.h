#pragma once
#include "engine/scene/Component.h"

namespace scenes {

// Sizes a picture so that it covers its parent at any screen shape, keeping its own shape: a wide screen crops
// its top and bottom, a tall one its sides, and no band of the background ever shows beside the art.
class CoverFit : public engine::Component {
    DV_COMPONENT(CoverFit)
public:
    float aspect = 16.0f / 9.0f;  // the picture's width over its height

    void OnEnable() override;
    void LateUpdate() override;
    void Fit();

    static void Reflect(engine::Reflector<CoverFit>& r);
};

}  // namespace scenes
