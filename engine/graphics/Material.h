#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/graphics/Texture.h"

namespace engine {

// Surface settings of a mesh, a line or a sprite display: a colour, a main texture and named extras.
class Material {
public:
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{};
    Vector2 mainTextureScale{1, 1};
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;
    // Extra texture slots by shader name ("_DetailAlbedoMap", ...); "_MainTex" is mainTexture.
    std::map<std::string, std::shared_ptr<Texture>> textures;
    void SetTexture(const std::string& slot, std::shared_ptr<Texture> t) {
        if (slot == "_MainTex") mainTexture = std::move(t);
        else textures[slot] = std::move(t);
    }
    std::shared_ptr<Texture> GetTexture(const std::string& slot) const {
        if (slot == "_MainTex") return mainTexture;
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
};

}  // namespace engine
