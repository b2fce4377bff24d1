// Draws the nine-slice sprites of the UI kit: a rounded panel, a button with a darker lip, a soft shadow, a pill and
// a disc. They are white so that one sprite serves every colour of the palette (images tint what they draw), and
// their edges are anti-aliased by coverage so that the corners stay smooth at any scale. slices.json beside them
// gives each sprite's border (left, bottom, right, top in texels) for sliced drawing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "engine/io/image/ImageCodec.h"

using engine::Color;
using engine::Texture;

namespace {

// Signed distance from (x, y) to a rounded box centred in a w x h field; negative inside.
float RoundedBox(float x, float y, float w, float h, float inset, float radius) {
    float hx = w * 0.5f - inset, hy = h * 0.5f - inset;
    float qx = std::fabs(x - w * 0.5f) - (hx - radius), qy = std::fabs(y - h * 0.5f) - (hy - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Coverage of a pixel by the shape whose distance is d at its centre: a one-pixel ramp.
float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

struct Sheet {
    const char* name;
    int width, height, border;
    // colour of the pixel whose centre is (x, y), y up from the bottom
    std::function<Color(float x, float y)> paint;
};

Color Panel(float x, float y) {
    const float d = RoundedBox(x, y, 96, 96, 1, 24);
    // a faint top-to-bottom shade keeps large panels from looking flat
    const float v = 0.94f + 0.06f * y / 96.0f;
    return {v, v, v, Cover(d)};
}

Color Button(float x, float y) {
    const float d = RoundedBox(x, y, 96, 96, 1, 20);
    // the bottom 6 texels are a darker lip, the rest a gentle shade with a light rim at the top
    float v = 0.9f + 0.1f * y / 96.0f;
    if (y < 7.0f) v = 0.72f;
    if (d > -3.0f && y > 68.0f) v = 1.0f;
    return {v, v, v, Cover(d)};
}

Color Shadow(float x, float y) {
    // a rounded box blurred by a smooth fall-off over 24 texels
    const float d = RoundedBox(x, y, 128, 128, 24, 24);
    const float t = std::clamp(1.0f - (d + 4.0f) / 24.0f, 0.0f, 1.0f);
    const float a = t * t * (3 - 2 * t);
    return {0, 0, 0, 0.45f * a};
}

Color Pill(float x, float y) {
    return {1, 1, 1, Cover(RoundedBox(x, y, 128, 64, 1, 31))};
}

Color Disc(float x, float y) {
    return {1, 1, 1, Cover(std::hypot(x - 64, y - 64) - 63)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dv_uigen OUTPUT_FOLDER\n");
        return 2;
    }
    const Sheet sheets[] = {{"panel", 96, 96, 32, Panel},
                            {"button", 96, 96, 28, Button},
                            {"shadow", 128, 128, 56, Shadow},
                            {"pill", 128, 64, 32, Pill},
                            {"disc", 128, 128, 0, Disc}};
    const std::string dir = argv[1];
    std::string json = "{\n";
    bool first = true;
    for (const auto& s : sheets) {
        Texture t(s.width, s.height, {0, 0, 0, 0});
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) t.SetPixel(x, y, s.paint(x + 0.5f, y + 0.5f));
        auto png = engine::ImageCodec::EncodePng(t);
        const std::string path = dir + "/" + s.name + ".png";
        std::ofstream out(path, std::ios::binary);
        if (!png.ok() ||
            !out.write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<long>(png.bytes.size()))) {
            std::fprintf(stderr, "dv_uigen: cannot write %s: %s\n", path.c_str(), png.error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        char line[160];
        std::snprintf(line, sizeof line, "%s  \"%s\": {\"file\": \"ui/%s.png\", \"border\": [%d, %d, %d, %d]}",
                      first ? "" : ",\n", s.name, s.name, s.border, s.border, s.border, s.border);
        json += line;
        first = false;
    }
    json += "\n}\n";
    const std::string jsonPath = dir + "/slices.json";
    std::ofstream out(jsonPath);
    if (!(out << json)) {
        std::fprintf(stderr, "dv_uigen: cannot write %s\n", jsonPath.c_str());
        return 1;
    }
    std::printf("%s\n", jsonPath.c_str());
    return 0;
}
