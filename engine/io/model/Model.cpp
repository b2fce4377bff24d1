/*
 * Turns the shared, index-based node tree into live scene objects, and names nodes by path.
 * Instantiate builds objects from the roots down, then adds renderers, then attaches the clips,
 * while `made` maps a node index to its object. Both methods rely on a tree without cycles,
 * otherwise the parent walk and the recursion would not end.
 */
#include "engine/io/model/Model.h"

#include <functional>

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"

namespace engine {

std::string Model::NodePath(int node) const {
    std::string path;
    // Walks up from the node and puts each parent's name in front: Hips, then Armature/Hips. An
    // index out of range gives an empty path.
    for (int n = node; n >= 0 && static_cast<size_t>(n) < nodes.size(); n = nodes[static_cast<size_t>(n)].parent)
        path = path.empty() ? nodes[static_cast<size_t>(n)].name : nodes[static_cast<size_t>(n)].name + "/" + path;
    return path;
}

GameObject* Model::Instantiate(Transform* parent) const {
    GameObject* top = GameObject::Create(name, parent);
    std::vector<GameObject*> made(nodes.size(), nullptr);
    std::function<void(int, Transform*)> build = [&](int n, Transform* under) {
        const Node& node = nodes[static_cast<size_t>(n)];
        GameObject* go = GameObject::Create(node.name, under);
        go->layer = top->layer;
        go->transform().SetLocalPosition(node.position);
        go->transform().SetLocalRotation(node.rotation);
        go->transform().SetLocalScale(node.scale);
        made[static_cast<size_t>(n)] = go;
        for (int ch : node.children) build(ch, &go->transform());
    };
    for (int r : roots) build(r, &top->transform());
    // renderers once the whole tree stands: a skin's joints may sit anywhere in it
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        // Nodes that no root reaches have no object, so they get no renderer.
        if (!made[i] || node.mesh < 0) continue;
        const MeshEntry& entry = meshes[static_cast<size_t>(node.mesh)];
        MeshRenderer* renderer;
        if (node.skin >= 0 && entry.mesh->skinned()) {
            const Skin& skin = skins[static_cast<size_t>(node.skin)];
            auto* s = made[i]->AddComponent<SkinnedMeshRenderer>();
            for (int j : skin.joints) {
                GameObject* joint = made[static_cast<size_t>(j)];
                // Bones keep the order of skin.joints because bindPoses runs parallel to it; a
                // joint outside the shown tree becomes a null entry rather than being dropped.
                s->bones.emplace_back(joint ? &joint->transform() : nullptr);
            }
            s->bindPoses = skin.bindPoses;
            GameObject* root = skin.skeleton >= 0 ? made[static_cast<size_t>(skin.skeleton)] : nullptr;
            // Without a usable skeleton node the first joint stands in, so the skin needs at least
            // one joint.
            s->rootBone = root ? &root->transform() : s->bones.front().get();
            renderer = s;
        } else {
            renderer = made[i]->AddComponent<MeshRenderer>();
        }
        renderer->mesh = entry.mesh;
        renderer->materials = entry.materials;
    }
    if (!clips.empty()) {
        auto* animator = top->GetComponent<Animator>();
        if (!animator) animator = top->AddComponent<Animator>();
        for (const auto& clip : clips) animator->AddClip(clip);
    }
    return top;
}

}  // namespace engine
