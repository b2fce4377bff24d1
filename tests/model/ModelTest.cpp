/*
 * Writes a small model built in code to glTF, reads it back and compares the two, then places
 * copies of it and plays its clip. The same model also serves as the sound starting point that the
 * refusal tests damage in one way at a time. The loader keeps a cache that outlives a single test,
 * so the fixture empties it before and after each one. A last test stands apart from the fixture
 * and loads the model files found in the game's own asset folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "engine/io/app/Assets.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/io/model/ModelWriter.h"
#include "engine/scene/Engine.h"
#include "tests/support/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A small rigged model made here: a two-bone arm under a root, a skinned body with two submeshes and two
// materials (one textured), and a clip that turns the arm and steps the hips.
Model MakeModel() {
    Model m;
    m.name = "Wand";
    auto tex = Texture::Create(2, 2);
    tex->name = "checker";
    tex->wrapMode = WrapMode::Repeat;
    tex->SetPixel32(0, 0, {255, 0, 0, 255});
    tex->SetPixel32(1, 0, {0, 255, 0, 255});
    // Half-transparent, so a picture that loses its alpha on the way through the file fails the
    // pixel comparison.
    tex->SetPixel32(0, 1, {0, 0, 255, 128});
    tex->SetPixel32(1, 1, {255, 255, 255, 255});
    m.textures = {tex};
    auto body = Material::Create("Body", {0.8f, 0.2f, 0.1f, 1});
    body->metallic = 0.25f;
    body->roughness = 0.75f;
    body->mainTexture = tex;
    body->emission = {0.1f, 0, 0, 1};
    body->alphaMode = AlphaMode::Cutout;
    body->alphaCutoff = 0.3f;
    body->doubleSided = true;
    auto glass = Material::Create("Glass", {0.5f, 0.5f, 1, 0.4f});
    glass->alphaMode = AlphaMode::Blend;
    m.materials = {body, glass};

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Bar";
    mesh->primitive = PrimitiveType::Custom;
    // Vertices 0 to 3 form the lower square and 4 to 6 the upper triangle. No vertex is used by
    // both submeshes, and the limit and index cases further down count on this split of 4 and 3.
    mesh->vertices = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}, {0, 1, 0}, {0, 1, 0.25f}, {0.5f, 2, 0.25f}, {0, 2, 0.25f}};
    mesh->uv = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}, {0, 0.5f}, {1, 1}, {0, 1}};
    mesh->triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6};
    // Each pair is a start in the triangle list and a count of indices: 6 for the square's two
    // triangles, then 3 for the single one. The order matches the two materials given to the mesh
    // below.
    mesh->subMeshes = {{0, 6}, {6, 3}};
    // Vertices, triangles and uv have to be filled in before this, and tangents come after normals
    // because they are built on them.
    mesh->RecalculateNormals();
    mesh->RecalculateTangents();
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        // The tallest vertex has y = 2, so this runs from 0 to 1. A vertex at y = 1 gets weights
        // 0.5 and 0.5, one at y = 2 gets 0 and 1, and the pair always sums to 1.
        float up = mesh->vertices[i].y / 2;
        mesh->boneWeights.push_back({{0, 1, 0, 0}, {1 - up, up, 0, 0}});
    }
    mesh->RecalculateBounds();
    m.meshes = {{mesh, {body, glass}}};

    // Parent and children state the same link twice and must agree when a node is added or moved.
    // The last two numbers are indices into the meshes and skins, with -1 for none; only Body has
    // them.
    m.nodes.resize(4);
    m.nodes[0] = {"Rig", -1, {1, 3}, {0, 0, 0}, Quaternion::Euler(0, 30, 0), {1, 1, 1}, -1, -1};
    m.nodes[1] = {"Hips", 0, {2}, {0.1f, 1, 0.2f}, {}, {1, 1, 1}, -1, -1};
    m.nodes[2] = {"Arm", 1, {}, {0, 1, 0}, Quaternion::Euler(10, 0, 20), {1, 2, 1}, -1, -1};
    m.nodes[3] = {"Body", 0, {}, {}, {}, {1, 1, 1}, 0, 0};
    m.roots = {0};
    Model::Skin skin;
    // Joints are node indices, while the mesh's bone weights index into this list: weight index 0
    // means Hips (node 1) and index 1 means Arm (node 2).
    skin.joints = {1, 2};
    skin.skeleton = 1;
    // The first pose is the Hips position negated, which undoes that bone's offset from Rig.
    skin.bindPoses = {Matrix4x4::TRS({-0.1f, -1, -0.2f}, {}, {1, 1, 1}),
                      Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler(10, 0, 20), {1, 0.5f, 1}).inverse()};
    m.skins = {skin};

    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Wave";
    Quaternion a = Quaternion::Euler(10, 0, 20), b = Quaternion::Euler(10, 0, 80);
    // Rotation keys are stored as x, y, z, w. The first key equals the Arm node's rest rotation,
    // and the last returns to it after the swing at 0.5.
    clip->tracks.push_back({"Rig/Hips/Arm",
                            AnimationClip::Channel::Rotation,
                            AnimationClip::Interpolation::Linear,
                            {0, 0.5f, 1},
                            {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, {a.x, a.y, a.z, a.w}}});
    // Position keys use only three of the four numbers; the fourth stays 0 and is compared too.
    // With Step the hips hold y = 1 until 0.5 and then jump to 1.1 without passing through values
    // between.
    clip->tracks.push_back({"Rig/Hips",
                            AnimationClip::Channel::Position,
                            AnimationClip::Interpolation::Step,
                            {0, 0.5f},
                            {{0.1f, 1, 0.2f, 0}, {0.1f, 1.1f, 0.2f, 0}}});
    // Comes after both tracks are added, since the length depends on their keys; the latest key is
    // at 1.
    clip->RecalculateLength();
    m.clips = {clip};
    return m;
}

void Near(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}
void Near(Vector4 a, Vector4 b, const char* what) {
    Near(a.xyz(), b.xyz(), what);
    EXPECT_NEAR(a.w, b.w, 1e-6) << what;
}
// Compares number by number, so q and -q count as different even though they are the same
// rotation.
void Near(Quaternion a, Quaternion b, const char* what) {
    Near(Vector4{a.x, a.y, a.z, a.w}, Vector4{b.x, b.y, b.z, b.w}, what);
}

// Fits only models shaped like the one from MakeModel, as it expects one mesh, one texture, one
// skin with two joints and one clip. A failed ASSERT leaves this function but not the test that
// called it. The model's own name is not compared, because a loaded model is named after its file.
void ExpectSameModel(const Model& want, const Model& got) {
    ASSERT_EQ(got.nodes.size(), want.nodes.size());
    for (size_t i = 0; i < want.nodes.size(); ++i) {
        SCOPED_TRACE("node " + want.nodes[i].name);
        const auto &w = want.nodes[i], &g = got.nodes[i];
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.parent, w.parent);
        EXPECT_EQ(g.children, w.children);
        EXPECT_EQ(g.mesh, w.mesh);
        EXPECT_EQ(g.skin, w.skin);
        Near(g.position, w.position, "position");
        Near(g.rotation, w.rotation, "rotation");
        Near(g.scale, w.scale, "scale");
    }
    EXPECT_EQ(got.roots, want.roots);

    ASSERT_EQ(got.meshes.size(), 1u);
    const Mesh &wm = *want.meshes[0].mesh, &gm = *got.meshes[0].mesh;
    EXPECT_EQ(gm.vertices, wm.vertices);  // a mirror twice is exact
    EXPECT_EQ(gm.triangles, wm.triangles);
    EXPECT_EQ(gm.subMeshes, wm.subMeshes);
    EXPECT_EQ(gm.boneWeights, wm.boneWeights);
    // The sizes are settled first because the loop below indexes these lists by vertex number.
    ASSERT_EQ(gm.uv.size(), wm.uv.size());
    ASSERT_EQ(gm.tangents.size(), wm.tangents.size());
    for (size_t i = 0; i < wm.vertices.size(); ++i) {
        Near(gm.normals[i], wm.normals[i], "normal");
        Near(gm.tangents[i], wm.tangents[i], "tangent");
        EXPECT_NEAR(gm.uv[i].x, wm.uv[i].x, 1e-6);
        EXPECT_NEAR(gm.uv[i].y, wm.uv[i].y, 1e-6);
    }
    Near(gm.bounds.center, wm.bounds.center, "bounds");
    Near(gm.bounds.extents, wm.bounds.extents, "bounds");

    ASSERT_EQ(got.materials.size(), want.materials.size());
    for (size_t i = 0; i < want.materials.size(); ++i) {
        const Material &w = *want.materials[i], &g = *got.materials[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(g.name, w.name);
        EXPECT_EQ(g.color, w.color);
        EXPECT_EQ(g.metallic, w.metallic);
        EXPECT_EQ(g.roughness, w.roughness);
        EXPECT_EQ(g.emission, w.emission);
        EXPECT_EQ(g.alphaMode, w.alphaMode);
        EXPECT_EQ(g.alphaCutoff, w.alphaCutoff);
        EXPECT_EQ(g.doubleSided, w.doubleSided);
        EXPECT_EQ(g.mainTexture != nullptr, w.mainTexture != nullptr);
    }
    // These compare pointers, not contents: the mesh must use the very materials in the model's
    // list, and the material the very texture in the texture list.
    EXPECT_EQ(got.meshes[0].materials[0], got.materials[0]);
    EXPECT_EQ(got.meshes[0].materials[1], got.materials[1]);
    ASSERT_EQ(got.textures.size(), 1u);
    EXPECT_EQ(got.materials[0]->mainTexture, got.textures[0]);
    EXPECT_EQ(got.textures[0]->GetPixels32(), want.textures[0]->GetPixels32());
    EXPECT_EQ(got.textures[0]->wrapMode, WrapMode::Repeat);

    ASSERT_EQ(got.skins.size(), 1u);
    EXPECT_EQ(got.skins[0].joints, want.skins[0].joints);
    EXPECT_EQ(got.skins[0].skeleton, want.skins[0].skeleton);
    for (size_t j = 0; j < 2; ++j)
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.skins[0].bindPoses[j].m[k], want.skins[0].bindPoses[j].m[k], 1e-6);

    ASSERT_EQ(got.clips.size(), 1u);
    const AnimationClip &wc = *want.clips[0], &gc = *got.clips[0];
    EXPECT_EQ(gc.name, "Wave");
    EXPECT_EQ(gc.length, wc.length);
    ASSERT_EQ(gc.tracks.size(), wc.tracks.size());
    for (size_t t = 0; t < wc.tracks.size(); ++t) {
        EXPECT_EQ(gc.tracks[t].path, wc.tracks[t].path);
        EXPECT_EQ(gc.tracks[t].channel, wc.tracks[t].channel);
        EXPECT_EQ(gc.tracks[t].interpolation, wc.tracks[t].interpolation);
        // Key times must match exactly, while key values are given the small tolerance of Near.
        EXPECT_EQ(gc.tracks[t].times, wc.tracks[t].times);
        ASSERT_EQ(gc.tracks[t].values.size(), wc.tracks[t].values.size());
        for (size_t k = 0; k < wc.tracks[t].values.size(); ++k)
            Near(gc.tracks[t].values[k], wc.tracks[t].values[k], "key");
    }
}

struct ModelFixture : ::testing::Test {
    dvtest::TempFolder dir;
    Engine engine;
    Model model = MakeModel();
    void SetUp() override { ModelLoader::ClearCache(); }
    void TearDown() override { ModelLoader::ClearCache(); }
    // A failed write is reported but does not stop the test, so the path comes back either way.
    std::string Write(const std::string& name) {
        std::string path = (dir.path() / name).string(), error;
        EXPECT_TRUE(ModelWriter::Write(model, path, &error)) << error;
        return path;
    }
};

TEST_F(ModelFixture, WrittenModelLoadsBackTheSame) {
    for (const char* name : {"wand.glb", "wand.gltf"}) {
        SCOPED_TRACE(name);
        auto r = ModelLoader::Load(Write(name));
        ASSERT_TRUE(r) << r.error;
        // The name comes from the file, so the "Wand" set in MakeModel comes back as "wand".
        EXPECT_EQ(r.model->name, "wand");
        ExpectSameModel(model, *r.model);
    }
}

// Placed copies: the tree under an object named after the file, the skin bound to each copy's own joints, the clip
// on the animator, and mesh, materials and pictures shared between copies and loads.
TEST_F(ModelFixture, CopiesShareDataAndPlayTheirClip) {
    const std::string path = Write("wand.glb");
    auto first = ModelLoader::Load(path), again = ModelLoader::Load(path);
    ASSERT_TRUE(first) << first.error;
    // The second load returns the same object as the first, and the cache still holds one entry.
    EXPECT_EQ(first.model, again.model);
    EXPECT_EQ(ModelLoader::cacheSize(), 1u);
    // Neither Instantiate nor Spawn is handed an engine here, so the scope has to be open before
    // they run.
    Engine::BuildScope scope(engine);
    GameObject* a = first.model->Instantiate();
    GameObject* b = ModelLoader::Spawn(path);
    ASSERT_NE(b, nullptr);
    Transform* arm = a->transform().Find("Rig/Hips/Arm");
    ASSERT_NE(arm, nullptr);
    Near(arm->localScale(), {1, 2, 1}, "scale");
    auto* skinA = a->transform().Find("Rig/Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
    auto* skinB = b->transform().Find("Rig/Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skinA, nullptr);
    ASSERT_NE(skinB, nullptr);
    // Bone 1 is the skin's second joint, the Arm. It must be the transform inside this copy, or
    // moving one copy would bend the other.
    EXPECT_EQ(skinA->bones[1].get(), arm);
    EXPECT_EQ(skinA->rootBone.get(), a->transform().Find("Rig/Hips"));
    EXPECT_EQ(skinA->Validate(), "");
    EXPECT_EQ(skinA->mesh, skinB->mesh);
    EXPECT_EQ(skinA->materials, skinB->materials);
    EXPECT_EQ(skinA->materials[0]->mainTexture, skinB->materials[0]->mainTexture);

    auto* animator = a->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->clipNames(), std::vector<std::string>{"Wave"});
    // Without a fade the pose read below is purely the clip's, not a blend with what came before.
    animator->crossFade = 0;
    animator->Play("Wave");
    // Time 0.5 falls on the second key of both tracks, so the arm should be at 80 degrees and the
    // hips at 1.1.
    animator->Evaluate(0.5f);
    Near(arm->localRotation(), Quaternion::Euler(10, 0, 80), "waved");
    Near(arm->parent()->localPosition(), {0.1f, 1.1f, 0.2f}, "stepped");
    // the other copy stays put
    Near(b->transform().Find("Rig/Hips/Arm")->localRotation(), Quaternion::Euler(10, 0, 20), "other copy");
}

// Each bad file is refused with one error that names the file and the reason, and nothing is placed.
TEST_F(ModelFixture, BadFilesAreRefusedWithOneError) {
    using nlohmann::json;
    std::vector<uint8_t> bin;
    const json good = json::parse(ModelWriter::ToGltf(model, "bad.bin", bin));
    const std::vector<uint8_t> glb = ModelWriter::ToGlb(model);
    // first index of the first primitive, inside the buffer
    const size_t indexAt =
        good["bufferViews"][good["accessors"][good["meshes"][0]["primitives"][0]["indices"].get<int>()]["bufferView"]
                                .get<int>()]["byteOffset"]
            .get<size_t>();
    // Holds the complete, valid buffer one level above the model's folder, so a refusal can only
    // come from where the file lies, not from its being absent or too short.
    dvtest::WriteText(dir.path() / "outside.bin", std::string(bin.begin(), bin.end()));
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets);

    // The spoil function may change the JSON, the buffer bytes or the limits, and reason is a
    // piece of text the error must contain.
    struct Case {
        const char* what;
        std::function<void(json&, std::vector<uint8_t>&, ModelLimits&)> spoil;
        const char* reason;
        bool binary = false;
    };
    // Some numbers follow from the model. The vertex limit of 5 is shared by both primitives: the
    // first takes 4, so the second, with 3, meets "the 1 allowed". The index 200 fits in one byte,
    // so changing a single byte is enough.
    const std::vector<Case> cases = {
        {"truncated text", [](json&, std::vector<uint8_t>&, ModelLimits&) {}, "cannot be read as glTF"},
        {"truncated container", [](json&, std::vector<uint8_t>&, ModelLimits&) {}, "cannot be read as glTF", true},
        {"not glTF 2.0", [](json& j, auto&, auto&) { j["asset"]["version"] = "1.0"; },
         "is not glTF 2.0 (its version is '1.0')"},
        {"accessor out of range",
         [](json& j, auto&, auto&) { j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; },
         "positions names accessor 99, which does not exist"},
        {"accessor past its view", [](json& j, auto&, auto&) { j["accessors"][0]["count"] = 1000; },
         "reaches past its buffer view"},
        {"view past its buffer", [](json& j, auto&, auto&) { j["bufferViews"][1]["byteOffset"] = 1 << 20; },
         "positions (accessor 0)'s buffer view reaches past its buffer"},
        {"picture view past its buffer", [](json& j, auto&, auto&) { j["bufferViews"][0]["byteLength"] = 1 << 20; },
         "picture 0's buffer view reaches past its buffer"},
        {"index out of range", [indexAt](json&, std::vector<uint8_t>& b, auto&) { b[indexAt] = 200; },
         "index 200 is past its 4 vertices"},
        {"too many nodes", [](json&, auto&, ModelLimits& l) { l.maxNodes = 3; },
         "has 4 nodes, more than the 3 allowed"},
        {"too many joints", [](json&, auto&, ModelLimits& l) { l.maxJoints = 1; },
         "skin 0 has 2 joints, more than the 1 allowed"},
        {"too many vertices", [](json&, auto&, ModelLimits& l) { l.maxVertices = 5; }, "more than the 1 allowed"},
        {"buffer outside the folder", [](json& j, auto&, auto&) { j["buffers"][0]["uri"] = "../outside.bin"; },
         "file '../outside.bin' is outside the asset folder"},
        {"external buffer", [](json& j, auto&, auto&) { j["buffers"][0]["uri"] = "https://example.com/a.bin"; },
         "external URI 'https://example.com/a.bin' is not allowed"},
        {"file URI", [](json& j, auto&, auto&) { j["buffers"][0]["uri"] = "file:///etc/passwd"; },
         "external URI 'file:///etc/passwd' is not allowed"},
        {"picture outside the folder",
         [](json& j, auto&, auto&) {
             // A glTF picture is given by a buffer view or a URI, not both, so the view goes
             // before the URI is set.
             j["images"][0].erase("bufferView");
             j["images"][0]["uri"] = "../outside.bin";
         },
         "file '../outside.bin' is outside the asset folder"},
        {"picture our codecs refuse", [](json& j, auto&, auto&) { j["images"][0]["bufferView"] = 1; }, "picture 0: "},
        {"node its own child", [](json& j, auto&, auto&) { j["nodes"][2]["children"] = {2}; },
         "node 2 is its own child"},
        {"node loop",
         [](json& j, auto&, auto&) {
             // Nodes 0, 1 and 2 now form a ring. Node 0 has thereby gained a parent and can no
             // longer be a scene root, so the root list is emptied to leave the ring as the only
             // fault.
             j["nodes"][2]["children"] = {0};
             j["scenes"][0]["nodes"] = json::array();
         },
         "is its own ancestor"},
        {"joint past the skin",
         [](json& j, auto&, auto&) {
             // The mesh still names joints 0 and 1, but only 0 exists now. The matrices, written
             // for two joints, are removed so that only the weights disagree with the list.
             j["skins"][0]["joints"] = {1};
             j["skins"][0].erase("inverseBindMatrices");
         },
         "mesh 0 names joint 1 but skin 0 has 1"},
        {"required extension", [](json& j, auto&, auto&) { j["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "needs the extension 'KHR_draco_mesh_compression'"},
        {"not JSON at all", [](json&, auto&, auto&) {}, "is not a glTF file"},
    };
    auto log = LogCapture::Start();
    Engine::BuildScope scope(engine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh copies, so one case's damage does not carry over to the
        // next.
        json j = good;
        std::vector<uint8_t> b = bin;
        ModelLimits limits;
        c.spoil(j, b, limits);
        const fs::path file = assets / (std::string("bad") + (c.binary ? ".glb" : ".gltf"));
        std::string text = j.dump();
        // Two cases are recognised by their label, so changing that text in the table also means
        // changing it here.
        if (std::string(c.what) == "truncated text") text.resize(text.size() / 2);
        if (std::string(c.what) == "not JSON at all") text = "solid cube\nfacet normal 0 0 1\n";
        // The container is cut from the undamaged binary file, so the JSON text prepared above is
        // dropped for this case.
        if (c.binary) text.assign(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 2));
        dvtest::WriteText(file, text);
        // Rewritten every round, which also restores the byte changed by the index case.
        dvtest::WriteText(assets / "bad.bin", std::string(b.begin(), b.end()));
        log->Clear();
        auto r = ModelLoader::Load(file.string(), limits);
        EXPECT_FALSE(r);
        // Finding the text at position 0 means the error starts with it.
        EXPECT_EQ(r.error.rfind("Model '" + file.string() + "' ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        // Lines below error level are not counted, and the log was cleared just before the load.
        int errors = 0;
        for (const auto& line : log->lines()) errors += line.level == LogLevel::Error;
        EXPECT_EQ(errors, 1);
    }
    // Refused files leave no cache entry. This matters here because the cases reuse the same file
    // names.
    EXPECT_EQ(ModelLoader::cacheSize(), 0u);
    std::string error;
    // The last case left plain text in bad.gltf, so Spawn has to fail and fill in the error.
    EXPECT_EQ(ModelLoader::Spawn((assets / "bad.gltf").string(), nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Inactive objects are searched as well, so even a half-built tree that was left switched off
    // would show.
    EXPECT_EQ(engine.FindObjectsOfType<Transform>(true).size(), 0u);
}

// From memory only what the bytes hold may be used: a buffer file is refused like a file outside the folder.
TEST_F(ModelFixture, MemoryLoadsUseNoFiles) {
    const auto glb = ModelWriter::ToGlb(model);
    auto r = ModelLoader::LoadFromMemory(glb.data(), glb.size(), "in memory");
    ASSERT_TRUE(r) << r.error;
    ExpectSameModel(model, *r.model);
    std::vector<uint8_t> bin;
    // The text names wand.bin as its buffer, and the bytes in bin are deliberately not handed
    // over.
    const std::string text = ModelWriter::ToGltf(model, "wand.bin", bin);
    auto refused = ModelLoader::LoadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "in memory");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, "Model 'in memory' names the file 'wand.bin' but may only use data inside itself");
}

}  // namespace

namespace {

// Every model the game ships (exported by our Blender scripts and made by our tools) loads whole.
TEST(ShippedModels, EveryOneLoads) {
    // This test does not use the fixture, so it clears the cache itself at both ends.
    ModelLoader::ClearCache();
    const fs::path models = engine::Assets::Folder() / "models";
    // Stops here when the folder is absent, because the directory walk below would throw.
    ASSERT_TRUE(fs::is_directory(models)) << models;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(models)) {
        const auto ext = entry.path().extension();
        if (ext != ".glb" && ext != ".gltf") continue;
        auto r = ModelLoader::Load(entry.path().string(), {}, models.string());
        EXPECT_TRUE(r) << r.error;
        // A failed load has already been reported; the check lets the walk go on to the remaining
        // files without touching an absent model.
        if (r) {
            EXPECT_FALSE(r.model->nodes.empty()) << entry.path();
        }
        ++count;
    }
    // A folder without any model would otherwise pass with nothing tested.
    EXPECT_GT(count, 0);
    ModelLoader::ClearCache();
}

}  // namespace
