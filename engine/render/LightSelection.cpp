/*
 * Scores lights against a box and picks the strongest few. Choose drops the lights that give
 * nothing and ranks the rest by Contribution, which samples Attenuation at two points of the box.
 * The results are indices into the caller's light list, so they hold only while that list keeps
 * its order.
 */
#include "engine/render/LightSelection.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

float Strength(const LightDraw& l) {
    const float brightness = 0.2126f * l.color.r + 0.7152f * l.color.g + 0.0722f * l.color.b;
    // The three weights sum to 1, so a white light of intensity 2 has strength 2.
    return l.intensity * brightness;
}

bool Reaches(const LightDraw& l, const Bounds& box) {
    if (l.kind == LightKind::Directional) return true;
    // Clamping the light's position to the box gives the box's closest point; a light inside the
    // box is its own nearest point, at distance 0.
    const Vector3 nearest = Vector3::Min(Vector3::Max(l.position, box.min()), box.max());
    return Vector3::Distance(l.position, nearest) < l.range;  // false for a NaN anywhere
}

struct Candidate {
    uint32_t index = 0;
    bool directional = false;
    float score = 0;
    int64_t id = 0;
};

// Whether `a` goes before `b`.
bool Before(const Candidate& a, const Candidate& b) {
    if (a.directional != b.directional) return a.directional;
    if (a.score != b.score) return a.score > b.score;
    if (a.id != b.id) return a.id < b.id;
    return a.index < b.index;
}

}  // namespace

bool LightSelection::Chosen::Contains(uint32_t i) const {
    return std::find(index.begin(), index.begin() + count, i) != index.begin() + count;
}

bool LightSelection::Chosen::Merge(const Chosen& other) {
    // Works on a copy, so running out of room halfway leaves no partly merged choice.
    Chosen both = *this;
    for (int k = 0; k < other.count; ++k) {
        if (both.Contains(other.index[k])) continue;
        if (both.count == kMaxLights) return false;
        both.index[both.count++] = other.index[k];
    }
    *this = both;
    return true;
}

float LightSelection::Attenuation(const LightDraw& l, Vector3 p) {
    if (l.kind == LightKind::Directional) return 1.0f;
    // The negated test also turns away a NaN range.
    if (!(l.range > 0)) return 0.0f;
    const Vector3 d = p - l.position;
    const float dist = d.magnitude();
    if (!(dist < l.range)) return 0.0f;
    // inverse square, windowed so that it reaches 0 exactly at the range
    const float x = dist / l.range;
    const float window = Mathf::Clamp01(1.0f - x * x * x * x);
    // At half the range x is 0.5: the window is 0.9375, its square about 0.879, and dividing by
    // 7.25 leaves about 0.12.
    const float falloff = window * window / (1.0f + 25.0f * x * x);
    // At the light's own position there is no direction to measure, and d / dist would divide by
    // zero.
    if (l.kind == LightKind::Point || dist <= 1e-6f) return falloff;
    const float cosAngle = Vector3::Dot(d / dist, l.direction);
    const float cosOuter = std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad);
    // An inner angle wider than the outer one is cut down to it; the cone then has no soft edge
    // and becomes a plain in-or-out test.
    const float cosInner = std::cos(std::min(l.innerSpotAngle, l.spotAngle) * 0.5f * Mathf::Deg2Rad);
    const float cone = cosInner - cosOuter > 1e-6f ? Mathf::Clamp01((cosAngle - cosOuter) / (cosInner - cosOuter))
                                                   : (cosAngle >= cosOuter ? 1.0f : 0.0f);
    return falloff * cone * cone;
}

float LightSelection::Contribution(const LightDraw& l, const Bounds& box) {
    if (!Reaches(l, box)) return 0.0f;
    const Vector3 nearest = Vector3::Min(Vector3::Max(l.position, box.min()), box.max());
    // A lamp with falloff 0 at the centre and 0.6 at the nearest point counts as 0.3.
    const float falloff =
        l.kind == LightKind::Directional ? 1.0f : 0.5f * (Attenuation(l, box.center) + Attenuation(l, nearest));
    return std::max(0.0f, Strength(l) * falloff);
}

LightSelection::Chosen LightSelection::Choose(const std::vector<LightDraw>& lights, const Bounds& box, size_t first) {
    // the best kMaxLights so far, in order: a light list is short, a sorted insert beats a sort
    std::array<Candidate, kMaxLights> best{};
    int n = 0;
    for (size_t i = first; i < lights.size(); ++i) {
        const LightDraw& l = lights[i];
        if (!(Strength(l) > 0) || !Reaches(l, box)) continue;
        if (l.kind != LightKind::Directional && !(l.range > 0)) continue;
        const Candidate c{static_cast<uint32_t>(i), l.kind == LightKind::Directional, Contribution(l, box), l.id};
        // Once the list is full, a light must beat the last one to enter, and takes its place;
        // those it beats shift down by one.
        if (n == kMaxLights && !Before(c, best[kMaxLights - 1])) continue;
        int at = n < kMaxLights ? n++ : kMaxLights - 1;
        while (at > 0 && Before(c, best[static_cast<size_t>(at - 1)])) {
            best[static_cast<size_t>(at)] = best[static_cast<size_t>(at - 1)];
            --at;
        }
        best[static_cast<size_t>(at)] = c;
    }
    Chosen out;
    out.count = n;
    for (int k = 0; k < n; ++k) out.index[static_cast<size_t>(k)] = best[static_cast<size_t>(k)].index;
    return out;
}

}  // namespace engine
