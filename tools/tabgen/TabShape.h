#pragma once
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/graphics/Texture.h"

namespace tabgen {

// The classic rounded jigsaw tab: a narrow neck with soft shoulders rising from the bottom row into a round head,
// white with the outline in the alpha channel. 80 x 40 pixels: its height is at most half of (base - width) for every
// base the generator accepts (2 to 4 widths), so the tabs and blanks of neighbouring sides never overlap.
constexpr int kWidth = 80;
constexpr int kHeight = 40;

inline bool InsideTab(float x, float y) {
    const float cx = kWidth * 0.5f;
    const float headY = 25.0f, headR = 14.0f;
    if ((x - cx) * (x - cx) + (y - headY) * (y - headY) <= headR * headR) return true;
    if (y < 0 || y > headY) return false;
    // The neck widens toward the edge it stands on, so the piece does not get a sharp notch there.
    const float flare = std::max(0.0f, 1.0f - y / 6.0f);
    const float half = 8.0f + 7.0f * flare * flare;
    return std::fabs(x - cx) <= half;
}

// Coverage from 8 x 8 samples per pixel gives smooth edges.
inline std::shared_ptr<engine::Texture> MakeTab() {
    auto t = engine::Texture::Create(kWidth, kHeight);
    t->name = "tab";
    constexpr int n = 8;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int hits = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) hits += InsideTab(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n) ? 1 : 0;
            const int alpha = (hits * 255 + n * n / 2) / (n * n);
            t->SetPixel32(x, y, {255, 255, 255, static_cast<uint8_t>(alpha)});
        }
    t->Apply();
    return t;
}

}  // namespace tabgen
