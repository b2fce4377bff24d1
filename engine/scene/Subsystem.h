#pragma once

namespace engine {

class Component;

// A part of the engine that takes part in the frame beside the components (physics, animation, rendering).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnInput() {}                               // after the frame's input, before the fixed steps
    virtual void OnFixedStep(float /*fixedDeltaTime*/) {}   // after the components' FixedUpdate
    virtual void OnAnimate(float /*deltaTime*/) {}          // after LateUpdate: animation and the IK pass
    virtual void OnRender() {}                              // after animation
    virtual void OnSceneLoaded() {}                         // after a scene's Awake/OnEnable
    virtual void OnComponentEnabled(Component& /*c*/) {}    // a component is enabled on an active object
    virtual void OnComponentDisabling(Component& /*c*/) {}  // a component leaves (deactivated or destroyed)
};

}  // namespace engine
