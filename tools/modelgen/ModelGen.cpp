// Writes the lantern: a small model of our own for the examples and the loader's checks. A striped base, a
// glowing see-through glass and a metal roof, each its own node under "Lantern", and a "Sway" clip.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/io/model/ModelWriter.h"

using namespace engine;

namespace {

// A built-in primitive's geometry, scaled and moved: one mesh of the model.
std::shared_ptr<Mesh> Shape(PrimitiveType type, Vector3 size, Vector3 offset, const char* name) {
    auto m = Mesh::CreatePrimitive(type);
    // The vertices are about to differ from the built-in shape, so the mesh must not pass for one.
    m->primitive = PrimitiveType::Custom;
    m->name = name;
    // Scales about the origin first and moves afterwards; the other order would scale the offset
    // too. For the base, a corner at y 0.5 goes to 0.5 * 0.2 + 0.1 = 0.2.
    for (auto& v : m->vertices) v = Vector3{v.x * size.x, v.y * size.y, v.z * size.z} + offset;
    // Uneven scaling tilts the surfaces, so the normals are worked out again from the new
    // vertices.
    m->RecalculateNormals();
    m->RecalculateTangents();
    m->RecalculateBounds();
    return m;
}

// A four-sided roof: its apex over the middle.
std::shared_ptr<Mesh> Roof(float half, float height, float base) {
    // Each side gets three vertices of its own, 12 in all, so that neighbouring sides share no
    // normals and the edges stay sharp. The roof has no underside.
    auto m = std::make_shared<Mesh>();
    m->primitive = PrimitiveType::Custom;
    m->name = "Roof";
    const Vector3 apex{0, base + height, 0};
    const Vector3 c[4] = {{-half, base, -half}, {half, base, -half}, {half, base, half}, {-half, base, half}};
    for (int i = 0; i < 4; ++i) {
        Vector3 a = c[i], b = c[(i + 1) % 4];
        // Taken before the insert, so it is the index of this side's first vertex.
        uint32_t k = static_cast<uint32_t>(m->vertices.size());
        m->vertices.insert(m->vertices.end(), {a, b, apex});
        m->uv.insert(m->uv.end(), {{0, 0}, {1, 0}, {0.5f, 1}});
        // outward: the side's front faces away from the middle
        Vector3 f = Vector3::Cross(b - a, apex - a);
        Vector3 out = (a + b) * 0.5f;
        // For the first side of the lantern's roof, f is (0, -0.18, 0.15) and out is (0, 0.7,
        // -0.3). Their product is -0.171, so the last two corners are swapped.
        if (Vector3::Dot(f, out) >= 0)
            m->triangles.insert(m->triangles.end(), {k, k + 1, k + 2});
        else
            m->triangles.insert(m->triangles.end(), {k, k + 2, k + 1});
    }
    m->RecalculateNormals();
    m->RecalculateTangents();
    m->RecalculateBounds();
    return m;
}

// Bands of four rows alternate, starting with red at row 0. The pattern repeats every 8 rows and
// 32 is a multiple of 8, so it tiles without a seam.
std::shared_ptr<Texture> Stripes() {
    auto t = Texture::Create(32, 32);
    t->name = "lantern_stripes";
    t->wrapMode = WrapMode::Repeat;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool band = (y / 4) % 2 == 0;
            t->SetPixel32(x, y, band ? Color32{200, 60, 40, 255} : Color32{240, 200, 80, 255});
        }
    t->Apply();
    return t;
}

}  // namespace

// Returns 2 for a wrong call, 1 when the model can't be written and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dv_modelgen out.glb\n");
        return 2;
    }
    Model m;
    m.name = "lantern";
    auto stripes = Stripes();
    m.textures = {stripes};
    auto wood = Material::Create("LanternBase", Color::white());
    wood->mainTexture = stripes;
    wood->roughness = 0.8f;
    auto glass = Material::Create("LanternGlass", {1, 0.9f, 0.6f, 0.45f});
    glass->alphaMode = AlphaMode::Blend;
    glass->emission = {1.0f, 0.7f, 0.3f, 1};
    glass->roughness = 0.1f;
    auto metal = Material::Create("LanternRoof", {0.25f, 0.3f, 0.35f, 1});
    metal->metallic = 1;
    metal->roughness = 0.35f;
    m.materials = {wood, glass, metal};
    // The order matters: the nodes below refer to these meshes by index.
    m.meshes = {{Shape(PrimitiveType::Cube, {0.5f, 0.2f, 0.5f}, {0, 0.1f, 0}, "Base"), {wood}},
                {Shape(PrimitiveType::Sphere, {0.4f, 0.5f, 0.4f}, {0, 0.45f, 0}, "Glass"), {glass}},
                {Roof(0.3f, 0.25f, 0.7f), {metal}}};
    // Links are indices into this same list and are given both ways, parent and children, so
    // adding or moving a node means updating both. The root has parent -1 and no mesh.
    m.nodes = {{"Lantern", -1, {1, 2, 3}, {}, {}, {1, 1, 1}, -1, -1},
               {"Base", 0, {}, {}, {}, {1, 1, 1}, 0, -1},
               {"Glass", 0, {}, {}, {}, {1, 1, 1}, 1, -1},
               {"Roof", 0, {}, {}, {}, {1, 1, 1}, 2, -1}};
    m.roots = {0};
    auto sway = std::make_shared<AnimationClip>();
    sway->name = "Sway";
    // The track finds its node by name, so this has to match the root node's name.
    AnimationClip::Track t{"Lantern", AnimationClip::Channel::Rotation, AnimationClip::Interpolation::Linear, {}, {}};
    // Nine keys, a quarter of a second apart, cover one full swing: 8 degrees at 0.5 s, 0 at 1 s,
    // -8 at 1.5 s and back to 0 at 2 s, so the clip can loop smoothly.
    for (int k = 0; k <= 8; ++k) {
        const float s = k / 8.0f * 2.0f;
        Quaternion q = Quaternion::Euler(0, 0, 8 * std::sin(s * Mathf::PI));
        t.times.push_back(s);
        t.values.push_back({q.x, q.y, q.z, q.w});
    }
    // The track is copied here, so its keys must be complete by now, and the length is worked out
    // after that.
    sway->tracks = {t};
    sway->RecalculateLength();
    m.clips = {sway};
    std::string error;
    if (!ModelWriter::Write(m, argv[1], &error)) {
        std::fprintf(stderr, "dv_modelgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
