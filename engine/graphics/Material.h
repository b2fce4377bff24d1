#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/graphics/Texture.h"

namespace engine {

// How a surface's alpha shows: ignored, a hard cut at the cutoff, or blended over what is behind.
enum class AlphaMode { Opaque, Cutout, Blend };

// Surface settings of a mesh, a line or a sprite display: a colour, a main texture and named extras.
class Material {
public:
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{};
    Vector2 mainTextureScale{1, 1};

    // Physically based surface: the colour above times mainTexture is the base colour (sRGB).
    float metallic = 0.0f;
    float roughness = 0.5f;
    // Green channel roughness, blue channel metalness (linear), multiplied with the two values above.
    std::shared_ptr<Texture> metallicRoughnessMap;
    // Tangent-space normals (linear), their x and y scaled by normalScale.
    std::shared_ptr<Texture> normalMap;
    float normalScale = 1.0f;
    // Light the surface gives off by itself (linear colour, times emissionMap when set).
    Color emission = Color::black();
    std::shared_ptr<Texture> emissionMap;
    AlphaMode alphaMode = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;  // Cutout: fragments with alpha below it are dropped
    bool doubleSided = false;
    bool transparent() const { return alphaMode == AlphaMode::Blend; }

    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    // Extra texture slots by shader name ("_DetailAlbedoMap", ...); "_MainTex", "_BumpMap", "_EmissionMap" and
    // "_MetallicGlossMap" are the named maps above.
    std::map<std::string, std::shared_ptr<Texture>> textures;
    void SetTexture(const std::string& slot, std::shared_ptr<Texture> t) {
        if (auto* named = Slot(slot))
            *named = std::move(t);
        else
            textures[slot] = std::move(t);
    }
    std::shared_ptr<Texture> GetTexture(const std::string& slot) const {
        if (auto* named = const_cast<Material*>(this)->Slot(slot)) return *named;
        auto it = textures.find(slot);
        return it == textures.end() ? nullptr : it->second;
    }

    static std::shared_ptr<Material> Create(const std::string& name, Color c = Color::white()) {
        auto m = std::make_shared<Material>();
        m->name = name;
        m->color = c;
        return m;
    }
    // Named materials of the running process ("material/path_mat", ...), created on first request.
    static std::shared_ptr<Material> Load(const std::string& name);

private:
    std::shared_ptr<Texture>* Slot(const std::string& slot) {
        if (slot == "_MainTex") return &mainTexture;
        if (slot == "_BumpMap") return &normalMap;
        if (slot == "_EmissionMap") return &emissionMap;
        if (slot == "_MetallicGlossMap") return &metallicRoughnessMap;
        return nullptr;
    }
};

}  // namespace engine
