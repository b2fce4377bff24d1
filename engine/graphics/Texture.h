#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/PixelBuffer.h"
#include "engine/scene/Object.h"

namespace engine {

enum class WrapMode { Clamp, Repeat };
enum class FilterMode { Point, Bilinear };

// RGBA picture, 8 bits per channel in storage. Pixel (x, y) is at x + y * width, row 0 at the bottom.
// Textures are shared by sprites and materials through std::shared_ptr.
class Texture : public Object {
public:
    Texture() = default;
    Texture(int width, int height, Color32 fill = {0, 0, 0, 0});
    // Takes over pixels already worked out, without filling the picture first. They must number width * height;
    // any other count gives a transparent picture of that size.
    Texture(int width, int height, PixelBuffer&& pixels);
    static std::shared_ptr<Texture> Create(int width, int height, Color32 fill = {0, 0, 0, 0}) {
        return std::make_shared<Texture>(width, height, fill);
    }

    std::string name;
    WrapMode wrapMode = WrapMode::Clamp;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return width_; }
    int height() const { return height_; }
    // Drops the pixels and makes a fresh transparent picture of the new size.
    void Reinitialize(int width, int height);

    Color32 GetPixel32(int x, int y) const;  // outside: clamp or repeat per wrapMode
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel(int x, int y, Color c);  // outside: ignored
    void SetPixel32(int x, int y, Color32 c);
    // u, v in 0..1 over the whole picture; bilinear between texel centres, wrap per wrapMode.
    Color GetPixelBilinear(float u, float v) const;

    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const { return {pixels_.begin(), pixels_.end()}; }
    // Sizes must match width * height; a wrong size is refused (false).
    bool SetPixels(const std::vector<Color>& pixels);
    bool SetPixels32(const std::vector<Color32>& pixels);
    const PixelBuffer& data() const { return pixels_; }
    PixelBuffer& mutableData() { return pixels_; }

    // Bumped on every change so that a renderer knows when to upload again.
    uint64_t version() const { return version_; }
    void Apply() { ++version_; }

private:
    int width_ = 0, height_ = 0;
    PixelBuffer pixels_;
    uint64_t version_ = 1;
};

}  // namespace engine
