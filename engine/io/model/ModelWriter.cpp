/*
 * Turns a Model into a JSON document and one binary block, built side by side. Writer walks the
 * model's lists in order, appends bulk data to the block through View or Accessor and puts the
 * returned index in the JSON. Each list gives one entry for each item, in order, so indices stored
 * in the model serve as file indices unchanged. ToGlb and ToGltf run a fresh Writer, then add the
 * buffer entry, whose length is known only at the end; Write saves the outcome.
 */
#include "engine/io/model/ModelWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/io/image/ImageCodec.h"

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr int kFloat = 5126, kUShort = 5123, kUInt = 5125;

// Our space back to the file's: x mirrored.
Json P(Vector3 v) {
    return Json::array({-v.x, v.y, v.z});
}
// Mirroring x reverses turns about y and z and keeps turns about x, hence the two signs. A quarter
// turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Json Q(Quaternion q) {
    return Json::array({q.x, -q.y, -q.z, q.w});
}
// Mirrors both sides of the matrix, so row 0 and column 0 change sign. Element (0, 0) lies in both
// and would change twice, which is why the loop starts at 1. `out` needs room for sixteen floats.
void MirrorMatrix(const Matrix4x4& in, float* out) {
    Matrix4x4 m = in;
    for (int k = 1; k < 4; ++k) {
        m.at(0, k) = -m.at(0, k);
        m.at(k, 0) = -m.at(k, 0);
    }
    std::memcpy(out, m.m, sizeof(m.m));
}

struct Writer {
    explicit Writer(const Model& m) : model(m) {}
    const Model& model;
    Json doc = Json::object();
    std::vector<uint8_t> bin;
    std::string error;

    // Padding comes first, so each view starts on a multiple of four as float accessors need: with
    // 5 bytes present, three zeros are added and the view starts at 8.
    int View(const void* data, size_t bytes) {
        while (bin.size() % 4) bin.push_back(0);
        Json v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        const auto* p = static_cast<const uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        doc["bufferViews"].push_back(v);
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }
    int Accessor(const void* data, size_t count, int componentType, const char* type, size_t elemBytes,
                 Json extra = Json::object()) {
        Json a = {{"bufferView", View(data, count * elemBytes)},
                  {"componentType", componentType},
                  {"count", count},
                  {"type", type}};
        a.update(extra);
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    // The element size follows from the counts: 12 floats for 4 elements give 12 * 4 / 4 = 12
    // bytes, a VEC3. A count of zero must skip the division.
    int Floats(const std::vector<float>& f, size_t count, const char* type, Json extra = Json::object()) {
        return Accessor(f.data(), count, kFloat, type, count ? f.size() * 4 / count : 0, std::move(extra));
    }

    // Compares pointers, not content. Returns -1 for null or a texture the model does not list,
    // and callers then leave the reference out. The position is also the file's texture index,
    // because Pictures writes one texture for each entry.
    int TextureIndex(const std::shared_ptr<Texture>& t) {
        if (!t) return -1;
        auto it = std::find(model.textures.begin(), model.textures.end(), t);
        return it == model.textures.end() ? -1 : static_cast<int>(it - model.textures.begin());
    }

    void Pictures() {
        for (size_t i = 0; i < model.textures.size(); ++i) {
            const auto& t = *model.textures[i];
            auto png = ImageCodec::EncodePng(t);
            if (!png.ok()) {
                error = "picture " + std::to_string(i) + ": " + png.error;
                return;
            }
            doc["images"].push_back({{"name", t.name},
                                     {"mimeType", "image/png"},
                                     {"bufferView", View(png.bytes.data(), png.bytes.size())}});
            // Sampler 0 or 1 refers to the fixed pair written after the loop: clamping textures
            // take the second, any other wrap mode the first.
            doc["textures"].push_back({{"source", i}, {"sampler", t.wrapMode == WrapMode::Clamp ? 1 : 0}});
        }
        doc["samplers"] = Json::array({{{"wrapS", 10497}, {"wrapT", 10497}}, {{"wrapS", 33071}, {"wrapT", 33071}}});
    }

    void Materials() {
        for (const auto& m : model.materials) {
            Json pbr = {{"baseColorFactor", {m->color.r, m->color.g, m->color.b, m->color.a}},
                        {"metallicFactor", m->metallic},
                        {"roughnessFactor", m->roughness}};
            if (int t = TextureIndex(m->mainTexture); t >= 0) pbr["baseColorTexture"] = {{"index", t}};
            if (int t = TextureIndex(m->metallicRoughnessMap); t >= 0) pbr["metallicRoughnessTexture"] = {{"index", t}};
            Json j = {{"name", m->name},
                      {"pbrMetallicRoughness", pbr},
                      {"emissiveFactor", {m->emission.r, m->emission.g, m->emission.b}},
                      {"alphaMode", m->alphaMode == AlphaMode::Blend    ? "BLEND"
                                    : m->alphaMode == AlphaMode::Cutout ? "MASK"
                                                                        : "OPAQUE"},
                      {"alphaCutoff", m->alphaCutoff},
                      {"doubleSided", m->doubleSided}};
            if (int t = TextureIndex(m->normalMap); t >= 0)
                j["normalTexture"] = {{"index", t}, {"scale", m->normalScale}};
            if (int t = TextureIndex(m->emissionMap); t >= 0) j["emissiveTexture"] = {{"index", t}};
            doc["materials"].push_back(j);
        }
    }

    void Meshes() {
        for (const auto& entry : model.meshes) {
            const Mesh& mesh = *entry.mesh;
            Json jm = {{"name", mesh.name}, {"primitives", Json::array()}};
            for (int s = 0; s < mesh.subMeshCount(); ++s) {
                const SubMesh sub = mesh.subMesh(s);
                // With no index to scan, lo and hi would keep their start values. Materials are
                // chosen by s, so the skip does not shift them.
                if (sub.indexCount == 0) continue;
                // Finds the span of vertices this submesh touches and copies just that. Indices
                // 10, 12, 11 give lo = 10, hi = 12 and n = 3. Unused vertices inside the span are
                // copied too.
                uint32_t lo = UINT32_MAX, hi = 0;
                for (uint32_t i = sub.indexStart; i < sub.indexStart + sub.indexCount; ++i) {
                    lo = std::min(lo, mesh.triangles[i]);
                    hi = std::max(hi, mesh.triangles[i]);
                }
                const size_t n = hi - lo + 1;
                std::vector<float> pos, nor, tan, uv, wts;
                std::vector<uint16_t> joints;
                Vector3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
                for (uint32_t v = lo; v <= hi; ++v) {
                    Vector3 p = mesh.vertices[v];
                    pos.insert(pos.end(), {-p.x, p.y, p.z});
                    // Taken after the mirror, since negating x swaps the ends: x from 2 to 5
                    // becomes -5 to -2. glTF requires these bounds on POSITION.
                    mn = Vector3::Min(mn, {-p.x, p.y, p.z});
                    mx = Vector3::Max(mx, {-p.x, p.y, p.z});
                    if (!mesh.normals.empty())
                        nor.insert(nor.end(), {-mesh.normals[v].x, mesh.normals[v].y, mesh.normals[v].z});
                    if (!mesh.tangents.empty()) {
                        Vector4 t = mesh.tangents[v];
                        tan.insert(tan.end(), {-t.x, t.y, t.z, t.w});
                    }
                    if (!mesh.uv.empty()) uv.insert(uv.end(), {mesh.uv[v].x, 1.0f - mesh.uv[v].y});
                    if (!mesh.boneWeights.empty()) {
                        const auto& w = mesh.boneWeights[v];
                        joints.insert(joints.end(), w.boneIndex.begin(), w.boneIndex.end());
                        wts.insert(wts.end(), w.weight.begin(), w.weight.end());
                    }
                }
                Json attrs = {
                    {"POSITION", Floats(pos, n, "VEC3", {{"min", {mn.x, mn.y, mn.z}}, {"max", {mx.x, mx.y, mx.z}}})}};
                if (!nor.empty()) attrs["NORMAL"] = Floats(nor, n, "VEC3");
                if (!tan.empty()) attrs["TANGENT"] = Floats(tan, n, "VEC4");
                if (!uv.empty()) attrs["TEXCOORD_0"] = Floats(uv, n, "VEC2");
                if (!joints.empty()) {
                    attrs["JOINTS_0"] = Accessor(joints.data(), n, kUShort, "VEC4", 8);
                    attrs["WEIGHTS_0"] = Floats(wts, n, "VEC4");
                }
                std::vector<uint32_t> idx;
                // Only whole triangles are written: 7 indices give two and the last is dropped.
                // Subtracting lo makes indices count from the copied span; 10, 12, 11 with lo = 10
                // becomes 0, 1, 2 after the swap.
                for (uint32_t i = sub.indexStart; i + 2 < sub.indexStart + sub.indexCount; i += 3)
                    // our fronts are clockwise, the file's counter-clockwise
                    idx.insert(idx.end(),
                               {mesh.triangles[i] - lo, mesh.triangles[i + 2] - lo, mesh.triangles[i + 1] - lo});
                Json prim = {{"attributes", attrs},
                             {"indices", Accessor(idx.data(), idx.size(), kUInt, "SCALAR", 4)},
                             {"mode", 4}};
                // A mesh with fewer materials than submeshes repeats its last one: with two
                // materials, submesh 3 takes number 1. A null or unlisted material leaves the key
                // out.
                if (auto mat = entry.materials.empty()
                                   ? nullptr
                                   : entry.materials[std::min<size_t>(s, entry.materials.size() - 1)]) {
                    auto it = std::find(model.materials.begin(), model.materials.end(), mat);
                    if (it != model.materials.end()) prim["material"] = it - model.materials.begin();
                }
                jm["primitives"].push_back(prim);
            }
            doc["meshes"].push_back(jm);
        }
    }

    void Nodes() {
        // No node is skipped, so children, roots, joints and channel targets keep their numbers.
        // Scale is unchanged, as mirroring an axis leaves the size along it alone.
        for (const auto& n : model.nodes) {
            Json j = {{"name", n.name},
                      {"translation", P(n.position)},
                      {"rotation", Q(n.rotation)},
                      {"scale", {n.scale.x, n.scale.y, n.scale.z}}};
            if (!n.children.empty()) j["children"] = n.children;
            if (n.mesh >= 0) j["mesh"] = n.mesh;
            if (n.skin >= 0) j["skin"] = n.skin;
            doc["nodes"].push_back(j);
        }
        doc["scenes"] = Json::array({{{"nodes", model.roots}}});
        doc["scene"] = 0;
    }

    void Skins() {
        for (const auto& s : model.skins) {
            std::vector<float> m(s.bindPoses.size() * 16);
            // Bind poses need the same mirror as the nodes, or skinned vertices would be moved by
            // matrices of the other space.
            for (size_t j = 0; j < s.bindPoses.size(); ++j) MirrorMatrix(s.bindPoses[j], &m[j * 16]);
            Json j = {{"joints", s.joints}, {"inverseBindMatrices", Floats(m, s.bindPoses.size(), "MAT4")}};
            if (!s.name.empty()) j["name"] = s.name;
            if (s.skeleton >= 0) j["skeleton"] = s.skeleton;
            doc["skins"].push_back(j);
        }
    }

    void Clips() {
        for (const auto& clip : model.clips) {
            Json a = {{"name", clip->name}, {"channels", Json::array()}, {"samplers", Json::array()}};
            for (const auto& t : clip->tracks) {
                int node = -1;
                // Tracks name their node by path, the file by index. There is no early exit, so
                // among nodes with the same path the last is used; a track that matches none is
                // dropped.
                for (size_t i = 0; i < model.nodes.size(); ++i)
                    if (model.NodePath(static_cast<int>(i)) == t.path) node = static_cast<int>(i);
                if (node < 0) continue;
                const bool rot = t.channel == AnimationClip::Channel::Rotation;
                std::vector<float> v;
                for (auto x : t.values) {
                    if (rot)
                        v.insert(v.end(), {x.x, -x.y, -x.z, x.w});
                    else if (t.channel == AnimationClip::Channel::Position)
                        v.insert(v.end(), {-x.x, x.y, x.z});
                    else
                        v.insert(v.end(), {x.x, x.y, x.z});
                }
                // First and last time serve as min and max, which holds only if the times ascend.
                float lo = t.times.empty() ? 0 : t.times.front(), hi = t.times.empty() ? 0 : t.times.back();
                int in = Floats(t.times, t.times.size(), "SCALAR", {{"min", {lo}}, {"max", {hi}}});
                // Counted from the values, not the times: glTF's cubic spline layout has three
                // values a key, so 2 keys go with 6 values.
                int out = Floats(v, t.values.size(), rot ? "VEC4" : "VEC3");
                const char* interp = t.interpolation == AnimationClip::Interpolation::Step          ? "STEP"
                                     : t.interpolation == AnimationClip::Interpolation::CubicSpline ? "CUBICSPLINE"
                                                                                                    : "LINEAR";
                a["samplers"].push_back({{"input", in}, {"output", out}, {"interpolation", interp}});
                const char* path = rot                                             ? "rotation"
                                   : t.channel == AnimationClip::Channel::Position ? "translation"
                                                                                   : "scale";
                a["channels"].push_back(
                    {{"sampler", a["samplers"].size() - 1}, {"target", {{"node", node}, {"path", path}}}});
            }
            doc["animations"].push_back(a);
        }
    }

    // Call once for each Writer, as a second run would append everything again. A picture failure
    // stops it before the other lists are built. The closing padding counts in the buffer length
    // the callers read.
    bool Run() {
        doc["asset"] = {{"version", "2.0"}, {"generator", "dovrelle ModelWriter"}};
        Pictures();
        if (!error.empty()) return false;
        Materials();
        Meshes();
        Nodes();
        Skins();
        Clips();
        while (bin.size() % 4) bin.push_back(0);
        return true;
    }
};

// Least significant byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02
// 01.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> ModelWriter::ToGlb(const Model& model, std::string* error) {
    Writer w(model);
    if (!w.Run()) {
        if (error) *error = w.error;
        return {};
    }
    // No uri: in a .glb that ties buffer 0 to the binary chunk. This must come after Run, when the
    // block has its final size.
    w.doc["buffers"] = Json::array({{{"byteLength", w.bin.size()}}});
    std::string json = w.doc.dump();
    while (json.size() % 4) json.push_back(' ');
    std::vector<uint8_t> out;
    // A 12-byte header plus an 8-byte head for each of two chunks: 100 bytes of JSON and 40 of
    // binary give 12 + 8 + 100 + 8 + 40 = 168.
    const uint32_t total = static_cast<uint32_t>(12 + 8 + json.size() + 8 + w.bin.size());
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    Put32(out, 2);
    Put32(out, total);
    Put32(out, static_cast<uint32_t>(json.size()));
    Put32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), json.begin(), json.end());
    Put32(out, static_cast<uint32_t>(w.bin.size()));
    Put32(out, 0x004E4942);  // "BIN"
    out.insert(out.end(), w.bin.begin(), w.bin.end());
    return out;
}

std::string ModelWriter::ToGltf(const Model& model, const std::string& binName, std::vector<uint8_t>& bin,
                                std::string* error) {
    Writer w(model);
    if (!w.Run()) {
        if (error) *error = w.error;
        return {};
    }
    // The length is read before the move below empties w.bin. On failure `bin` keeps what the
    // caller had in it.
    w.doc["buffers"] = Json::array({{{"byteLength", w.bin.size()}, {"uri", binName}}});
    bin = std::move(w.bin);
    return w.doc.dump(1);
}

bool ModelWriter::Write(const Model& model, const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    std::string err;
    auto save = [&](const fs::path& file, const void* data, size_t size) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) err = "cannot write " + file.string();
        return static_cast<bool>(out);
    };
    bool ok;
    if (p.extension() == ".glb") {
        auto bytes = ToGlb(model, &err);
        ok = !bytes.empty() && save(p, bytes.data(), bytes.size());
    } else {
        std::vector<uint8_t> bin;
        // models/ship.gltf gives ship.bin; the bare name goes in the JSON, and the file is saved
        // in the same folder so that it resolves.
        const std::string binName = p.stem().string() + ".bin";
        std::string text = ToGltf(model, binName, bin, &err);
        ok = !text.empty() && save(p, text.data(), text.size()) &&
             save(p.parent_path() / binName, bin.data(), bin.size());
    }
    if (!ok && error) *error = err;
    return ok;
}

}  // namespace engine
