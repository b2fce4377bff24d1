/*
 * Checks the physics layer through its public calls: trigger events, rays, overlap queries,
 * falling and blocked bodies, and colliders that change at run time. Each test builds its objects
 * with the fixture's Box and Ball or by hand, moves them through their transforms or velocities,
 * and advances the engine in frames of 0.02 s. Trigger events show up only after such a step,
 * while rays and overlaps answer from the current transforms without one. Box and Ball objects
 * carry a Recorder, whose list of calls is how the trigger tests see who met whom.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Writes every trigger call its object receives, as "enter other" / "exit other".
class Recorder : public Component {
    DV_COMPONENT(Recorder)
public:
    // Calls are kept in order of arrival and compared as whole lists, so a doubled, missing or
    // swapped event fails the test.
    std::vector<std::string> calls;
    void OnTriggerEnter(Collider& o) override { calls.push_back("enter " + o.gameObject().name); }
    void OnTriggerExit(Collider& o) override { calls.push_back("exit " + o.gameObject().name); }
};

struct PhysicsFixture : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 7}};

    // Makes a box without a Rigidbody, so it counts as a static shape. Two of these never report
    // each other; a body has to take part for a trigger event to happen.
    GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, bool trigger = false, int layer = 0) {
        Engine::BuildScope scope(engine);
        auto* go = engine.CreateObject(name);
        go->layer = layer;
        go->transform().SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        go->AddComponent<Recorder>();
        return go;
    }
    // Makes a sphere with a Rigidbody. Gravity is off so that a ball stays where a test puts it; a
    // test that wants it to fall has to turn gravity on itself.
    GameObject* Ball(const std::string& name, Vector3 pos, bool kinematic, float radius = 0.25f) {
        Engine::BuildScope scope(engine);
        auto* go = engine.CreateObject(name);
        go->transform().SetPosition(pos);
        go->AddComponent<SphereCollider>()->radius = radius;
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = false;
        go->AddComponent<Recorder>();
        return go;
    }
    static std::vector<std::string>& Calls(GameObject* go) { return go->GetComponent<Recorder>()->calls; }
    // The tests count on a frame of 0.02 s to run the fixed step, so Steps(1) is enough for a move
    // to be noticed.
    void Steps(int n) { engine.Frames(n, 0.02f); }
};

using Strings = std::vector<std::string>;

TEST_F(PhysicsFixture, KinematicBodyEntersAndLeavesATriggerAfterFixedSteps) {
    auto* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto* mover = Ball("Mover", {-3, 0, 0}, true);
    // The volume spans x from -1 to 1 and the ball at -3 reaches only to -2.75, so the first step
    // finds no contact.
    Steps(1);
    EXPECT_TRUE(Calls(volume).empty());
    mover->transform().SetPosition({0, 0, 0});
    // the move is seen by the next fixed step, not before
    EXPECT_TRUE(Calls(volume).empty());
    Steps(1);
    EXPECT_EQ(Calls(volume), Strings{"enter Mover"});
    EXPECT_EQ(Calls(mover), Strings{"enter Volume"});
    Steps(5);  // staying inside gives nothing more
    EXPECT_EQ(Calls(volume).size(), 1u);
    mover->transform().SetPosition({3, 0, 0});
    Steps(1);
    // The extra parentheses keep the comma between the two strings from being read as a separator
    // of the macro's arguments.
    EXPECT_EQ(Calls(volume), (Strings{"enter Mover", "exit Mover"}));
    EXPECT_EQ(Calls(mover), (Strings{"enter Volume", "exit Volume"}));
    // a disabled component hears nothing; the other side still does
    mover->GetComponent<Recorder>()->SetEnabled(false);
    mover->transform().SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Calls(mover).size(), 2u);
    EXPECT_EQ(Calls(volume).size(), 3u);
}

TEST_F(PhysicsFixture, TwoStaticShapesNeverMeetAndABodyChildTriggerReportsToTheBody) {
    auto* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto* wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    // the player: a body with a trigger on a child object, like a pick-up volume
    auto* player = Ball("Player", {5, 0, 0}, true);
    GameObject* sensor;
    {
        Engine::BuildScope scope(engine);
        sensor = engine.CreateObject("Sensor", &player->transform());
        auto* s = sensor->AddComponent<SphereCollider>();
        s->isTrigger = true;
        s->radius = 0.5f;
    }
    Steps(2);
    EXPECT_TRUE(Calls(volume).empty());
    EXPECT_TRUE(Calls(wall).empty());
    // the bottle stands 1 m beyond the wall; the player walks up so that only its sensor reaches it
    auto* bottle = Box("Bottle", {3, 0, 0}, {0.2f, 0.2f, 0.2f});
    // The ball reaches x = 3.6 - 0.25 = 3.35 and the sensor 3.6 - 0.5 = 3.1, which is where the
    // bottle's face is.
    player->transform().SetPosition({3.6f, 0, 0});
    Steps(1);
    // The sensor has no Recorder; its event goes to the object that holds the body. The bottle is
    // told about the collider that touched it, so it sees the name Sensor and not Player.
    EXPECT_EQ(Calls(player), Strings{"enter Bottle"});
    EXPECT_EQ(Calls(bottle), Strings{"enter Sensor"});
}

// One way for a collider to vanish while it is inside a volume. The engine is passed along because
// the destroying cases go through it.
struct LeaveCase {
    const char* what;
    std::function<void(Engine&, GameObject*)> leave;
};

TEST_F(PhysicsFixture, AColliderLeavingInsideAVolumeGivesTheOtherSideOneExit) {
    const LeaveCase cases[] = {
        {"deactivated", [](Engine&, GameObject* go) { go->SetActive(false); }},
        {"destroyed", [](Engine& e, GameObject* go) { e.Destroy(go); }},
        {"collider destroyed", [](Engine& e, GameObject* go) { e.Destroy(go->GetComponent<Collider>()); }},
        {"collider disabled", [](Engine&, GameObject* go) { go->GetComponent<Collider>()->SetEnabled(false); }},
        {"parent deactivated",
         [](Engine&, GameObject* go) { go->transform().parent()->gameObject().SetActive(false); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
        auto* holder = engine.CreateObject("Holder");
        auto* item = Ball("Item", {0, 0, 0}, true);
        // The item needs a parent for the case that deactivates the parent; the other cases just
        // ignore it.
        item->transform().SetParent(&holder->transform());
        Steps(1);
        ASSERT_EQ(Calls(volume), Strings{"enter Item"});
        // Some cases destroy the item or its parts, so raw pointers could dangle after the leave.
        // These references test as false once their object is gone, and the check further down
        // relies on that.
        Ref<GameObject> itemRef(item);
        Ref<Recorder> itemRecorder(item->GetComponent<Recorder>());
        size_t itemCalls = itemRecorder->calls.size();
        c.leave(engine, item);
        Steps(1);  // end of frame: destroyed objects leave
        EXPECT_EQ(Calls(volume), (Strings{"enter Item", "exit Item"}));
        Steps(3);
        EXPECT_EQ(Calls(volume).size(), 2u);
        // Applies only where the item still exists but is inactive. When just its collider was
        // disabled or destroyed the item stays active, so the check is skipped.
        if (itemRef && itemRecorder && !itemRef->activeInHierarchy()) {
            EXPECT_EQ(itemRecorder->calls.size(), itemCalls) << "an inactive object hears nothing";
        }
        // Removed at once and not at the end of a frame, because the next case builds another
        // volume in the same place and the old one must not answer for it.
        engine.DestroyImmediate(volume);
        engine.DestroyImmediate(holder);
    }
}

// The item never moves, so the second enter can only come from switching it back on. The step in
// between lets the exit be reported first.
TEST_F(PhysicsFixture, ReactivatedColliderInsideAVolumeEntersAgain) {
    auto* volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto* item = Ball("Item", {0, 0, 0}, true);
    Steps(1);
    item->SetActive(false);
    Steps(1);
    item->SetActive(true);
    Steps(1);
    EXPECT_EQ(Calls(volume), (Strings{"enter Item", "exit Item", "enter Item"}));
}

TEST_F(PhysicsFixture, RaysFollowLayerMasksAndTheTriggerSwitch) {
    int ground = LayerMask::NameToLayer("Ground");
    int grocery = LayerMask::NameToLayer("Grocery");
    ASSERT_EQ(LayerMask::NameToLayer("Default"), 0);
    ASSERT_GE(ground, 0);
    ASSERT_GE(grocery, 0);
    ASSERT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    // The ray starts at y = 10 and goes down past three tops: the zone's at 4.5, the shelf's at
    // 2.1 and the floor's at 0. That gives the distances 5.5, 7.9 and 10 in the table, and a mask
    // or switch that skips one object must reveal the next one below.
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, false, ground);
    Box("Shelf", {0, 2, 0}, {1, 0.2f, 1}, false, grocery);
    Box("Zone", {0, 4, 0}, {2, 1, 2}, true, 0);
    struct RayCase {
        int mask;
        bool triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const RayCase cases[] = {
        {Physics::AllLayers, true, "Zone", 5.5f},
        {Physics::AllLayers, false, "Shelf", 7.9f},
        {LayerMask::GetMask({"Ground"}), true, "Floor", 10.0f},
        {LayerMask::GetMask({"Ground", "Grocery"}), true, "Shelf", 7.9f},
        {LayerMask::GetMask("Player"), true, nullptr, 0},
        {0, true, nullptr, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string("mask ") + std::to_string(c.mask) + (c.triggers ? " with triggers" : ""));
        RaycastHit hit;
        bool got = Physics::Raycast({0, 10, 0}, {0, -1, 0}, 100, c.mask, c.triggers, hit);
        ASSERT_EQ(got, c.expected != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-3);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4);
    }
    RaycastHit hit;
    // A length of 5 ends at y = 5, half a metre above the zone's top.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 5.0f, Physics::AllLayers, true, hit)) << "too short";
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 0}, 100, Physics::AllLayers, true, hit)) << "no direction";
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, std::numeric_limits<float>::infinity(),
                                 LayerMask::GetMask("Ground"), false, hit));
    auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, 100, Physics::AllLayers, true);
    ASSERT_EQ(all.size(), 3u);
    // The hits come back sorted from near to far, whatever order the objects were made in.
    EXPECT_EQ(all[0].collider->gameObject().name, "Zone");
    EXPECT_EQ(all[2].collider->gameObject().name, "Floor");
}

// No frame runs anywhere in this test. Each ray has to pick up the latest position, trigger flag
// and active state by itself, though the door has no body whose movement a step would follow.
TEST_F(PhysicsFixture, RaysSeeAStaticColliderWhereItsTransformIsNow) {
    auto* door = Box("Door", {0, 0, 5}, {2, 2, 0.2f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Physics::AllLayers, false, hit));
    // The door now covers x from 4 to 6, so a ray along x = 0 passes it.
    door->transform().SetPosition({5, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Physics::AllLayers, false, hit));
    // turned into a volume at run time: solid-only rays pass through it
    door->transform().SetPosition({0, 0, 5});
    door->GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Physics::AllLayers, false, hit));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Physics::AllLayers, true, hit));
    door->GetComponent<BoxCollider>()->isTrigger = false;
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Physics::AllLayers, false, hit));
    door->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Physics::AllLayers, false, hit)) << "inactive";
}

TEST_F(PhysicsFixture, DynamicBodyFallsOntoTheFloorAndTheKinematicSwitchHoldsIt) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* ball = Ball("Ball", {0, 3, 0}, false, 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    // Ball turns gravity off, so without this line the ball would hang at y = 3.
    rb->useGravity = true;
    engine.RunFor(2.0f, 0.02f);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f) << "rests on the floor";
    // lifted by code and frozen: it stays where it was put
    rb->isKinematic = true;
    ball->transform().SetPosition({0, 3, 0});
    engine.RunFor(1.0f, 0.02f);
    EXPECT_NEAR(ball->transform().position().y, 3.0f, 1e-4);
    // Becoming kinematic also has to clear the speed, or the ball could resume an old motion when
    // released.
    EXPECT_EQ(rb->velocity(), Vector3{});
    // unfrozen: it falls again
    rb->isKinematic = false;
    engine.RunFor(0.3f, 0.02f);
    EXPECT_LT(ball->transform().position().y, 2.8f);
    EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST_F(PhysicsFixture, AWallStopsABodyAndFrozenRotationKeepsItUpright) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("Wall", {0, 1, 3}, {6, 2, 0.2f});
    GameObject* player;
    {
        Engine::BuildScope scope(engine);
        player = engine.CreateObject("Player");
        player->transform().SetPosition({0, 0, 0});
        auto* cap = player->AddComponent<CapsuleCollider>();
        // A centre at 0.9 with a height of 1.8 puts the capsule's bottom at the object's origin,
        // so y = 0 means the feet are on the floor.
        cap->center = {0, 0.9f, 0};
        cap->height = 1.8f;
        cap->radius = 0.3f;
        auto* rb = player->AddComponent<Rigidbody>();
        rb->constraints = RigidbodyConstraints::FreezeRotation;
    }
    auto* rb = player->GetComponent<Rigidbody>();
    for (int i = 0; i < 150; ++i) {
        Vector3 v = rb->velocity();
        // The forward speed is set again each frame because the wall takes it away, while the
        // vertical speed is kept so that gravity still acts. Unblocked, 150 frames at 3 m/s would
        // carry the player 9 m; the wall's face at z = 2.9 less the radius of 0.3 holds it at 2.6.
        rb->SetVelocity({0, v.y, 3});
        engine.Frame(0.02f);
    }
    Vector3 p = player->transform().position();
    EXPECT_NEAR(p.z, 3 - 0.1f - 0.3f, 0.05f) << "pressed against the wall";
    EXPECT_NEAR(p.y, 0, 0.05f) << "on the floor";
    EXPECT_LT(Quaternion::Angle(player->transform().rotation(), Quaternion::identity()), 0.5f);
}

TEST_F(PhysicsFixture, MeshColliderFloorAndBadIndices) {
    GameObject* floor;
    {
        Engine::BuildScope scope(engine);
        floor = engine.CreateObject("Ramp");
        auto* m = floor->AddComponent<MeshCollider>();
        // Four corners allow indices 0 to 3. The first two triangles form the square with the same
        // winding, and only the third goes out of range, so 6 of the 9 indices remain.
        m->SetTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2, 0, 1, 9});
        EXPECT_EQ(m->indices().size(), 6u) << "the triangle with index 9 is dropped";
    }
    RaycastHit hit;
    // The point x = 1, z = 1 lies on the diagonal shared by both triangles, so this also shows
    // that a ray does not slip through the seam.
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, 10, Physics::AllLayers, false, hit));
    EXPECT_NEAR(hit.distance, 3, 1e-3);
    EXPECT_EQ(hit.transform(), &floor->transform());
    auto b = floor->GetComponent<MeshCollider>()->bounds();
    EXPECT_NEAR(b.min().x, -5, 0.05f);
    EXPECT_NEAR(b.max().z, 5, 0.05f);
}

TEST_F(PhysicsFixture, OverlapSphereFindsWhatTouchesIt) {
    Box("Near", {1, 0, 0}, {1, 1, 1});
    Box("Far", {10, 0, 0}, {1, 1, 1});
    // The near box begins at x = 0.5, inside the radius of 1, though its centre is right on the
    // sphere's surface. The far one begins at 9.5.
    auto found = Physics::OverlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name, "Near");
}

}  // namespace

namespace {
TEST_F(PhysicsFixture, ABodyWithoutShapesFallsAndTakesAColliderAddedLater) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* go = engine.CreateObject("Loose");
    go->transform().SetPosition({0, 5, 0});
    go->AddComponent<Rigidbody>();
    engine.RunFor(0.5f, 0.02f);
    EXPECT_LT(go->transform().position().y, 4.0f);
    // The body is already falling when it gets its shape, so the collider has to join the existing
    // body rather than become a static shape of its own.
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    engine.RunFor(3.0f, 0.02f);
    EXPECT_NEAR(go->transform().position().y, 0.5f, 0.05f) << "now it lands on the floor";
    // removing the body leaves the collider as a fixed shape where the body stopped
    engine.Destroy(go->GetComponent<Rigidbody>());
    // Destroy takes effect at the end of a frame, so some frames must run before the ray is cast.
    engine.RunFor(0.5f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, false, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Loose");
    // The sphere rests with its centre at 0.5 and has a radius of 0.5, so its top is at y = 1.
    EXPECT_NEAR(hit.point.y, 1.0f, 0.06f);
}
}  // namespace

namespace {
TEST_F(PhysicsFixture, ChildShapesOfABodyFollowTheBodyAndTheirOwnMoves) {
    GameObject *body, *hand;
    {
        Engine::BuildScope scope(engine);
        body = engine.CreateObject("Body");
        auto* rb = body->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        hand = engine.CreateObject("Hand", &body->transform());
        hand->transform().SetLocalPosition({1, 0, 0});
        hand->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    }
    // Drops a ray from 5 m above the point and accepts it only if the first thing hit is the hand
    // and the hit names the parent's body. The hand is 0.2 wide, so the point must be within 0.1
    // of its centre on x and z.
    auto hitAt = [&](Vector3 p) {
        RaycastHit hit;
        bool got = Physics::Raycast(p + Vector3{0, 5, 0}, {0, -1, 0}, 10, Physics::AllLayers, false, hit);
        return got && hit.collider->gameObject().name == "Hand" && hit.rigidbody() == body->GetComponent<Rigidbody>();
    };
    Steps(1);
    EXPECT_TRUE(hitAt({1, 0, 0}));
    body->transform().SetPosition({0, 0, 3});  // the body moves: the hand with it
    Steps(1);
    EXPECT_TRUE(hitAt({1, 0, 3}));
    // The old place is checked as well, since a shape left behind there would go unnoticed if only
    // the new place were tested.
    EXPECT_FALSE(hitAt({1, 0, 0}));
    hand->transform().SetLocalPosition({-1, 0, 0});  // the hand moves on the body
    Steps(1);
    EXPECT_TRUE(hitAt({-1, 0, 3}));
    EXPECT_FALSE(hitAt({1, 0, 3}));
}
}  // namespace
