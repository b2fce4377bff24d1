/*
 * Keeps one table of 32 layer names and turns names into layer numbers or bit masks and back. The
 * table is built on first use, and a name given through SetLayerName counts in later lookups.
 */
#include "engine/physics/LayerMask.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[2] = "Ignore Raycast";
        n[8] = "Grocery";
        n[9] = "Player";
        n[10] = "Ground";
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
    // Unnamed slots hold empty strings, so an empty name would match one of them.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
    int mask = 0;
    for (auto& name : names) {
        int l = NameToLayer(name);
        // "Grocery" (8) and "Player" (9) together give 256 + 512 = 768.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

bool LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= 32) return false;
    Names()[static_cast<size_t>(layer)] = name;
    return true;
}

}  // namespace engine
