#pragma once
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Transform.h"

// What the collider shapes share when they size themselves and hand their triangles to the navigation mesh.
namespace engine::physics_detail {

// Each component's magnitude: a mirrored scale or a negative size still makes a shape of the same extent.
Vector3 Abs(Vector3 v);

// A box around `center` with half-extents `half` in the Transform's space, appended as 12 world-space triangles.
void AppendBox(const Transform& t, Vector3 center, Vector3 half, std::vector<float>& verts, std::vector<int>& tris);

}  // namespace engine::physics_detail
