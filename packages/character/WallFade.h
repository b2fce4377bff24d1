#pragma once
#include <array>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/Engine.h"

namespace packages::character {

// Keeps the player in sight: every frame it looks along a few lines from this object (the camera) to points up
// the target's body, and the walls any line passes through fade to `fadedAlpha`; they come back once the lines
// are clear. Each wall is tested against its own triangles (its box first), so a doorway or a window lets the
// view through without fading the wall around it. The walls are a fixed list, so a frame allocates nothing.
// Several cameras may each carry one (the follow camera, a cutscene's shots): the one whose camera draws on top
// decides the walls, and it starts from its own view at once, as a cut does.
class WallFade : public engine::Component {
    DV_COMPONENT(WallFade)
public:
    ~WallFade() override;
    engine::Ref<engine::Transform> target;
    float fadedAlpha = 0.2f;  // what a wall in the way is drawn with
    float fadeTime = 0.2f;    // seconds from shown to faded (and back), in real time: a pause does not stop it
    std::array<float, 3> sightHeights{0.3f, 0.9f, 1.5f};  // above the target's origin: knees, waist, head

    // The renderers that may fade (each one wall or slab); their alpha is this component's from now on.
    // `drawnWhole`, when given, holds for each wall the renderer that draws it with its neighbours in one piece
    // (or null): while none of them fades the whole one draws and the walls do not, which keeps the draw calls
    // down; once one fades, the walls draw instead, each at its own alpha.
    void SetWalls(const std::vector<engine::MeshRenderer*>& walls,
                  const std::vector<engine::MeshRenderer*>& drawnWhole = {});
    size_t wallCount() const { return walls_.size(); }
    engine::MeshRenderer* wall(size_t i) const { return walls_[i].renderer.get(); }
    // Whether a line to the target passed through wall i in the last update.
    bool blocking(size_t i) const { return walls_[i].blocking; }
    // Every wall straight to where it is heading, with no fade (a cut to another shot).
    void Snap();

    // Whether the segment from `from` to `to` (world space) passes through what `r` draws.
    static bool Crosses(const engine::MeshRenderer& r, const engine::Matrix4x4& worldToLocal, engine::Vector3 from,
                        engine::Vector3 to);

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(engine::Reflector<WallFade>& r);

private:
    struct Wall {
        engine::Ref<engine::MeshRenderer> renderer;
        int whole = -1;  // into wholes_
        engine::Matrix4x4 toLocal;
        uint64_t stamp = ~uint64_t{0};  // the transform's change stamp `toLocal` was made for
        float alpha = 1.0f;
        bool blocking = false;
    };
    void Look();
    void Fade(float step);
    // Whether this object's camera draws now (an object with no camera counts as one under every other), and
    // its depth.
    bool Drawing(float& depth) const;
    void ShowWholes();
    std::vector<Wall> walls_;
    struct Whole {
        engine::Ref<engine::MeshRenderer> renderer;
        bool split = true;  // its walls draw instead of it
    };
    std::vector<Whole> wholes_;
    bool cut_ = true;  // the next update starts from this view at once
};

}  // namespace packages::character
