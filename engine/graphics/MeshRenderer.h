#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

// Draws a mesh with a list of materials: material i for submesh i (the last one for any submesh past the list).
class MeshRenderer : public Component {
    DV_COMPONENT(MeshRenderer)
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    // Multiplies the materials' alpha (0..1). Below 1 the renderer is drawn with the blended items, so a wall can
    // be faded out of a camera's way without a material of its own; its shadow stays as it was.
    float alpha = 1.0f;

    // Set by StaticBatching: where each submesh lies in the shared world-space meshes. It holds while the renderer
    // keeps the mesh (and its version) and the world matrix it was batched with; otherwise its own mesh is drawn.
    struct BatchPart {
        std::shared_ptr<const Mesh> mesh;
        uint32_t indexStart = 0, indexCount = 0;
        // The shared mesh's material, which looks the same as the one the submesh had when it was batched (prop
        // files each bring their own copy of a wood or a steel). Drawn while the submesh keeps that one.
        std::shared_ptr<Material> material;
        std::weak_ptr<Material> batchedWith;
    };
    struct StaticBatch {
        std::vector<BatchPart> parts;  // one a submesh
        const Mesh* source = nullptr;
        uint64_t sourceVersion = 0;
        Matrix4x4 world;
    };
    std::shared_ptr<const StaticBatch> staticBatch;

    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
    void SetMaterial(std::shared_ptr<Material> m) {
        if (materials.empty())
            materials.push_back(std::move(m));
        else
            materials.front() = std::move(m);
    }
    // The material submesh `i` draws with, or null when there is none.
    std::shared_ptr<Material> MaterialFor(int i) const {
        if (materials.empty() || i < 0) return nullptr;
        return materials[std::min(static_cast<size_t>(i), materials.size() - 1)];
    }
    // The shared built-in primitive, geometry included.
    static std::shared_ptr<Mesh> Primitive(PrimitiveType t) { return Mesh::BuiltIn(t); }

    static void Reflect(Reflector<MeshRenderer>& r);
};

}  // namespace engine
