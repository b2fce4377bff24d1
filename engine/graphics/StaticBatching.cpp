/*
 * Copies the meshes of rigid renderers into shared world-space meshes, one open mesh per look of
 * material, and hands each renderer a record of the index runs that are its own. Usable renderers
 * are first gathered and sorted by place, then their submeshes are appended in that order, and
 * only after the last one are the shared meshes finished and the records attached. Materials are
 * grouped through a list of representatives, so the first material met with a given look stands
 * for the others like it.
 */
#include "engine/graphics/StaticBatching.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// A shared mesh stops growing here and the next one starts: one upload stays a sensible size.
constexpr size_t kMaxBatchVertices = 1u << 18;

// A renderer accepted for batching, with its world matrix taken once and the two sort keys: its
// grid cell, then its instance id.
struct Piece {
    MeshRenderer* r = nullptr;
    Matrix4x4 world;
    int64_t cell[3] = {0, 0, 0};
    int64_t id = 0;
};

// Two missing textures match, one missing does not. The pixel data is compared last, after the
// cheap fields have had their chance to differ.
bool SamePicture(const std::shared_ptr<Texture>& a, const std::shared_ptr<Texture>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->width() == b->width() && a->height() == b->height() && a->filterMode == b->filterMode &&
           a->wrapMode == b->wrapMode && a->data() == b->data();
}

// Everything a backend draws a surface with; the name is only a name.
bool SameLook(const Material& a, const Material& b) {
    if (!(a.color == b.color && a.mainTextureOffset == b.mainTextureOffset &&
          a.mainTextureScale == b.mainTextureScale && a.metallic == b.metallic && a.roughness == b.roughness &&
          a.normalScale == b.normalScale && a.emission == b.emission && a.alphaMode == b.alphaMode &&
          a.alphaCutoff == b.alphaCutoff && a.doubleSided == b.doubleSided && a.floats == b.floats &&
          a.colors == b.colors && a.textures.size() == b.textures.size()))
        return false;
    // The named maps are compared by content, so separately loaded copies of one picture still
    // match.
    if (!SamePicture(a.mainTexture, b.mainTexture) || !SamePicture(a.normalMap, b.normalMap) ||
        !SamePicture(a.metallicRoughnessMap, b.metallicRoughnessMap) || !SamePicture(a.emissionMap, b.emissionMap))
        return false;
    // The sizes were found equal above, so both iterators end together. Entries are paired by
    // position.
    for (auto ia = a.textures.begin(), ib = b.textures.begin(); ia != a.textures.end(); ++ia, ++ib)
        if (ia->first != ib->first || !SamePicture(ia->second, ib->second)) return false;
    return true;
}

// The first material met that looks like `m` (m itself when none does yet).
const std::shared_ptr<Material>& LookAlike(const std::shared_ptr<Material>& m,
                                           std::vector<std::shared_ptr<Material>>& looks,
                                           std::unordered_map<const Material*, size_t>& known) {
    // Remembering the answer by address means the full comparison, pixels included, is made only
    // the first time a material is met. The returned reference points into `looks`, so it must be
    // copied before a later call can grow that vector.
    if (auto it = known.find(m.get()); it != known.end()) return looks[it->second];
    size_t i = 0;
    while (i < looks.size() && !SameLook(*looks[i], *m)) ++i;
    if (i == looks.size()) looks.push_back(m);
    known[m.get()] = i;
    return looks[i];
}

// Determinant of the upper-left 3x3 part; its sign tells whether the transform mirrors. A scale of
// (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1, as two flips make a rotation.
float Det3(const Matrix4x4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

}  // namespace

int StaticBatching::Combine(GameObject& root) {
    return Combine(root.GetComponentsInChildren<MeshRenderer>(true));
}

int StaticBatching::Combine(const std::vector<MeshRenderer*>& renderers) {
    std::vector<Piece> pieces;
    for (auto* r : renderers) {
        // Renderers passed over here keep whatever staticBatch they already had.
        if (!r || !r->mesh || dynamic_cast<SkinnedMeshRenderer*>(r)) continue;
        const Mesh& m = *r->mesh;
        // The copy loop below uses the triangle indices without a check of its own, so a mesh that
        // Validate objects to must stop here.
        if (m.skinned() || m.vertices.empty() || m.triangles.size() < 3 || !m.Validate().empty()) continue;
        Piece p;
        p.r = r;
        p.world = r->transform().worldMatrix();
        // pieces that lie near each other follow each other in the shared mesh, so that a backend finds long
        // runs of them in one room (3 m cells)
        Vector3 c = p.world.MultiplyPoint3x4(m.bounds.center);
        // Height comes first, so pieces on one level stay together. A centre at (4, 1, -2) gives
        // the cell {0, 1, -1}; floor, unlike a plain cast, keeps -2 and 2 in different cells.
        p.cell[0] = static_cast<int64_t>(std::floor(c.y / 3.0f));
        p.cell[1] = static_cast<int64_t>(std::floor(c.x / 3.0f));
        p.cell[2] = static_cast<int64_t>(std::floor(c.z / 3.0f));
        p.id = r->GetInstanceID();
        pieces.push_back(p);
    }
    // std::sort does not keep the order of equal elements, so the instance id settles the order
    // within a cell.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (!std::equal(a.cell, a.cell + 3, b.cell))
            return std::lexicographical_compare(a.cell, a.cell + 3, b.cell, b.cell + 3);
        return a.id < b.id;
    });

    // the shared mesh being filled for each look of material
    std::unordered_map<const Material*, std::shared_ptr<Mesh>> open;
    // `looks` holds one representative per look, and `lookOf` maps a material's address to its
    // index there.
    std::vector<std::shared_ptr<Material>> looks;
    std::unordered_map<const Material*, size_t> lookOf;
    std::vector<std::shared_ptr<Mesh>> made;
    std::vector<std::shared_ptr<MeshRenderer::StaticBatch>> batches;
    std::vector<int32_t> remap;
    for (const Piece& p : pieces) {
        const Mesh& src = *p.r->mesh;
        const size_t n = src.vertices.size();
        // Declared outside the branch because `normals` may point at it for the rest of this
        // piece.
        std::vector<Vector3> computedNormals;
        const std::vector<Vector3>* normals = &src.normals;
        if (src.normals.size() != n) {
            // the same smooth normals a backend would make for the mesh alone
            Mesh copy;
            copy.vertices = src.vertices;
            copy.triangles = src.triangles;
            copy.RecalculateNormals();
            computedNormals = std::move(copy.normals);
            normals = &computedNormals;
        }
        const Matrix4x4& w = p.world;
        const Matrix4x4 inv = w.inverse();
        const bool mirrored = Det3(w) < 0;
        auto batch = std::make_shared<MeshRenderer::StaticBatch>();
        // Records what the copy was made from, so that a later move or change of mesh can be told.
        batch->source = &src;
        batch->sourceVersion = src.version();
        batch->world = w;
        for (int k = 0; k < src.subMeshCount(); ++k) {
            SubMesh sm = src.subMesh(k);
            MeshRenderer::BatchPart part;
            const std::shared_ptr<Material> own = p.r->MaterialFor(k);
            if (sm.indexCount == 0) {
                // The empty part is still pushed, so that parts[k] goes on matching submesh k.
                batch->parts.push_back(part);
                continue;
            }
            if (own) {
                part.material = LookAlike(own, looks, lookOf);
                part.batchedWith = own;
            }
            // Parts without a material share the null key and so get a shared mesh of their own.
            const Material* mat = part.material.get();
            auto& dst = open[mat];
            // n counts all source vertices, though only those the submesh uses are copied, so the
            // test errs on the early side: 250000 + 20000 passes 262144 and opens a new mesh. A
            // source larger than the limit is not refused; it just opens a new mesh.
            if (!dst || dst->vertices.size() + n > kMaxBatchVertices) {
                dst = std::make_shared<Mesh>();
                dst->name = "Static batch (" + (mat ? mat->name : std::string("no material")) + ")";
                dst->primitive = PrimitiveType::Custom;
                // `open` lets go of a full mesh once the next replaces it; `made` keeps them all
                // for the final pass.
                made.push_back(dst);
            }
            Mesh& out = *dst;
            // The map starts afresh for each submesh, since the next one may go to another shared
            // mesh. A vertex used by two submeshes is therefore copied twice.
            remap.assign(n, -1);
            part.mesh = dst;
            part.indexStart = static_cast<uint32_t>(out.triangles.size());
            // The end is held within the index array, and the loop takes whole triangles only: a
            // run of 7 indices yields 2 triangles.
            const size_t end = std::min<size_t>(size_t{sm.indexStart} + sm.indexCount, src.triangles.size());
            for (size_t t = sm.indexStart; t + 3 <= end; t += 3) {
                uint32_t tri[3] = {src.triangles[t], src.triangles[t + 1], src.triangles[t + 2]};
                // a mirroring transform turns the front face round: the winding is turned back
                if (mirrored) std::swap(tri[1], tri[2]);
                for (uint32_t v : tri) {
                    // Each vertex is copied at its first use and looked up afterwards. With 100
                    // vertices already in the shared mesh, an unmirrored 0 1 2, 2 1 3 becomes 100
                    // 101 102, 102 101 103.
                    if (remap[v] < 0) {
                        remap[v] = static_cast<int32_t>(out.vertices.size());
                        out.vertices.push_back(w.MultiplyPoint3x4(src.vertices[v]));
                        Vector3 nv = (*normals)[v];
                        // normals go through the inverse transpose, so that a stretched piece keeps them upright
                        Vector3 wn{inv.at(0, 0) * nv.x + inv.at(1, 0) * nv.y + inv.at(2, 0) * nv.z,
                                   inv.at(0, 1) * nv.x + inv.at(1, 1) * nv.y + inv.at(2, 1) * nv.z,
                                   inv.at(0, 2) * nv.x + inv.at(1, 2) * nv.y + inv.at(2, 2) * nv.z};
                        out.normals.push_back(wn.normalized());
                        out.uv.push_back(src.uv.size() == n ? src.uv[v] : Vector2{});
                        Vector4 tg = src.tangents.size() == n ? src.tangents[v] : Vector4{1, 0, 0, 1};
                        // Tangents lie along the surface and so go through the matrix itself, not
                        // its inverse transpose. The sign in w flips under mirroring to keep the
                        // bitangent on the right side.
                        Vector3 wt = w.MultiplyVector({tg.x, tg.y, tg.z}).normalized();
                        out.tangents.push_back({wt.x, wt.y, wt.z, mirrored ? -tg.w : tg.w});
                    }
                    out.triangles.push_back(static_cast<uint32_t>(remap[v]));
                }
            }
            part.indexCount = static_cast<uint32_t>(out.triangles.size()) - part.indexStart;
            batch->parts.push_back(part);
        }
        batches.push_back(batch);
    }
    for (auto& m : made) {
        // Bounds can be taken only now, as a shared mesh may grow until the last piece is in.
        m->RecalculateBounds();
        m->Apply();
    }
    // One record was pushed per piece in the same order, so the indices match.
    for (size_t i = 0; i < pieces.size(); ++i) pieces[i].r->staticBatch = batches[i];
    return static_cast<int>(pieces.size());
}

}  // namespace engine
