// A skinned character walking: a humanoid rig posed by the Animator's walk clip, and a body made in code that is
// skinned to the rig's bones (a SkinnedMeshRenderer), so the limbs seen are the limbs animated.
#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "examples/ExampleRunner.h"
#include "packages/character/HumanoidBody.h"

using namespace engine;
using packages::character::HumanoidBody;

namespace {

// Walks its object round a circle, facing the way it goes.
class WalkInCircle : public Component {
    DV_COMPONENT(WalkInCircle)
public:
    float radius = 2.0f, speed = 1.2f;  // metres, metres a second
    void Update() override {
        angle_ += speed / radius * Time::deltaTime();
        Vector3 at{std::cos(angle_) * radius, 0, std::sin(angle_) * radius};
        Vector3 ahead{-std::sin(angle_), 0, std::cos(angle_)};
        transform().SetPosition(at);
        transform().SetRotation(Quaternion::LookRotation(ahead));
    }

private:
    float angle_ = 0;
};

void Build() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 3.5f, -6});
    cam->transform().LookAt({0, 0.8f, 0});
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(55, -20, 0));
    sun->AddComponent<Light>()->castsShadows = true;
    GameObject* floor = GameObject::Create("Floor");
    auto* ground = floor->AddComponent<MeshRenderer>();
    ground->mesh = MeshRenderer::Primitive(PrimitiveType::Plane);
    ground->SetMaterial(Material::Create("Grass", {0.45f, 0.65f, 0.35f, 1}));

    GameObject* walker = GameObject::Create("Walker");
    auto* animator = walker->AddComponent<Animator>();
    HumanoidRig::Build(*walker, 1.7f);
    animator->SetBool(Animator::kWalk, true);
    animator->SetFloat("Speed", 1.2f);
    walker->AddComponent<WalkInCircle>();
    GameObject* body = GameObject::Create("Body", &walker->transform());
    HumanoidBody::Attach(
        *body, walker->transform(), HumanoidBody::BodyMesh(walker->transform(), body->transform()),
        {Material::Create("Shirt", {0.9f, 0.55f, 0.2f, 1}), Material::Create("Trousers", {0.2f, 0.25f, 0.45f, 1}),
         Material::Create("Skin", {0.96f, 0.8f, 0.66f, 1})});
}

}  // namespace

int main(int argc, char** argv) {
    return examples::Run(argc, argv, "Skinned walk", Build);
}
