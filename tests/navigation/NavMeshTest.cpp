#include <gtest/gtest.h>

#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "tests/navigation/TestHouse.h"

using namespace engine;

namespace {

struct NavFixture : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 3}};
    NavMesh& nav = NavMesh::instance();
};

// Every leg of the path stays on walkable floor: no leg passes through the middle wall outside the door.
void ExpectThroughDoor(const std::vector<Vector3>& c) {
    for (size_t i = 1; i < c.size(); ++i) {
        Vector3 a = c[i - 1], b = c[i];
        if ((a.x < 0) == (b.x < 0)) continue;
        float t = a.x / (a.x - b.x);
        float z = a.z + (b.z - a.z) * t;
        EXPECT_GT(z, 1.5f);
        EXPECT_LT(z, 2.5f);
    }
}

TEST_F(NavFixture, PathBetweenTwoRoomsGoesThroughTheDoor) {
    testhouse::TwoRooms(engine, false);
    ASSERT_TRUE(NavMesh::Build());
    NavMeshPath path;
    Vector3 start{-4, 0, -2}, end{4, 0, -2};
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, path));
    ASSERT_GE(path.corners.size(), 4u) << "around both door posts";
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.front().x, start.x, 0.05f);
    EXPECT_NEAR(path.corners.front().z, start.z, 0.05f);
    EXPECT_NEAR(path.corners.back().x, end.x, 0.05f);
    EXPECT_NEAR(path.corners.back().z, end.z, 0.05f);
    for (auto& c : path.corners) EXPECT_NEAR(c.y, 0, 0.15f) << "on the floor";
    ExpectThroughDoor(path.corners);
}

TEST_F(NavFixture, EndsAreSnappedOnlyWithinTheSearchBox) {
    testhouse::TwoRooms(engine, false);
    NavMeshPath path;
    // a hand-held object 1.2 m above the floor still snaps down; nothing is built yet: the first query builds
    ASSERT_TRUE(NavMesh::CalculatePath({-4, 1.2f, -2}, {-2, 1.2f, -2}, path));
    EXPECT_EQ(path.corners.size(), 2u) << "a straight line in one room";
    EXPECT_NEAR(path.corners.back().y, 0, 0.15f);
    struct OffCase {
        const char* what;
        Vector3 end;
    };
    const OffCase cases[] = {
        {"far outside the house", {30, 0, 0}}, {"high above", {4, 8, 0}}, {"inside a wall's top", {0, 2.5f, -1}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        path.corners.push_back({1, 2, 3});  // stale corners must go
        EXPECT_FALSE(NavMesh::CalculatePath({-4, 0, -2}, c.end, path));
        EXPECT_TRUE(path.corners.empty());
    }
}

TEST_F(NavFixture, WalledOffRoomHasNoCornersUntilTheDoorIsLeftOut) {
    GameObject* door = testhouse::TwoRooms(engine, true);
    ASSERT_TRUE(NavMesh::Build());
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({-4, 0, -2}, {4, 0, -2}, path));
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    // the same room on its own side still has a path
    EXPECT_TRUE(NavMesh::CalculatePath({-4, 0, -2}, {-1, 0, 2}, path));
    // a door that swings is kept out of the mesh
    door->AddComponent<NavMeshModifier>();
    ASSERT_TRUE(NavMesh::Build());
    EXPECT_TRUE(NavMesh::CalculatePath({-4, 0, -2}, {4, 0, -2}, path));
    ExpectThroughDoor(path.corners);
}

TEST_F(NavFixture, BuiltWhenASceneLoadsAndEmptySceneHasNoMesh) {
    engine.RegisterScene("Rooms", 1, [this] { testhouse::TwoRooms(engine, false); });
    engine.RegisterScene("Empty", 2, [] {});
    ASSERT_TRUE(engine.LoadSceneNow("Rooms"));
    EXPECT_TRUE(nav.built());
    EXPECT_GT(nav.polygonCount(), 0);
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-4, 0, -2}, {4, 0, -2}, path));
    ASSERT_TRUE(engine.LoadSceneNow("Empty"));
    EXPECT_FALSE(nav.built());
    EXPECT_FALSE(NavMesh::CalculatePath({-4, 0, -2}, {4, 0, -2}, path));
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavFixture, MovingBodiesAndTriggersAreNotFloor) {
    testhouse::TwoRooms(engine, false);
    {
        Engine::BuildScope scope(engine);
        // a box lying across the door: a dynamic body, so it does not close the door in the mesh
        auto* crate = engine.CreateObject("Crate");
        crate->transform().SetPosition({0, 0.5f, 2});
        crate->AddComponent<BoxCollider>()->size = {1, 1, 1.2f};
        crate->AddComponent<Rigidbody>();
        auto* zone = engine.CreateObject("Zone");
        zone->transform().SetPosition({0, 1, 2});
        auto* z = zone->AddComponent<BoxCollider>();
        z->isTrigger = true;
        z->size = {1, 2, 1.2f};
    }
    ASSERT_TRUE(NavMesh::Build());
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-4, 0, -2}, {4, 0, -2}, path));
}

}  // namespace
