#pragma once
#include <array>
#include <memory>

#include "engine/graphics/Sprite.h"
#include "engine/ui/Icon.h"

namespace scenes {

// The pictures the interface is drawn with, painted in code when a scene is built: rounded nine-slice boxes (one
// with a soft shadow below, one flat, one outline for a selected mark) and white icon masks that an image tints.
// One set, painted on first use, serves the whole run.
class UiSprites {
public:
    // The same icons the icon font holds (engine/ui/Icon.h), painted as masks an image can tint.
    using Icon = engine::Icon;
    static constexpr size_t kIconCount = static_cast<size_t>(engine::Icon::Car) + 1;
    enum class Box { Raised, Flat, Outline, Count };
    // Round masks: a whole disc, and the thin rim of one (a thumb stick's base and knob).
    enum class Round { Disc, Rim, Count };

    // Texels of the rounded boxes kept unstretched at each edge, and where the raised box's face lies inside its
    // rectangle (the rest is shadow).
    static constexpr int kBoxSize = 64;
    static constexpr float kBorder = 24;
    static constexpr float kFaceInsetBottom = 7, kFaceInsetSide = 3, kFaceInsetTop = 2;
    static constexpr int kIconSize = 128;
    static constexpr int kRoundSize = 128;
    // The rim's inner edge, as a share of the disc's radius.
    static constexpr float kRimInner = 0.88f;

    static const UiSprites& Get();
    const std::shared_ptr<engine::Sprite>& box(Box b) const { return boxes_[static_cast<size_t>(b)]; }
    const std::shared_ptr<engine::Sprite>& icon(Icon i) const { return icons_[static_cast<size_t>(i)]; }
    const std::shared_ptr<engine::Sprite>& round(Round r) const { return rounds_[static_cast<size_t>(r)]; }

    // The icon's coverage (0..1) at a point of its unit square (y up); what the icon textures are painted from.
    static float IconCoverage(Icon icon, float x, float y);

private:
    UiSprites();
    std::array<std::shared_ptr<engine::Sprite>, static_cast<size_t>(Box::Count)> boxes_;
    std::array<std::shared_ptr<engine::Sprite>, kIconCount> icons_;
    std::array<std::shared_ptr<engine::Sprite>, static_cast<size_t>(Round::Count)> rounds_;
};

}  // namespace scenes
