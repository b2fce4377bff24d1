#pragma once
// The UI's part of a frame: what the canvases draw, in order, as rectangles, triangles, text runs and clips.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/ui/Text.h"

namespace engine {

class Sprite;
class GameObject;

// Screen-space vertex of a UI triangle; uv is relative to the sprite's rectangle (0..1 across it).
struct UiVertex {
    Vector2 position, uv;
};

enum class UiShape : uint8_t { Rect, Disc };

struct UiCommand {
    enum Type : uint8_t { Quad, Triangles, Text, Clip, NoClip };
    Type type = Quad;
    UiShape shape = UiShape::Rect;
    const Sprite* sprite = nullptr;  // null: a plain fill
    Rect rect;                       // Quad: where; Clip: the scissor box
    Rect uv{0, 0, 1, 1};             // Quad: part of the sprite's rectangle
    Color color = Color::white();
    uint32_t first = 0, count = 0;      // Triangles: into uiVertices; Text: index into texts
    const GameObject* owner = nullptr;  // the element it came from (for tests and tools; backends ignore it)
};

// A run of text to lay out in a box: wrapping at the box's width, rich-text tags when `rich`.
struct TextRun {
    std::string text;
    Rect rect;
    float fontSize = 32;  // canvas pixels
    float scale = 1.0f;   // canvas scale to screen pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool rich = true;
    TextFont font = TextFont::Sans;
    Color color = Color::white();
};

struct UiDrawList {
    std::vector<UiCommand> commands;
    std::vector<UiVertex> vertices;
    std::vector<TextRun> texts;
    void Clear() {
        commands.clear();
        vertices.clear();
        texts.clear();
    }
};

}  // namespace engine
