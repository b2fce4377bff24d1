#pragma once
#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/scene/Component.h"

namespace engine {

enum class PrimitiveType { Cube, Plane, Sphere, Capsule, Quad, Custom };

// Geometry of a mesh: the built-in primitives, or custom triangles.
struct Mesh {
    PrimitiveType primitive = PrimitiveType::Cube;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
};

// Draws a mesh with a list of materials.
class MeshRenderer : public Component {
    DV_COMPONENT(MeshRenderer)
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
    void SetMaterial(std::shared_ptr<Material> m) {
        if (materials.empty()) materials.push_back(std::move(m));
        else materials.front() = std::move(m);
    }
    static std::shared_ptr<Mesh> Primitive(PrimitiveType t) {
        auto m = std::make_shared<Mesh>();
        m->primitive = t;
        return m;
    }
};

}  // namespace engine
