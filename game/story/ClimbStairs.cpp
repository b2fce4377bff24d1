#include "game/story/ClimbStairs.h"

#include "engine/core/Debug.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/story/Platform.h"

namespace game {

using engine::Vector3;

void ClimbStairs::Reflect(engine::Reflector<ClimbStairs>& r) {
    r.field("rigidBody", &ClimbStairs::rigidBody)
        .field("stepRayUpper", &ClimbStairs::stepRayUpper)
        .field("stepRayLower", &ClimbStairs::stepRayLower)
        .field("stepHeight", &ClimbStairs::stepHeight)
        .field("stepSmooth", &ClimbStairs::stepSmooth)
        .field("rayRange", &ClimbStairs::rayRange);
}

void ClimbStairs::Awake() {
    rigidBody = GetComponent<engine::Rigidbody>();
    if (auto* upper = stepRayUpper.get()) {
        Vector3 p = upper->transform().position();
        p.y = stepHeight;
        upper->transform().SetPosition(p);
    }
}

void ClimbStairs::FixedUpdate() {
    auto* lower = stepRayLower.get();
    auto* body = rigidBody.get();
    if (!lower || !body) return;
    // A body frozen for a cutscene stands on its mark: the chair or bed under it is no step to walk up.
    if (body->isKinematic) return;
    platform::RayHit hit;
    const auto& t = lower->transform();
    if (!platform::Raycast(t.position(), t.forward(), rayRange, platform::DefaultRaycastLayers(), true, hit)) return;
    // Something as high as the upper mark is a wall, not a step: lifting there would walk the body up the wall.
    if (auto* upper = stepRayUpper.get()) {
        const auto& u = upper->transform();
        platform::RayHit above;
        if (platform::Raycast(u.position(), u.forward(), rayRange, platform::DefaultRaycastLayers(), true, above))
            return;
    }
    body->MovePosition(body->position() + Vector3{0, stepHeight * engine::Time::fixedDeltaTime(), 0});
    engine::Debug::Log("Ray touching");
}

}  // namespace game
