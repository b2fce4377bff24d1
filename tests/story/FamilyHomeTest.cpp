// The family home as "MainScene" builds it: every room reaches every other on the navigation mesh, across both
// floors and never through a wall, and a player on the stick walks from the garden up the stairs to the baby's room.
#include <algorithm>
#include <cmath>
#include <set>

#include "StoryFixture.h"
#include "engine/animation/Animator.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "game/story/DoorOpener.h"
#include "packages/character/ThirdPersonController.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"

namespace {

using engine::GameObject;
using engine::Vector3;

struct FamilyHomeTest : story_test::StoryTest {
    scenes::HouseLayout layout;

    void SetUp() override {
        std::string error;
        auto read = scenes::HouseLayout::Read(error);
        ASSERT_TRUE(read) << error;
        layout = *read;
        scenes::Register(engine, "MainScene");
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(1.0f / 60);
    }
    // Doors are shut at the start; these checks are about the walls, so every door stands aside.
    void OpenAllDoors() {
        for (auto* door : GameObject::FindGameObjectsWithTag("Door"))
            if (auto* c = door->GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
        engine.Frame(1.0f / 60);
    }
    // A level opens the doors it does not need shut; these checks want every door in its frame.
    void ShutAllDoors() {
        for (auto* door : GameObject::FindGameObjectsWithTag("Door")) {
            if (auto* d = door->GetComponent<game::DoorOpener>(); d && d->opendoor) d->doorOpenFunc();
        }
        engine.RunFor(8.0f);
    }
    static Vector3 Floor(const scenes::HouseLayout::Room& r) { return r.standingPoint() + Vector3{0, 0.1f, 0}; }
};

TEST_F(FamilyHomeTest, EveryRoomReachesEveryOtherAcrossBothFloorsAndNoPathGoesThroughAWall) {
    OpenAllDoors();
    auto& physics = engine::Physics::world();
    const int walls = engine::LayerMask::GetMask("Default");
    std::set<int> storeys;
    for (const auto& from : layout.rooms) {
        for (const auto& to : layout.rooms) {
            if (&from == &to) continue;
            storeys.insert(to.storey);
            engine::NavMeshPath path;
            ASSERT_TRUE(engine::NavMesh::CalculatePath(Floor(from), Floor(to), path)) << from.name << " -> " << to.name;
            ASSERT_FALSE(path.corners.empty()) << from.name << " -> " << to.name;
            EXPECT_LT((path.corners.back() - Floor(to)).magnitude(), 0.6f) << from.name << " -> " << to.name;
            for (size_t i = 1; i < path.corners.size(); ++i) {
                const Vector3 a = path.corners[i - 1] + Vector3{0, 0.6f, 0};
                const Vector3 b = path.corners[i] + Vector3{0, 0.6f, 0};
                engine::RaycastHit hit;
                EXPECT_FALSE(physics.Raycast(a, (b - a).normalized(), (b - a).magnitude(), walls, false, hit))
                    << from.name << " -> " << to.name << ": segment " << i << " meets "
                    << hit.collider->gameObject().name;
            }
        }
    }
    EXPECT_EQ(storeys.size(), 2u);
    // The rays see walls: the straight line from the living room to the kitchen meets one.
    engine::RaycastHit hit;
    const Vector3 a = Floor(*layout.FindRoom("LivingRoom")) + Vector3{0, 0.6f, 0};
    const Vector3 b = Floor(*layout.FindRoom("Kitchen")) + Vector3{0, 0.6f, 0};
    EXPECT_TRUE(physics.Raycast(a, (b - a).normalized(), (b - a).magnitude(), walls, false, hit));
}

TEST_F(FamilyHomeTest, RunningAtTheWallsOfEveryRoomWithTheDoorsShutLeavesThePlayerInside) {
    auto* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* controller = player->GetComponent<packages::character::ThirdPersonController>();
    controller->useKeyboard = false;
    controller->cameraTransform = nullptr;
    ShutAllDoors();
    // Ways out that have no door to shut.
    const std::set<std::pair<std::string, std::pair<float, float>>> open = {
        {"Garage", {0, -1}},    // the garage stands open to the driveway
        {"Corridor", {0, -1}},  // the corridor opens onto the landing
    };
    for (const auto& room : layout.rooms) {
        if (room.name == "Garden") continue;
        for (engine::Vector2 stick : {engine::Vector2{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, -0.7f}}) {
            if (open.count({room.name, {stick.x, stick.y}})) continue;
            player->transform().SetPosition(Floor(room));
            engine::Physics::world().SyncTransforms();
            controller->SetStick(stick);
            engine.RunFor(3.0f, 1.0f / 60);
            const Vector3 at = player->transform().position();
            EXPECT_TRUE(at.x > room.min.x - 0.2f && at.x < room.max.x + 0.2f && at.z > room.min.y - 0.2f &&
                        at.z < room.max.y + 0.2f && std::abs(at.y - room.floorHeight()) < 0.5f)
                << room.name << " towards " << stick.x << ", " << stick.y << ": at " << at.x << ", " << at.y << ", "
                << at.z;
        }
    }
    controller->SetStick({0, 0});
}

TEST_F(FamilyHomeTest, AWalkOnTheStickFromTheGardenClimbsTheStairsToTheBabysRoom) {
    OpenAllDoors();
    auto* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* controller = player->GetComponent<packages::character::ThirdPersonController>();
    ASSERT_NE(controller, nullptr);
    controller->useKeyboard = false;
    controller->cameraTransform = nullptr;  // the stick in world axes: x east, y north
    const auto* baby = layout.FindRoom("BabyRoom");
    ASSERT_NE(baby, nullptr);

    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(player->transform().position(), Floor(*baby), path));
    ASSERT_GE(path.corners.size(), 2u);
    // Steer along the corners the way a player follows the drawn path: the stick points at the next corner.
    size_t next = 1;
    for (int frame = 0; frame < 60 * 90 && next < path.corners.size(); ++frame) {
        Vector3 d = path.corners[next] - player->transform().position();
        d.y = 0;
        if (d.magnitude() < 0.35f) {
            ++next;
            continue;
        }
        d = d.normalized();
        controller->SetStick({d.x, d.z});
        engine.Frame(1.0f / 60);
    }
    controller->SetStick({0, 0});
    const Vector3 at = player->transform().position();
    EXPECT_EQ(next, path.corners.size()) << "stuck at " << at.x << ", " << at.y << ", " << at.z;
    EXPECT_GT(at.y, 2.8f) << "upstairs";
    EXPECT_TRUE(at.x > baby->min.x && at.x < baby->max.x && at.z > baby->min.y && at.z < baby->max.y);
}

}  // namespace

namespace {

// The family stands in its rooms playing the idle clip of its model: in place (no slide, feet on the floor), arms
// down (not the bind pose's spread arms), and moving (breathing, the head turning).
TEST_F(FamilyHomeTest, TheFamilyPlaysItsIdleClipInPlaceArmsDown) {
    using B = engine::HumanBodyBones;
    GameObject* family = GameObject::Find("House/Family");
    ASSERT_NE(family, nullptr);
    ASSERT_GE(family->transform().childCount(), 4);
    for (auto* member : family->transform().children()) {
        SCOPED_TRACE(member->gameObject().name);
        member->gameObject().SetActive(true);  // the first level keeps the baby out of sight
        auto* animator = member->gameObject().GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->GetClip("Idle"), nullptr) << "the model's own idle clip";
        ASSERT_TRUE(animator->isHuman());
        engine::Transform* hips = animator->GetBoneTransform(B::Hips);
        const Vector3 root = member->position();
        const Vector3 hipsAtStart = hips->position();
        const engine::Quaternion headAtStart = animator->GetBoneTransform(B::Head)->rotation();
        float headTurned = 0;
        for (int f = 0; f < 180; ++f) {
            engine.Frame(1.0f / 60);
            EXPECT_EQ(animator->currentClip(), "Idle");
            Vector3 drift = hips->position() - hipsAtStart;
            ASSERT_LT(Vector3(drift.x, 0, drift.z).magnitude(), 0.03f) << "frame " << f;
            headTurned = std::max(
                headTurned, engine::Quaternion::Angle(headAtStart, animator->GetBoneTransform(B::Head)->rotation()));
        }
        EXPECT_GT(headTurned, 1.0f) << "the clip moves the head";
        const float height = animator->GetBoneTransform(B::Head)->position().y - root.y;
        for (auto [upper, hand] : {std::pair{B::LeftUpperArm, B::LeftHand}, std::pair{B::RightUpperArm, B::RightHand}})
            EXPECT_LT(animator->GetBoneTransform(hand)->position().y,
                      animator->GetBoneTransform(upper)->position().y - 0.2f * height)
                << "arms hang down";
        for (B foot : {B::LeftFoot, B::RightFoot})
            EXPECT_NEAR(animator->GetBoneTransform(foot)->position().y, root.y, 0.15f * height) << "feet on the floor";
    }
}

// A member of the family standing on a floor stands clear of every piece of furniture and every toy: the body (a
// circle a shoulder wide round the spot) does not reach into what stands on that floor. One who rests on furniture
// (the baby in the crib) is left out.
TEST_F(FamilyHomeTest, NoMemberOfTheFamilyStandsInsideAPieceOfFurniture) {
    constexpr float kBody = 0.25f;  // half a shoulder
    constexpr float kRug = 0.05f;   // lower than this is walked on (rugs)
    GameObject* family = GameObject::Find("House/Family");
    GameObject* furniture = GameObject::Find("House/Furniture");
    ASSERT_NE(family, nullptr);
    ASSERT_NE(furniture, nullptr);
    struct Piece {
        std::string name;
        engine::Bounds box;
    };
    std::vector<Piece> pieces;
    for (auto* r : furniture->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (!r->mesh) continue;
        const engine::Bounds& local = r->mesh->bounds;
        const engine::Matrix4x4 w = r->transform().worldMatrix();
        engine::Bounds box(w.MultiplyPoint3x4(local.min()), {});
        for (int c = 0; c < 8; ++c) {
            const Vector3 e = local.extents;
            box.Encapsulate(
                w.MultiplyPoint3x4(local.center + Vector3{c & 1 ? e.x : -e.x, c & 2 ? e.y : -e.y, c & 4 ? e.z : -e.z}));
        }
        const engine::Transform* top = &r->transform();
        while (top->parent() && top->parent() != &furniture->transform()) top = top->parent();
        pieces.push_back({top->gameObject().name + "/" + r->gameObject().name, box});
    }
    ASSERT_FALSE(pieces.empty());
    int standing = 0;
    for (auto* member : family->transform().children()) {
        const Vector3 spot = member->position();
        const float floor = std::round(spot.y / 3.0f) * 3.0f;
        if (std::abs(spot.y - floor) > 0.05f) continue;
        ++standing;
        for (const Piece& p : pieces) {
            if (p.box.max().y < floor + kRug || p.box.min().y > floor + 1.5f) continue;
            // the nearest point of the box's footprint to the spot
            const float dx = std::clamp(spot.x, p.box.min().x, p.box.max().x) - spot.x;
            const float dz = std::clamp(spot.z, p.box.min().z, p.box.max().z) - spot.z;
            EXPECT_GT(dx * dx + dz * dz, kBody * kBody)
                << member->gameObject().name << " at " << spot.x << ", " << spot.z << " reaches into " << p.name;
        }
    }
    EXPECT_GE(standing, 3) << "the parents and the child stand on a floor";
}

}  // namespace
