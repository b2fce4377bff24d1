/*
 * Walks a player through the two-room house by stick alone. Each frame plans a new path from where
 * the player stands, aims the stick at the next corner and advances the engine by 1/60 s. The loop
 * ends when the goal's trigger records an arrival, or after 900 frames, which is 15 s of game
 * time.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "packages/character/ThirdPersonController.h"
#include "tests/navigation/TestHouse.h"

using namespace engine;

namespace {

class Arrivals : public Component {
    DV_COMPONENT(Arrivals)
public:
    std::vector<std::string> who;
    void OnTriggerEnter(Collider& o) override { who.push_back(o.gameObject().name); }
};

// A bot that pushes the on-screen stick toward the next corner of the path, the way a player follows the line.
TEST(GuidedWalk, PlayerFollowsThePathThroughTheDoorIntoTheOtherRoomsTrigger) {
    Engine engine{EngineOptions{nullptr, 9}};
    testhouse::TwoRooms(engine, false);
    auto* goal = testhouse::Block(engine, "Goal", {4, 1, -2}, {1, 2, 1});
    // As a trigger, the block reports the player and lets it walk in; a solid block would stop it
    // outside.
    goal->GetComponent<BoxCollider>()->isTrigger = true;
    auto* arrivals = goal->AddComponent<Arrivals>();
    packages::character::ThirdPersonController* controller;
    GameObject* player;
    {
        Engine::BuildScope scope(engine);
        player = engine.CreateObject("Player");
        player->transform().SetPosition({-4, 0, -2});
        controller = player->AddComponent<packages::character::ThirdPersonController>();
    }
    ASSERT_TRUE(NavMesh::Build());
    NavMeshPath path;
    for (int frame = 0; frame < 60 * 15 && arrivals->who.empty(); ++frame) {
        Vector3 at = player->transform().position();
        ASSERT_TRUE(NavMesh::CalculatePath(at, {4, 0, -2}, path)) << "lost the mesh at frame " << frame;
        // Corner 0 is the player's own position, so corner 1 is the one to walk to; a path with a
        // single corner falls back to that one.
        Vector3 next = path.corners.size() > 1 ? path.corners[1] : path.corners.back();
        Vector3 d = next - at;
        d.y = 0;
        Vector3 dir = d.normalized();
        controller->SetStick({dir.x, dir.z});
        engine.Frame(1.0f / 60);
        ASSERT_NEAR(player->transform().position().y, 0, 0.1f) << "stays on the floor";
    }
    EXPECT_EQ(arrivals->who, std::vector<std::string>{"Player"});
    EXPECT_GT(player->transform().position().x, 3.0f) << player->transform().position().z;
}

}  // namespace
