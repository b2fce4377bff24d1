/*
 * Samples a light at chosen world points through Attenuation and tests boxes against it through
 * Affects, with the light's place and direction taken from its object's transform. The last test
 * writes fields through their registered type entries and reads the results back from the
 * component.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Light.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

using namespace engine;

namespace {

TEST(Light, PointFalloffReachesZeroAtTheRange) {
    Engine engine;
    auto* light = engine.CreateObject("Lamp")->AddComponent<Light>();
    light->lightType = LightType::Point;
    light->range = 4;
    light->transform().SetPosition({1, 2, 3});
    EXPECT_NEAR(light->Attenuation({1, 2, 3}), 1.0f, 1e-6);
    // Starts above the full strength of 1 so that the strict comparison also holds at d = 0. Steps
    // of 0.25 are exact in binary, so the loop does reach d = 4.
    float previous = 2;
    for (float d = 0; d <= 4.0f; d += 0.25f) {
        float a = light->Attenuation({1 + d, 2, 3});
        EXPECT_LT(a, previous) << d;
        EXPECT_GE(a, 0) << d;
        previous = a;
    }
    EXPECT_EQ(light->Attenuation({5, 2, 3}), 0.0f);
    EXPECT_EQ(light->Attenuation({9, 2, 3}), 0.0f);
    EXPECT_TRUE(light->Affects(Bounds({1, 2, 6.5f}, {1, 1, 1})));  // nearest face 3 units away
    // The box is 1 wide, so its near face is at z = 7.5, which is 4.5 from the lamp and beyond the
    // range of 4.
    EXPECT_FALSE(light->Affects(Bounds({1, 2, 8.0f}, {1, 1, 1})));
    light->lightType = LightType::Directional;
    EXPECT_EQ(light->Attenuation({100, 0, 0}), 1.0f);
    EXPECT_TRUE(light->Affects(Bounds({100, 0, 0}, {1, 1, 1})));
}

TEST(Light, SpotConeIsFullInsideAndDarkOutside) {
    Engine engine;
    auto* light = engine.CreateObject("Spot")->AddComponent<Light>();
    light->lightType = LightType::Spot;
    light->range = 10;
    // Both angles are full cone widths: the light fades between 15 and 30 degrees off the axis, so
    // 10 is full, 22.5 partial and 31 dark.
    light->spotAngle = 60;
    light->innerSpotAngle = 30;
    light->transform().SetRotation(Quaternion::Euler(90, 0, 0));  // pointing down
    // Every sample lies 2 units from the lamp at the origin, so differences between them come from
    // the angle alone.
    auto at = [](float degreesOffAxis) {
        float r = degreesOffAxis * Mathf::Deg2Rad;
        return Vector3{std::sin(r) * 2, -std::cos(r) * 2, 0};
    };
    const float onAxis = light->Attenuation(at(0));
    EXPECT_GT(onAxis, 0);
    EXPECT_NEAR(light->Attenuation(at(10)), onAxis, 1e-5);  // inside the inner cone: only distance counts
    float edge = light->Attenuation(at(22.5f));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, onAxis);
    EXPECT_EQ(light->Attenuation(at(31)), 0.0f);
    EXPECT_EQ(light->Attenuation({0, 2, 0}), 0.0f);  // behind it
}

TEST(Light, FieldsAreRegistered) {
    Engine engine;
    auto* light = engine.CreateObject("Sun")->AddComponent<Light>();
    const auto& type = TypeOf<Light>();
    ASSERT_NE(type.Field("castsShadows"), nullptr);
    EXPECT_TRUE(type.Field("type")->set(*light, 2));
    // Three numbers are enough for a colour; alpha ends up as 1.
    EXPECT_TRUE(type.Field("color")->set(*light, Json::array({1, 0.5, 0.25})));
    EXPECT_EQ(light->lightType, LightType::Spot);
    EXPECT_EQ(light->color, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(TypeRegistry::Find("Light"), &type);
}

}  // namespace
