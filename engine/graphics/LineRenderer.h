#pragma once
#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/scene/Component.h"

namespace engine {

// A polyline through world points (or local points when useWorldSpace is off).
class LineRenderer : public Component {
    DV_COMPONENT(LineRenderer)
public:
    std::vector<Vector3> points;
    bool useWorldSpace = true;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::white(), endColor = Color::white();
    std::shared_ptr<Material> material;
    float textureScale = 1.0f;  // tiling of the material's texture along the line

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int n) { points.resize(n > 0 ? static_cast<size_t>(n) : 0); }
    void SetPosition(int i, Vector3 p) {
        if (i >= 0 && i < positionCount()) points[static_cast<size_t>(i)] = p;
    }
    Vector3 GetPosition(int i) const {
        return i >= 0 && i < positionCount() ? points[static_cast<size_t>(i)] : Vector3{};
    }
    void SetPositions(const std::vector<Vector3>& p) { points = p; }

    static void Reflect(Reflector<LineRenderer>& r);
};

}  // namespace engine
