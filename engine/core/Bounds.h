/*
 * Stores a box as centre and half-extents, derives its corners on demand, and rebuilds both fields
 * through SetMinMax when it grows.
 */
#pragma once
#include "engine/core/Vector3.h"

namespace engine {

// Axis-aligned box: centre and half-extents.
struct Bounds {
    Vector3 center{};
    Vector3 extents{};
    constexpr Bounds() = default;
    // Takes the full size: 4 is stored as an extent of 2.
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 lo, Vector3 hi) {
        // Set before the centre, which uses it: 2 to 6 gives extent 2, centre 4. A lo above hi
        // makes extents negative.
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }
    // A default box is a point at the origin, so growing it keeps the origin inside.
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    // Touching boxes count as intersecting.
    bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    // Points on a face count as inside.
    bool Contains(Vector3 p) const {
        Vector3 a0 = min(), a1 = max();
        return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
