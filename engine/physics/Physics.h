#pragma once
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btActionInterface;
class btCollisionShape;

namespace engine {

// What a ray met.
struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    Ref<Collider> collider;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    // The hit collider's Transform (null when nothing was hit or it is gone).
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// The physics of one engine: a Bullet world stepped after the components' FixedUpdate, then the trigger events.
class PhysicsWorld : public Subsystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    void OnFixedStep(float fixedDeltaTime) override;
    void OnComponentDisabling(Component& c) override;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool includeTriggers,
                 RaycastHit& hit);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                       bool includeTriggers);
    // Colliders whose shape overlaps the sphere, in no particular order.
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, bool includeTriggers);

    // Brings every collider and body in line with its Transform without stepping (rays right after a move).
    void SyncTransforms();

    // Trigger pairs overlapping after the last step (tests and tools).
    size_t triggerPairCount() const { return pairs_.size(); }
    bool AreTouching(const Collider& a, const Collider& b) const;

    // --- used by the components ---
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);

private:
    // The raycast vehicle rides on the world as an action; an action tied to a body leaves with that body.
    friend class RaycastVehicle;
    btDiscreteDynamicsWorld* bulletWorld() const { return world_.get(); }
    void AddAction(Rigidbody& body, btActionInterface* action);
    void RemoveAction(btActionInterface* action);

    struct Pair {
        Collider* a;
        Collider* b;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    static Pair MakePair(Collider* x, Collider* y) { return x < y ? Pair{x, y} : Pair{y, x}; }

    void PlaceOwnObject(Collider& c, bool force);
    void RebuildCompound(Rigidbody& b);
    void ApplyBodySettings(Rigidbody& b);
    void SyncBodyFromTransform(Rigidbody& b);
    void WriteBack(Rigidbody& b);
    void AttachCollider(Collider& c);
    void DetachCollider(Collider& c);
    void UpdateTriggers();
    void SendTrigger(bool enter, Collider& self, Collider& other);
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    bool Passes(const Collider& c, int layerMask, bool includeTriggers) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btCollisionShape> emptyShape_;
    Vector3 gravity_{0, -9.81f, 0};

    std::vector<Collider*> colliders_;  // registered, in registration order
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> triggers_;
    std::set<Pair> pairs_;
    std::vector<std::pair<Rigidbody*, btActionInterface*>> actions_;
    bool stepping_ = false;
};

// The running engine's physics.
class Physics {
public:
    static constexpr int DefaultRaycastLayers = ~(1 << 2);  // all but "Ignore Raycast"
    static constexpr int AllLayers = ~0;
    // Longest ray the world casts; longer (or infinite) lengths are cut to this.
    static constexpr float kMaxRayLength = 100000.0f;

    // The world of the current engine; made and added to it on first use.
    static PhysicsWorld& world();
    static PhysicsWorld* worldIfAny();

    static Vector3 gravity() { return world().gravity(); }
    static void SetGravity(Vector3 g) { world().SetGravity(g); }

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool includeTriggers,
                        RaycastHit& hit) {
        return world().Raycast(origin, direction, maxDistance, layerMask, includeTriggers, hit);
    }
    // Trigger volumes count unless told otherwise.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kMaxRayLength,
                        int layerMask = DefaultRaycastLayers, bool includeTriggers = true) {
        return world().Raycast(origin, direction, maxDistance, layerMask, includeTriggers, hit);
    }
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kMaxRayLength,
                        int layerMask = DefaultRaycastLayers, bool includeTriggers = true) {
        RaycastHit h;
        return world().Raycast(origin, direction, maxDistance, layerMask, includeTriggers, h);
    }
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kMaxRayLength,
                                              int layerMask = DefaultRaycastLayers, bool includeTriggers = true) {
        return world().RaycastAll(origin, direction, maxDistance, layerMask, includeTriggers);
    }
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                                bool includeTriggers = true) {
        return world().OverlapSphere(center, radius, layerMask, includeTriggers);
    }
    static void SyncTransforms() { world().SyncTransforms(); }
};

}  // namespace engine
