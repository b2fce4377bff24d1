/*
 * Turns a box into world-space triangles by appending eight corners to a flat float list and
 * twelve index triples that refer to them.
 */
#include "engine/physics/ShapeTriangles.h"

#include <cmath>

namespace engine::physics_detail {

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void AppendBox(const Transform& t, Vector3 center, Vector3 half, std::vector<float>& verts, std::vector<int>& tris) {
    // Three floats make one vertex: with 24 floats already present, base is 8 and the new indices
    // run from 8 to 15.
    int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z side, so corner 5 is +x, -y, +z. The face
        // table depends on this numbering.
        Vector3 local{center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                      center.z + ((i & 4) ? half.z : -half.z)};
        Vector3 w = t.TransformPoint(local);
        verts.insert(verts.end(), {w.x, w.y, w.z});
    }
    // two triangles a face; winding does not matter to the users (rays and the walkable-surface builder)
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : faces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
}

}  // namespace engine::physics_detail
