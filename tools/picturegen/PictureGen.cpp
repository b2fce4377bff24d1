// Draws seven colourful illustrations for the puzzle levels. Jigsaw pictures want detail everywhere, so each
// one fills the whole frame with shapes of many colours rather than broad flat areas.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Random.h"
#include "engine/io/image/ImageCodec.h"

using engine::Color;
using engine::Texture;

namespace {

// Both sides are multiples of the quilt's 40-pixel cell, which gives 16 by 12 whole patches.
constexpr int kW = 640, kH = 480;

// Hue is a fraction of the colour circle and wraps, so callers may pass values outside 0 to 1:
// 1.25 counts as 0.25. With s and v at 1, that gives h * 6 = 1.5, sector 1 and x = 0.5, so the
// colour is (0.5, 1, 0).
Color Hsv(float h, float s, float v) {
    h = h - std::floor(h);
    float c = v * s, x = c * (1 - std::fabs(std::fmod(h * 6, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    // The remainder matters when a tiny negative hue rounds up to exactly 1 in the line that wraps
    // it: 6 then becomes sector 0.
    int k = static_cast<int>(h * 6) % 6;
    if (k == 0)
        r = c, g = x;
    else if (k == 1)
        r = x, g = c;
    else if (k == 2)
        g = c, b = x;
    else if (k == 3)
        g = x, b = c;
    else if (k == 4)
        r = x, b = c;
    else
        r = c, b = x;
    return {r + m, g + m, b + m, 1};
}

// Hands f pixel coordinates, not fractions. The pictures treat y as growing upwards, with the
// ground at 0.
void Fill(Texture& t, const std::function<Color(float x, float y)>& f) {
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) t.SetPixel(x, y, f(static_cast<float>(x), static_cast<float>(y)));
}

void Disc(Texture& t, float cx, float cy, float r, Color c) {
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
        for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) t.SetPixel(x, y, c);
}

// The far edges x1 and y1 are left out, so boxes that share an edge value don't overlap.
void Box(Texture& t, int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) t.SetPixel(x, y, c);
}

void Sunset(Texture& t, engine::RandomGenerator& rng) {
    Fill(t, [](float x, float y) {
        // front hills first so that they hide the ones behind
        for (int layer = 4; layer >= 0; --layer) {
            // Layer 4 is the nearest and lowest, around y 70, and layer 0 the farthest, around
            // 250. The two waves add at most 50 either way, so sky begins at 200 or higher.
            float top = 250 - layer * 45 + 38 * std::sin(x * (0.006f + layer * 0.002f) + layer * 1.7f) +
                        12 * std::sin(x * 0.04f + layer * 2.3f);
            if (y < top) {
                float shade = 0.08f * std::sin(x * 0.3f + y * 0.2f);
                return Hsv(0.78f - layer * 0.06f, 0.55f, 0.55f - layer * 0.08f + shade);
            }
        }
        float sun = std::hypot(x - 420, y - 300);
        if (sun < 60) return Color{1.0f, 0.92f, 0.55f};
        Color sky = Color::Lerp({1.0f, 0.55f, 0.2f}, {0.25f, 0.1f, 0.45f}, (y - 150) / 330);
        // Between 60 and 90 pixels from its centre the sun's glow fades into the sky; at 75 it is
        // half of each.
        return sun < 90 ? Color::Lerp({1.0f, 0.8f, 0.4f}, sky, (sun - 60) / 30) : sky;
    });
    for (int i = 0; i < 25; ++i) {
        float bx = rng.Range(20.0f, 620.0f), by = rng.Range(330.0f, 460.0f);
        // A bird is a shallow peak 17 pixels wide whose wing tips hang 4 pixels below the middle.
        for (int k = -8; k <= 8; ++k)
            t.SetPixel(static_cast<int>(bx + k), static_cast<int>(by - std::abs(k) * 0.5f), {0.15f, 0.05f, 0.2f});
    }
}

void Quilt(Texture& t, engine::RandomGenerator& rng) {
    const int cell = 40;
    for (int cy = 0; cy < kH / cell; ++cy)
        for (int cx = 0; cx < kW / cell; ++cx) {
            // The random draws happen in a fixed order, two colours and then the kind, so adding
            // or moving one changes each patch that follows.
            Color a = Hsv(rng.value(), 0.7f, 0.9f), b = Hsv(rng.value(), 0.6f, 0.6f);
            int kind = rng.Range(0, 3);
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    // Picks one of three patterns: a diagonal split, 10-pixel checks, or a disc of
                    // radius 14 in the middle of the patch.
                    bool first = kind == 0   ? x > y
                                 : kind == 1 ? (x / 10 + y / 10) % 2 == 0
                                             : std::hypot(x - 20.f, y - 20.f) < 14;
                    t.SetPixel(cx * cell + x, cy * cell + y, first ? a : b);
                }
        }
}

void Balloons(Texture& t, engine::RandomGenerator& rng) {
    Fill(t, [](float, float y) { return Color::Lerp({0.55f, 0.8f, 1.0f}, {0.2f, 0.45f, 0.9f}, y / kH); });
    for (int i = 0; i < 45; ++i) {
        float x = rng.Range(0.0f, float(kW)), y = rng.Range(60.0f, float(kH)), r = rng.Range(18.0f, 42.0f);
        Color c = Hsv(rng.value(), 0.8f, 0.95f);
        // The string starts at the balloon's lower edge and hangs 60 pixels down, swaying by up to
        // 3 to each side.
        for (int s = 0; s < 60; ++s)
            t.SetPixel(static_cast<int>(x + 3 * std::sin(s * 0.2f)), static_cast<int>(y - r - s), {0.3f, 0.3f, 0.3f});
        Disc(t, x, y, r, c);
        Disc(t, x - r * 0.35f, y + r * 0.35f, r * 0.2f, Color::Lerp(c, Color::white(), 0.6f));
    }
    // Drawn last, so the grass covers strings that hang below y 40.
    Box(t, 0, 0, kW, 40, {0.3f, 0.65f, 0.25f});
}

// Uses no random numbers; the generator is there only to match the signature that main's table
// calls.
void Mandala(Texture& t, engine::RandomGenerator&) {
    Fill(t, [](float x, float y) {
        float dx = x - kW / 2.0f, dy = y - kH / 2.0f;
        float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        float petals = std::cos(a * 12) * 0.5f + 0.5f;
        float rings = std::sin(r * 0.09f + petals * 3) * 0.5f + 0.5f;
        // The corners lie 400 pixels from the centre, so dividing r by 400 takes the hue once
        // round the circle on the way out, with the petals shifting it a little.
        return Hsv(r / 400.0f + petals * 0.15f, 0.5f + rings * 0.5f, 0.4f + 0.6f * rings);
    });
}

void City(Texture& t, engine::RandomGenerator& rng) {
    Fill(t, [](float, float y) { return Color::Lerp({0.15f, 0.1f, 0.3f}, {0.02f, 0.02f, 0.1f}, y / kH); });
    // The stars come before the buildings so that the walls hide those behind them.
    for (int i = 0; i < 120; ++i) t.SetPixel(rng.Range(0, kW), rng.Range(200, kH), {1, 1, 0.9f});
    Disc(t, 540, 400, 40, {0.95f, 0.95f, 0.8f});
    int x = 0;
    while (x < kW) {
        int w = rng.Range(40, 90), h = rng.Range(120, 330);
        Color wall = Hsv(rng.Range(0.55f, 0.75f), 0.3f, rng.Range(0.2f, 0.4f));
        Box(t, x, 0, x + w, h, wall);
        // Windows are 8 by 10 pixels on a grid of 14 by 18. The loop bounds stop early enough to
        // leave a strip of wall above and to the right of the last ones.
        for (int wy = 10; wy < h - 12; wy += 18)
            for (int wx = x + 6; wx < x + w - 10; wx += 14)
                if (rng.value() > 0.35f) Box(t, wx, wy, wx + 8, wy + 10, Hsv(rng.Range(0.1f, 0.17f), 0.7f, 1.0f));
        x += w + rng.Range(0, 8);
    }
}

void Sea(Texture& t, engine::RandomGenerator& rng) {
    Fill(t, [](float x, float y) {
        if (y > 300) return Color::Lerp({1.0f, 0.8f, 0.6f}, {0.4f, 0.7f, 1.0f}, (y - 300) / 180);
        float wave = std::sin(x * 0.05f + y * 0.3f) * 0.5f + 0.5f;
        // The waves' weight shrinks with height, from 1 at the bottom to about 0.06 just below the
        // horizon at 300, so distant water looks calmer.
        return Color::Lerp({0.0f, 0.3f + y / 900, 0.6f}, {0.3f, 0.7f, 0.9f}, wave * (1 - y / 320));
    });
    for (int b = 0; b < 6; ++b) {
        float bx = rng.Range(40.0f, 600.0f), by = rng.Range(60.0f, 260.0f), s = rng.Range(0.5f, 1.2f);
        Color sail = Hsv(rng.value(), 0.7f, 1.0f);
        // The sail is a right triangle standing on the hull: at s = 1 it is 36 pixels wide at the
        // foot and narrows to nothing 60 pixels up.
        for (int y = 0; y < 60 * s; ++y)
            for (int x = 0; x < (60 * s - y) * 0.6f; ++x)
                t.SetPixel(static_cast<int>(bx + x), static_cast<int>(by + 12 * s + y), sail);
        Box(t, static_cast<int>(bx - 30 * s), static_cast<int>(by), static_cast<int>(bx + 40 * s),
            static_cast<int>(by + 12 * s), {0.45f, 0.25f, 0.1f});
    }
}

void Flowers(Texture& t, engine::RandomGenerator& rng) {
    Fill(t,
         [](float x, float y) { return Hsv(0.28f + 0.05f * std::sin(x * 0.02f + y * 0.03f), 0.7f, 0.35f + y / 1400); });
    for (int i = 0; i < 90; ++i) {
        float x = rng.Range(0.0f, float(kW)), y = rng.Range(0.0f, float(kH)), r = rng.Range(8.0f, 20.0f);
        Color petal = Hsv(rng.value(), 0.6f, 1.0f);
        for (int p = 0; p < 6; ++p) {
            // Petals sit 60 degrees apart, each turned by its own random amount, so no two flowers
            // look stamped.
            float a = p * engine::Mathf::PI / 3 + rng.value();
            Disc(t, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.6f, petal);
        }
        // Comes after the petals, which reach inwards and would otherwise cover it.
        Disc(t, x, y, r * 0.45f, {1.0f, 0.85f, 0.1f});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dv_picturegen OUTPUT_FOLDER\n");
        return 2;
    }
    struct Entry {
        const char* name;
        void (*draw)(Texture&, engine::RandomGenerator&);
    } entries[] = {{"sunset", Sunset}, {"quilt", Quilt}, {"balloons", Balloons}, {"mandala", Mandala},
                   {"city", City},     {"sea", Sea},     {"flowers", Flowers}};
    // Each picture gets its own generator, seeded by its place in the table. Changing how one is
    // drawn leaves the others as they were, but reordering the table gives them different seeds.
    int seed = 1;
    for (auto& e : entries) {
        Texture t(kW, kH, {0, 0, 0, 255});
        engine::RandomGenerator rng(static_cast<uint32_t>(seed++));
        e.draw(t, rng);
        auto png = engine::ImageCodec::EncodePng(t);
        std::string path = std::string(argv[1]) + "/" + e.name + ".png";
        // The stream creates the file but not its folder, so the output folder has to exist
        // beforehand.
        std::ofstream out(path, std::ios::binary);
        // Nothing is written when encoding failed. The first failure ends the run, and pictures
        // already written stay in the folder.
        if (!png.ok() ||
            !out.write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<long>(png.bytes.size()))) {
            std::fprintf(stderr, "dv_picturegen: cannot write %s: %s\n", path.c_str(), png.error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
