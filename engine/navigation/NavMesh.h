#pragma once
#include <memory>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Engine.h"

namespace engine {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// Corner points of a path over the navigation mesh: start first, end last; empty when there is no path.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

struct NavMeshHit {
    Vector3 position{};
    float distance = 0;
    bool hit = false;
};

// How the walkable mesh is cut from the geometry (world units, degrees).
struct NavMeshBuildSettings {
    float agentRadius = 0.25f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.35f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    float minRegionArea = 2.0f;  // square metres; smaller islands are dropped
};

// Put on an object to keep it (and its children) out of the navigation mesh, e.g. a door that swings.
class NavMeshModifier : public Component {
    DV_COMPONENT(NavMeshModifier)
public:
    bool ignoreFromBuild = true;
    static void Reflect(Reflector<NavMeshModifier>& r);
};

// The walkable mesh of the scene. Its geometry is every active, enabled, non-trigger collider that belongs to no
// non-kinematic Rigidbody (floors, walls, furniture), except those under a NavMeshModifier with ignoreFromBuild.
// Surfaces flat enough and with head room become walkable; the rest blocks. Built when a scene has loaded, on
// Build(), and on the first query when it was never built.
class NavMesh : public Subsystem {
public:
    static constexpr int AllAreas = ~0;

    NavMesh();
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;

    // The navigation of the current engine; made and added to it on first use.
    static NavMesh& instance();

    // Rebuilds from the scene now; false (logged) when there is no walkable surface.
    static bool Build() { return instance().BuildNow(); }
    // Snaps both ends onto the mesh within the search box and fills the corners. False, with no corners, when
    // either end is off the mesh or the end cannot be reached.
    static bool CalculatePath(Vector3 start, Vector3 end, NavMeshPath& path) {
        return instance().FindPath(start, end, AllAreas, path);
    }
    static bool CalculatePath(Vector3 start, Vector3 end, int areaMask, NavMeshPath& path) {
        return instance().FindPath(start, end, areaMask, path);
    }
    // Nearest point of the mesh within maxDistance of `source`.
    static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int /*areaMask*/ = AllAreas) {
        return instance().Sample(source, maxDistance, hit);
    }

    // Half size of the box in which path ends are snapped onto the mesh.
    Vector3 searchExtents{1.0f, 2.0f, 1.0f};
    NavMeshBuildSettings settings;

    bool BuildNow();
    // Builds from explicit world triangles (three indices each) instead of the scene.
    bool BuildFromTriangles(const std::vector<float>& verts, const std::vector<int>& tris);
    bool FindPath(Vector3 start, Vector3 end, int areaMask, NavMeshPath& path);
    bool Sample(Vector3 source, float maxDistance, NavMeshHit& hit);
    bool built() const;
    int polygonCount() const;

    void OnSceneLoaded() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool everBuilt_ = false;
};

}  // namespace engine
