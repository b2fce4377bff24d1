/*
 * Fades the walls that stand between this object and its target, and brings them back once the
 * view is clear. LateUpdate first settles by camera depth which live component has the say; that
 * one runs Look, which marks the blocking walls, then Fade, which moves each alpha towards its
 * goal and ends in ShowWholes, which swaps a joined renderer for its single walls. The live list
 * is shared by the components between OnEnable and OnDisable, and cut_ makes the next turn jump
 * straight to its goals.
 */
#include "packages/character/WallFade.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/graphics/Camera.h"
#include "engine/scene/Reflection.h"

namespace packages::character {

using namespace engine;

namespace {

// Whether the segment o + t d (0 <= t <= 1) meets the box.
bool SegmentMeetsBox(Vector3 o, Vector3 d, const Bounds& b) {
    // Slab test: t0 to t1 is the part of the segment inside the axes looked at so far, and once
    // that part is empty the box is missed. With o.x 0, d.x 10 and a box from x 4 to 6, the x axis
    // leaves t from 0.4 to 0.6.
    const Vector3 lo = b.min(), hi = b.max();
    float t0 = 0, t1 = 1;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        // Parallel to this pair of faces there is no crossing to divide for, so the start point
        // alone decides.
        if (std::abs(ds[a]) < 1e-9f) {
            if (os[a] < los[a] || os[a] > his[a]) return false;
            continue;
        }
        float n = (los[a] - os[a]) / ds[a], f = (his[a] - os[a]) / ds[a];
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether the segment o + t d (0 <= t <= 1) meets the triangle, from either side.
bool SegmentMeetsTriangle(Vector3 o, Vector3 d, Vector3 a, Vector3 b, Vector3 c) {
    // Möller-Trumbore test: u and v are the hit's weights along e1 and e2, t its place along the
    // segment. The sign of det is not tested, which is what lets both sides count.
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 p = Vector3::Cross(d, e2);
    const float det = Vector3::Dot(e1, p);
    if (std::abs(det) < 1e-12f) return false;  // along the triangle's plane
    const float inv = 1.0f / det;
    const Vector3 s = o - a;
    const float u = Vector3::Dot(s, p) * inv;
    if (u < 0 || u > 1) return false;
    const Vector3 q = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(d, q) * inv;
    if (v < 0 || u + v > 1) return false;
    const float t = Vector3::Dot(e2, q) * inv;
    return t >= 0 && t <= 1;
}

// The faders whose objects are active, in the order they came.
std::vector<WallFade*>& Live() {
    static std::vector<WallFade*> live;
    return live;
}

}  // namespace

void WallFade::Reflect(Reflector<WallFade>& r) {
    r.field("target", &WallFade::target)
        .field("fadedAlpha", &WallFade::fadedAlpha)
        .field("fadeTime", &WallFade::fadeTime)
        .method("Snap", &WallFade::Snap);
}

void WallFade::SetWalls(const std::vector<MeshRenderer*>& walls, const std::vector<MeshRenderer*>& drawnWhole) {
    for (auto& w : walls_)
        if (auto* r = w.renderer.get()) r->alpha = 1.0f;
    walls_.clear();
    wholes_.clear();
    walls_.reserve(walls.size());
    for (size_t i = 0; i < walls.size(); ++i) {
        MeshRenderer* r = walls[i];
        if (!r) continue;
        Wall w;
        w.renderer = r;
        r->alpha = 1.0f;
        if (MeshRenderer* whole = i < drawnWhole.size() ? drawnWhole[i] : nullptr) {
            auto found =
                std::find_if(wholes_.begin(), wholes_.end(), [&](const Whole& h) { return h.renderer.get() == whole; });
            // Taken before the push below: a whole not seen yet is found at end(), whose index is
            // just where the new entry lands.
            w.whole = static_cast<int>(found - wholes_.begin());
            // Starting as split differs from the unfaded state, so the ShowWholes call at the end
            // sees a change and switches the whole on and its walls off.
            if (found == wholes_.end()) wholes_.push_back({whole, true});
        }
        walls_.push_back(w);
    }
    ShowWholes();
}

void WallFade::ShowWholes() {
    for (size_t h = 0; h < wholes_.size(); ++h) {
        bool fading = false;
        for (const auto& w : walls_)
            if (w.whole == static_cast<int>(h) && w.alpha < 1.0f) fading = true;
        Whole& whole = wholes_[h];
        // Renderers are switched only when the state changes, not on each call.
        if (whole.split == fading) continue;
        whole.split = fading;
        if (auto* r = whole.renderer.get()) r->SetEnabled(!fading);
        for (auto& w : walls_)
            if (w.whole == static_cast<int>(h))
                if (auto* r = w.renderer.get()) r->SetEnabled(fading);
    }
}

bool WallFade::Crosses(const MeshRenderer& r, const Matrix4x4& worldToLocal, Vector3 from, Vector3 to) {
    const Mesh* mesh = r.mesh.get();
    if (!mesh) return false;
    const Vector3 o = worldToLocal.MultiplyPoint3x4(from);
    // Left unnormalised, so t from 0 to 1 still spans exactly the segment in the mesh's own space.
    const Vector3 d = worldToLocal.MultiplyPoint3x4(to) - o;
    Bounds box = mesh->bounds;
    // A flat mesh has a box with no thickness; the margin keeps rounding from missing it.
    box.extents = box.extents + Vector3{1e-3f, 1e-3f, 1e-3f};
    if (!SegmentMeetsBox(o, d, box)) return false;
    const auto& v = mesh->vertices;
    const auto& tri = mesh->triangles;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] >= v.size() || tri[i + 1] >= v.size() || tri[i + 2] >= v.size()) continue;
        if (SegmentMeetsTriangle(o, d, v[tri[i]], v[tri[i + 1]], v[tri[i + 2]])) return true;
    }
    return false;
}

void WallFade::Look() {
    Transform* t = target.get();
    const Vector3 eye = transform().position();
    for (auto& w : walls_) {
        w.blocking = false;
        MeshRenderer* r = w.renderer.get();
        // Tests the object and not whether the renderer is enabled: ShowWholes disables the walls
        // drawn as one piece, and those must still be found blocking.
        if (!r || !t || !r->gameObject().activeInHierarchy()) continue;
        const Transform& rt = r->transform();
        if (rt.changeStamp() != w.stamp) {
            w.stamp = rt.changeStamp();
            w.toLocal = rt.worldToLocalMatrix();
        }
        for (float h : sightHeights) {
            if (Crosses(*r, w.toLocal, eye, t->position() + Vector3::up() * h)) {
                w.blocking = true;
                break;
            }
        }
    }
}

void WallFade::Fade(float step) {
    const float low = Mathf::Clamp01(fadedAlpha);
    for (auto& w : walls_) {
        MeshRenderer* r = w.renderer.get();
        if (!r) continue;
        const float goal = w.blocking ? low : 1.0f;
        // Both branches stop at the goal, so a step of 1 reaches it from any alpha between 0 and
        // 1.
        if (w.alpha < goal)
            w.alpha = std::min(goal, w.alpha + step);
        else
            w.alpha = std::max(goal, w.alpha - step);
        r->alpha = w.alpha;
    }
    ShowWholes();
}

bool WallFade::Drawing(float& depth) const {
    const Camera* cam = gameObject().GetComponent<Camera>();
    // Minus infinity is never greater than another depth, so an object without a camera cannot
    // take the walls from one that has a camera.
    depth = cam ? cam->depth : -std::numeric_limits<float>::infinity();
    return !cam || cam->isActiveAndEnabled();
}

void WallFade::LateUpdate() {
    float mine = 0;
    bool top = Drawing(mine);
    for (WallFade* other : Live()) {
        float theirs = 0;
        if (other != this && other->Drawing(theirs) && theirs > mine) top = false;
    }
    if (!top) {
        // another camera draws over this one and fades the walls for its own view
        cut_ = true;
        return;
    }
    Look();
    const float range = 1.0f - Mathf::Clamp01(fadedAlpha);
    const float dt = Time::unscaledDeltaTime();
    // The step covers the whole alpha range in fadeTime: with fadedAlpha 0.2, fadeTime 0.2 and a
    // frame of 0.016 s it is 0.8 * 0.016 / 0.2 = 0.064, about 13 frames. A cut, or a fadeTime that
    // is zero, negative, NaN or infinite, jumps instead.
    Fade(cut_ || !(fadeTime > 0) || !std::isfinite(fadeTime) ? 1.0f : range * dt / fadeTime);
    cut_ = false;
}

WallFade::~WallFade() {
    // an engine torn down without disabling its objects must leave no pointer to this one
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void WallFade::OnEnable() {
    Live().push_back(this);
    cut_ = true;
}

void WallFade::Snap() {
    Look();
    Fade(1.0f);
}

void WallFade::OnDisable() {
    auto& live = Live();
    // Leaves the list first, so the loop below asks only the others.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    bool othersDraw = false;
    for (WallFade* other : live) {
        float depth = 0;
        othersDraw = othersDraw || other->Drawing(depth);
    }
    for (auto& w : walls_) {
        w.blocking = false;
        w.alpha = 1.0f;
        // a camera that stops looking leaves no wall faded behind it, unless another camera fades them now
        if (auto* r = w.renderer.get(); r && !othersDraw) r->alpha = 1.0f;
    }
    if (!othersDraw) ShowWholes();
}

}  // namespace packages::character
