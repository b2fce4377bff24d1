/*
 * Loads glTF 2.0 models, as JSON or binary, into a shared Model, either from disk through a cache
 * or from memory. Load resolves and checks the path, then Build hands the bytes to tinygltf, whose
 * callbacks read side files and decode pictures under the rules of one Context. After parsing, a
 * Builder fills the Model in a fixed order: materials, meshes, nodes, skins, animations. Every
 * accessor is checked before it is read, and x is mirrored on the way in. The first fault recorded
 * becomes the error text of the load.
 */
#include "engine/io/model/ModelLoader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/Debug.h"
#include "engine/io/image/ImageCodec.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Everything one load needs; `reason` keeps the first fault found, which becomes the one error of the load.
struct Context {
    // Keeps a reference to the limits, so the caller's ModelLimits must outlive the context. root
    // stays empty unless the caller sets it, as Load does; LoadFromMemory leaves it empty and so
    // permits no file at all.
    Context(const ModelLimits& l, std::string folder) : limits(l), base(std::move(folder)) {}
    const ModelLimits& limits;
    fs::path root;     // canonical asset folder; empty when no file may be read
    std::string base;  // the folder handed to the parser, which joins it before every file name
    tinygltf::Model* gltf = nullptr;
    std::vector<std::shared_ptr<Texture>> pictures;  // by picture index
    std::string reason;

    // Returns false so that a check can end with return c.Fail(...). Later calls do not replace
    // the first reason, so a caller may add a general message without losing the precise one.
    bool Fail(const std::string& why) {
        if (reason.empty()) reason = why;
        return false;
    }
};

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The name the file gave, without the folder the parser put in front.
std::string Relative(const Context& c, const std::string& path) {
    // With base /assets/props, the path /assets/props/tex/a.png becomes tex/a.png. The slash after
    // the base is dropped with it, and a path that does not start with the base is returned as it
    // is.
    if (!c.base.empty() && path.size() > c.base.size() && path.compare(0, c.base.size(), c.base) == 0)
        return path.substr(c.base.size() + (path[c.base.size()] == '/' ? 1 : 0));
    return path;
}

bool LooksLikeUri(const std::string& name) {
    // "scheme:" with a scheme of two or more letters (one letter would be a drive)
    size_t colon = name.find(':');
    // data:abc has its colon at 4 and counts as a URI; C:/x has it at 1 and does not. No colon at
    // all means a plain file name.
    if (colon == std::string::npos || colon < 2) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])) && name[i] != '+' && name[i] != '-' && name[i] != '.')
            return false;
    return true;
}

// Decides whether the model may name this path, and records the reason when it may not. The
// callbacks that look for or read a file ask here first, so the same rules hold for buffers and
// pictures.
bool Allowed(Context& c, const std::string& path) {
    const std::string name = Relative(c, path);
    if (LooksLikeUri(name)) return c.Fail("external URI " + Quoted(name) + " is not allowed");
    if (c.root.empty()) return c.Fail("names the file " + Quoted(name) + " but may only use data inside itself");
    std::error_code ec;
    // weakly_canonical resolves dots and symbolic links in the part of the path that exists, so
    // ../ steps are gone before the folder comparison. A file that is not there still gets an
    // answer instead of an error.
    fs::path canon = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return c.Fail("file " + Quoted(name) + " cannot be resolved");
    // Compares folder by folder, not letter by letter: with root /assets, /assets/a.bin passes and
    // /assets2/a.bin does not. The path is inside only when every part of the root was matched.
    auto [r, p] = std::mismatch(c.root.begin(), c.root.end(), canon.begin(), canon.end());
    if (r != c.root.end()) return c.Fail("file " + Quoted(name) + " is outside the asset folder");
    return true;
}

// A refused path leaves a reason in the context, which ends the load even if the parser treats the
// file as merely missing. A file that is allowed but absent leaves none here.
bool FsExists(const std::string& path, void* user) {
    auto& c = *static_cast<Context*>(user);
    if (!Allowed(c, path)) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string FsExpand(const std::string& path, void*) {
    return path;  // no home folders or variables: a file name means what it says
}

// Reads a file in one go, after checking its reported size against maxFileBytes so that an
// oversized file is refused before memory is set aside for it. Failures are recorded under the
// file's relative name.
bool ReadWhole(Context& c, const std::string& path, std::vector<unsigned char>& out) {
    const std::string name = Relative(c, path);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return c.Fail("file " + Quoted(name) + " cannot be read");
    const uint64_t size = fs::file_size(path, ec);
    if (ec) return c.Fail("file " + Quoted(name) + " cannot be read");
    if (size > c.limits.maxFileBytes)
        return c.Fail("file " + Quoted(name) + " is " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(c.limits.maxFileBytes) + " allowed");
    std::ifstream in(path, std::ios::binary);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))
        return c.Fail("file " + Quoted(name) + " cannot be read");
    return true;
}

bool FsRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto& c = *static_cast<Context*>(user);
    if (!Allowed(c, path) || !ReadWhole(c, path, *out)) {
        if (err) *err += c.reason + "\n";
        return false;
    }
    return true;
}

// Loading has nothing to write, so each write request is refused.
bool FsWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Pictures go through our codecs and their limits; the parser keeps no pixels.
bool LoadPicture(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    // Runs while parsing is still under way. The decoded texture goes to c.pictures under the
    // picture's index; the tinygltf image keeps only its size and format.
    auto& c = *static_cast<Context*>(user);
    const std::string which = "picture " + std::to_string(index);
    auto fail = [&](const std::string& why) {
        c.Fail(why);
        if (err) *err += c.reason + "\n";
        return false;
    };
    // Refusing here caps the decoding work while parsing runs; the count check in Build comes only
    // afterwards.
    if (index < 0 || static_cast<uint64_t>(index) >= c.limits.maxImages)
        return fail("has more than the " + std::to_string(c.limits.maxImages) + " pictures allowed");
    if (image->bufferView >= 0) {
        // the parser hands over the view's bytes without checking that they lie in the buffer
        const auto& views = c.gltf->bufferViews;
        if (static_cast<size_t>(image->bufferView) >= views.size()) return fail(which + " names a missing buffer view");
        const auto& view = views[static_cast<size_t>(image->bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= c.gltf->buffers.size())
            return fail(which + " names a missing buffer");
        const auto& buffer = c.gltf->buffers[static_cast<size_t>(view.buffer)];
        // A view at offset 100 with length 50 needs a buffer of at least 150 bytes. The length
        // must also fit an int, because the parser passes the size in one.
        if (static_cast<uint64_t>(view.byteOffset) + view.byteLength > buffer.data.size() ||
            view.byteLength > static_cast<size_t>(INT32_MAX))
            return fail(which + "'s buffer view reaches past its buffer");
    }
    if (!bytes || size <= 0) return fail(which + " is empty");
    auto decoded = ImageCodec::DecodeAny({bytes, static_cast<size_t>(size)});
    if (!decoded) return fail(which + ": " + decoded.error);
    // Grows to fit the index, leaving null at any picture not decoded yet; Builder::Picture
    // reports a null that is still there when a material needs it.
    if (c.pictures.size() <= static_cast<size_t>(index)) c.pictures.resize(static_cast<size_t>(index) + 1);
    decoded.texture->name = image->name.empty() ? which : image->name;
    image->width = decoded.texture->width();
    image->height = decoded.texture->height();
    image->component = 4;
    image->bits = 8;
    image->image.clear();
    c.pictures[static_cast<size_t>(index)] = std::move(decoded.texture);
    return true;
}

// ------------------------------------------------------------------------------------------- space

// The file is right-handed; mirroring x keeps its front (+z) our front.
Vector3 P(const std::vector<double>& v, Vector3 fallback) {
    return v.size() == 3 ? Vector3{-static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}
                         : fallback;
}
Vector3 P(Vector3 v) {
    return {-v.x, v.y, v.z};
}
// A mirror in x keeps a rotation's x and reverses its y and z: a quarter turn about y, (0, 0.707,
// 0, 0.707), becomes (0, -0.707, 0, 0.707), the same turn the other way. Normalizing evens out
// lengths that are not quite 1.
Quaternion Q(float x, float y, float z, float w) {
    return Quaternion{x, -y, -z, w}.normalized();
}
Matrix4x4 M(const float* colMajor) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = colMajor[i];
    // Mirrors on both sides of the matrix: the first row and the first column change sign, apart
    // from their shared corner, which would change twice. So the translation's x at (0, 3) is
    // negated, in step with P.
    for (int k = 1; k < 4; ++k) {
        m.at(0, k) = -m.at(0, k);
        m.at(k, 0) = -m.at(k, 0);
    }
    return m;
}

// True for an empty vector, so properties the file leaves out pass.
bool Finite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// ------------------------------------------------------------------------------------------- accessors

int Components(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

int ComponentBytes(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// A checked view of one accessor, filled in by Access. It points into the parsed model's buffers
// and owns nothing, so it must not outlive them.
struct Span {
    const uint8_t* data = nullptr;  // null: the accessor has no view and reads as zeros
    size_t count = 0;
    size_t stride = 0;
    int components = 0;
    int componentType = 0;
    bool normalized = false;
};

// Checks an accessor against its view and buffer before a byte is read.
bool Access(Context& c, int index, std::initializer_list<int> types, std::initializer_list<int> componentTypes,
            uint64_t maxCount, const std::string& what, Span& out) {
    // The caller lists the types it can handle, so code after a successful call may count on the
    // number of components. maxCount is applied even to an accessor without a view, because
    // ReadFloats sizes its output from the count.
    const auto& g = *c.gltf;
    if (index < 0 || static_cast<size_t>(index) >= g.accessors.size())
        return c.Fail(what + " names accessor " + std::to_string(index) + ", which does not exist");
    const auto& a = g.accessors[static_cast<size_t>(index)];
    const std::string name = what + " (accessor " + std::to_string(index) + ")";
    if (std::find(types.begin(), types.end(), a.type) == types.end()) return c.Fail(name + " has the wrong type");
    if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) == componentTypes.end())
        return c.Fail(name + " has the wrong component type");
    // A sparse accessor would replace some elements from a second table, which the readers below
    // know nothing of.
    if (a.sparse.isSparse) return c.Fail(name + " is sparse, which is not supported");
    if (a.count > maxCount)
        return c.Fail(name + " has " + std::to_string(a.count) + " elements, more than the " +
                      std::to_string(maxCount) + " allowed");
    out = {};
    out.count = a.count;
    out.components = Components(a.type);
    out.componentType = a.componentType;
    out.normalized = a.normalized;
    const uint64_t elem = static_cast<uint64_t>(out.components) * ComponentBytes(a.componentType);
    // No view means all zeros: data stays null and the readers return 0 for each element.
    if (a.bufferView < 0) return true;
    if (static_cast<size_t>(a.bufferView) >= g.bufferViews.size())
        return c.Fail(name + " names a buffer view that does not exist");
    const auto& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= g.buffers.size())
        return c.Fail(name + " names a buffer that does not exist");
    const auto& b = g.buffers[static_cast<size_t>(v.buffer)];
    if (static_cast<uint64_t>(v.byteOffset) + v.byteLength > b.data.size())
        return c.Fail(name + "'s buffer view reaches past its buffer");
    // A stride of 0 means tightly packed, so the step is the element size: 12 bytes for three
    // floats.
    const uint64_t stride = v.byteStride ? v.byteStride : elem;
    if (stride < elem) return c.Fail(name + "'s stride is shorter than one element");
    // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at
    // stride 16 take 2 * 16 + 12 = 44 bytes. An empty accessor is left out because count - 1 would
    // wrap around.
    if (a.count > 0 && static_cast<uint64_t>(a.byteOffset) + (a.count - 1) * stride + elem > v.byteLength)
        return c.Fail(name + " reaches past its buffer view");
    out.data = b.data.data() + v.byteOffset + a.byteOffset;
    out.stride = static_cast<size_t>(stride);
    return true;
}

// Copies multi-byte values out with memcpy, as the data may sit at an address not aligned for the
// type. Normalized bytes and shorts are scaled to 0..1, or to -1..1 when signed.
float ReadComponent(const Span& s, size_t element, int component) {
    if (!s.data) return 0;
    const uint8_t* p = s.data + element * s.stride + static_cast<size_t>(component) * ComponentBytes(s.componentType);
    switch (s.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return s.normalized ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<int8_t>(*p);
            // -128 / 127 falls just below -1, so it is raised to -1.
            return s.normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return s.normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return s.normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v);
        }
    }
    return 0;
}

// Indices have their own reader because a float holds every whole number exactly only up to
// 16777216; larger vertex indices could be rounded by ReadComponent.
uint32_t ReadIndex(const Span& s, size_t element) {
    if (!s.data) return 0;
    const uint8_t* p = s.data + element * s.stride;
    switch (s.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// Reads every element as floats; non-finite values are refused.
bool ReadFloats(Context& c, const Span& s, const std::string& what, std::vector<float>& out) {
    // The result is packed without stride: component k of element i is at i * components + k. An
    // accessor without a view yields zeros.
    out.resize(s.count * static_cast<size_t>(s.components));
    for (size_t i = 0; i < s.count; ++i)
        for (int k = 0; k < s.components; ++k) {
            float f = ReadComponent(s, i, k);
            if (!std::isfinite(f)) return c.Fail(what + " holds a value that is not a finite number");
            out[i * static_cast<size_t>(s.components) + static_cast<size_t>(k)] = f;
        }
    return true;
}

constexpr std::initializer_list<int> kFloat = {TINYGLTF_COMPONENT_TYPE_FLOAT};
constexpr std::initializer_list<int> kFloatOrNormalized = {
    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
    TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT};

// ------------------------------------------------------------------------------------------- building

struct Builder {
    // The methods must run in the order Materials, Meshes, Nodes, Skins, Animations: meshes look
    // up materials, nodes check mesh numbers, skins need nodes and meshes, and tracks need the
    // final node names. Each returns false once a reason has been recorded.
    Context& c;
    const tinygltf::Model& g;
    Model& m;

    // Finds the texture for a material slot. Null has two meanings, no texture (index below 0) or
    // a fault; the caller tells them apart by c.reason.
    std::shared_ptr<Texture> Picture(int textureIndex, const std::string& what) {
        if (textureIndex < 0) return nullptr;
        if (static_cast<size_t>(textureIndex) >= g.textures.size()) {
            c.Fail(what + " names texture " + std::to_string(textureIndex) + ", which does not exist");
            return nullptr;
        }
        const auto& t = g.textures[static_cast<size_t>(textureIndex)];
        if (t.source < 0 || static_cast<size_t>(t.source) >= g.images.size()) {
            c.Fail("texture " + std::to_string(textureIndex) + " names a picture that does not exist");
            return nullptr;
        }
        auto pic =
            static_cast<size_t>(t.source) < c.pictures.size() ? c.pictures[static_cast<size_t>(t.source)] : nullptr;
        // The parser may go on after a picture it could not load, so the gap shows up only here,
        // and only for pictures some material uses.
        if (!pic) {
            const auto& img = g.images[static_cast<size_t>(t.source)];
            c.Fail("picture " + std::to_string(t.source) + (img.uri.empty() ? "" : " (" + Quoted(img.uri) + ")") +
                   " could not be read");
            return nullptr;
        }
        if (t.sampler >= 0 && static_cast<size_t>(t.sampler) < g.samplers.size())
            pic->wrapMode = g.samplers[static_cast<size_t>(t.sampler)].wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE
                                ? WrapMode::Clamp
                                : WrapMode::Repeat;
        else
            pic->wrapMode = WrapMode::Repeat;
        return pic;
    }

    bool Materials() {
        for (size_t i = 0; i < g.materials.size(); ++i) {
            const auto& src = g.materials[i];
            const std::string what = "material " + std::to_string(i);
            auto mat = Material::Create(src.name.empty() ? m.name + "_material" + std::to_string(i) : src.name);
            const auto& pbr = src.pbrMetallicRoughness;
            // A factor with the wrong count or a non-finite number is ignored and the material
            // keeps the colour it was created with.
            if (pbr.baseColorFactor.size() == 4 && Finite(pbr.baseColorFactor))
                mat->color = {static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                              static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
            mat->metallic = std::clamp(static_cast<float>(pbr.metallicFactor), 0.0f, 1.0f);
            mat->roughness = std::clamp(static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f);
            mat->mainTexture = Picture(pbr.baseColorTexture.index, what);
            mat->metallicRoughnessMap = Picture(pbr.metallicRoughnessTexture.index, what);
            mat->normalMap = Picture(src.normalTexture.index, what);
            mat->normalScale = std::isfinite(src.normalTexture.scale) ? static_cast<float>(src.normalTexture.scale) : 1;
            mat->emissionMap = Picture(src.emissiveTexture.index, what);
            if (src.emissiveFactor.size() == 3 && Finite(src.emissiveFactor))
                mat->emission = {static_cast<float>(src.emissiveFactor[0]), static_cast<float>(src.emissiveFactor[1]),
                                 static_cast<float>(src.emissiveFactor[2]), 1};
            if (src.alphaMode == "BLEND")
                mat->alphaMode = AlphaMode::Blend;
            else if (src.alphaMode == "MASK")
                mat->alphaMode = AlphaMode::Cutout;
            mat->alphaCutoff = std::isfinite(src.alphaCutoff) ? static_cast<float>(src.alphaCutoff) : 0.5f;
            mat->doubleSided = src.doubleSided;
            if (!c.reason.empty()) return false;
            m.materials.push_back(std::move(mat));
        }
        // Decoded pictures are listed even when no material uses them. Gaps are left out, so a
        // position here need not equal the file's picture number.
        for (auto& t : c.pictures)
            if (t) m.textures.push_back(t);
        return true;
    }

    bool Meshes() {
        // Counts primitives over the whole file, whereas the vertex and index limits below apply
        // to each mesh.
        uint64_t primitives = 0;
        std::shared_ptr<Material> fallback;
        for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
            const auto& src = g.meshes[mi];
            primitives += src.primitives.size();
            if (primitives > c.limits.maxPrimitives)
                return c.Fail("has more than the " + std::to_string(c.limits.maxPrimitives) + " primitives allowed");
            auto mesh = std::make_shared<Mesh>();
            mesh->primitive = PrimitiveType::Custom;
            mesh->name = src.name.empty() ? m.name + "_mesh" + std::to_string(mi) : src.name;
            Model::MeshEntry entry;
            // These gather over the mesh's primitives. anyTangents starts true and stays so only
            // while each primitive brings tangents, just like allNormals; anyUv needs a single
            // primitive with uvs.
            bool allNormals = true, anyUv = false, anyTangents = true, skinned = false, needTangents = false;
            // Found out in advance because boneWeights must run parallel to vertices: once one
            // primitive has joints, vertices of the others need an entry too.
            for (const auto& prim : src.primitives) skinned = skinned || prim.attributes.count("JOINTS_0");
            for (size_t pi = 0; pi < src.primitives.size(); ++pi) {
                const auto& prim = src.primitives[pi];
                const std::string what = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
                if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
                    return c.Fail(what + " is not made of triangles");
                auto attr = [&](const char* name) {
                    auto it = prim.attributes.find(name);
                    return it == prim.attributes.end() ? -1 : it->second;
                };
                if (attr("POSITION") < 0) return c.Fail(what + " has no positions");
                // What the vertex limit leaves for this primitive: with a limit of 1000 and 900
                // vertices already in the mesh, 100. The min keeps the unsigned subtraction from
                // going below zero.
                const uint64_t room =
                    c.limits.maxVertices - std::min<uint64_t>(c.limits.maxVertices, mesh->vertices.size());
                Span pos, nor, tan, uv, joints, weights;
                std::vector<float> fp, fn, ft, fu, fj, fw;
                if (!Access(c, attr("POSITION"), {TINYGLTF_TYPE_VEC3}, kFloat, room, what + " positions", pos) ||
                    !ReadFloats(c, pos, what + " positions", fp))
                    return false;
                const size_t n = pos.count;
                // An absent attribute succeeds and leaves its vector empty, which is how the code
                // below recognises it. A present one must have one element for each position, or
                // indexing by vertex could run past its end.
                auto optional = [&](const char* name, int type, std::initializer_list<int> comps, Span& s,
                                    std::vector<float>& out) {
                    int index = attr(name);
                    if (index < 0) return true;
                    const std::string w = what + " " + name;
                    if (!Access(c, index, {type}, comps, room, w, s) || !ReadFloats(c, s, w, out)) return false;
                    if (s.count != n)
                        return c.Fail(w + " has " + std::to_string(s.count) + " elements for " + std::to_string(n) +
                                      " positions");
                    return true;
                };
                if (!optional("NORMAL", TINYGLTF_TYPE_VEC3, kFloat, nor, fn) ||
                    !optional("TANGENT", TINYGLTF_TYPE_VEC4, kFloat, tan, ft) ||
                    !optional("TEXCOORD_0", TINYGLTF_TYPE_VEC2, kFloatOrNormalized, uv, fu) ||
                    !optional("JOINTS_0", TINYGLTF_TYPE_VEC4,
                              {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, joints,
                              fj) ||
                    !optional("WEIGHTS_0", TINYGLTF_TYPE_VEC4, kFloatOrNormalized, weights, fw))
                    return false;
                if (fj.empty() != fw.empty())
                    return c.Fail(what + " has joints without weights or weights without joints");
                // All primitives of a mesh share one vertex array, so their indices are shifted:
                // after a first primitive of 4 vertices, index 2 of the second becomes 6.
                const uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
                allNormals = allNormals && !fn.empty();
                anyTangents = anyTangents && !ft.empty();
                anyUv = anyUv || !fu.empty();
                for (size_t i = 0; i < n; ++i) {
                    mesh->vertices.push_back(P({fp[i * 3], fp[i * 3 + 1], fp[i * 3 + 2]}));
                    // A missing normal gets a placeholder to keep the arrays the same length;
                    // allNormals is then false and the normals are recalculated below.
                    mesh->normals.push_back(fn.empty() ? Vector3::up()
                                                       : P({fn[i * 3], fn[i * 3 + 1], fn[i * 3 + 2]}).normalized());
                    // the mirror and the flipped v cancel out in the tangent's sign
                    mesh->tangents.push_back(ft.empty() ? Vector4{1, 0, 0, 1}
                                                        : Vector4{P({ft[i * 4], ft[i * 4 + 1], ft[i * 4 + 2]}),
                                                                  ft[i * 4 + 3] < 0 ? -1.0f : 1.0f});
                    // Flips v, as rows count from the bottom here: 0.25 becomes 0.75.
                    mesh->uv.push_back(fu.empty() ? Vector2{} : Vector2{fu[i * 2], 1.0f - fu[i * 2 + 1]});
                    if (skinned) {
                        BoneWeight bw;
                        float total = 0;
                        for (int k = 0; k < 4 && !fj.empty(); ++k) {
                            bw.boneIndex[k] = static_cast<uint16_t>(fj[i * 4 + k]);
                            // Negative weights count as 0, and the rest are scaled to add up to 1:
                            // 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0. If all are 0 the division is
                            // skipped.
                            bw.weight[k] = std::max(0.0f, fw[i * 4 + k]);
                            total += bw.weight[k];
                        }
                        if (total > 0)
                            for (auto& w : bw.weight) w /= total;
                        mesh->boneWeights.push_back(bw);
                    }
                }
                SubMesh sub;
                sub.indexStart = static_cast<uint32_t>(mesh->triangles.size());
                const uint64_t indexRoom =
                    c.limits.maxIndices - std::min<uint64_t>(c.limits.maxIndices, mesh->triangles.size());
                if (prim.indices >= 0) {
                    Span is;
                    if (!Access(c, prim.indices, {TINYGLTF_TYPE_SCALAR},
                                {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                 TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                                indexRoom, what + " indices", is))
                        return false;
                    if (is.count % 3 != 0) return c.Fail(what + " has an index count that is not a multiple of 3");
                    for (size_t i = 0; i < is.count; ++i) {
                        uint32_t v = ReadIndex(is, i);
                        // Checked before the shift by first; afterwards a bad index could land on
                        // a vertex of another primitive and go unnoticed.
                        if (v >= n)
                            return c.Fail(what + " index " + std::to_string(v) + " is past its " + std::to_string(n) +
                                          " vertices");
                        mesh->triangles.push_back(first + v);
                    }
                } else {
                    // Without indices the vertices form triangles in the order given, three at a
                    // time. Access has not compared this count with indexRoom, so it is done here.
                    if (n % 3 != 0) return c.Fail(what + " has a vertex count that is not a multiple of 3");
                    if (n > indexRoom)
                        return c.Fail(what + " has more indices than the " + std::to_string(c.limits.maxIndices) +
                                      " allowed");
                    for (size_t i = 0; i < n; ++i) mesh->triangles.push_back(first + static_cast<uint32_t>(i));
                }
                // mirroring turned every triangle over: swap two corners to keep the front outside
                for (size_t t = sub.indexStart; t + 2 < mesh->triangles.size(); t += 3)
                    std::swap(mesh->triangles[t + 1], mesh->triangles[t + 2]);
                sub.indexCount = static_cast<uint32_t>(mesh->triangles.size()) - sub.indexStart;
                mesh->subMeshes.push_back(sub);
                std::shared_ptr<Material> mat;
                if (prim.material >= 0) {
                    if (static_cast<size_t>(prim.material) >= m.materials.size())
                        return c.Fail(what + " names material " + std::to_string(prim.material) +
                                      ", which does not exist");
                    mat = m.materials[static_cast<size_t>(prim.material)];
                } else {
                    if (!fallback) fallback = Material::Create(m.name + "_default");
                    mat = fallback;
                }
                needTangents = needTangents || mat->normalMap;
                entry.materials.push_back(mat);
            }
            if (!anyUv) mesh->uv.clear();
            if (!allNormals) mesh->RecalculateNormals();
            // The filler tangents must not survive: they are either replaced, when a normal map
            // needs them and there are uvs to derive them from, or cleared.
            if (!anyTangents && needTangents && anyUv)
                mesh->RecalculateTangents();
            else if (!anyTangents)
                mesh->tangents.clear();
            mesh->RecalculateBounds();
            if (auto e = mesh->Validate(); !e.empty()) return c.Fail("mesh " + std::to_string(mi) + ": " + e);
            entry.mesh = std::move(mesh);
            m.meshes.push_back(std::move(entry));
        }
        return true;
    }

    bool Nodes() {
        const size_t count = g.nodes.size();
        // Sized up front, because a child's parent field may be set before the loop reaches that
        // child.
        m.nodes.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const auto& src = g.nodes[i];
            auto& n = m.nodes[i];
            const std::string what = "node " + std::to_string(i);
            n.name = src.name.empty() ? "Node" + std::to_string(i) : src.name;
            if (!Finite(src.translation) || !Finite(src.rotation) || !Finite(src.scale) || !Finite(src.matrix))
                return c.Fail(what + " has a transform that is not finite");
            // A matrix takes the place of separate translation, rotation and scale, so those are
            // read only without one.
            if (src.matrix.size() == 16) {
                float f[16];
                for (int k = 0; k < 16; ++k) f[k] = static_cast<float>(src.matrix[static_cast<size_t>(k)]);
                // The first three columns are the images of the axes: their lengths give the
                // scale, and the last column gives the position. A diagonal of 2, 3, 4 gives scale
                // (2, 3, 4) and no rotation.
                Matrix4x4 mm = M(f);
                Vector3 c0{mm.at(0, 0), mm.at(1, 0), mm.at(2, 0)}, c1{mm.at(0, 1), mm.at(1, 1), mm.at(2, 1)},
                    c2{mm.at(0, 2), mm.at(1, 2), mm.at(2, 2)};
                n.position = {mm.at(0, 3), mm.at(1, 3), mm.at(2, 3)};
                n.scale = {c0.magnitude(), c1.magnitude(), c2.magnitude()};
                // A negative determinant means the matrix mirrors, which a rotation cannot
                // express, so the sign goes into scale.x. The rotation uses only the y and z
                // columns and is not affected.
                if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0) n.scale.x = -n.scale.x;
                // An axis of zero length has no direction and would mean dividing by zero, so the
                // rotation then keeps its default.
                if (std::fabs(n.scale.x) > 1e-12f && n.scale.y > 1e-12f && n.scale.z > 1e-12f)
                    n.rotation = Quaternion::LookRotation(c2 / n.scale.z, c1 / n.scale.y);
            } else {
                n.position = P(src.translation, {});
                if (src.rotation.size() == 4)
                    n.rotation = Q(static_cast<float>(src.rotation[0]), static_cast<float>(src.rotation[1]),
                                   static_cast<float>(src.rotation[2]), static_cast<float>(src.rotation[3]));
                if (src.scale.size() == 3)
                    n.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]),
                               static_cast<float>(src.scale[2])};
            }
            if (src.mesh >= 0 && static_cast<size_t>(src.mesh) >= m.meshes.size())
                return c.Fail(what + " names mesh " + std::to_string(src.mesh) + ", which does not exist");
            // Compared with the file's skins, as Skins has not run yet and m.skins is still empty.
            if (src.skin >= 0 && static_cast<size_t>(src.skin) >= g.skins.size())
                return c.Fail(what + " names skin " + std::to_string(src.skin) + ", which does not exist");
            n.mesh = src.mesh;
            // A skin means nothing without a mesh, so it is dropped.
            n.skin = src.mesh >= 0 ? src.skin : -1;
            for (int ch : src.children) {
                if (ch < 0 || static_cast<size_t>(ch) >= count)
                    return c.Fail(what + " has child " + std::to_string(ch) + ", which does not exist");
                if (static_cast<size_t>(ch) == i) return c.Fail(what + " is its own child");
                // Also catches a child listed twice, because the first mention has already set its
                // parent.
                if (m.nodes[static_cast<size_t>(ch)].parent >= 0)
                    return c.Fail("node " + std::to_string(ch) + " has two parents");
                m.nodes[static_cast<size_t>(ch)].parent = static_cast<int>(i);
                n.children.push_back(ch);
            }
        }
        // a parent chain longer than the node count goes round in a circle
        for (size_t i = 0; i < count; ++i) {
            size_t depth = 0;
            // For 2 nodes that are each other's parent the walk stops at depth 3 at the latest,
            // more than the count; without a circle a node has at most count - 1 ancestors.
            // NodePath and Instantiate depend on this check, as both follow the tree without a
            // limit of their own.
            for (int p = m.nodes[i].parent; p >= 0; p = m.nodes[static_cast<size_t>(p)].parent)
                if (++depth > c.limits.maxNodeDepth || depth > count)
                    return c.Fail(depth > count ? "node " + std::to_string(i) + " is its own ancestor"
                                                : "nodes nest deeper than the " +
                                                      std::to_string(c.limits.maxNodeDepth) + " levels allowed");
        }
        if (!g.scenes.empty()) {
            int s = g.defaultScene >= 0 ? g.defaultScene : 0;
            if (static_cast<size_t>(s) >= g.scenes.size())
                return c.Fail("names scene " + std::to_string(s) + ", which does not exist");
            for (int r : g.scenes[static_cast<size_t>(s)].nodes) {
                if (r < 0 || static_cast<size_t>(r) >= count)
                    return c.Fail("scene " + std::to_string(s) + " names node " + std::to_string(r) +
                                  ", which does not exist");
                // Instantiate starts at the roots and NodePath stops at a node without a parent; a
                // root with a parent would make the two disagree. A root listed twice would be
                // built twice.
                if (m.nodes[static_cast<size_t>(r)].parent >= 0)
                    return c.Fail("scene " + std::to_string(s) + " shows node " + std::to_string(r) +
                                  ", which has a parent");
                if (std::find(m.roots.begin(), m.roots.end(), r) != m.roots.end())
                    return c.Fail("scene " + std::to_string(s) + " shows node " + std::to_string(r) + " twice");
                m.roots.push_back(r);
            }
        } else {
            for (size_t i = 0; i < count; ++i)
                if (m.nodes[i].parent < 0) m.roots.push_back(static_cast<int>(i));
        }
        // names unique among siblings, so that paths from the top object name one node each
        auto unique = [&](const std::vector<int>& siblings) {
            std::set<std::string> seen;
            for (int s : siblings) {
                auto& name = m.nodes[static_cast<size_t>(s)].name;
                // A second Arm with node number 5 becomes Arm_5. This must happen before
                // Animations, which stores paths made from these names.
                if (!seen.insert(name).second) {
                    name += "_" + std::to_string(s);
                    seen.insert(name);
                }
            }
        };
        unique(m.roots);
        for (const auto& n : m.nodes) unique(n.children);
        return true;
    }

    bool Skins() {
        for (size_t si = 0; si < g.skins.size(); ++si) {
            const auto& src = g.skins[si];
            const std::string what = "skin " + std::to_string(si);
            Model::Skin skin;
            skin.name = src.name;
            // Instantiate falls back on the first joint as root bone, so a skin needs at least
            // one.
            if (src.joints.empty()) return c.Fail(what + " has no joints");
            if (src.joints.size() > c.limits.maxJoints)
                return c.Fail(what + " has " + std::to_string(src.joints.size()) + " joints, more than the " +
                              std::to_string(c.limits.maxJoints) + " allowed");
            for (int j : src.joints) {
                if (j < 0 || static_cast<size_t>(j) >= m.nodes.size())
                    return c.Fail(what + " names joint node " + std::to_string(j) + ", which does not exist");
                skin.joints.push_back(j);
            }
            if (src.skeleton >= 0 && static_cast<size_t>(src.skeleton) >= m.nodes.size())
                return c.Fail(what + " names skeleton node " + std::to_string(src.skeleton) + ", which does not exist");
            skin.skeleton = src.skeleton;
            // Identity stands where the file gives no inverse bind matrices, as glTF lays down.
            skin.bindPoses.assign(skin.joints.size(), Matrix4x4::identity());
            if (src.inverseBindMatrices >= 0) {
                Span s;
                std::vector<float> f;
                if (!Access(c, src.inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, kFloat, c.limits.maxJoints,
                            what + " inverse bind matrices", s) ||
                    !ReadFloats(c, s, what + " inverse bind matrices", f))
                    return false;
                if (s.count != skin.joints.size())
                    return c.Fail(what + " has " + std::to_string(s.count) + " inverse bind matrices for " +
                                  std::to_string(skin.joints.size()) + " joints");
                for (size_t j = 0; j < s.count; ++j) skin.bindPoses[j] = M(&f[j * 16]);
            }
            m.skins.push_back(std::move(skin));
        }
        // every weighted joint of a skinned mesh must be one of its skin's joints
        for (size_t ni = 0; ni < m.nodes.size(); ++ni) {
            const auto& n = m.nodes[ni];
            if (n.skin < 0 || n.mesh < 0) continue;
            const auto& mesh = *m.meshes[static_cast<size_t>(n.mesh)].mesh;
            const size_t joints = m.skins[static_cast<size_t>(n.skin)].joints.size();
            for (const auto& w : mesh.boneWeights)
                for (int k = 0; k < 4; ++k)
                    if (w.weight[k] > 0 && w.boneIndex[k] >= joints)
                        return c.Fail("mesh " + std::to_string(n.mesh) + " names joint " +
                                      std::to_string(w.boneIndex[k]) + " but skin " + std::to_string(n.skin) + " has " +
                                      std::to_string(joints));
        }
        return true;
    }

    bool Animations() {
        std::set<std::string> names;
        for (size_t ai = 0; ai < g.animations.size(); ++ai) {
            const auto& src = g.animations[ai];
            const std::string what = "animation " + std::to_string(ai);
            auto clip = std::make_shared<AnimationClip>();
            clip->name = src.name.empty() ? "Animation" + std::to_string(ai) : src.name;
            // A second clip called Walk at position 2 becomes Walk_2.
            if (!names.insert(clip->name).second) {
                clip->name += "_" + std::to_string(ai);
                names.insert(clip->name);
            }
            for (size_t ci = 0; ci < src.channels.size(); ++ci) {
                const auto& ch = src.channels[ci];
                const std::string cw = what + " channel " + std::to_string(ci);
                AnimationClip::Track track;
                if (ch.target_path == "translation")
                    track.channel = AnimationClip::Channel::Position;
                else if (ch.target_path == "rotation")
                    track.channel = AnimationClip::Channel::Rotation;
                else if (ch.target_path == "scale")
                    track.channel = AnimationClip::Channel::Scale;
                else
                    continue;  // morph weights: not drawn, not played
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= m.nodes.size())
                    return c.Fail(cw + " names node " + std::to_string(ch.target_node) + ", which does not exist");
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= src.samplers.size())
                    return c.Fail(cw + " names sampler " + std::to_string(ch.sampler) + ", which does not exist");
                const auto& sm = src.samplers[static_cast<size_t>(ch.sampler)];
                if (sm.interpolation == "STEP")
                    track.interpolation = AnimationClip::Interpolation::Step;
                else if (sm.interpolation == "CUBICSPLINE")
                    track.interpolation = AnimationClip::Interpolation::CubicSpline;
                else
                    track.interpolation = AnimationClip::Interpolation::Linear;
                // A cubic spline stores an in-tangent, a value and an out-tangent for each key, so
                // 10 keys need 30 values.
                const uint64_t per = track.interpolation == AnimationClip::Interpolation::CubicSpline ? 3 : 1;
                Span in, out;
                std::vector<float> fi, fo;
                const bool rot = track.channel == AnimationClip::Channel::Rotation;
                if (!Access(c, sm.input, {TINYGLTF_TYPE_SCALAR}, kFloat, c.limits.maxKeys, cw + " key times", in) ||
                    !ReadFloats(c, in, cw + " key times", fi) ||
                    !Access(c, sm.output, {rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3},
                            rot ? kFloatOrNormalized : kFloat, c.limits.maxKeys * per, cw + " values", out) ||
                    !ReadFloats(c, out, cw + " values", fo))
                    return false;
                if (out.count != in.count * per)
                    return c.Fail(cw + " has " + std::to_string(out.count) + " values for " + std::to_string(in.count) +
                                  " key times");
                // Must be taken after Nodes has settled the sibling names, or the path would not
                // match the objects that Instantiate creates.
                track.path = m.NodePath(ch.target_node);
                track.times = std::move(fi);
                const size_t k = static_cast<size_t>(out.components);
                // Applies the same mirror as P and Q, to tangents as well as values, because
                // tangents live in the same space. Scale stays as it is. The unused fourth number
                // is 0.
                for (size_t i = 0; i < out.count; ++i) {
                    const float* v = &fo[i * k];
                    if (rot) {
                        Quaternion q{v[0], -v[1], -v[2], v[3]};  // not normalised: cubic tangents are not unit
                        track.values.push_back({q.x, q.y, q.z, q.w});
                    } else if (track.channel == AnimationClip::Channel::Position) {
                        track.values.push_back({-v[0], v[1], v[2], 0});
                    } else {
                        track.values.push_back({v[0], v[1], v[2], 0});
                    }
                }
                clip->tracks.push_back(std::move(track));
            }
            if (auto e = clip->Validate(); !e.empty()) return c.Fail(what + ": " + e);
            clip->RecalculateLength();
            m.clips.push_back(std::move(clip));
        }
        return true;
    }
};

// Cuts the parser's text to its first line for the error message; an empty text gives the word
// unreadable.
std::string FirstLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
    return s.empty() ? "unreadable" : s;
}

// Parses and builds; the reason is empty on success.
std::shared_ptr<Model> Build(const uint8_t* bytes, size_t size, Context& c, const std::string& name,
                             const std::string& path) {
    if (size > c.limits.maxFileBytes) {
        c.Fail("is " + std::to_string(size) + " bytes, more than the " + std::to_string(c.limits.maxFileBytes) +
               " allowed");
        return nullptr;
    }
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(&LoadPicture, &c);
    parser.SetFsCallbacks({&FsExists, &FsExpand, &FsRead, &FsWrite, &c});
    parser.SetPreserveImageChannels(false);
    tinygltf::Model g;
    // Set before parsing because LoadPicture looks at the buffer views through it. It points at a
    // local, so it must not be used after Build returns.
    c.gltf = &g;
    std::string err, warn;
    const bool binary = size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
    bool ok;
    if (binary) {
        ok = parser.LoadBinaryFromMemory(&g, &err, &warn, bytes, static_cast<unsigned>(size), c.base);
    } else {
        if (size == 0 || bytes[0] != '{') {
            // skip a byte-order mark or spaces before deciding that it is no JSON at all
            size_t i = (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
            while (i < size && std::isspace(bytes[i])) ++i;
            if (i >= size || bytes[i] != '{') {
                c.Fail("is not a glTF file (neither JSON nor a binary glTF container)");
                return nullptr;
            }
        }
        ok = parser.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes),
                                        static_cast<unsigned>(size), c.base);
    }
    // Comes before the test of ok: a callback may have recorded a fault that the parser passed
    // over, and its reason is more exact than the parser's text.
    if (!c.reason.empty()) return nullptr;
    if (!ok) {
        c.Fail("cannot be read as glTF: " + FirstLine(err));
        return nullptr;
    }
    // rfind at position 0 tests for a prefix: 2.0 and 2.1 pass, 1.0 does not.
    if (g.asset.version.rfind("2.", 0) != 0) {
        c.Fail("is not glTF 2.0 (its version is " + Quoted(g.asset.version) + ")");
        return nullptr;
    }
    // Only required extensions stop the load; ones the file merely uses are not looked at.
    for (const auto& ext : g.extensionsRequired) {
        c.Fail("needs the extension " + Quoted(ext) + ", which is not supported");
        return nullptr;
    }
    const auto& L = c.limits;
    auto over = [&](size_t n, uint32_t limit, const char* what) {
        if (n <= limit) return false;
        c.Fail("has " + std::to_string(n) + " " + what + ", more than the " + std::to_string(limit) + " allowed");
        return true;
    };
    // These counts are settled before building starts, so that Builder makes no objects for a file
    // that exceeds them.
    if (over(g.nodes.size(), L.maxNodes, "nodes") || over(g.meshes.size(), L.maxMeshes, "meshes") ||
        over(g.materials.size(), L.maxMaterials, "materials") || over(g.images.size(), L.maxImages, "pictures") ||
        over(g.skins.size(), L.maxSkins, "skins") || over(g.animations.size(), L.maxAnimations, "animations"))
        return nullptr;
    auto model = std::make_shared<Model>();
    model->name = name;
    model->path = path;
    Builder b{c, g, *model};
    if (!b.Materials() || !b.Meshes() || !b.Nodes() || !b.Skins() || !b.Animations()) {
        c.Fail("is inconsistent");
        return nullptr;
    }
    return model;
}

// The one place where a failed load becomes a result: the same text is logged and returned, and no
// model is set. The reasons are worded to follow the file name, as in Model 'a.glb' cannot be
// opened.
ModelLoader::Result Refuse(const std::string& file, const std::string& reason) {
    ModelLoader::Result r;
    r.error = "Model " + Quoted(file) + " " + reason;
    Debug::LogError(r.error);
    return r;
}

// A local static is built on first use, so the lock is ready even when a load starts from another
// static's constructor. Hold it for any access to Cache().
std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}
// Holds shared pointers, so a cached model stays alive until ClearCache even when nothing else
// uses it.
std::map<std::string, std::shared_ptr<const Model>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Model>> c;
    return c;
}

}  // namespace

ModelLoader::Result ModelLoader::Load(const std::string& path, const ModelLimits& limits,
                                      const std::string& assetRoot) {
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::path(path), ec);
    if (ec || !fs::is_regular_file(file, ec)) return Refuse(path, "cannot be opened");
    const uint64_t size = fs::file_size(file, ec);
    const auto changed = fs::last_write_time(file, ec);
    // Size and time are in the key so that an edited file is loaded afresh; the entry for the old
    // state stays until ClearCache. The asset folder is included because a hit returns before the
    // folder checks below: a model loaded under one root must not answer for another.
    const std::string key = file.string() + "|" + std::to_string(size) + "|" +
                            std::to_string(changed.time_since_epoch().count()) + "|" + assetRoot;
    {
        // The lock covers only the lookup, so other threads are not held up while this one parses.
        std::lock_guard lock(CacheMutex());
        if (auto it = Cache().find(key); it != Cache().end()) return {it->second, {}};
    }
    Context c(limits, file.parent_path().string());
    // With no asset folder given, the model may use files from its own folder and below.
    c.root = fs::weakly_canonical(assetRoot.empty() ? file.parent_path() : fs::path(assetRoot), ec);
    if (ec) return Refuse(path, "has an asset folder that cannot be resolved");
    {
        auto [r, p] = std::mismatch(c.root.begin(), c.root.end(), file.begin(), file.end());
        if (r != c.root.end()) return Refuse(path, "is outside the asset folder");
    }
    if (size > limits.maxFileBytes)
        return Refuse(path, "is " + std::to_string(size) + " bytes, more than the " +
                                std::to_string(limits.maxFileBytes) + " allowed");
    std::vector<unsigned char> bytes;
    if (!ReadWhole(c, file.string(), bytes)) return Refuse(path, "cannot be read");
    // The model is named after the file without its extension, so crate.glb gives crate, while
    // path is kept as the caller wrote it.
    auto model = Build(bytes.data(), bytes.size(), c, file.stem().string(), path);
    if (!model) return Refuse(path, c.reason);
    std::lock_guard lock(CacheMutex());
    // Another thread may have loaded the same file in the meantime. Whichever stored its model
    // first wins, the later one is discarded, and both callers share a single model.
    auto& slot = Cache()[key];
    if (!slot) slot = std::move(model);
    return {slot, {}};
}

ModelLoader::Result ModelLoader::LoadFromMemory(const uint8_t* bytes, size_t size, const std::string& name,
                                                const ModelLimits& limits) {
    // An empty root makes Allowed refuse each outside file, so the data must hold its buffers and
    // pictures itself. The result is not cached, so each call builds a new model.
    Context c(limits, {});
    auto model = Build(bytes, size, c, name, name);
    if (!model) return Refuse(name, c.reason);
    return {std::move(model), {}};
}

GameObject* ModelLoader::Spawn(const std::string& path, Transform* parent, std::string* error) {
    auto r = Load(path);
    // Written on success too, which clears a message left from an earlier call.
    if (error) *error = r.error;
    return r ? r.model->Instantiate(parent) : nullptr;
}

void ModelLoader::ClearCache() {
    // Only the cache's own references go; a model still held elsewhere lives on, and the next Load
    // of its file builds a new one.
    std::lock_guard lock(CacheMutex());
    Cache().clear();
}

size_t ModelLoader::cacheSize() {
    std::lock_guard lock(CacheMutex());
    return Cache().size();
}

}  // namespace engine
