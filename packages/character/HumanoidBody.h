#pragma once
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/graphics/SkinnedMeshRenderer.h"

namespace packages::character {

// A body of rounded limbs made in code for a humanoid rig, skinned to the rig's bones, until a modelled one
// exists. Every part is a SkinnedMeshRenderer on its own object, bound to the same bones (the rig's Transforms in
// HumanBodyBones order), so the animator and the IK pass move what is seen.
class HumanoidBody {
public:
    // The submeshes of the body, in order: material i of the body's renderer colours part i.
    enum Part { Shirt, Trousers, Skin, PartCount };
    enum class Hat { Cap, SunHat };

    // Meshes shaped around the rig's bones where they stand now (its rest pose), in `holder`'s space. The body is
    // one mesh with a submesh a Part, or (`part` >= 0) that part alone.
    static std::shared_ptr<engine::Mesh> BodyMesh(engine::Transform& rigRoot, engine::Transform& holder, int part = -1);
    static std::shared_ptr<engine::Mesh> HairMesh(engine::Transform& rigRoot, engine::Transform& holder);
    static std::shared_ptr<engine::Mesh> HatMesh(Hat hat, engine::Transform& rigRoot, engine::Transform& holder);

    // Puts a skinned renderer of `mesh` on `holder` bound to the rig under `rigRoot`, bound in the pose it has now.
    // Null (and nothing added) when the rig is incomplete.
    static engine::SkinnedMeshRenderer* Attach(engine::GameObject& holder, engine::Transform& rigRoot,
                                               std::shared_ptr<engine::Mesh> mesh,
                                               std::vector<std::shared_ptr<engine::Material>> materials);
    // The rig's bones under `rigRoot` in HumanBodyBones order; empty when one is missing.
    static std::vector<engine::Transform*> Bones(engine::Transform& rigRoot);
};

}  // namespace packages::character
