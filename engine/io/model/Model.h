#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SkinnedMeshRenderer.h"

namespace engine {

class GameObject;
class Transform;

// What one model file holds, built once and shared by every copy placed in a scene: the node tree, meshes with
// their materials, pictures, skins and clips. Positions are in our left-handed space (the file's x is mirrored,
// so a model that faces +z in the file faces +z here), uvs have v = 0 at the picture's bottom row.
class Model {
public:
    struct Node {
        std::string name;  // unique among its siblings
        int parent = -1;
        std::vector<int> children;
        Vector3 position{};
        Quaternion rotation{};
        Vector3 scale{1, 1, 1};
        int mesh = -1;
        int skin = -1;
        bool operator==(const Node&) const = default;
    };
    struct MeshEntry {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::shared_ptr<Material>> materials;  // one a submesh
    };
    struct Skin {
        std::string name;
        std::vector<int> joints;  // node indices
        std::vector<Matrix4x4> bindPoses;
        int skeleton = -1;  // root node of the joints, or -1
    };

    std::string name;  // the file's name without folder and extension
    std::string path;
    std::vector<Node> nodes;
    std::vector<int> roots;  // of the scene the file shows
    std::vector<MeshEntry> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture>> textures;  // one a picture of the file
    std::vector<Skin> skins;
    std::vector<std::shared_ptr<const AnimationClip>> clips;

    // Places a copy in the running engine's scene: an object named after the model under `parent` with the node
    // tree below it, a MeshRenderer (or SkinnedMeshRenderer, bound to the copy's own joint objects) on every node
    // with a mesh, and an Animator holding the clips on the top object when the file has animations. Meshes,
    // materials and pictures are shared with every other copy. Returns the top object.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    // Path of a node from the top object ("Armature/Hips"), as clip tracks name it.
    std::string NodePath(int node) const;
};

}  // namespace engine
