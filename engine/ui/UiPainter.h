#pragma once
#include <optional>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Canvas;
class GameObject;
class Image;
class Shape;
class Text;
class TextField;

// Turns canvases into the frame's UI draw commands. Every widget's look lives here (a button's pressed and
// disabled tints, the drawn parts of sliders, toggles and scroll bars, fills and nine-slice borders), so that a
// backend only fills rectangles, triangles and text runs and knows no widget.
class UiPainter {
public:
    // The tints a button or a toggle lays over the graphics on its own object.
    static constexpr Color kPressedTint{0.7f, 0.7f, 0.7f, 1.0f};
    static constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    // The drawn parts of a slider, toggle or scroll bar that the scene gave no pictures of their own.
    static constexpr Color kTrack{0.25f, 0.25f, 0.3f, 0.9f};
    static constexpr Color kFill{0.35f, 0.65f, 1.0f, 1.0f};
    static constexpr Color kKnob{0.97f, 0.97f, 0.97f, 1.0f};

    // Top-level canvases in drawing order; commands are appended to `out`.
    static void Paint(const std::vector<Canvas*>& canvases, UiDrawList& out);

    // The nine parts of a sliced image of `r` (screen pixels) whose sprite keeps `border` texels (left, bottom,
    // right, top) at `scale` screen pixels a texel: corners keep their size, edges stretch one way, the middle both.
    // Borders wider than the image shrink in proportion, so they never overlap.
    static void NineSlice(const Sprite& sprite, Rect r, float scale, Color c, const GameObject* owner,
                          std::vector<UiCommand>& out);

private:
    struct Walk {
        UiDrawList& out;
        std::optional<Rect> clip;  // the clip last sent
    };
    static void Node(Walk& w, GameObject& go, std::optional<Rect> clip);
    static void SetClip(Walk& w, std::optional<Rect> clip);
    static void DrawImage(Walk& w, const Image& image, Color tint);
    static void DrawShape(Walk& w, const Shape& shape, Color tint);
    static void DrawText(Walk& w, const Text& text);
    static void DrawWidgetParts(Walk& w, GameObject& go);
    // A text field's selection, caret and the underline of an input method's unfinished text, within `clip`.
    static void DrawField(Walk& w, const TextField& field, Rect clip);
    static void Fill(Walk& w, Rect r, Color c, const GameObject* owner, UiShape shape = UiShape::Rect);
};

}  // namespace engine
