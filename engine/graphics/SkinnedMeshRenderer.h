#pragma once
#include <string>
#include <vector>

#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/Transform.h"

namespace engine {

// A mesh whose vertices follow bones: the rig's own Transforms, so whatever poses the rig (the animator, the IK
// pass, a script) moves the surface. Vertex i is moved by the bones its BoneWeight names, as indices into `bones`.
//
// Bind pose j maps the mesh's own space to bone j's space as it was when the mesh was fitted to the rig. The bone
// palette entry j = worldToLocal(this object) * localToWorld(bone j) * bindPoses[j] maps a bind-pose vertex to its
// posed place in this object's space, so a renderer draws palette-skinned vertices with the object's own world matrix
// (and in the bind pose every entry is the identity).
class SkinnedMeshRenderer : public MeshRenderer {
    DV_COMPONENT(SkinnedMeshRenderer)
public:
    // The most bones one renderer may have (the GPU palette is sized for it).
    static constexpr int kMaxBones = 128;

    std::vector<Ref<Transform>> bones;
    std::vector<Matrix4x4> bindPoses;
    // The top of the rig; bones are found and bounds are kept around it.
    Ref<Transform> rootBone;

    // Sets the bind poses from where the bones are now: the current pose becomes the rest the mesh was made in.
    void BindToCurrentPose();
    // Empty when the renderer can be drawn skinned: as many bind poses as bones, at most kMaxBones, every bone
    // index of the mesh's weights naming a bone. Otherwise the fault in a sentence.
    std::string Validate() const;
    // The palette described above, one matrix per bone. A bone that is gone keeps its vertices where the bind pose
    // put them (identity).
    void ComputeBonePalette(std::vector<Matrix4x4>& palette) const;
    // The CPU reference of skinning: positions (and normals when asked) of the mesh under a palette, in the
    // object's space. Vertices with no weight stay where they are.
    static void Skin(const Mesh& mesh, const std::vector<Matrix4x4>& palette, std::vector<Vector3>& positions,
                     std::vector<Vector3>* normals = nullptr);
    // A world box around the posed mesh: the mesh's bounds moved by every bone that carries weight, joined.
    Bounds worldBounds() const;

    static void Reflect(Reflector<SkinnedMeshRenderer>& r);
};

}  // namespace engine
