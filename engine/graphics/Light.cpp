/*
 * Registers a light's settings and works out how much of it reaches a point, or whether it can
 * reach a box. Attenuation multiplies a distance falloff by a spot cone; Affects is the coarser
 * test. Both shut out a distance equal to the range, so they agree at its edge.
 */
#include "engine/graphics/Light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"

namespace engine {

void Light::Reflect(Reflector<Light>& r) {
    r.field("type", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("innerSpotAngle", &Light::innerSpotAngle)
        .field("castsShadows", &Light::castsShadows)
        .field("shadowStrength", &Light::shadowStrength);
}

Vector3 Light::position() const {
    return transform().position();
}

Vector3 Light::direction() const {
    return transform().forward();
}

float Light::Attenuation(Vector3 p) const {
    if (lightType == LightType::Directional) return 1.0f;
    if (range <= 0) return 0.0f;
    Vector3 d = p - position();
    float dist = d.magnitude();
    if (dist >= range) return 0.0f;
    // inverse square, windowed so that it reaches 0 exactly at the range
    float x = dist / range;
    // At half the range x is 0.5, the window 0.9375 and the falloff 0.879 / 7.25 = 0.12.
    float window = Mathf::Clamp01(1.0f - x * x * x * x);
    float falloff = window * window / (1.0f + 25.0f * x * x);
    if (lightType == LightType::Point) return falloff;
    if (dist <= 1e-6f) return falloff;
    float cosAngle = Vector3::Dot(d / dist, direction());
    float cosOuter = std::cos(spotAngle * 0.5f * Mathf::Deg2Rad);
    float cosInner = std::cos(std::min(innerSpotAngle, spotAngle) * 0.5f * Mathf::Deg2Rad);
    // Equal angles leave no band to blend over, so the edge turns hard. With angles of 30 and 20,
    // a point 12.5 degrees off the axis gives 0.55, squared below to 0.30.
    float cone = cosInner - cosOuter > 1e-6f ? Mathf::Clamp01((cosAngle - cosOuter) / (cosInner - cosOuter))
                                             : (cosAngle >= cosOuter ? 1.0f : 0.0f);
    return falloff * cone * cone;
}

bool Light::Affects(const Bounds& box) const {
    if (lightType == LightType::Directional) return true;
    // distance from the light to the nearest point of the box; a spot's cone is not tested (a cheap, safe answer)
    Vector3 p = position();
    // Clamping the position to the box gives its nearest point; from inside, the distance is 0.
    Vector3 nearest = Vector3::Min(Vector3::Max(p, box.min()), box.max());
    return Vector3::Distance(p, nearest) < range;
}

}  // namespace engine
