#pragma once
#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

// A light in the scene. A directional light shines along its object's forward (+z) everywhere; point and spot
// lights sit at the object and reach `range` units, a spot along its forward inside a cone.
class Light : public Component {
    DV_COMPONENT(Light)
public:
    LightType lightType = LightType::Directional;  // registered as "type"
    Color color = Color::white();                  // linear
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;       // full angle of the cone's outer edge, degrees
    float innerSpotAngle = 20.0f;  // full angle inside which the spot is at full strength
    bool castsShadows = false;
    float shadowStrength = 1.0f;  // 0 no darkening .. 1 full shadow

    Vector3 position() const;
    Vector3 direction() const;
    // How much of the light reaches a world point, 0..1, before the intensity: the distance falloff (smooth to 0
    // at the range) times the spot cone. The reference the renderers' shaders follow.
    float Attenuation(Vector3 worldPoint) const;
    // True when the light can reach some point of the world box (always for a directional light).
    bool Affects(const Bounds& worldBox) const;

    static void Reflect(Reflector<Light>& r);
};

}  // namespace engine
