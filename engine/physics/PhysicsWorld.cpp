/*
 * Mirrors the engine's colliders and bodies in a Bullet world, steps it, reports trigger events
 * and answers ray and sphere queries. A solid, non-mesh collider under a registered body becomes a
 * child of that body's compound shape; other colliders get a collision object of their own. A
 * fixed step pushes Transforms into Bullet, steps, writes the poses of dynamic bodies back, then
 * compares the trigger pairs with those of the step before and calls the handlers. Queries made
 * outside the step push the Transforms first, so they see recent moves.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

namespace engine {

using namespace physics_detail;

namespace {

// Placement of a collider's shape centre in the world.
btTransform ShapeWorld(const Collider& c) {
    // No scale goes into this transform: CreateShape has already built it into the shape, and a
    // Bullet transform is used here for rotation and origin alone.
    const Transform& t = c.transform();
    Vector3 p = t.TransformPoint(c.localCenter());
    return ToBt(p, t.rotation());
}

// Pose of a member collider's object relative to its body's object: what the compound keeps.
void RelativePose(const Transform& member, const Transform& body, Vector3& pos, Quaternion& rot) {
    // Undoing the body's rotation expresses the offset in the body's own axes, so a child that
    // merely rides along keeps the same values however the body moves or turns.
    Quaternion inv = Quaternion::Inverse(body.rotation());
    pos = inv * (member.position() - body.position());
    rot = inv * member.rotation();
}

bool SamePose(Vector3 p0, Quaternion r0, Vector3 p1, Quaternion r1) {
    // The distance is squared, so 1e-10 allows about 1e-5 units. The absolute value is needed
    // because q and -q are the same rotation and give a dot product near -1.
    return (p0 - p1).sqrMagnitude() < 1e-10f && std::fabs(Quaternion::Dot(r0, r1)) > 1 - 1e-7f;
}
}  // namespace

PhysicsWorld* Physics::worldIfAny() {
    if (!Engine::hasCurrent()) return nullptr;
    return Engine::current().GetSubsystem<PhysicsWorld>();
}

PhysicsWorld& Physics::world() {
    Engine& e = Engine::current();
    if (auto* w = e.GetSubsystem<PhysicsWorld>()) return *w;
    auto w = std::make_shared<PhysicsWorld>();
    // The pointer is taken before the move, which leaves w empty.
    PhysicsWorld* raw = w.get();
    e.AddSubsystem(std::move(w));
    return *raw;
}

PhysicsWorld::PhysicsWorld() {
    // Each later object points at earlier ones. The members are declared in this same order, so
    // reverse destruction takes the world down before the solver, broadphase, dispatcher and
    // configuration it uses.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    emptyShape_ = std::make_unique<btEmptyShape>();
}

PhysicsWorld::~PhysicsWorld() {
    // Actions leave before the bodies they are tied to. Colliders go before bodies, so no body has
    // members left to turn into static shapes. Both loops run over copies because Unregister
    // erases from the lists.
    for (auto& [body, action] : actions_) world_->removeAction(action);
    actions_.clear();
    auto colliders = colliders_;
    for (auto* c : colliders) Unregister(*c);
    auto bodies = bodies_;
    for (auto* b : bodies) Unregister(*b);
}

void PhysicsWorld::SetGravity(Vector3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    // Bullet's world setter passes a new gravity on to active bodies only, so sleeping ones need
    // it set here.
    for (auto* b : bodies_)
        if (b->body_ && b->useGravity && !b->isKinematic) b->body_->setGravity(ToBt(g));
}

// ------------------------------------------------------------------------------------------------ membership

void PhysicsWorld::Register(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->Unregister(c);
    c.world_ = this;
    colliders_.push_back(&c);
    AttachCollider(c);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.world_ != this) return;
    // a collider leaving inside a volume: the other side hears the exit now (once only)
    std::vector<Collider*> others;
    // Pairs are erased before any handler runs, so a handler that unregisters something in turn
    // cannot cause the same exit twice. The leaving collider gets no call itself.
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->a == &c || it->b == &c) {
            others.push_back(it->a == &c ? it->b : it->a);
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    DetachCollider(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    // Cleared before the exits go out, so a handler that disables this collider again finds it
    // already outside the world.
    c.world_ = nullptr;
    for (auto* o : others)
        if (o->world_ == this) SendTrigger(false, *o, c);
}

void PhysicsWorld::OnComponentDisabling(Component& comp) {
    // exits must reach the other side before the collider's own OnDisable runs, while it still reads as itself
    if (auto* c = dynamic_cast<Collider*>(&comp)) {
        if (c->world_ != this) return;
        // With the pairs erased here, the Unregister that follows from OnDisable finds none and
        // sends no second exit.
        std::vector<Collider*> others;
        for (auto it = pairs_.begin(); it != pairs_.end();) {
            if (it->a == c || it->b == c) {
                others.push_back(it->a == c ? it->b : it->a);
                it = pairs_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto* o : others)
            if (o->world_ == this) SendTrigger(false, *o, *c);
    }
}

void PhysicsWorld::AttachCollider(Collider& c) {
    // Remembers which kind was built, so SyncTransforms can notice a later change of isTrigger.
    c.madeTrigger_ = c.isTrigger;
    Rigidbody* rb = c.attachedRigidbody();
    // The body may exist on the object without having joined the world yet. The collider then gets
    // its own object, and Register for the body moves it into the compound later.
    bool bodyReady = rb && rb->world_ == this && rb->body_;
    auto* mesh = dynamic_cast<MeshCollider*>(&c);
    if (bodyReady && !c.isTrigger && !mesh) {
        c.body_ = rb;
        c.inCompound_ = true;
        rb->colliders_.push_back(&c);
        RebuildCompound(*rb);
        return;
    }
    if (bodyReady && mesh && !rb->isKinematic)
        Debug::LogWarning("MeshCollider '" + c.name() + "' on a moving body stays where it is placed");
    Vector3 scale = c.transform().lossyScale();
    c.shape_ = c.CreateShape(scale);
    c.madeScale_ = scale;
    c.madeKey_ = c.ShapeKey();
    auto* o = new btCollisionObject();
    o->setCollisionShape(c.shape_);
    o->setUserPointer(&c);
    o->setFriction(c.friction);
    o->setRestitution(c.bounciness);
    int flags = o->getCollisionFlags();
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // An object under a body moves with it, so it is marked kinematic; without a body it is
    // static.
    flags |= rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setActivationState(DISABLE_DEACTIVATION);
    c.object_ = o;
    c.placed_ = false;
    // Placement comes before the object is added, so the broadphase box is made in the right spot.
    // It is forced because the new object still has no pose, whatever lastPos_ says.
    PlaceOwnObject(c, true);
    if (c.isTrigger) {
        // The trigger's mask names the query group alone, so it makes no contact pairs with bodies
        // during the step. UpdateTriggers finds its overlaps with contactTest instead.
        world_->addCollisionObject(o, kTriggerGroup, kQueryGroup);
        triggers_.push_back(&c);
    } else {
        world_->addCollisionObject(o, kStaticGroup, kBodyGroup | kQueryGroup);
    }
}

void PhysicsWorld::DetachCollider(Collider& c) {
    if (c.inCompound_ && c.body_) {
        Rigidbody* rb = c.body_;
        rb->colliders_.erase(std::remove(rb->colliders_.begin(), rb->colliders_.end(), &c), rb->colliders_.end());
        c.inCompound_ = false;
        c.body_ = nullptr;
        c.compoundIndex_ = -1;
        // The rebuild renumbers the remaining members and drops the old compound, which still
        // pointed at this collider's shape. That is why the shape is deleted only at the end.
        RebuildCompound(*rb);
    }
    if (c.object_) {
        world_->removeCollisionObject(c.object_);
        delete c.object_;
        c.object_ = nullptr;
        triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), &c), triggers_.end());
    }
    delete c.shape_;
    c.shape_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.world_ == this) return;
    // world_ and body_ must both be set before the collider loop below, since AttachCollider takes
    // a collider into the compound only when they are.
    b.world_ = this;
    bodies_.push_back(&b);
    b.compound_ = new btCompoundShape();
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound_, btVector3(1, 1, 1));
    b.body_ = new btRigidBody(info);
    // The null user pointer is how ColliderOf tells a body from a collider's own object, which
    // carries its Collider there.
    b.body_->setUserPointer(nullptr);
    b.body_->setWorldTransform(ToBt(b.transform().position(), b.transform().rotation()));
    b.body_->setInterpolationWorldTransform(b.body_->getWorldTransform());
    b.appliedKinematic_ = !b.isKinematic;  // forces the first ApplyBodySettings to set everything
    b.appliedMass_ = -1;
    // colliders that joined as static shapes move into the body
    for (auto* c : std::vector<Collider*>(colliders_)) {
        if (c->attachedRigidbody() != &b) continue;
        DetachCollider(*c);
        AttachCollider(*c);
    }
    // A body without solid colliders has not been put into the world by any AttachCollider call;
    // this one does it.
    RebuildCompound(b);
    // Values set before the body joined are applied after the rebuild, because the impulse needs
    // the mass and a kinematic body's velocities are zeroed there. The impulse follows the
    // velocity, which would overwrite it. Angular velocity is kept in degrees: 180 becomes about
    // 3.14 radians.
    if (b.hasPendingVelocity_) b.body_->setLinearVelocity(ToBt(b.pendingVelocity_));
    if (b.hasPendingAngular_) b.body_->setAngularVelocity(ToBt(b.pendingAngular_ * Mathf::Deg2Rad));
    if (b.pendingForce_.sqrMagnitude() > 0) b.body_->applyCentralForce(ToBt(b.pendingForce_));
    if (b.pendingImpulse_.sqrMagnitude() > 0) b.body_->applyCentralImpulse(ToBt(b.pendingImpulse_));
    b.hasPendingVelocity_ = b.hasPendingAngular_ = false;
    b.pendingForce_ = b.pendingImpulse_ = {};
    b.written_ = false;
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    if (b.world_ != this) return;
    // Actions tied to the body go first, so Bullet does not call one whose body has been deleted.
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (it->first == &b) {
            world_->removeAction(it->second);
            it = actions_.erase(it);
        } else {
            ++it;
        }
    }
    auto members = b.colliders_;
    world_->removeRigidBody(b.body_);
    for (auto* c : members) {
        c->inCompound_ = false;
        c->body_ = nullptr;
        c->compoundIndex_ = -1;
        delete c->shape_;
        c->shape_ = nullptr;
    }
    b.colliders_.clear();
    // colliders that stay active become static shapes; those leaving with the body are about to unregister
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    delete b.body_;
    delete b.compound_;
    b.body_ = nullptr;
    b.compound_ = nullptr;
    // Cleared before the members are attached again, so AttachCollider sees no ready body and
    // gives each of them an object of its own.
    b.world_ = nullptr;
    for (auto* c : members)
        if (c->world_ == this && c->gameObject().activeInHierarchy()) AttachCollider(*c);
    // triggers that rode on the body now stand still as static triggers
    for (auto* c : std::vector<Collider*>(colliders_))
        if (c->object_ && c->attachedRigidbody() == &b && c->gameObject().activeInHierarchy()) {
            DetachCollider(*c);
            AttachCollider(*c);
        }
}

void PhysicsWorld::AddAction(Rigidbody& body, btActionInterface* action) {
    // An action for a body outside this world is ignored without a message, so the body must be
    // registered first.
    if (!action || body.world_ != this) return;
    world_->addAction(action);
    actions_.emplace_back(&body, action);
}

void PhysicsWorld::RemoveAction(btActionInterface* action) {
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (it->second == action) {
            world_->removeAction(action);
            it = actions_.erase(it);
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------------------------------------ bodies

void PhysicsWorld::RebuildCompound(Rigidbody& b) {
    if (!b.body_) return;
    bool inWorld = b.body_->isInWorld();
    // The body leaves the world while its shape is swapped, which also drops contact pairs and the
    // broadphase box that belong to the old shape.
    if (inWorld) world_->removeRigidBody(b.body_);
    auto* old = b.compound_;
    for (auto* c : b.colliders_) {
        delete c->shape_;
        c->shape_ = nullptr;
    }
    b.compound_ = new btCompoundShape();
    btTransform bodyWorld = ToBt(b.transform().position(), b.transform().rotation());
    btTransform inv = bodyWorld.inverse();
    int i = 0;
    float friction = 0.6f, bounce = 0.0f;
    for (auto* c : b.colliders_) {
        Vector3 scale = c->transform().lossyScale();
        c->shape_ = c->CreateShape(scale);
        c->madeScale_ = scale;
        c->madeKey_ = c->ShapeKey();
        // Children are added in the order of colliders_, so a child index is also an index into
        // that list. ColliderOf depends on this to name the member that was hit.
        b.compound_->addChildShape(inv * ShapeWorld(*c), c->shape_);
        c->compoundIndex_ = i++;
        RelativePose(c->transform(), b.transform(), c->lastPos_, c->lastRot_);
        // A Bullet body has one friction and one restitution, so the last member wins: members
        // with friction 0.2 and then 0.9 give 0.9. Without members the values above remain.
        friction = c->friction;
        bounce = c->bounciness;
    }
    // a body without shapes still falls; an empty compound would give the broadphase an inside-out box
    if (b.colliders_.empty())
        b.body_->setCollisionShape(emptyShape_.get());
    else
        b.body_->setCollisionShape(b.compound_);
    b.body_->setFriction(friction);
    b.body_->setRestitution(bounce);
    // The old compound is deleted only after the body has been given its new shape. It does not
    // own its children, whose shapes were deleted above.
    delete old;
    b.shapeDirty_ = false;
    b.appliedMass_ = -1;  // inertia follows the new shape
    ApplyBodySettings(b);
    if (!b.body_->isInWorld()) world_->addRigidBody(b.body_, kBodyGroup, kBodyGroup | kStaticGroup | kQueryGroup);
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& b) {
    btRigidBody* rb = b.body_;
    bool kinematicChanged = b.appliedKinematic_ != b.isKinematic;
    bool massChanged = b.appliedMass_ != b.mass;
    // The applied values record what Bullet was last given, so calling this at every sync costs
    // little when nothing changed. The body is taken out and added again because Bullet sorts
    // bodies by these flags when they join.
    if (kinematicChanged || massChanged) {
        bool inWorld = rb->isInWorld();
        if (inWorld) world_->removeRigidBody(rb);
        int flags =
            rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.isKinematic) {
            rb->setMassProps(0, btVector3(0, 0, 0));
            // mass 0 marks the body static; a kinematic one must stay among the moving bodies to push others
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            // Bullet treats mass 0 as immovable, so zero and negative masses are raised to 1e-4
            // for a dynamic body.
            float m = b.mass > 1e-4f ? b.mass : 1e-4f;
            // Without child shapes there is nothing to compute inertia from, so a tenth of the
            // mass is used on each axis: mass 2 gives 0.2. Zero inertia would keep the body from
            // turning.
            btVector3 inertia(0, 0, 0);
            if (b.compound_ && b.compound_->getNumChildShapes() > 0)
                b.compound_->calculateLocalInertia(m, inertia);
            else
                inertia = btVector3(m, m, m) * 0.1;
            rb->setCollisionFlags(flags);
            rb->setMassProps(m, inertia);
            rb->updateInertiaTensor();
            // Forcing is needed when a body was kinematic: the plain setter does not leave the
            // DISABLE_DEACTIVATION state.
            rb->forceActivationState(ACTIVE_TAG);
            rb->activate(true);
        }
        b.appliedKinematic_ = b.isKinematic;
        b.appliedMass_ = b.mass;
        b.appliedGravity_ = !b.useGravity;  // re-apply after the flags changed
        b.appliedConstraints_ = -1;
        if (inWorld) world_->addRigidBody(rb, kBodyGroup, kBodyGroup | kStaticGroup | kQueryGroup);
        // Makes the next sync place the body from its Transform, even if that has not moved.
        b.written_ = false;
    }
    if (b.appliedGravity_ != b.useGravity) {
        if (b.useGravity) {
            rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(ToBt(gravity_));
        } else {
            // The flag stops the world from handing its gravity to the body; the zero vector
            // clears what the body already has. Either one alone would leave gravity working now
            // or bring it back later.
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
        b.appliedGravity_ = b.useGravity;
    }
    if (b.appliedConstraints_ != b.constraints) {
        int k = b.constraints;
        // A factor of 0 blocks motion on that axis: FreezePositionY alone gives (1, 0, 1), so the
        // body can slide but neither falls nor rises.
        rb->setLinearFactor(btVector3((k & RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                      (k & RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                      (k & RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
        rb->setAngularFactor(btVector3((k & RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                       (k & RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                       (k & RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
        b.appliedConstraints_ = b.constraints;
    }
    if (b.appliedDrag_ != b.drag || b.appliedAngularDrag_ != b.angularDrag) {
        // Bullet's damping is the share of velocity lost per second, so 1 is the most it can be; a
        // drag of 5 acts like 1.
        rb->setDamping(Mathf::Clamp01(b.drag), Mathf::Clamp01(b.angularDrag));
        b.appliedDrag_ = b.drag;
        b.appliedAngularDrag_ = b.angularDrag;
    }
}

void PhysicsWorld::SyncBodyFromTransform(Rigidbody& b) {
    btRigidBody* rb = b.body_;
    // shape changes of member colliders (size edits, scale, children moved relative to the body)
    bool rebuild = b.shapeDirty_;
    for (auto* c : b.colliders_) {
        if (rebuild) break;
        const Transform& t = c->transform();
        if (&t != &b.transform()) {
            // a member on a child object that moved against its body (an animated hand)
            Vector3 rp;
            Quaternion rq;
            RelativePose(t, b.transform(), rp, rq);
            if (!SamePose(rp, rq, c->lastPos_, c->lastRot_)) rebuild = true;
        }
        if (!rebuild && c->ShapeDirty(t.lossyScale())) rebuild = true;
    }
    if (rebuild) {
        // children that move with the body leave their relative pose unchanged; only rebuild for real changes
        RebuildCompound(b);
    }
    ApplyBodySettings(b);
    Vector3 p = b.transform().position();
    Quaternion q = b.transform().rotation();
    if (b.isKinematic) {
        // A kinematic body takes its pose from the Transform at every sync, and WriteBack leaves
        // it alone.
        rb->setWorldTransform(ToBt(p, q));
    } else if (!b.written_ || p != b.writtenPos_ || q != b.writtenRot_) {
        // moved by code: place it there and keep its velocity
        btTransform t = ToBt(p, q);
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        rb->activate(true);
        b.writtenPos_ = p;
        b.writtenRot_ = q;
        b.written_ = true;
    }
}

void PhysicsWorld::WriteBack(Rigidbody& b) {
    if (b.isKinematic || !b.body_) return;
    const btTransform& t = b.body_->getWorldTransform();
    Transform& tr = b.transform();
    tr.SetPosition(FromBt(t.getOrigin()));
    tr.SetRotation(FromBt(t.getRotation()));
    // The pose is read back from the Transform instead of kept from Bullet, because the conversion
    // may round. The exact comparison in SyncBodyFromTransform then sees a change only when other
    // code moved the object.
    b.writtenPos_ = tr.position();
    b.writtenRot_ = tr.rotation();
    b.written_ = true;
}

void PhysicsWorld::PlaceOwnObject(Collider& c, bool force) {
    if (!c.object_) return;
    const Transform& t = c.transform();
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    if (!force && c.placed_ && p == c.lastPos_ && q == c.lastRot_) {
        return;
    }
    // Here these fields hold the world pose of the collider's object; for a compound member
    // RebuildCompound stores the pose relative to the body in them. AttachCollider therefore
    // forces the first placement.
    c.lastPos_ = p;
    c.lastRot_ = q;
    c.placed_ = true;
    c.object_->setWorldTransform(ShapeWorld(c));
    // The handle is still null while AttachCollider places a new object, which gets its box when
    // it is added.
    if (c.object_->getBroadphaseHandle()) world_->updateSingleAabb(c.object_);
}

void PhysicsWorld::SyncTransforms() {
    // Bodies come first; their compound members are brought up to date there and have no object of
    // their own for the loop below.
    for (auto* b : bodies_) SyncBodyFromTransform(*b);
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        // Tested before object_, because a compound member that became a trigger must also leave
        // its body.
        if (c->isTrigger != c->madeTrigger_) {
            // switched between solid and volume: it joins again as the other kind
            DetachCollider(*c);
            AttachCollider(*c);
            continue;
        }
        if (!c->object_) continue;
        if (c->ShapeDirty(c->transform().lossyScale())) {
            // a new size: a new object
            DetachCollider(*c);
            AttachCollider(*c);
            continue;
        }
        PlaceOwnObject(*c, false);
    }
}

// ------------------------------------------------------------------------------------------------ the step

void PhysicsWorld::OnFixedStep(float dt) {
    if (dt <= 0) return;
    // Queries skip SyncTransforms while this is set, so one made by an action inside
    // stepSimulation cannot rebuild objects that Bullet is working on.
    stepping_ = true;
    SyncTransforms();
    // Zero substeps makes Bullet take a single step of exactly dt, with no time carried over to
    // the next call.
    world_->stepSimulation(dt, 0, dt);
    for (auto* b : bodies_) WriteBack(*b);
    // Triggers under a body follow the pose just written back, so UpdateTriggers tests them where
    // the body is now.
    for (auto* c : triggers_)
        if (c->object_ && c->attachedRigidbody()) PlaceOwnObject(*c, false);
    stepping_ = false;
    // Runs after stepping_ is cleared, so a ray cast from a handler syncs moved objects first.
    UpdateTriggers();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (auto* c = static_cast<Collider*>(o->getUserPointer())) return c;
    // a body: find the member by its child index
    const auto* rb = btRigidBody::upcast(o);
    if (!rb) return nullptr;
    for (auto* b : bodies_)
        if (b->body_ == rb) {
            if (childIndex >= 0 && childIndex < static_cast<int>(b->colliders_.size()))
                return b->colliders_[static_cast<size_t>(childIndex)];
            // An index that fits no member, such as -1 when the hit named no child, falls back on
            // the first one.
            return b->colliders_.empty() ? nullptr : b->colliders_.front();
        }
    return nullptr;
}

bool PhysicsWorld::Passes(const Collider& c, int layerMask, bool includeTriggers) const {
    if (c.isTrigger && !includeTriggers) return false;
    return LayerMask::Contains(layerMask, c.gameObject().layer);
}

namespace {
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    std::vector<std::pair<const btCollisionObject*, int>>* out;
    OverlapCallback(const btCollisionObject* s, std::vector<std::pair<const btCollisionObject*, int>>* o)
        : self(s), out(o) {
        // All bits set on both sides let triggers through as well, although their own mask names
        // just the query group.
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are near but still apart; a positive distance is such a
        // gap and does not count as touching.
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* o0 = w0->getCollisionObject();
        if (o0 == self)
            out->emplace_back(w1->getCollisionObject(), index1);
        else
            out->emplace_back(o0, index0);
        return 0;
    }
};
}  // namespace

void PhysicsWorld::UpdateTriggers() {
    std::set<Pair> now;
    std::vector<std::pair<const btCollisionObject*, int>> touching;
    for (auto* t : triggers_) {
        if (!t->object_) continue;
        touching.clear();
        OverlapCallback cb(t->object_, &touching);
        world_->contactTest(t->object_, cb);
        Rigidbody* trb = t->attachedRigidbody();
        for (auto& [obj, index] : touching) {
            Collider* other = ColliderOf(obj, index);
            if (!other || other == t || other->world_ != this) continue;
            // a body on either side: two fixed shapes never meet
            if (!trb && !other->attachedRigidbody()) continue;
            if (trb && trb == other->attachedRigidbody()) continue;  // parts of one body
            // MakePair orders the two by address, so two triggers that find each other, or several
            // contact points of one pair, still make a single entry.
            now.insert(MakePair(t, other));
        }
    }
    // Refs are kept instead of plain pointers because a handler may destroy a collider that a
    // later entry names. With AB and AC before and AC and AD now, AB exits, AD enters and AC gets
    // no call.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits, enters;
    for (auto& p : pairs_)
        if (!now.count(p)) exits.emplace_back(p.a, p.b);
    for (auto& p : now)
        if (!pairs_.count(p)) enters.emplace_back(p.a, p.b);
    // Stored before the handlers run, so AreTouching answers for the new step and a collider
    // disabled by a handler takes its pairs out of this set.
    pairs_ = std::move(now);
    for (auto& [a, b] : exits) {
        if (!a || !b) continue;
        SendTrigger(false, *a, *b);
        if (a && b) SendTrigger(false, *b, *a);
    }
    for (auto& [a, b] : enters) {
        // an earlier handler may have switched one side off: then the pair is gone already
        if (!a || !b || !pairs_.count(MakePair(a.get(), b.get()))) continue;
        SendTrigger(true, *a, *b);
        if (a && b && pairs_.count(MakePair(a.get(), b.get()))) SendTrigger(true, *b, *a);
    }
}

void PhysicsWorld::SendTrigger(bool enter, Collider& self, Collider& other) {
    if (!self.gameObject().activeInHierarchy()) return;
    // The receivers are gathered first, since a handler may add or remove components while the
    // calls go on. Each is checked again just before its call.
    std::vector<Ref<Component>> targets;
    auto collect = [&](GameObject& g) {
        for (auto& c : g.components())
            if (!dynamic_cast<Transform*>(c.get())) targets.emplace_back(c.get());
    };
    collect(self.gameObject());
    // The body's object is added only when it is a different one, otherwise its components would
    // be called twice.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject())
        collect(rb->gameObject());
    Ref<Collider> otherRef(&other);
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled() || !otherRef) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    return pairs_.count(MakePair(const_cast<Collider*>(&a), const_cast<Collider*>(&b))) > 0;
}

// ------------------------------------------------------------------------------------------------ queries

namespace {
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    std::function<Collider*(const btCollisionObject*, int)> resolve;
    std::function<bool(const Collider&)> passes;
    bool all = false;
    struct Hit {
        btScalar fraction;
        btVector3 normal;
        Collider* collider;
    };
    std::vector<Hit> hits;
    RayCallback() {
        // The masks given to static, trigger and body objects here all include the query group, so
        // rays reach all three; layers are filtered later by passes.
        m_collisionFilterGroup = kQueryGroup;
        m_collisionFilterMask = -1;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound this field carries the child index, for a mesh the triangle number.
        // Meshes are not part of a body, so the index is dropped below for objects that are not
        // rigid bodies.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (!btRigidBody::upcast(r.m_collisionObject)) child = -1;
        Collider* c = resolve(r.m_collisionObject, child);
        // Returning the unchanged fraction leaves the ray at its present length, so a refused
        // collider does not hide what lies behind it. Collecting all hits relies on the same
        // thing.
        if (!c || !passes(*c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            hits.push_back({r.m_hitFraction, n, c});
            return m_closestHitFraction;
        }
        // Shortening the ray makes Bullet look only for nearer hits, so the entry left in hits at
        // the end is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, {r.m_hitFraction, n, c});
        return r.m_hitFraction;
    }
};
}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 bool includeTriggers) {
    std::vector<RaycastHit> out;
    Vector3 dir = direction.normalized();
    // A normalized direction has squared length 1 and a zero direction stays near 0, so 0.5 tells
    // them apart. An infinite distance passes and is cut to the longest ray below.
    if (dir.sqrMagnitude() < 0.5f || !(maxDistance > 0) || std::isnan(maxDistance)) return out;
    float length = std::min(maxDistance, Physics::kMaxRayLength);
    if (!stepping_) SyncTransforms();
    RayCallback cb;
    cb.all = true;
    cb.resolve = [this](const btCollisionObject* o, int i) { return ColliderOf(o, i); };
    cb.passes = [&](const Collider& c) { return Passes(c, layerMask, includeTriggers); };
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    world_->rayTest(from, to, cb);
    // Bullet reports hits in the order it walks its tree, not by distance.
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.hits) {
        RaycastHit r;
        // The fraction is relative to the cut length: 0.25 on a ray of 40 gives distance 10.
        r.distance = static_cast<float>(h.fraction) * length;
        r.point = origin + dir * r.distance;
        r.normal = FromBt(h.normal.normalized());
        r.collider = h.collider;
        out.push_back(r);
    }
    return out;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool includeTriggers,
                           RaycastHit& hit) {
    // Reset before the early returns, so a miss does not leave an older hit in the caller's
    // variable.
    hit = RaycastHit{};
    Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() < 0.5f || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
    float length = std::min(maxDistance, Physics::kMaxRayLength);
    if (!stepping_) SyncTransforms();
    RayCallback cb;
    cb.resolve = [this](const btCollisionObject* o, int i) { return ColliderOf(o, i); };
    cb.passes = [&](const Collider& c) { return Passes(c, layerMask, includeTriggers); };
    world_->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    if (cb.hits.empty()) return false;
    auto& h = cb.hits.front();
    hit.distance = static_cast<float>(h.fraction) * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(h.normal.normalized());
    hit.collider = h.collider;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask, bool includeTriggers) {
    std::vector<Collider*> out;
    if (!(radius > 0)) return out;
    if (!stepping_) SyncTransforms();
    btSphereShape shape(radius);
    // The probe is never added to the world; contactTest needs just its shape and pose, and both
    // can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(center, Quaternion::identity()));
    std::vector<std::pair<const btCollisionObject*, int>> touching;
    OverlapCallback cb(&probe, &touching);
    world_->contactTest(&probe, cb);
    for (auto& [obj, index] : touching) {
        Collider* c = ColliderOf(obj, index);
        if (!c || !Passes(*c, layerMask, includeTriggers)) continue;
        // One collider can give several contact points but is listed once.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

}  // namespace engine
