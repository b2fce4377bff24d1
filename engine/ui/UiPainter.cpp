/*
 * Turns the canvases into a flat list of draw commands, in back-to-front order. Paint walks the
 * object tree depth first: an object puts out its own images, shapes, texts and built-in widget
 * parts, then its children, which therefore land on top. The clip in force is kept in the walk and
 * written as a command only when it changes, so it applies to the commands that follow it.
 * Triangles and text runs go into side arrays, and their commands hold the index where they start.
 */
#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Shape.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that don't meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
    // give x0 = 20, x1 = 10 and a width of 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Quad(std::vector<UiCommand>& out, const Sprite* sprite, Rect r, Rect uv, Color c, const GameObject* owner,
          UiShape shape = UiShape::Rect) {
    UiCommand cmd;
    cmd.type = UiCommand::Quad;
    cmd.shape = shape;
    cmd.sprite = sprite;
    cmd.rect = r;
    cmd.uv = uv;
    cmd.color = c;
    cmd.owner = owner;
    out.push_back(cmd);
}

}  // namespace

void UiPainter::Paint(const std::vector<Canvas*>& canvases, UiDrawList& out) {
    Walk w{out, std::nullopt};
    for (auto* c : canvases)
        if (c->enabled()) Node(w, c->gameObject(), std::nullopt);
    // Ends the list with no clip in force, whatever the last element left behind.
    SetClip(w, std::nullopt);
}

void UiPainter::SetClip(Walk& w, std::optional<Rect> clip) {
    // w.clip must match the last clip command written, or this test would drop a change that is
    // needed. Siblings under the same clip share one command.
    if (clip == w.clip) return;
    w.clip = clip;
    UiCommand cmd;
    cmd.type = clip ? UiCommand::Clip : UiCommand::NoClip;
    if (clip) cmd.rect = *clip;
    w.out.commands.push_back(cmd);
}

// The clip is passed by value: narrowing it below reaches this object's children but not its
// siblings. An inactive object takes its whole subtree out of the picture.
void UiPainter::Node(Walk& w, GameObject& go, std::optional<Rect> clip) {
    if (!go.activeInHierarchy()) return;
    SetClip(w, clip);
    Color tint = Color::white();
    const auto* button = go.GetComponent<Button>();
    const auto* toggle = go.GetComponent<Toggle>();
    // Disabled wins over pressed. The tint goes to this object's own images and shapes, not to its
    // texts or children.
    if ((button && !button->interactable) || (toggle && !toggle->interactable))
        tint = kDisabledTint;
    else if (button && button->pressed())
        tint = kPressedTint;
    for (auto* img : go.GetComponents<Image>())
        if (img->enabled()) DrawImage(w, *img, tint);
    for (auto* sh : go.GetComponents<Shape>())
        if (sh->enabled()) DrawShape(w, *sh, tint);
    for (auto* t : go.GetComponents<Text>())
        if (t->enabled()) DrawText(w, *t);
    DrawWidgetParts(w, go);
    if (auto* field = go.GetComponent<TextField>(); field && field->enabled()) {
        // the text scrolls inside the field, so the field clips it
        if (auto* rt = go.GetComponent<RectTransform>()) {
            Rect r = rt->screenRect();
            // The object's own graphics were written under the outer clip; from here on the
            // narrower one holds for the field's marks and its children. Children come after
            // DrawField, so text in a child is drawn over the selection.
            clip = clip ? Intersect(r, *clip) : r;
            DrawField(w, *field, *clip);
        }
    }
    if (auto* sr = go.GetComponent<ScrollRect>(); sr && sr->enabled()) {
        if (auto* rt = go.GetComponent<RectTransform>()) {
            Rect r = rt->screenRect();
            // Intersected with the clip from above, so a scroll area nested in another never shows
            // outside the outer one.
            clip = clip ? Intersect(r, *clip) : r;
        }
    }
    for (auto* ch : go.transform().children()) Node(w, ch->gameObject(), clip);
}

void UiPainter::Fill(Walk& w, Rect r, Color c, const GameObject* owner, UiShape shape) {
    Quad(w.out.commands, nullptr, r, {0, 0, 1, 1}, c, owner, shape);
}

void UiPainter::NineSlice(const Sprite& sp, Rect r, float scale, Color c, const GameObject* owner,
                          std::vector<UiCommand>& out) {
    const float tw = sp.rect.width, th = sp.rect.height;
    if (tw <= 0 || th <= 0) return;
    // screen sizes of the borders, shrunk together where the image is narrower than both borders
    float l = sp.border.x * scale, b = sp.border.y * scale, rr = sp.border.z * scale, t = sp.border.w * scale;
    // Two borders of 30 pixels in an image 40 wide give k = 40/60, so each becomes 20 and the
    // middle column is left with no width. Without this the right column would start left of where
    // the left one ends.
    if (l + rr > r.width && l + rr > 0) {
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.y, r.y + b, r.yMax() - t, r.yMax()};
    // The texture cuts stay at the sprite's real borders even when the screen borders were shrunk,
    // so corners are scaled down rather than cropped.
    const float us[4] = {0, sp.border.x / tw, 1 - sp.border.z / tw, 1};
    const float vs[4] = {0, sp.border.y / th, 1 - sp.border.w / th, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (part.width <= 0 || part.height <= 0) continue;
            Quad(out, &sp, part, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c, owner);
        }
}

void UiPainter::DrawImage(Walk& w, const Image& img, Color tint) {
    Rect r = img.screenRect();
    if (r.width <= 0 || r.height <= 0) return;
    Color c = img.color * tint;
    if (c.a <= 0) return;
    const GameObject* owner = &img.gameObject();
    // A sprite without a texture is treated as none, and the image becomes a plain fill of its
    // color.
    const Sprite* sp = img.sprite && img.sprite->texture ? img.sprite.get() : nullptr;
    if (sp && img.preserveAspect && sp->rect.width > 0 && sp->rect.height > 0) {
        float aspect = sp->rect.width / sp->rect.height;
        // Fits the sprite inside the rectangle and centers it: a square sprite in 200x100 has
        // aspect 1 against 2, so it becomes 100 wide and moves 50 to the right.
        if (r.width / r.height > aspect) {
            float wdt = r.height * aspect;
            r = {r.x + (r.width - wdt) * 0.5f, r.y, wdt, r.height};
        } else {
            float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    }
    // A fill below one shows even on a plain image: the game sets fill amounts on dials that were never switched
    // to the filled type, and a hidden dial would be a bug nobody sees.
    float fill = img.fillAmount();
    bool filled = img.imageType == ImageType::Filled || fill < 1.0f;
    if (!filled || fill >= 1.0f) {
        if (sp && img.imageType == ImageType::Sliced) {
            auto* canvas = img.canvas();
            NineSlice(*sp, r, canvas ? canvas->scaleFactor() : 1.0f, c, owner, w.out.commands);
        } else {
            Quad(w.out.commands, sp, r, {0, 0, 1, 1}, c, owner);
        }
        return;
    }
    if (fill <= 0) return;
    switch (img.fillMethod) {
        case FillMethod::Horizontal:
            // The uv is cut by the same fraction as the rectangle, so the picture is revealed
            // rather than squeezed: a fill of 0.25 on 200 pixels draws 50, with u up to 0.25.
            Quad(w.out.commands, sp, {r.x, r.y, r.width * fill, r.height}, {0, 0, fill, 1}, c, owner);
            break;
        case FillMethod::Vertical:
            Quad(w.out.commands, sp, {r.x, r.y, r.width, r.height * fill}, {0, 0, 1, fill}, c, owner);
            break;
        case FillMethod::Radial360: {
            // clockwise from twelve o'clock, swept over the rectangle (not an inscribed ellipse)
            Vector2 ctr = r.center();
            float hw = r.width * 0.5f, hh = r.height * 0.5f;
            auto edge = [&](float a) {
                float dx = std::sin(a), dy = std::cos(a);
                // Follows the ray from the center to whichever side it meets first. The large
                // value stands for a side the ray runs parallel to, which also avoids dividing by
                // zero. At angle 0 in a 100x50 rectangle t is 25, the middle of the top edge.
                float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f,
                                   std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
                return Vector2{ctr.x + dx * t, ctr.y + dy * t};
            };
            auto vert = [&](Vector2 p) { return UiVertex{p, {(p.x - r.x) / r.width, (p.y - r.y) / r.height}}; };
            // A full turn has 96 steps and a quarter 24, so a step covers 3.75 degrees at most. A
            // sliver of fill still gets two triangles.
            const int steps = std::max(2, static_cast<int>(std::ceil(fill * 96)));
            const float end = fill * 2.0f * Mathf::PI;
            UiCommand cmd;
            cmd.type = UiCommand::Triangles;
            cmd.sprite = sp;
            cmd.rect = r;
            cmd.color = c;
            cmd.owner = owner;
            // Taken before the first push, since the vertices of earlier commands share this
            // array; count is the growth since then.
            cmd.first = static_cast<uint32_t>(w.out.vertices.size());
            Vector2 prev = edge(0);
            for (int i = 1; i <= steps; ++i) {
                Vector2 next = edge(end * static_cast<float>(i) / steps);
                w.out.vertices.push_back(vert(ctr));
                w.out.vertices.push_back(vert(prev));
                w.out.vertices.push_back(vert(next));
                prev = next;
            }
            cmd.count = static_cast<uint32_t>(w.out.vertices.size()) - cmd.first;
            w.out.commands.push_back(cmd);
            break;
        }
    }
}

void UiPainter::DrawShape(Walk& w, const Shape& shape, Color tint) {
    const Color c = shape.color * tint;
    if (c.a <= 0 || shape.triangles.size() < 3) return;
    const Rect r = shape.screenRect();
    if (r.width <= 0 || r.height <= 0) return;
    UiCommand cmd;
    cmd.type = UiCommand::Triangles;
    cmd.rect = r;
    cmd.color = c;
    cmd.owner = &shape.gameObject();
    cmd.first = static_cast<uint32_t>(w.out.vertices.size());
    // Points left over after the last whole triangle are dropped: 8 points give 2 triangles, from
    // the first 6.
    const size_t n = shape.triangles.size() / 3 * 3;
    for (size_t i = 0; i < n; ++i)
        w.out.vertices.push_back({shape.ScreenPoint(shape.triangles[i]), shape.triangles[i]});
    cmd.count = static_cast<uint32_t>(n);
    w.out.commands.push_back(cmd);
}

void UiPainter::DrawText(Walk& w, const Text& t) {
    if (t.text.empty() || t.color.a <= 0) return;
    Rect r = t.screenRect();
    auto* canvas = t.canvas();
    TextRun run;
    run.text = t.text;
    run.rect = r;
    run.fontSize = static_cast<float>(t.fontSize);
    run.scale = canvas ? canvas->scaleFactor() : 1.0f;
    run.alignment = t.alignment;
    run.rich = t.richText;
    run.font = t.font;
    run.color = t.color;
    UiCommand cmd;
    cmd.type = UiCommand::Text;
    cmd.rect = r;
    cmd.color = t.color;
    cmd.owner = &t.gameObject();
    // Read before the push, so it is the index the run is about to get.
    cmd.first = static_cast<uint32_t>(w.out.texts.size());
    cmd.count = 1;
    w.out.texts.push_back(std::move(run));
    w.out.commands.push_back(cmd);
}

void UiPainter::DrawField(Walk& w, const TextField& f, Rect clip) {
    if (!f.focused()) return;
    // The caller has already intersected the field's rectangle with the outer clip, so this may be
    // only the visible part. Vertical placement uses the full box below, or a half-hidden field
    // would have its caret off center.
    const Rect r = clip;
    if (r.width <= 0 || r.height <= 0) return;
    const Text* t = f.textComponent.get();
    const float scale = t && t->canvas() ? t->canvas()->scaleFactor() : 1.0f;
    const float line = (t ? static_cast<float>(t->fontSize) : 32.0f) * 1.2f * scale;
    auto* rt = f.GetComponent<RectTransform>();
    const Rect box = rt ? rt->screenRect() : r;
    const float y = box.center().y - line * 0.5f;
    // Trims left and right only; top and bottom are left to the clip set below. A span wholly
    // outside gets zero width, and the callers then skip it.
    auto clipped = [&](float x0, float x1, float y0, float h) {
        x0 = std::max(x0, r.x);
        x1 = std::min(x1, r.xMax());
        return Rect{x0, y0, std::max(0.0f, x1 - x0), h};
    };
    // The walk set the outer clip for this object, so the field's own has to be put in force here.
    // Children get the same one and need no further command.
    SetClip(w, r);
    const GameObject* owner = &f.gameObject();
    if (f.hasSelection()) {
        const float a = f.ScreenX(f.anchor()), c = f.ScreenX(f.caret());
        // The anchor lies to the right of the caret after a selection made leftwards, so the ends
        // are put in order first.
        const Rect sel = clipped(std::min(a, c), std::max(a, c), y, line);
        if (sel.width > 0) Fill(w, sel, f.selectionColor, owner);
    }
    const std::string& comp = Engine::current().input().composition();
    if (!comp.empty()) {
        // the input method's text stands at the caret, underlined until it is typed
        const float x0 = f.ScreenX(f.caret());
        const float x1 = x0 + TextMetrics::Width(comp, t ? static_cast<float>(t->fontSize) : 32.0f, scale,
                                                 t ? t->font : TextFont::Sans);
        const Rect u = clipped(x0, x1, y, std::max(1.0f, 2 * scale));
        if (u.width > 0) Fill(w, u, f.caretColor, owner);
    }
    if (f.caretVisible()) {
        // The caret stands after the unfinished text. With none, the width is 0 and this is the
        // plain caret position.
        const float x = f.ScreenX(f.caret()) + TextMetrics::Width(comp, t ? static_cast<float>(t->fontSize) : 32.0f,
                                                                  scale, t ? t->font : TextFont::Sans);
        // Two canvas units wide but at least one screen pixel, so the caret does not vanish on a
        // small canvas.
        const float width = std::max(1.0f, 2 * scale);
        const Rect c = clipped(x - width * 0.5f, x + width * 0.5f, y, line);
        if (c.width > 0) Fill(w, c, f.caretColor, owner);
    }
}

void UiPainter::DrawWidgetParts(Walk& w, GameObject& go) {
    // Sliders, toggles and scroll bars have no picture parts of their own in the engine's model. When the scene
    // gave them none (no child with a graphic), they are drawn here so that their state is always visible.
    auto* slider = go.GetComponent<Slider>();
    auto* toggle = go.GetComponent<Toggle>();
    auto* bar = go.GetComponent<Scrollbar>();
    if (!slider && !toggle && !bar) return;
    // Only the children are searched. An image on the widget's own object does not hold these
    // parts back and is drawn beneath them.
    for (auto* ch : go.transform().children())
        if (!ch->gameObject().GetComponentsInChildren<Graphic>().empty()) return;
    auto* rt = go.GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    if (r.width <= 0 || r.height <= 0) return;
    const GameObject* owner = &go;
    if (slider && slider->enabled()) {
        Color dim{1, 1, 1, slider->interactable ? 1.0f : 0.5f};
        // The track takes 30 percent of the height, centered, and is never thinner than 2 pixels:
        // a slider 40 high gets a track of 12.
        float th = std::max(2.0f, r.height * 0.3f);
        Rect track{r.x, r.center().y - th * 0.5f, r.width, th};
        Fill(w, track, kTrack * dim, owner);
        float f = Mathf::Clamp01(slider->normalizedValue());
        Fill(w, {track.x, track.y, track.width * f, track.height}, kFill * dim, owner);
        float d = r.height;
        // The knob is centered on the end of the fill, so at 0 and at 1 half of it reaches past
        // the slider's rectangle.
        Fill(w, {r.x + r.width * f - d * 0.5f, r.y, d, d}, kKnob * dim, owner, UiShape::Disc);
    }
    if (toggle && toggle->enabled()) {
        float s = std::min(r.width, r.height);
        Rect box{r.x, r.center().y - s * 0.5f, s, s};
        Color dim{1, 1, 1, toggle->interactable ? 1.0f : 0.5f};
        Fill(w, box, kKnob * dim, owner);
        float inset = s * 0.12f;
        // Squares laid over one another, the later on top: the larger one remains as a frame. For
        // a box of 50 the inset is 6 and the inner square 38; the mark for on is inset by 12 and
        // is 26 wide.
        Fill(w, {box.x + inset, box.y + inset, s - 2 * inset, s - 2 * inset}, kTrack * dim, owner);
        if (toggle->isOn()) {
            float i2 = s * 0.24f;
            Fill(w, {box.x + i2, box.y + i2, s - 2 * i2, s - 2 * i2}, kFill * dim, owner);
        }
    }
    if (bar && bar->enabled()) {
        Fill(w, r, kTrack, owner);
        // The longer side gives the direction; a square bar counts as vertical.
        bool vertical = r.height >= r.width;
        float size = Mathf::Clamp01(bar->size), v = bar->value();
        if (vertical) {
            float h = r.height * size;
            // The handle travels over what its own length leaves free, so it stays inside the bar
            // for values from 0 to 1. A bar 200 high with size 0.25 has a handle of 50 and 150 to
            // travel; a value of 0.5 puts it 75 above the bottom.
            Fill(w, {r.x, r.y + (r.height - h) * v, r.width, h}, kKnob, owner);
        } else {
            float wd = r.width * size;
            Fill(w, {r.x + (r.width - wd) * v, r.y, wd, r.height}, kKnob, owner);
        }
    }
}

}  // namespace engine
