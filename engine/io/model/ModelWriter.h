#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/model/Model.h"

namespace engine {

// Writes a Model as glTF 2.0, the loader's mirror image: the tree, meshes (one primitive a submesh, each with the
// vertices its indices use), materials, pictures (PNG), skins and clips, turned back into the file's right-handed
// space. Used by the tools that make our own model files and by the loader's round-trip tests.
class ModelWriter {
public:
    // A binary glTF container; empty with `error` set when a picture cannot be encoded.
    static std::vector<uint8_t> ToGlb(const Model& model, std::string* error = nullptr);
    // A .gltf text whose one buffer is the file `binName` beside it, returned in `bin`.
    static std::string ToGltf(const Model& model, const std::string& binName, std::vector<uint8_t>& bin,
                              std::string* error = nullptr);
    // Writes `path` (.glb, or .gltf with a .bin of the same name beside it); false and `error` on failure.
    static bool Write(const Model& model, const std::string& path, std::string* error = nullptr);
};

}  // namespace engine
