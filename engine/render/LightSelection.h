#pragma once
// Which lights shade one draw. A draw takes a handful of point and spot lights; in a house with a lamp in every
// room, the lamp of the room an object stands in must win over one two rooms away that happens to come earlier
// in the list, and two equal lamps must not take turns from frame to frame (the object would flicker).
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/render/FrameDescription.h"

namespace engine {

class LightSelection {
public:
    static constexpr int kMaxLights = 8;

    struct Chosen {
        std::array<uint32_t, kMaxLights> index{};  // into the frame's lights, the strongest first
        int count = 0;
        bool Contains(uint32_t i) const;
        // Adds the lights of `other` this one lacks; false (and this one unchanged) when they do not all fit.
        bool Merge(const Chosen& other);
    };

    // The lights of `lights` from `first` on that give most at the box, at most kMaxLights: directional lights
    // first (they reach everything), then the point and spot lights that reach the box, by `Contribution`.
    // Equal lights go by their `id` (then their place in the list), so the choice holds from frame to frame.
    // A light that gives nothing anywhere (no range, no intensity, black) is left out.
    static Chosen Choose(const std::vector<LightDraw>& lights, const Bounds& box, size_t first = 0);

    // What a light gives at a box: its strength (intensity times the brightness of its colour) times its falloff
    // at the box's centre, averaged with the falloff at the box's point nearest to the light, so that a long wall
    // lit at one end still counts the lamp there. 0 for a light that does not reach the box.
    static float Contribution(const LightDraw& light, const Bounds& box);

    // The distance falloff times a spot's cone at a point, 0..1, as the shaders light it (1 for a directional
    // light).
    static float Attenuation(const LightDraw& light, Vector3 point);
};

}  // namespace engine
