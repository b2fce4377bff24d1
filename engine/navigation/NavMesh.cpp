/*
 * Turns the scene's solid colliders into a walkable polygon mesh and answers path and
 * nearest-point queries on it. BuildNow() gathers world triangles and winds them so that walkable
 * sides face up; BuildFromTriangles() sends them through Recast's voxel, region, contour and
 * polygon stages and packs the outcome for Detour. FindPath() and Sample() read the resulting mesh
 * and query object, and build first if no build was ever tried. The queries share scratch buffers
 * in Impl, so they must not run at the same time on one NavMesh.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {
// Polygons carry this bit if they can be walked on, and both queries filter on it.
constexpr unsigned short kWalkFlag = 1;
// Limit for the polygons and for the corners of one path. A route through more polygons than this
// is cut short by Detour, and FindPath() then reports failure.
constexpr int kMaxPathPolys = 512;

// Owns the intermediate Recast objects, so each early return in BuildFromTriangles() releases what
// was allocated so far. The free functions accept null for stages not reached.
struct RecastBuild {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastBuild() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Not normalised: the length is twice the triangle's area. BuildNow() needs only the sign of its
// tests, so that is enough.
Vector3 TriNormal(const std::vector<float>& v, int a, int b, int c) {
    Vector3 p0{v[3 * a], v[3 * a + 1], v[3 * a + 2]};
    Vector3 p1{v[3 * b], v[3 * b + 1], v[3 * b + 2]};
    Vector3 p2{v[3 * c], v[3 * c + 1], v[3 * c + 2]};
    return Vector3::Cross(p1 - p0, p2 - p0);  // the same orientation the walkable-slope test uses
}

// Walks from the object up to the root. One ignoring ancestor is enough, and a modifier lower down
// with ignoreFromBuild off does not bring its object back.
bool Ignored(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto* m = t->gameObject().GetComponent<NavMeshModifier>(); m && m->ignoreFromBuild) return true;
    return false;
}
}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polys = 0;
    std::vector<dtPolyRef> pathPolys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(kMaxPathPolys * 3);
    // The query goes first because it points into the mesh. Pointers are nulled so that a second
    // call, such as the one from the destructor, does nothing.
    void Free() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polys = 0;
    }
    ~Impl() { Free(); }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
NavMesh::~NavMesh() = default;

NavMesh& NavMesh::instance() {
    Engine& e = Engine::current();
    if (auto* n = e.GetSubsystem<NavMesh>()) return *n;
    auto n = std::make_shared<NavMesh>();
    NavMesh* raw = n.get();
    e.AddSubsystem(std::move(n));
    return *raw;
}

bool NavMesh::built() const {
    return impl_->mesh != nullptr;
}
int NavMesh::polygonCount() const {
    return impl_->polys;
}

void NavMesh::OnSceneLoaded() {
    // scenes without any solid geometry (menus, the puzzle) simply have no mesh; nothing to warn about
    bool any = false;
    for (auto* c : Engine::current().FindObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->isTrigger) {
            any = true;
            break;
        }
    if (any) {
        BuildNow();
    } else {
        // Drops the mesh of the previous scene. Setting everBuilt_ keeps the first query from
        // starting a build that would find nothing.
        impl_->Free();
        everBuilt_ = true;
    }
}

bool NavMesh::BuildNow() {
    // Set even if the build then fails, so that queries in a scene without a surface don't repeat
    // the costly build on each call.
    everBuilt_ = true;
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<float> part;
    std::vector<int> partTris;
    for (auto* c : Engine::current().FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        // A body moved by the simulation would leave its spot while the mesh stayed cut around it.
        // Kinematic bodies and disabled Rigidbodies still count as fixed geometry.
        if (auto* rb = c->attachedRigidbody(); rb && rb->isActiveAndEnabled() && !rb->isKinematic) continue;
        if (Ignored(c->gameObject())) continue;
        part.clear();
        partTris.clear();
        c->AppendWorldTriangles(part, partTris);
        if (part.empty()) continue;
        bool surface = dynamic_cast<MeshCollider*>(c) != nullptr;
        // The average of the vertices serves as an inside point for the outward test below.
        Vector3 centre{};
        for (size_t i = 0; i < part.size(); i += 3) centre += Vector3{part[i], part[i + 1], part[i + 2]};
        centre /= static_cast<float>(part.size() / 3);
        // Indices in a part start at 0, so they are shifted by the vertices already gathered:
        // after a first part of 8 vertices, index 2 of the next becomes 10.
        int base = static_cast<int>(verts.size() / 3);
        verts.insert(verts.end(), part.begin(), part.end());
        for (size_t i = 0; i + 2 < partTris.size(); i += 3) {
            int a = partTris[i], b = partTris[i + 1], cc = partTris[i + 2];
            // Recast's slope test looks at the normal's direction, so a floor wound the wrong way
            // would not be walkable. For example, (0,0,0), (1,0,0), (0,0,1) gives the normal
            // (0,-1,0); in a mesh collider that is below zero, so two corners are swapped and it
            // faces up.
            Vector3 n = TriNormal(part, a, b, cc);
            // solids face outwards; open meshes (floors) are walked on from above
            Vector3 p0{part[3 * a], part[3 * a + 1], part[3 * a + 2]};
            bool flip = surface ? n.y < 0 : Vector3::Dot(n, p0 - centre) < 0;
            if (flip) std::swap(b, cc);
            tris.insert(tris.end(), {base + a, base + b, base + cc});
        }
    }
    bool ok = BuildFromTriangles(verts, tris);
    return ok;
}

bool NavMesh::BuildFromTriangles(const std::vector<float>& verts, const std::vector<int>& tris) {
    everBuilt_ = true;
    // The old mesh goes before anything is checked, so after a failed build queries return false
    // rather than answer from stale geometry.
    impl_->Free();
    int nv = static_cast<int>(verts.size() / 3);
    int nt = static_cast<int>(tris.size() / 3);
    if (nv == 0 || nt == 0) {
        Debug::LogWarning("Navigation mesh: no walkable geometry in the scene");
        return false;
    }
    const auto& s = settings;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast wants these in whole cells. Height and radius round up and climb rounds down, so the
    // agent is never taken as smaller or more able than set. With the defaults, the radius 0.25 /
    // 0.1 = 2.5 becomes 3 cells, or 0.3 units of clearance.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells, hence the division by the square of the cell size: 2 square
    // units at 0.1 are about 200 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 400;
    // Detour's polygons hold at most 6 vertices, so a larger value would make the packing step
    // fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    for (int i = 0; i < 3; ++i) {
        cfg.bmin[i] -= cfg.cs;
        cfg.bmax[i] += cfg.cs;
    }
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Bounds memory and build time. At a cell size of 0.1 the limit matches an area of 400 by 400
    // units. The product is taken in 64 bits because two large int sizes could overflow.
    if (static_cast<long long>(cfg.width) * cfg.height > 4000LL * 4000LL) {
        Debug::LogError("Navigation mesh: the scene is too large for the cell size");
        return false;
    }

    rcContext ctx(false);
    RecastBuild b;
    // Zero means not walkable. The marking step changes only triangles that pass the slope test;
    // the steep ones stay 0 but are still rasterised, which is how walls block.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    b.hf = rcAllocHeightfield();
    if (!b.hf || !rcCreateHeightfield(&ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *b.hf, cfg.walkableClimb))
        return false;
    // These filters change which spans are walkable, so they must run before the compact
    // heightfield, which keeps only the walkable ones.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.hf);
    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf)) return false;
    // Pulls the walkable area back from walls and edges by the agent's radius, so that paths can
    // treat the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf)) return false;
    // The region step grows its regions from this distance field and needs it built first.
    if (!rcBuildDistanceField(&ctx, *b.chf)) return false;
    if (!rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) return false;
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) return false;
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh))
        return false;
    if (b.pmesh->npolys == 0) {
        Debug::LogWarning("Navigation mesh: no walkable surface in the scene");
        return false;
    }
    // Detour's filter tests flags, not areas; without a flag a polygon would be invisible to both
    // queries.
    for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = b.pmesh->verts;
    params.vertCount = b.pmesh->nverts;
    params.polys = b.pmesh->polys;
    params.polyAreas = b.pmesh->areas;
    params.polyFlags = b.pmesh->flags;
    params.polyCount = b.pmesh->npolys;
    params.nvp = b.pmesh->nvp;
    params.detailMeshes = b.dmesh->meshes;
    params.detailVerts = b.dmesh->verts;
    params.detailVertsCount = b.dmesh->nverts;
    params.detailTris = b.dmesh->tris;
    params.detailTriCount = b.dmesh->ntris;
    // These are in world units, unlike the cell counts in cfg. The polygon vertices are still grid
    // coordinates, which Detour converts with bmin, cs and ch.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, b.pmesh->bmin);
    rcVcopy(params.bmax, b.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Debug::LogError("Navigation mesh: the walkable surface could not be packed");
        return false;
    }
    impl_->mesh = dtAllocNavMesh();
    // Once init succeeds the mesh owns the data and frees it with itself. If it fails the buffer
    // is still ours and has to be freed here.
    if (!impl_->mesh || dtStatusFailed(impl_->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        impl_->Free();
        return false;
    }
    impl_->query = dtAllocNavMeshQuery();
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, 2048))) {
        impl_->Free();
        return false;
    }
    impl_->polys = b.pmesh->npolys;
    return true;
}

// Snaps both ends to their nearest polygons, finds a chain of polygons between them, then pulls it
// tight into corner points. The corners therefore start and end at the snapped points, not at the
// given ones. The path is cleared first, so each failure leaves it empty and PathInvalid.
bool NavMesh::FindPath(Vector3 start, Vector3 end, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    if (!everBuilt_) BuildNow();
    if (!impl_->query) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(kWalkFlag);
    // area bits follow the mask; the walkable area is 63 in the builder's numbering, our area 0
    if ((areaMask & 1) == 0) return false;
    const float ext[3] = {searchExtents.x, searchExtents.y, searchExtents.z};
    const float sp[3] = {start.x, start.y, start.z}, ep[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0, endRef = 0;
    float ns[3], ne[3];
    // Finding nothing inside the box still counts as success for Detour, with a reference of 0, so
    // both must be checked.
    if (dtStatusFailed(impl_->query->findNearestPoly(sp, ext, &filter, &startRef, ns)) || !startRef) return false;
    if (dtStatusFailed(impl_->query->findNearestPoly(ep, ext, &filter, &endRef, ne)) || !endRef) return false;
    int count = 0;
    dtStatus st =
        impl_->query->findPath(startRef, endRef, ns, ne, &filter, impl_->pathPolys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return false;
    // a path that stops short of the end polygon is no path: the end cannot be reached
    if (impl_->pathPolys[static_cast<size_t>(count - 1)] != endRef) return false;
    float target[3] = {ne[0], ne[1], ne[2]};
    int n = 0;
    st = impl_->query->findStraightPath(ns, target, impl_->pathPolys.data(), count, impl_->straight.data(), nullptr,
                                        nullptr, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    path.corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        path.corners.push_back({impl_->straight[3 * i], impl_->straight[3 * i + 1], impl_->straight[3 * i + 2]});
    path.status = NavMeshPathStatus::PathComplete;
    return true;
}

// Clears the hit first, so a failed call leaves no old position behind. Written as !(maxDistance >
// 0), the check turns away NaN as well as zero and negative distances.
bool NavMesh::Sample(Vector3 source, float maxDistance, NavMeshHit& hit) {
    hit = NavMeshHit{};
    if (!everBuilt_) BuildNow();
    if (!impl_->query || !(maxDistance > 0)) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(kWalkFlag);
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    const float sp[3] = {source.x, source.y, source.z};
    dtPolyRef ref = 0;
    float p[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(sp, ext, &filter, &ref, p)) || !ref) return false;
    Vector3 found{p[0], p[1], p[2]};
    float d = Vector3::Distance(found, source);
    // The search volume is a box, whose corners lie farther away than maxDistance. With a distance
    // of 1, a point offset by (0.9, 0, 0.9) is inside the box but about 1.27 away, so it is
    // refused.
    if (d > maxDistance) return false;
    hit.position = found;
    hit.distance = d;
    hit.hit = true;
    return true;
}

}  // namespace engine

namespace engine {

void NavMeshModifier::Reflect(Reflector<NavMeshModifier>& r) {
    r.field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild);
}

}  // namespace engine
