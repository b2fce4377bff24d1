#pragma once
#include <initializer_list>
#include <string>

namespace engine {

// Named layers (0..31) and masks of them. A mask is a plain int: bit n set means layer n takes part.
// Layers known from the start: "Default" 0, "Ignore Raycast" 2, "Grocery" 8, "Player" 9, "Ground" 10.
class LayerMask {
public:
    static constexpr int Everything = ~0;
    static constexpr int Nothing = 0;

    // -1 for a name no layer carries.
    static int NameToLayer(const std::string& name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string> names);
    static int GetMask(const std::string& name) { return GetMask({name}); }
    // Names a layer (scene setup); false for a layer outside 0..31.
    static bool SetLayerName(int layer, const std::string& name);
    static bool Contains(int mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1) != 0; }
};

}  // namespace engine
