/*
 * Computes pixel rectangles for ad placeholders, scaled by the screen's shorter side.
 */
#include "packages/ads/AdLayout.h"

#include <algorithm>

namespace packages::ads {

// A 1080 x 1920 screen gives 1.5; a 240-pixel short side gives a third, raised to 0.5.
float AdLayout::Unit(int w, int h) {
    return std::max(0.5f, static_cast<float>(std::min(w, h)) / 720.0f);
}

engine::Rect AdLayout::Banner(int w, int h, BannerPosition position, BannerType type) {
    const float u = Unit(w, h), bw = 320 * u, bh = (type == BannerType::Large ? 100 : 50) * u;
    // The origin is at the bottom, so on 1920 x 1080 a large top banner, 150 high, starts at y
    // 930.
    const float y = position == BannerPosition::Top ? static_cast<float>(h) - bh : 0;
    return {(static_cast<float>(w) - bw) * 0.5f, y, bw, bh};
}

engine::Rect AdLayout::MediumRectangle(int w, int h, RectanglePosition position, int x, int y) {
    const float u = Unit(w, h), rw = 300 * u, rh = 250 * u, m = 8 * u, W = static_cast<float>(w);
    switch (position) {
        case RectanglePosition::BottomRight:
            return {W - rw - m, m, rw, rh};
        case RectanglePosition::BottomLeft:
            return {m, m, rw, rh};
        case RectanglePosition::Bottom:
            return {(W - rw) * 0.5f, m, rw, rh};
        case RectanglePosition::Custom:
            break;
    }
    // Custom coordinates are pixels and are not scaled, though the size is.
    return {static_cast<float>(x), static_cast<float>(y), rw, rh};
}

}  // namespace packages::ads
