#include <algorithm>
#include <cmath>

#include "StoryFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/story/AutoRotateScript.h"
#include "game/story/ClimbStairs.h"
#include "game/story/FeetIKPlacementHandler.h"
#include "game/story/InverseKinematics.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/WheelRotateScript.h"
#include "game/story/moveObstacle.h"
#include "packages/minimap/MinimapMarker.h"

using namespace story_test;
using engine::Vector3;

TEST_F(StoryTest, PathLeadsToTheLastEnumeratedActiveMarker) {
    NoAds();
    auto s = BuildScene();
    GameObject *first, *second, *hidden;
    {
        engine::Engine::BuildScope scope(engine);
        auto* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0, -0.1f, 0});
        floor->AddComponent<engine::BoxCollider>()->size = {12, 0.2f, 12};
        auto marker = [](const char* name, Vector3 p, bool active) {
            auto* go = GameObject::Create(name);
            go->transform().SetPosition(p);
            go->AddComponent<packages::minimap::MinimapMarker>();
            go->SetActive(active);
            return go;
        };
        first = marker("First", {4, 0, 4}, true);
        second = marker("Second", {-4, 0, 3}, true);
        hidden = marker("Hidden", {4, 0, -4}, false);
    }
    engine.Frame(1.0f / 60);
    ASSERT_NE(s.pathDraw->lr->material, nullptr);
    EXPECT_EQ(s.pathDraw->lr->material.get(), engine::Material::Load("material/path_mat").get());
    s.gm->findDestination();
    EXPECT_EQ(s.pathDraw->destination.get(), &second->transform());

    // the line follows the player at the redraw period
    const Vector3 start = s.pathDraw->corners.front();
    s.pathDraw->transform().SetPosition({2, 0, -3});
    engine.Frames(3, 1.0f / 60);
    EXPECT_EQ(s.pathDraw->corners.front(), start);
    engine.Frames(4, 1.0f / 60);
    EXPECT_LT(Vector3::Distance(s.pathDraw->corners.front(), Vector3{2, 0, -3}), 0.3f);
    ASSERT_GE(s.pathDraw->corners.size(), 2u);
    EXPECT_LT(Vector3::Distance(s.pathDraw->corners.back(), Vector3{-4, 0, 3}), 0.3f);
    // the drawn line runs from the path's start to its end
    ASSERT_GE(s.pathDraw->lr->positionCount(), 2);
    auto flat = [](Vector3 v) { return Vector3{v.x, 0, v.z}; };
    EXPECT_LT(Vector3::Distance(flat(s.pathDraw->lr->points.front()), flat(s.pathDraw->corners.front())), 1e-4f);
    EXPECT_LT(Vector3::Distance(flat(s.pathDraw->lr->points.back()), flat(s.pathDraw->corners.back())), 1e-4f);

    // with no active marker the destination stays
    second->SetActive(false);
    first->SetActive(false);
    s.pathDraw->findDestinationFunc();
    EXPECT_EQ(s.pathDraw->destination.get(), &second->transform());
    (void)hidden;

    // Stop empties the line until the next explicit draw
    s.pathDraw->Stop();
    engine.RunFor(0.5f);
    EXPECT_EQ(s.pathDraw->lr->positionCount(), 0);
    s.pathDraw->Draw();
    EXPECT_GT(s.pathDraw->lr->positionCount(), 0);
}

namespace {

// Distance on the ground plane from p to the polyline through `corners`.
float DistanceToPolyline(Vector3 p, const std::vector<Vector3>& corners) {
    float best = 1e9f;
    for (size_t i = 1; i < corners.size(); ++i) {
        engine::Vector2 a{corners[i - 1].x, corners[i - 1].z}, b{corners[i].x, corners[i].z}, q{p.x, p.z};
        engine::Vector2 ab = b - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        const float t = len2 > 0 ? engine::Mathf::Clamp01(((q - a).x * ab.x + (q - a).y * ab.y) / len2) : 0;
        const engine::Vector2 d = q - (a + ab * t);
        best = std::min(best, std::sqrt(d.x * d.x + d.y * d.y));
    }
    return best;
}

}  // namespace

// A flight of steps (0.2 m high, 0.28 m deep) between two floors, with the path's corners at its foot and top and
// a turn on the upper floor: the line passes every corner, stays just above the floor it runs over, and never
// cuts through a step's edge.
TEST_F(StoryTest, PathLineClimbsStairsJustAboveEveryStep) {
    NoAds();
    auto s = BuildScene();
    const int ground = engine::LayerMask::NameToLayer("Ground");
    {
        engine::Engine::BuildScope scope(engine);
        auto box = [ground](Vector3 centre, Vector3 size) {
            auto* go = GameObject::Create("Ground");
            go->layer = ground;
            go->transform().SetPosition(centre);
            go->AddComponent<engine::BoxCollider>()->size = size;
        };
        box({0, -0.1f, -2}, {4, 0.2f, 4});
        for (int i = 0; i < 10; ++i) {
            const float top = 0.2f * (i + 1);
            box({0, top / 2, 0.14f + 0.28f * i}, {1, top, 0.28f});
        }
        box({0, 1.9f, 4.3f}, {6, 0.2f, 3});
    }
    s.pathDraw->groundLayers = 1 << ground;
    engine.Frame(1.0f / 60);
    const std::vector<Vector3> corners = {{0, 0, -1.5f}, {0, 0.1f, 0}, {0, 1.9f, 2.8f}, {2, 2, 4.8f}};
    const auto line = s.pathDraw->FloorLine(corners);
    ASSERT_GE(line.size(), corners.size());
    for (const auto& c : corners) {
        const bool passed =
            std::any_of(line.begin(), line.end(), [&](Vector3 p) { return std::hypot(p.x - c.x, p.z - c.z) < 1e-4f; });
        EXPECT_TRUE(passed) << "corner " << c.x << ", " << c.z;
    }
    EXPECT_LT(std::hypot(line.front().x - corners.front().x, line.front().z - corners.front().z), 1e-4f);
    EXPECT_LT(std::hypot(line.back().x - corners.back().x, line.back().z - corners.back().z), 1e-4f);
    const int mask = 1 << ground;
    for (size_t i = 0; i < line.size(); ++i) {
        const Vector3 p = line[i];
        EXPECT_LT(DistanceToPolyline(p, corners), 1e-3f) << "point " << i;
        engine::RaycastHit below;
        ASSERT_TRUE(engine::Physics::Raycast(p, Vector3::down(), 5, mask, false, below)) << "point " << i;
        // just above: at least the lift, at most the lift and one step
        EXPECT_GE(below.distance, game::NavmeshPathDraw::kLineLift - 1e-3f) << "point " << i;
        EXPECT_LE(below.distance, game::NavmeshPathDraw::kLineLift + 0.2f + 1e-3f) << "point " << i;
        if (i == 0) continue;
        const Vector3 a = line[i - 1];
        engine::RaycastHit through;
        EXPECT_FALSE(engine::Physics::Raycast(a, (p - a).normalized(), (p - a).magnitude(), mask, false, through))
            << "segment " << i << " cuts the floor";
    }
}

TEST_F(StoryTest, LookFunctionFacesCornerThreeOnlyWithFourCorners) {
    NoAds();
    auto s = BuildScene();
    engine.Frame(1.0f / 60);
    s.player->transform().SetPosition({0, 1, 0});
    s.pathDraw->corners = {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}};
    s.pathDraw->lookFunction();
    EXPECT_NEAR(s.player->transform().eulerAngles().y, 0, 1e-3);
    s.pathDraw->corners = {{0, 0, 0}, {5, 0, 0}, {5, 0, 5}, {-3, 7, 0}, {9, 0, 9}};
    s.pathDraw->lookFunction();
    EXPECT_NEAR(s.player->transform().eulerAngles().y, 270, 1e-2);  // toward -x
    EXPECT_NEAR(s.player->transform().eulerAngles().x, 0, 1e-3);    // at its own height: no pitch
}

namespace {

struct Character {
    GameObject* go = nullptr;
    engine::Animator* anim = nullptr;
};

Character MakeCharacter(const std::string& name, Vector3 at) {
    Character c;
    c.go = GameObject::Create(name);
    c.go->transform().SetPosition(at);
    c.anim = c.go->AddComponent<engine::Animator>();
    engine::HumanoidRig::Build(*c.go);
    return c;
}

}  // namespace

TEST(HandBinding, SwitchedOffLeavesTheHandsToTheAnimation) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    Character plain, bound;
    game::InverseKinematics* ik;
    GameObject* target;
    {
        engine::Engine::BuildScope scope(e);
        plain = MakeCharacter("Plain", {0, 0, 0});
        bound = MakeCharacter("Bound", {0, 0, 0});
        target = GameObject::Create("Target");
        target->transform().SetPosition({0.4f, 1.4f, 0.5f});
        ik = bound.go->AddComponent<game::InverseKinematics>();
        ik->rightHandBool = true;
        ik->rightHandObj = &target->transform();
        ik->ikActive = false;
    }
    e.Frames(10);
    auto hand = [](Character& c) { return c.anim->GetBoneTransform(engine::HumanBodyBones::RightHand)->position(); };
    EXPECT_LT(Vector3::Distance(hand(plain), hand(bound)), 1e-4f);
    EXPECT_EQ(bound.anim->GetIKPositionWeight(engine::AvatarIKGoal::RightHand), 0.0f);
    ik->ikActive = true;
    e.Frames(10);
    EXPECT_LT(Vector3::Distance(hand(bound), target->transform().position()), 0.05f);
}

TEST(FeetPlacement, PelvisGoesDownThreeQuartersOfTheLowerFoot) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    Character plain, placed;
    game::FeetIKPlacementHandler* feet;
    {
        engine::Engine::BuildScope scope(e);
        auto* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->size = {20, 1, 20};
        // a step 0.2 high under the left foot only (the rig's left is -x)
        auto* step = GameObject::Create("Step");
        step->transform().SetPosition({-0.5f, 0.1f, 0});
        step->AddComponent<engine::BoxCollider>()->size = {1, 0.2f, 2};
        auto* step2 = GameObject::Create("Step2");
        step2->transform().SetPosition({-0.5f, 0.1f, 5});
        step2->AddComponent<engine::BoxCollider>()->size = {1, 0.2f, 2};
        plain = MakeCharacter("Plain", {0, 0.2f, 5});
        placed = MakeCharacter("Placed", {0, 0.2f, 0});
        feet = placed.go->AddComponent<game::FeetIKPlacementHandler>();
        feet->IKSpeed = 20;
        feet->pelvisAdjustmentSpeed = 20;
    }
    e.RunFor(2.0f);
    ASSERT_FALSE(feet->leftFootIKPos == Vector3::zero());
    ASSERT_FALSE(feet->rightFootIKPos == Vector3::zero());
    EXPECT_NEAR(feet->leftFootIKPos.y, 0.2f, 0.01f);  // within the physics shapes' margin
    EXPECT_NEAR(feet->rightFootIKPos.y, 0.0f, 0.01f);
    const float plainHips = plain.anim->GetBoneTransform(engine::HumanBodyBones::Hips)->position().y;
    const float placedHips = placed.anim->GetBoneTransform(engine::HumanBodyBones::Hips)->position().y;
    EXPECT_NEAR(plainHips - placedHips, 0.15f, 0.01f);
}

TEST(FeetPlacement, FootOverAGapFollowsTheAnimationAndThePelvisStays) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    Character plain, placed;
    game::FeetIKPlacementHandler* feet;
    {
        engine::Engine::BuildScope scope(e);
        // ground only under the right foot (+x), far below the left
        auto* ledge = GameObject::Create("Ledge");
        ledge->transform().SetPosition({0.5f, -0.5f, 0});
        ledge->AddComponent<engine::BoxCollider>()->size = {1, 1, 20};
        plain = MakeCharacter("Plain", {0, 0, 5});
        placed = MakeCharacter("Placed", {0, 0, 0});
        feet = placed.go->AddComponent<game::FeetIKPlacementHandler>();
        feet->IKSpeed = 20;
        feet->pelvisAdjustmentSpeed = 20;
    }
    e.RunFor(1.0f);
    EXPECT_TRUE(feet->leftFootIKPos == Vector3::zero());
    const float plainHips = plain.anim->GetBoneTransform(engine::HumanBodyBones::Hips)->position().y;
    const float placedHips = placed.anim->GetBoneTransform(engine::HumanBodyBones::Hips)->position().y;
    EXPECT_NEAR(plainHips, placedHips, 1e-3);
}

// Lying or sitting, the feet are not planted: a box under the legs (a bed's or a sofa's collider, as tall as its
// headboard or back) leaves the body where the pose puts it; standing up again, the feet are placed once more.
TEST(FeetPlacement, LyingOrSittingLeavesTheBodyWhereThePoseIs) {
    for (const char* rest : {engine::Animator::kSleep, engine::Animator::kSit}) {
        SCOPED_TRACE(rest);
        engine::Engine e{engine::EngineOptions{nullptr, 1}};
        Character plain, placed;
        game::FeetIKPlacementHandler* feet;
        {
            engine::Engine::BuildScope scope(e);
            // a box 0.5 high wherever the feet of either character are, standing, sitting or lying
            for (float z : {0.0f, 5.0f}) {
                auto* box = GameObject::Create("Furniture");
                box->transform().SetPosition({0, 0.25f, z});
                box->AddComponent<engine::BoxCollider>()->size = {2, 0.5f, 4};
            }
            plain = MakeCharacter("Plain", {0, 0, 5});
            placed = MakeCharacter("Placed", {0, 0, 0});
            feet = placed.go->AddComponent<game::FeetIKPlacementHandler>();
            feet->IKSpeed = 20;
            feet->pelvisAdjustmentSpeed = 20;
        }
        auto hips = [](Character& c) { return c.anim->GetBoneTransform(engine::HumanBodyBones::Hips)->position().y; };
        for (auto* c : {&plain, &placed}) c->anim->SetBool(rest, true);
        e.RunFor(1.0f);
        EXPECT_NEAR(hips(placed), hips(plain), 1e-3);
        for (auto* c : {&plain, &placed}) c->anim->SetBool(rest, false);
        e.RunFor(1.0f);
        EXPECT_GT(hips(placed), hips(plain) + 0.2f) << "standing on the box, the feet are placed on it again";
    }
}

TEST(StepLift, RisesWhileTheLowerRayMeetsAStepAndNeverUpAWall) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    game::ClimbStairs* climb;
    engine::Rigidbody* body;
    GameObject *upper, *lower, *wall, *step;
    {
        engine::Engine::BuildScope scope(e);
        wall = GameObject::Create("Wall");
        wall->transform().SetPosition({0, 1, 1});
        wall->AddComponent<engine::BoxCollider>()->size = {4, 2, 0.2f};
        step = GameObject::Create("Step");  // 0.2 high: under the upper ray at 0.3
        step->transform().SetPosition({0, 0.1f, 1});
        step->AddComponent<engine::BoxCollider>()->size = {4, 0.2f, 0.2f};
        step->SetActive(false);
        auto* character = GameObject::Create("Character");
        body = character->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        character->AddComponent<engine::CapsuleCollider>()->center = {0, 1, 0};
        upper = GameObject::Create("StepRayUpper", &character->transform());
        upper->transform().SetLocalPosition({0, 0.9f, 0.2f});
        lower = GameObject::Create("StepRayLower", &character->transform());
        lower->transform().SetLocalPosition({0, 0.05f, 0.2f});
        climb = character->AddComponent<game::ClimbStairs>();
        climb->stepRayUpper = upper;
        climb->stepRayLower = lower;
        climb->rayRange = 0.5f;  // the obstacle is 0.7 ahead of the rays' origin: out of reach at first
    }
    EXPECT_NEAR(upper->transform().position().y, 0.3f, 1e-5);  // moved to the step height on creation
    EXPECT_NEAR(upper->transform().position().z, 0.2f, 1e-5);
    auto cap = engine::LogCapture::Start();
    e.RunFor(0.5f);
    EXPECT_EQ(cap->Count("Ray touching"), 0);
    EXPECT_NEAR(body->position().y, 0, 1e-4);

    // Within reach of the wall: both rays meet it, and the body stays on the floor.
    climb->rayRange = 1.0f;
    e.RunFor(1.0f);
    EXPECT_EQ(cap->Count("Ray touching"), 0);
    EXPECT_NEAR(body->position().y, 0, 1e-4);

    // A step in front instead: only the lower ray meets it, and the body rises at the step height a second.
    wall->SetActive(false);
    step->SetActive(true);
    e.Frame(1.0f / 60);
    const float start = body->position().y;
    const int before = cap->Count("Ray touching");
    e.RunFor(0.4f);
    cap->Stop();
    const int touches = cap->Count("Ray touching") - before;
    EXPECT_GT(touches, 15);
    EXPECT_NEAR(body->position().y - start, 0.3f * e.fixedDeltaTime() * static_cast<float>(touches), 0.02f);

    // Frozen for a cutscene on a mark by a chair or a bed, the body stays where it was put.
    body->isKinematic = true;
    const float frozen = body->position().y;
    e.RunFor(0.4f);
    EXPECT_NEAR(body->position().y, frozen, 1e-4);
}

TEST(Spinners, TurnAtTheirRates) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    GameObject *auto90, *obstacle, *car, *wheel;
    {
        engine::Engine::BuildScope scope(e);
        auto90 = GameObject::Create("Fan");
        auto90->AddComponent<game::AutoRotateScript>();
        obstacle = GameObject::Create("Obstacle");
        obstacle->AddComponent<game::moveObstacle>()->speed = 30;
        car = GameObject::Create("Car");
        wheel = GameObject::Create("Wheel", &car->transform());
        car->AddComponent<game::WheelRotateScript>()->wheels = {&wheel->transform()};
    }
    e.Frame(0.1f);  // Start and the first step
    const float y0 = auto90->transform().eulerAngles().y, o0 = obstacle->transform().eulerAngles().y;
    e.Frames(10, 0.01f);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(y0, auto90->transform().eulerAngles().y), 9.0f, 1e-2);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(o0, obstacle->transform().eulerAngles().y), 3.0f, 1e-2);
    // -200 degrees a second about its own x, over 0.2 s
    EXPECT_NEAR(wheel->transform().localRotation().w, engine::Quaternion::AngleAxis(-200.0f * 0.2f, {1, 0, 0}).w, 1e-3);
}
