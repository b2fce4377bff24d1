#pragma once
#include <vector>

namespace engine {

class GameObject;
class MeshRenderer;

// Static batching: the meshes of renderers that stand still are copied, in world space, into one shared mesh per
// material, so that a backend draws neighbouring pieces that share a material with one call. Materials that look
// the same (equal values, equal pictures) count as one: each model file brings its own copy of a wood or a steel. Each
// renderer keeps its own component, bounds and enabled flag: it is still culled, hidden and shown on its own, drawing
// its run of the shared mesh. A batched renderer that moves, or gets another mesh, simply draws its own mesh again.
class StaticBatching {
public:
    // Batches the given rigid renderers (skinned ones and those without a usable mesh are left as they are).
    // Returns how many renderers were batched.
    static int Combine(const std::vector<MeshRenderer*>& renderers);
    // Every active rigid renderer under `root`, the root's own included.
    static int Combine(GameObject& root);
};

}  // namespace engine
