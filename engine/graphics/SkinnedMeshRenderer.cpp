/*
 * Turns bone transforms into matrices that move a mesh's vertices, and derives skinned positions
 * and world bounds from them. BindToCurrentPose records the rest pose and has to run again when
 * the bone list changes size, unless bindPoses is filled another way. ComputeBonePalette combines
 * that record with the present pose; Skin and worldBounds work from such a palette.
 */
#include "engine/graphics/SkinnedMeshRenderer.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"

namespace engine {

void SkinnedMeshRenderer::Reflect(Reflector<SkinnedMeshRenderer>& r) {
    r.field("castShadows", &SkinnedMeshRenderer::castShadows)
        .field("receiveShadows", &SkinnedMeshRenderer::receiveShadows)
        .field("bones", &SkinnedMeshRenderer::bones)
        .field("rootBone", &SkinnedMeshRenderer::rootBone);
}

void SkinnedMeshRenderer::BindToCurrentPose() {
    const Matrix4x4 self = transform().localToWorldMatrix();
    bindPoses.assign(bones.size(), Matrix4x4::identity());
    // With this object at x = 5 and a bone at x = 2, unrotated and unscaled, the bind pose shifts
    // by +3; the palette then gives -5 + 2 + 3 = 0, so nothing moves until the bone does.
    for (size_t j = 0; j < bones.size(); ++j)
        if (auto* b = bones[j].get()) bindPoses[j] = b->worldToLocalMatrix() * self;
}

std::string SkinnedMeshRenderer::Validate() const {
    if (bones.size() > static_cast<size_t>(kMaxBones))
        return std::to_string(bones.size()) + " bones, more than the " + std::to_string(kMaxBones) + " allowed";
    if (bindPoses.size() != bones.size())
        return std::to_string(bindPoses.size()) + " bind poses for " + std::to_string(bones.size()) + " bones";
    if (mesh)
        for (size_t i = 0; i < mesh->boneWeights.size(); ++i) {
            const auto& w = mesh->boneWeights[i];
            // A slot of weight 0 may hold any index, since Skin passes over it too.
            for (int k = 0; k < 4; ++k)
                if (w.weight[k] != 0 && w.boneIndex[k] >= bones.size())
                    return "vertex " + std::to_string(i) + " names bone " + std::to_string(w.boneIndex[k]) + " of " +
                           std::to_string(bones.size());
        }
    return {};
}

void SkinnedMeshRenderer::ComputeBonePalette(std::vector<Matrix4x4>& palette) const {
    palette.assign(bones.size(), Matrix4x4::identity());
    // Without a bind pose for each bone the palette stays all identity, which shows the mesh
    // unposed and keeps bindPoses[j] in range.
    if (bindPoses.size() != bones.size()) return;
    const Matrix4x4 toSelf = transform().worldToLocalMatrix();
    for (size_t j = 0; j < bones.size(); ++j)
        if (auto* b = bones[j].get()) palette[j] = toSelf * b->localToWorldMatrix() * bindPoses[j];
}

void SkinnedMeshRenderer::Skin(const Mesh& mesh, const std::vector<Matrix4x4>& palette, std::vector<Vector3>& positions,
                               std::vector<Vector3>* normals) {
    const size_t n = mesh.vertices.size();
    // Copied first, so that each vertex skipped below keeps its rest position and normal.
    positions = mesh.vertices;
    const bool withNormals = normals && mesh.normals.size() == n;
    if (normals) *normals = mesh.normals;
    if (mesh.boneWeights.size() != n) return;
    for (size_t i = 0; i < n; ++i) {
        const auto& w = mesh.boneWeights[i];
        Vector3 p{}, nn{};
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            if (w.weight[k] == 0 || w.boneIndex[k] >= palette.size()) continue;
            const Matrix4x4& m = palette[w.boneIndex[k]];
            p += m.MultiplyPoint3x4(mesh.vertices[i]) * w.weight[k];
            if (withNormals) nn += m.MultiplyVector(mesh.normals[i]) * w.weight[k];
            total += w.weight[k];
        }
        if (total <= 0) continue;
        // Dividing makes up for skipped slots: with weights 0.75 and 0.25 and the second bone out
        // of range, p is 0.75 of the first bone's result, and p / 0.75 restores it.
        positions[i] = p / total;
        if (withNormals) (*normals)[i] = nn.normalized();
    }
}

Bounds SkinnedMeshRenderer::worldBounds() const {
    Bounds out;
    if (!mesh) return out;
    std::vector<Matrix4x4> palette;
    ComputeBonePalette(palette);
    const Matrix4x4 world = transform().localToWorldMatrix();
    std::vector<bool> used(palette.size(), false);
    bool any = false;
    for (const auto& w : mesh->boneWeights)
        for (int k = 0; k < 4; ++k)
            if (w.weight[k] != 0 && w.boneIndex[k] < used.size()) used[w.boneIndex[k]] = true;
    auto add = [&](const Matrix4x4& m) {
        Vector3 lo = mesh->bounds.min(), hi = mesh->bounds.max();
        // The bits of c pick the corner: c = 5 takes hi.x, lo.y and hi.z.
        for (int c = 0; c < 8; ++c) {
            Vector3 corner{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
            Vector3 p = m.MultiplyPoint3x4(corner);
            // The first corner replaces the default box, which would otherwise be joined into the
            // result.
            if (!any)
                out = Bounds(p, {});
            else
                out.Encapsulate(p);
            any = true;
        }
    };
    // Every bone's copy of the bind box, joined: loose, but it holds any blend of those bones.
    for (size_t j = 0; j < palette.size(); ++j)
        if (used[j]) add(world * palette[j]);
    // No weight names a bone in the palette, so the mesh stands in its rest shape and its own box
    // is enough.
    if (!any) add(world);
    return out;
}

}  // namespace engine
