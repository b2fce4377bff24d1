/*
 * Builds a humanoid's body, hair and hats as skinned meshes fitted to a rig's bones. Measure
 * brings the bone positions into the holder's space and derives a height from them; the mesh
 * methods then lay stretched spheres along the bones, sized as fractions of that height. Shaper
 * collects vertices, weights and triangles, and its Finish must come last to join the parts into
 * submeshes. Weights store HumanBodyBones values as indices, so Attach has to hand the renderer
 * its bones in that same order.
 */
#include "packages/character/HumanoidBody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "engine/core/Mathf.h"
#include "engine/scene/GameObject.h"

namespace packages::character {

using engine::BoneWeight;
using engine::HumanBodyBones;
using engine::Mesh;
using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

using B = HumanBodyBones;
constexpr int kNone = -1;
int I(B b) {
    return static_cast<int>(b);
}

// Searches depth first and returns the first match. The starting transform itself is not compared,
// only what lies below it.
Transform* FindBone(Transform& t, const std::string& name) {
    for (auto* ch : t.children()) {
        if (ch->gameObject().name == name) return ch;
        if (auto* found = FindBone(*ch, name)) return found;
    }
    return nullptr;
}

// Triangles of one part of a mesh under construction; the parts become submeshes in order.
struct Shaper {
    Mesh& mesh;
    std::vector<std::vector<uint32_t>> parts;
    int only = -1;  // >= 0: shape that part alone

    // A stretched sphere from `from` to `to` (overlapping its neighbours at the joints), `rx` wide and `rz` deep,
    // moved by `bone`; near `from` it blends into `parent`, so a bent joint stays closed. `upto` < 1 keeps only the
    // top of it (a cap), measured from the `to` end.
    void Ellipsoid(int part, Vector3 from, Vector3 to, float rx, float rz, int bone, int parent, float upto = 1,
                   float overlap = 0.6f) {
        // Leaving before any vertex is added means a mesh of one part carries no vertices of the
        // others.
        if (only >= 0 && part != only) return;
        const int slices = 14, stacks = 10;
        Vector3 axis = to - from;
        const float len = axis.magnitude();
        // When both ends coincide there is no direction to normalise, so the shape stands upright.
        Vector3 u = len > 1e-6f ? axis / len : Vector3::up();
        const Quaternion turn = Quaternion::FromToRotation(Vector3::up(), u);
        // The shape reaches past both ends by a share of the smaller radius. With a length of 0.4,
        // radii of 0.1 and an overlap of 0.6, half is 0.26, which is 0.06 beyond each end.
        const float half = len * 0.5f + std::min(rx, rz) * overlap;
        const Vector3 centre = (from + to) * 0.5f;
        const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        // Rows are counted from the `to` end and rounded up: 0.5 keeps 5 of the 10, exactly to the
        // middle, and 0.55 keeps 6.
        const int rows = std::max(1, static_cast<int>(std::ceil(stacks * upto)));
        for (int i = 0; i <= rows; ++i) {
            const float phi = std::min(1.0f, static_cast<float>(i) / stacks) * engine::Mathf::PI;
            // The last column repeats the first one's position with u = 1 instead of 0, so the
            // texture does not run backwards across the seam.
            for (int j = 0; j <= slices; ++j) {
                const float th = static_cast<float>(j) / slices * 2.0f * engine::Mathf::PI;
                Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
                Vector3 p = centre + turn * Vector3{n.x * rx, n.y * half, n.z * rz};
                // Dividing by the radii, where the position multiplies by them, gives the true
                // normal of a stretched sphere. It needs rx, half and rz above zero.
                Vector3 normal = (turn * Vector3{n.x / rx, n.y / half, n.z / rz}).normalized();
                mesh.vertices.push_back(p);
                mesh.normals.push_back(normal);
                mesh.uv.push_back({static_cast<float>(j) / slices, 1.0f - phi / engine::Mathf::PI});
                BoneWeight w;
                const float t = len > 1e-6f ? engine::Mathf::Clamp01(Vector3::Dot(p - from, u) / len) : 1.0f;
                // The bone's share is one half at `from` and grows to full at 0.3 of the length: t
                // = 0.15 gives 0.75, and the parent gets the remaining 0.25. Beyond the `from` end
                // t is clamped to 0, so the split stays even there.
                const float self = parent == kNone ? 1.0f : engine::Mathf::Clamp01(0.5f + t / 0.6f);
                w.boneIndex = {static_cast<uint16_t>(bone), static_cast<uint16_t>(parent == kNone ? bone : parent), 0,
                               0};
                w.weight = {self, 1.0f - self, 0, 0};
                mesh.boneWeights.push_back(w);
            }
        }
        auto& tris = parts[static_cast<size_t>(part)];
        const uint32_t row = slices + 1;
        for (int i = 0; i < rows; ++i)
            for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
                // `first` skips the vertices of shapes added earlier to the same mesh. b lies one
                // row below a, and adding 1 moves to the next column.
                uint32_t a = first + static_cast<uint32_t>(i) * row + j, b = a + row;
                Quad(tris, a, b, a + 1, b + 1);
            }
    }

    void Tri(std::vector<uint32_t>& tris, uint32_t a, uint32_t b, uint32_t c) {
        Vector3 f = Vector3::Cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        if (f.sqrMagnitude() < 1e-14f) return;  // the poles
        // The vertex normals decide the winding: a face turned against their sum has two corners
        // swapped, so callers need not care about the order they pass.
        if (Vector3::Dot(f, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    void Quad(std::vector<uint32_t>& tris, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(tris, a, b, c);
        Tri(tris, c, b, d);
    }

    void Finish(const std::string& name) {
        // A single requested part becomes submesh 0, whatever its number was.
        if (only >= 0) parts = {parts[static_cast<size_t>(only)]};
        for (const auto& tris : parts) {
            // Each range starts where the indices so far end: parts of 300 and 120 indices give
            // (0, 300) and (300, 120).
            engine::SubMesh sub{static_cast<uint32_t>(mesh.triangles.size()), static_cast<uint32_t>(tris.size())};
            mesh.triangles.insert(mesh.triangles.end(), tris.begin(), tris.end());
            mesh.subMeshes.push_back(sub);
        }
        mesh.name = name;
        mesh.primitive = engine::PrimitiveType::Custom;
        mesh.RecalculateTangents();
        mesh.RecalculateBounds();
    }
};

// Where the bones stand, in the holder's space, and the body's height they imply.
struct Pose {
    std::array<Vector3, engine::kHumanBoneCount> at{};
    float h = 1.8f;
    bool ok = false;
    Vector3 operator[](B b) const { return at[static_cast<size_t>(I(b))]; }
};

Pose Measure(Transform& rigRoot, Transform& holder) {
    Pose p;
    auto bones = HumanoidBody::Bones(rigRoot);
    if (bones.empty()) return p;
    for (int i = 0; i < engine::kHumanBoneCount; ++i)
        p.at[static_cast<size_t>(i)] = holder.InverseTransformPoint(bones[static_cast<size_t>(i)]->position());
    // hips to head is 0.35 of the height in the rig's layout
    const float span = Vector3::Distance(p[B::Hips], p[B::Head]);
    // A hips-to-head distance of 0.63 gives a height of 1.8. The same 1.8 is the fallback when the
    // two bones nearly coincide, which would otherwise shrink the whole body to nothing.
    p.h = span > 1e-4f ? span / 0.35f : 1.8f;
    p.ok = true;
    return p;
}

}  // namespace

std::vector<Transform*> HumanoidBody::Bones(Transform& rigRoot) {
    std::vector<Transform*> out;
    for (int i = 0; i < engine::kHumanBoneCount; ++i) {
        Transform* t = FindBone(rigRoot, engine::HumanoidRig::BoneName(static_cast<B>(i)));
        // One missing bone empties the whole result. A shorter list would shift the later bones
        // away from their enum values, which callers use as indices.
        if (!t) return {};
        out.push_back(t);
    }
    return out;
}

std::shared_ptr<Mesh> HumanoidBody::BodyMesh(Transform& rigRoot, Transform& holder, int part) {
    Pose p = Measure(rigRoot, holder);
    // An incomplete rig or a part number that is too high gives no mesh. A negative part passes
    // and builds all of them, one submesh each.
    if (!p.ok || part >= PartCount) return nullptr;
    auto mesh = std::make_shared<Mesh>();
    // There is a slot for every part even when one is asked for, because shapes and Finish index
    // the list by part number.
    Shaper s{*mesh, std::vector<std::vector<uint32_t>>(PartCount), part};
    const float h = p.h;
    const Vector3 up{0, 1, 0}, fwd{0, 0, 1};
    // trousers: pelvis, legs, shoes
    s.Ellipsoid(Trousers, p[B::Hips] - up * 0.05f * h, p[B::Spine], 0.09f * h, 0.065f * h, I(B::Hips), kNone);
    for (auto [upper, lower, foot] : {std::tuple{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                                      std::tuple{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
        s.Ellipsoid(Trousers, p[upper], p[lower], 0.048f * h, 0.048f * h, I(upper), I(B::Hips));
        s.Ellipsoid(Trousers, p[lower], p[foot], 0.04f * h, 0.04f * h, I(lower), I(upper));
        // The shoe runs from the ankle along +z, so the holder's +z has to be the body's front.
        // Turned to lie forward, the shape's depth becomes its height, so 0.022 of the height is
        // the shoe's vertical radius.
        s.Ellipsoid(Trousers, p[foot] - up * 0.015f * h, p[foot] - up * 0.015f * h + fwd * 0.08f * h, 0.03f * h,
                    0.022f * h, I(foot), I(lower));
    }
    // shirt: belly, chest and sleeves
    s.Ellipsoid(Shirt, p[B::Spine], p[B::Chest], 0.095f * h, 0.065f * h, I(B::Spine), I(B::Hips));
    // The upper end is a point worked out from the height, not another bone.
    s.Ellipsoid(Shirt, p[B::Chest], p[B::Chest] + up * 0.13f * h, 0.11f * h, 0.07f * h, I(B::Chest), I(B::Spine));
    for (auto [upper, lower, hand] : {std::tuple{B::LeftUpperArm, B::LeftLowerArm, B::LeftHand},
                                      std::tuple{B::RightUpperArm, B::RightLowerArm, B::RightHand}}) {
        s.Ellipsoid(Shirt, p[upper], p[lower], 0.033f * h, 0.033f * h, I(upper), I(B::Chest));
        s.Ellipsoid(Shirt, p[lower], p[hand], 0.028f * h, 0.028f * h, I(lower), I(upper));
        // The hand is drawn straight down from the wrist in the holder's space, whichever way the
        // forearm points.
        s.Ellipsoid(Skin, p[hand], p[hand] - up * 0.06f * h, 0.024f * h, 0.016f * h, I(hand), I(lower));
    }
    // skin: neck and head
    s.Ellipsoid(Skin, p[B::Head] - up * 0.04f * h, p[B::Head] + up * 0.02f * h, 0.026f * h, 0.026f * h, I(B::Head),
                I(B::Chest));
    // Without a parent the head follows its bone alone, so turning it does not stretch the face
    // toward the chest; the neck above does the blending.
    s.Ellipsoid(Skin, p[B::Head] + up * 0.03f * h, p[B::Head] + up * 0.12f * h, 0.06f * h, 0.066f * h, I(B::Head),
                kNone);
    s.Finish("HumanoidBody");
    return mesh;
}

std::shared_ptr<Mesh> HumanoidBody::HairMesh(Transform& rigRoot, Transform& holder) {
    Pose p = Measure(rigRoot, holder);
    if (!p.ok) return nullptr;
    auto mesh = std::make_shared<Mesh>();
    // With a single slot and `only` left at -1, the result has one submesh and needs one material.
    Shaper s{*mesh, std::vector<std::vector<uint32_t>>(1)};
    const float h = p.h;
    const Vector3 up{0, 1, 0}, back{0, 0, -1};
    // the top and back of the head, a little larger than it
    s.Ellipsoid(0, p[B::Head] + up * 0.03f * h + back * 0.004f * h, p[B::Head] + up * 0.125f * h + back * 0.004f * h,
                0.064f * h, 0.07f * h, I(B::Head), kNone, 0.55f);
    s.Finish("HumanoidHair");
    return mesh;
}

std::shared_ptr<Mesh> HumanoidBody::HatMesh(Hat hat, Transform& rigRoot, Transform& holder) {
    Pose p = Measure(rigRoot, holder);
    if (!p.ok) return nullptr;
    auto mesh = std::make_shared<Mesh>();
    Shaper s{*mesh, std::vector<std::vector<uint32_t>>(1)};
    const float h = p.h;
    const Vector3 up{0, 1, 0}, fwd{0, 0, 1};
    // Both hats are placed from this point and weighted to the head bone alone, so they move
    // rigidly with it.
    const Vector3 top = p[B::Head] + up * 0.13f * h;
    const int head = I(B::Head);
    if (hat == Hat::Cap) {
        // Half the sphere is kept, so the cap's lower edge lies at its centre, 0.105 of the height
        // above the head bone.
        s.Ellipsoid(0, top - up * 0.06f * h, top + up * 0.01f * h, 0.068f * h, 0.073f * h, head, kNone, 0.5f);
        // the peak over the eyes
        s.Ellipsoid(0, top - up * 0.045f * h + fwd * 0.06f * h, top - up * 0.045f * h + fwd * 0.12f * h, 0.06f * h,
                    0.006f * h, head, kNone);
    } else {
        // a wide flat brim and a round crown
        const Vector3 brim = top - up * 0.04f * h;
        // The overlap of 0 keeps the brim flat, 0.008 of the height thick. The default 0.6 would
        // add 0.09 of the height at each end and swell it into a ball.
        s.Ellipsoid(0, brim, brim + up * 0.008f * h, 0.15f * h, 0.15f * h, head, kNone, 1, 0);
        s.Ellipsoid(0, brim, brim + up * 0.06f * h, 0.066f * h, 0.066f * h, head, kNone);
    }
    s.Finish(hat == Hat::Cap ? "HumanoidCap" : "HumanoidSunHat");
    return mesh;
}

engine::SkinnedMeshRenderer* HumanoidBody::Attach(engine::GameObject& holder, Transform& rigRoot,
                                                  std::shared_ptr<Mesh> mesh,
                                                  std::vector<std::shared_ptr<engine::Material>> materials) {
    auto bones = Bones(rigRoot);
    // Tested before the component is added, so a failed call leaves the holder unchanged.
    if (bones.empty() || !mesh) return nullptr;
    auto* s = holder.AddComponent<engine::SkinnedMeshRenderer>();
    for (auto* b : bones) s->bones.emplace_back(b);
    s->rootBone = bones[static_cast<size_t>(I(B::Hips))];
    s->mesh = std::move(mesh);
    s->materials = std::move(materials);
    // Binding comes after the bones are assigned and takes the pose they stand in now. That should
    // be the pose the mesh was measured from, or the skin is bent from the start.
    s->BindToCurrentPose();
    return s;
}

}  // namespace packages::character
