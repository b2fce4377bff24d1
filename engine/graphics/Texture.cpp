/*
 * Holds a grid of pixels row by row and reads, samples and replaces it. Single reads wrap or clamp
 * their coordinates, while single writes outside the picture are dropped. Writing single pixels
 * leaves the version alone, so a run of them needs a closing Apply; the bulk setters and
 * Reinitialize call it themselves.
 */
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

Texture::Texture(int w, int h, Color32 fill) {
    width_ = w > 0 ? w : 0;
    height_ = h > 0 ? h : 0;
    // Widening the width first makes the product a size_t, so it cannot overflow an int.
    pixels_.assign(static_cast<size_t>(width_) * height_, fill);
}

Texture::Texture(int w, int h, PixelBuffer&& pixels) {
    width_ = w > 0 ? w : 0;
    height_ = h > 0 ? h : 0;
    if (pixels.size() == static_cast<size_t>(width_) * height_)
        pixels_ = std::move(pixels);
    else
        pixels_.assign(static_cast<size_t>(width_) * height_, Color32{0, 0, 0, 0});
}

void Texture::Reinitialize(int w, int h) {
    width_ = w > 0 ? w : 0;
    height_ = h > 0 ? h : 0;
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32{0, 0, 0, 0});
    Apply();
}

// Needs n above zero. In C++ the remainder keeps the sign of i, hence the correction: with n = 4,
// Repeat takes -1 to 3 and 5 to 1, while Clamp takes them to 0 and 3.
static int WrapIndex(int i, int n, WrapMode m) {
    if (m == WrapMode::Repeat) {
        int r = i % n;
        return r < 0 ? r + n : r;
    }
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

Color32 Texture::GetPixel32(int x, int y) const {
    if (width_ == 0 || height_ == 0) return {};
    x = WrapIndex(x, width_, wrapMode);
    y = WrapIndex(y, height_, wrapMode);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, Color32::From(c));
}

void Texture::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

Color Texture::GetPixelBilinear(float u, float v) const {
    if (width_ == 0 || height_ == 0) return Color::clear();
    // texel centres sit at (i + 0.5) / width
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    // floor is needed because fx can be negative: u = 0 on a width of 4 gives fx = -0.5, x0 = -1
    // and tx = 0.5. Repeat then blends columns 3 and 0, and Clamp reads column 0 twice.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0), c01 = GetPixel(x0, y0 + 1),
          c11 = GetPixel(x0 + 1, y0 + 1);
    Color a = c00 + (c10 - c00) * tx, b = c01 + (c11 - c01) * tx;
    return a + (b - a) * ty;
}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = pixels_[i].ToColor();
    return out;
}

bool Texture::SetPixels(const std::vector<Color>& p) {
    if (p.size() != pixels_.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) pixels_[i] = Color32::From(p[i]);
    Apply();
    return true;
}

bool Texture::SetPixels32(const std::vector<Color32>& p) {
    // Refused before anything is written, so pixels and version stay as they were.
    if (p.size() != pixels_.size()) return false;
    std::copy(p.begin(), p.end(), pixels_.begin());
    Apply();
    return true;
}

}  // namespace engine
