// A lit scene with a shadow: a box on a floor under the sun, with a warm lamp beside it.
// The sun is a directional Light that casts shadows; the lamp is a point Light with a range.
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "examples/ExampleRunner.h"

using namespace engine;

namespace {

GameObject* Solid(const char* name, PrimitiveType shape, Vector3 at, Vector3 size, Color color, float roughness) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    go->transform().SetLocalScale(size);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = MeshRenderer::Primitive(shape);
    auto material = Material::Create(name, color);
    material->roughness = roughness;
    r->SetMaterial(material);
    return go;
}

void Build() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 3, -6});
    cam->transform().LookAt({0, 0.5f, 0});
    cam->AddComponent<Camera>()->backgroundColor = {0.55f, 0.7f, 0.9f, 1};

    Solid("Floor", PrimitiveType::Plane, {0, 0, 0}, {1, 1, 1}, {0.8f, 0.8f, 0.78f, 1}, 0.9f);
    Solid("Box", PrimitiveType::Cube, {0, 0.5f, 0}, {1, 1, 1}, {0.85f, 0.25f, 0.2f, 1}, 0.5f);
    Solid("Ball", PrimitiveType::Sphere, {1.6f, 0.4f, 0.8f}, {0.8f, 0.8f, 0.8f}, {0.3f, 0.5f, 0.9f, 1}, 0.2f);

    // the sun: high behind the camera's left shoulder, so the box's shadow falls to the right and away
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(50, 30, 0));
    auto* light = sun->AddComponent<Light>();
    light->lightType = LightType::Directional;
    light->intensity = 1.2f;
    light->castsShadows = true;

    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform().SetPosition({-1.5f, 1.2f, -0.5f});
    auto* point = lamp->AddComponent<Light>();
    point->lightType = LightType::Point;
    point->color = {1, 0.75f, 0.45f, 1};
    point->intensity = 2;
    point->range = 4;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::Run(argc, argv, "Lit scene", Build);
}
