#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/model/Model.h"

namespace engine {

// Limits for model files from outside. A file that claims more is refused whole, before anything is built.
struct ModelLimits {
    uint64_t maxFileBytes = 64ull * 1024 * 1024;  // the model file and each buffer or picture file it names
    uint32_t maxNodes = 4096;
    uint32_t maxNodeDepth = 64;
    uint32_t maxMeshes = 1024;
    uint32_t maxPrimitives = 4096;    // over all meshes
    uint32_t maxVertices = 1u << 20;  // a mesh
    uint32_t maxIndices = 3u << 20;   // a mesh
    uint32_t maxMaterials = 256;
    uint32_t maxImages = 64;
    uint32_t maxSkins = 64;
    uint32_t maxJoints = SkinnedMeshRenderer::kMaxBones;  // a skin
    uint32_t maxAnimations = 64;
    uint32_t maxKeys = 1u << 16;  // an animation sampler
};

// Reads glTF 2.0 files (.gltf with its buffers and pictures, or .glb). A bad file (truncated, not glTF 2.0, an
// accessor or index out of range, a count past the limits, a buffer or picture outside the asset folder, an
// external URI, a picture our codecs refuse) is refused with one error naming the file and the reason, logged
// once, and nothing is built.
class ModelLoader {
public:
    struct Result {
        std::shared_ptr<const Model> model;
        std::string error;
        explicit operator bool() const { return model != nullptr; }
    };
    // `assetRoot` is the folder every buffer and picture must lie in; empty means the model file's own folder.
    // A file loaded before (same path, size and change time) gives back the same Model.
    static Result Load(const std::string& path, const ModelLimits& limits = {}, const std::string& assetRoot = {});
    // From bytes in memory, named `name` in the error. Every buffer and picture must be inside the bytes (a .glb
    // chunk or a data URI): any file name is refused. Not cached.
    static Result LoadFromMemory(const uint8_t* bytes, size_t size, const std::string& name,
                                 const ModelLimits& limits = {});
    // Loads (or takes from the cache) and places a copy; null and the error logged when the file is bad.
    static GameObject* Spawn(const std::string& path, Transform* parent = nullptr, std::string* error = nullptr);
    static void ClearCache();
    static size_t cacheSize();
};

}  // namespace engine
