/*
 * Paints the interface's sprites texel by texel from signed distance shapes. The first call to Get
 * runs the constructor, which fills three arrays through MakeBox, MakeIcon and MakeRound;
 * afterwards the set is only read. The painters sample at texel centres, turn the distance to the
 * shape's edge into a soft alpha one texel wide, and wrap the texture in a sprite. Boxes and
 * rounds are measured in texels, while icons are described in a unit square by IconDistance and
 * scaled to texels by IconCoverage.
 */
#include "scenes/ui/UiSprites.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"

namespace scenes {

namespace {

// Shapes as signed distances in the icon's unit square: negative inside. Union is min, cut is max(a, -b).
struct P {
    float x, y;
};
float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}
float Circle(P p, P c, float r) {
    return Len(p.x - c.x, p.y - c.y) - r;
}
float Ring(P p, P c, float r, float w) {
    return std::abs(Len(p.x - c.x, p.y - c.y) - r) - w * 0.5f;
}
// hx and hy are half sizes that already include the rounding r. The first term measures from
// outside, the second gives the depth inside. At the middle of a box with hx 0.1, hy 0.3 and r
// 0.03, qx is -0.07 and qy -0.27, so the result is -0.07 - 0.03 = -0.1, the depth to the nearest
// side.
float Box(P p, P c, float hx, float hy, float r = 0) {
    const float qx = std::abs(p.x - c.x) - hx + r, qy = std::abs(p.y - c.y) - hy + r;
    return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Segment(P p, P a, P b, float w) {
    const float bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    // Projects the point onto the line and clamps to its ends, which gives the stroke round caps.
    // The two ends must differ, or this divides by zero.
    const float t = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
    return Len(px - bx * t, py - by * t) - w * 0.5f;
}
// Takes the distance to the nearest edge and finds the sign by counting crossings, so the points
// may run either way round and the outline may be concave. Neighbouring points must differ, the
// last and the first included.
float Polygon(P p, std::initializer_list<P> list) {
    const P* v = list.begin();
    const size_t n = list.size();
    float d = 1e9f, s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y, wx = p.x - v[i].x, wy = p.y - v[i].y;
        const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, Len(wx - ex * t, wy - ey * t));
        // Tests whether the edge crosses the point's height to its right; each crossing flips the
        // sign, and an odd count means inside. An edge includes its lower end but not its upper
        // one, so a corner at exactly that height is not counted twice along a rising or falling
        // outline.
        const bool a = p.y >= v[i].y, b = p.y<v[j].y, c = ex * wy> ey * wx;
        if ((a && b && c) || (!a && !b && !c)) s = -s;
    }
    return s * d;
}
// Away from the edge the max is only a bound on the true distance. That is enough here, because
// coverage depends on values within half a texel of zero.
float Cut(float a, float b) {
    return std::max(a, -b);
}
float Both(float a, float b) {
    return std::max(a, b);
}

float IconDistance(UiSprites::Icon icon, P p) {
    using I = UiSprites::Icon;
    auto speaker = [&] {
        return Polygon(p,
                       {{0.12f, 0.38f}, {0.28f, 0.38f}, {0.48f, 0.2f}, {0.48f, 0.8f}, {0.28f, 0.62f}, {0.12f, 0.62f}});
    };
    switch (icon) {
        case I::Play:
            // Subtracting a constant from a distance grows the shape by that much and rounds its
            // corners.
            return Polygon(p, {{0.3f, 0.18f}, {0.82f, 0.5f}, {0.3f, 0.82f}}) - 0.02f;
        case I::Pause:
            return std::min(Box(p, {0.34f, 0.5f}, 0.1f, 0.3f, 0.03f), Box(p, {0.66f, 0.5f}, 0.1f, 0.3f, 0.03f));
        case I::Home:
            return Cut(std::min(Polygon(p, {{0.1f, 0.5f}, {0.5f, 0.88f}, {0.9f, 0.5f}}),
                                Box(p, {0.5f, 0.32f}, 0.28f, 0.2f, 0.03f)),
                       Box(p, {0.5f, 0.22f}, 0.07f, 0.11f));
        case I::Restart: {
            // The angle in degrees, anticlockwise from the right, since y points up.
            const float a = std::atan2(p.y - 0.5f, p.x - 0.5f) * 57.29578f;
            // Between 25 and 88 degrees the ring is replaced by 1, far outside, which opens a gap.
            // The arrowhead's tip sits at height 0.78, the ring's top (0.5 + 0.28), and points
            // right into that gap.
            const float arc = (a > 25 && a < 88) ? 1.0f : Ring(p, {0.5f, 0.5f}, 0.28f, 0.1f);
            return std::min(arc, Polygon(p, {{0.38f, 0.94f}, {0.38f, 0.62f}, {0.62f, 0.78f}}));
        }
        case I::SoundOn:
            // 0.56 - p.x is negative to the right of x = 0.56, so Both keeps just that part of the
            // ring as a sound wave; the larger wave is cut at 0.6 in the same way.
            return std::min({speaker(), Both(Ring(p, {0.48f, 0.5f}, 0.16f, 0.07f), 0.56f - p.x),
                             Both(Ring(p, {0.48f, 0.5f}, 0.31f, 0.07f), 0.6f - p.x)});
        case I::SoundOff:
            return std::min({speaker(), Segment(p, {0.6f, 0.36f}, {0.88f, 0.64f}, 0.08f),
                             Segment(p, {0.6f, 0.64f}, {0.88f, 0.36f}, 0.08f)});
        case I::Music:
            return std::min({Circle(p, {0.32f, 0.26f}, 0.12f), Circle(p, {0.7f, 0.34f}, 0.12f),
                             Segment(p, {0.42f, 0.28f}, {0.42f, 0.82f}, 0.07f),
                             Segment(p, {0.8f, 0.36f}, {0.8f, 0.9f}, 0.07f),
                             Segment(p, {0.42f, 0.8f}, {0.8f, 0.88f}, 0.12f)});
        case I::Hint:
            return std::min({Circle(p, {0.5f, 0.6f}, 0.25f), Box(p, {0.5f, 0.28f}, 0.11f, 0.09f, 0.02f),
                             Box(p, {0.5f, 0.12f}, 0.07f, 0.04f, 0.02f)});
        case I::Coin:
            // The cut removes a groove between radii 0.28 and 0.34, leaving a separate inner disc
            // and an outer rim.
            return Cut(Circle(p, {0.5f, 0.5f}, 0.44f), Ring(p, {0.5f, 0.5f}, 0.31f, 0.06f));
        case I::Lock:
            // The shackle is the ring's half above y = 0.6, carried down by two strokes at x 0.32
            // and 0.68, which is the ring's radius of 0.18 either side of the middle. The keyhole
            // is cut last so that it goes through the joined body.
            return Cut(
                std::min(
                    {Box(p, {0.5f, 0.33f}, 0.31f, 0.23f, 0.05f), Both(Ring(p, {0.5f, 0.6f}, 0.18f, 0.09f), 0.6f - p.y),
                     Segment(p, {0.32f, 0.5f}, {0.32f, 0.6f}, 0.09f), Segment(p, {0.68f, 0.5f}, {0.68f, 0.6f}, 0.09f)}),
                std::min(Circle(p, {0.5f, 0.38f}, 0.055f), Box(p, {0.5f, 0.29f}, 0.022f, 0.07f)));
        case I::Star: {
            std::vector<P> v;
            for (int k = 0; k < 10; ++k) {
                // Even points lie on the outer radius and odd ones on the inner, a tenth of a turn
                // apart, starting straight up: k = 0 gives (0.5, 0.95).
                const float r = k % 2 ? 0.2f : 0.47f, a = 1.5707963f + k * 0.6283185f;
                v.push_back({0.5f + r * std::cos(a), 0.48f + r * std::sin(a)});
            }
            // Polygon takes an initializer list, which a vector does not convert to, so the points
            // are spelled out.
            return Polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}) - 0.01f;
        }
        case I::Tick:
            return std::min(Segment(p, {0.18f, 0.52f}, {0.41f, 0.28f}, 0.13f),
                            Segment(p, {0.41f, 0.28f}, {0.84f, 0.74f}, 0.13f));
        case I::Back:
            return std::min({Segment(p, {0.24f, 0.5f}, {0.8f, 0.5f}, 0.11f),
                             Segment(p, {0.24f, 0.5f}, {0.5f, 0.76f}, 0.11f),
                             Segment(p, {0.24f, 0.5f}, {0.5f, 0.24f}, 0.11f)});
        case I::Close:
            return std::min(Segment(p, {0.24f, 0.24f}, {0.76f, 0.76f}, 0.12f),
                            Segment(p, {0.24f, 0.76f}, {0.76f, 0.24f}, 0.12f));
        case I::Share:
            return std::min({Circle(p, {0.72f, 0.78f}, 0.12f), Circle(p, {0.28f, 0.5f}, 0.12f),
                             Circle(p, {0.72f, 0.22f}, 0.12f), Segment(p, {0.28f, 0.5f}, {0.72f, 0.78f}, 0.06f),
                             Segment(p, {0.28f, 0.5f}, {0.72f, 0.22f}, 0.06f)});
        case I::Shop:
            return std::min(Box(p, {0.5f, 0.36f}, 0.33f, 0.26f, 0.05f),
                            Both(Ring(p, {0.5f, 0.62f}, 0.15f, 0.07f), 0.62f - p.y));
        case I::Path:
            // Four dots lead to a marker: a disc joined to a triangle pointing down, with a hole
            // cut through both.
            return std::min({Circle(p, {0.18f, 0.16f}, 0.055f), Circle(p, {0.34f, 0.3f}, 0.055f),
                             Circle(p, {0.48f, 0.44f}, 0.055f), Circle(p, {0.6f, 0.56f}, 0.055f),
                             Cut(std::min(Circle(p, {0.76f, 0.76f}, 0.15f),
                                          Polygon(p, {{0.64f, 0.7f}, {0.76f, 0.52f}, {0.88f, 0.7f}})),
                                 Circle(p, {0.76f, 0.77f}, 0.06f))});
        case I::Hand:
            return std::min({Segment(p, {0.44f, 0.46f}, {0.44f, 0.86f}, 0.15f),
                             Box(p, {0.54f, 0.3f}, 0.21f, 0.2f, 0.08f), Segment(p, {0.35f, 0.34f}, {0.2f, 0.5f}, 0.13f),
                             Segment(p, {0.6f, 0.42f}, {0.6f, 0.6f}, 0.13f),
                             Segment(p, {0.72f, 0.4f}, {0.72f, 0.55f}, 0.12f)});
        case I::Door:
            return Cut(Box(p, {0.5f, 0.5f}, 0.25f, 0.41f, 0.03f), Circle(p, {0.63f, 0.47f}, 0.05f));
        case I::Car:
            // The wheel arches are cut from the body first and the smaller wheels added
            // afterwards, leaving a gap of 0.04 round each. Adding the wheels before the cut would
            // erase them.
            return std::min({Cut(std::min(Box(p, {0.5f, 0.4f}, 0.42f, 0.12f, 0.05f),
                                          Polygon(p, {{0.26f, 0.5f}, {0.35f, 0.72f}, {0.65f, 0.72f}, {0.76f, 0.5f}})),
                                 std::min(Circle(p, {0.28f, 0.27f}, 0.14f), Circle(p, {0.72f, 0.27f}, 0.14f))),
                             Circle(p, {0.28f, 0.27f}, 0.1f), Circle(p, {0.72f, 0.27f}, 0.1f)});
    }
    // An icon with no case above comes out fully transparent, since 1 is far outside any shape.
    return 1;
}

// A rounded face inside the box's rectangle; the raised box also has a soft shadow under it.
std::shared_ptr<engine::Sprite> MakeBox(UiSprites::Box kind) {
    constexpr int n = UiSprites::kBoxSize;
    constexpr float radius = 14;
    auto t = engine::Texture::Create(n, n);
    t->name = kind == UiSprites::Box::Raised ? "ui_box_raised"
              : kind == UiSprites::Box::Flat ? "ui_box_flat"
                                             : "ui_box_outline";
    const bool raised = kind == UiSprites::Box::Raised;
    const float bottom = raised ? UiSprites::kFaceInsetBottom : 1, side = raised ? UiSprites::kFaceInsetSide : 1,
                top = raised ? UiSprites::kFaceInsetTop : 1;
    // For the raised box the face spans 3 to 61 across and 7 to 62 upwards, so its centre is (32,
    // 34.5) with half sizes 29 and 27.5. The other kinds keep a margin of one texel all round.
    const P centre{(side + n - side) * 0.5f, (bottom + n - top) * 0.5f};
    const float hx = (n - 2 * side) * 0.5f, hy = (n - bottom - top) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const P p{x + 0.5f, y + 0.5f};
            float d = Box(p, centre, hx, hy, radius);
            // Folds the distance so that only the band from 5 texels inside the edge up to the
            // edge counts as inside, which leaves a 5 texel line.
            if (kind == UiSprites::Box::Outline) d = std::abs(d + 2.5f) - 2.5f;
            const float face = std::clamp(0.5f - d, 0.0f, 1.0f);
            float shadow = 0;
            if (raised) {
                const float ds = Box(p, {centre.x, centre.y - 3}, hx, hy, radius);
                // Full strength is 0.4 up to one texel inside the lowered shape, fading to nothing
                // 4 texels outside it. Below the face that uses up the inset of 7: 3 for the drop
                // and 4 for the fade.
                shadow = 0.4f * std::clamp(1.0f - (ds + 1) / 5.0f, 0.0f, 1.0f);
            }
            const float a = face + (1 - face) * shadow;
            // The white face is laid over a black shadow, and dividing by the total alpha gives
            // the unmultiplied colour. With face 0.5 and shadow 0.4, a is 0.7 and white about
            // 0.71. A fully clear texel skips the division. An image's tint colours the face while
            // the shadow stays black.
            const float white = a > 0 ? face / a : 0;
            t->SetPixel(x, y, {white, white, white, a});
        }
    t->Apply();
    auto s = engine::Sprite::Create(t, {0, 0, static_cast<float>(n), static_cast<float>(n)});
    s->name = t->name;
    // The border must cover the whole corner: the deepest one takes an inset of 7 plus a radius of
    // 14, 21 texels, which fits in 24. A larger radius or inset needs a larger border.
    s->border = {UiSprites::kBorder, UiSprites::kBorder, UiSprites::kBorder, UiSprites::kBorder};
    return s;
}

std::shared_ptr<engine::Sprite> MakeIcon(UiSprites::Icon icon) {
    constexpr int n = UiSprites::kIconSize;
    auto t = engine::Texture::Create(n, n);
    t->name = "ui_icon_" + std::to_string(static_cast<int>(icon));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            t->SetPixel(x, y, {1, 1, 1, UiSprites::IconCoverage(icon, (x + 0.5f) / n, (y + 0.5f) / n)});
    t->Apply();
    auto s = engine::Sprite::Create(t, {0, 0, static_cast<float>(n), static_cast<float>(n)});
    s->name = t->name;
    return s;
}

// A disc filling the square, or its rim alone; edges anti-aliased over one texel.
std::shared_ptr<engine::Sprite> MakeRound(UiSprites::Round kind) {
    constexpr int n = UiSprites::kRoundSize;
    auto t = engine::Texture::Create(n, n);
    t->name = kind == UiSprites::Round::Disc ? "ui_round_disc" : "ui_round_rim";
    // The disc's radius is 63.5 texels and the rim's inner edge 55.88, a rim about 7.6 thick.
    // Stopping half a texel short lets the soft edge reach zero at 64, where the square ends.
    const float outer = n * 0.5f - 0.5f, inner = outer * UiSprites::kRimInner;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = Len(x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f);
            float a = std::clamp(outer + 0.5f - d, 0.0f, 1.0f);
            // The smaller of the outer and inner ramps wins, so both edges of the rim are soft.
            if (kind == UiSprites::Round::Rim) a = std::min(a, std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
            t->SetPixel(x, y, {1, 1, 1, a});
        }
    t->Apply();
    auto s = engine::Sprite::Create(t, {0, 0, static_cast<float>(n), static_cast<float>(n)});
    s->name = t->name;
    return s;
}

}  // namespace

float UiSprites::IconCoverage(Icon icon, float x, float y) {
    // Scaling by the texture's size turns the distance into texels: the edge itself gives 0.5, and
    // 1/256 of the square inside or outside gives 1 or 0. The softness is fixed to that size
    // whatever spacing the caller samples at.
    return std::clamp(0.5f - IconDistance(icon, {x, y}) * kIconSize, 0.0f, 1.0f);
}

// The pictures never change once painted, so one set serves every scene of the run (and every engine of a test
// process): building a screen costs no painting after the first.
const UiSprites& UiSprites::Get() {
    // A local static is built on the first call only, so nothing is painted in a run that never
    // asks for the set.
    static const UiSprites sprites;
    return sprites;
}

UiSprites::UiSprites() {
    // The index is cast to the enum here and the enum back to the index in the accessors, so
    // enumerators must run from 0 without gaps. Count has to stay last in Box and Round, and the
    // icon array ends at Car, so an icon placed after it needs kIconCount raised.
    for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i] = MakeBox(static_cast<Box>(i));
    for (size_t i = 0; i < icons_.size(); ++i) icons_[i] = MakeIcon(static_cast<Icon>(i));
    for (size_t i = 0; i < rounds_.size(); ++i) rounds_[i] = MakeRound(static_cast<Round>(i));
}

}  // namespace scenes
