#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/Text.h"

typedef struct _TTF_Font TTF_Font;

namespace backends::sdl {

// A laid-out label: one white texture per styled stretch of a line, placed from the block's top-left corner
// (y grows downwards). Colours are applied when drawing, so a fading label is not rendered again each frame.
struct TextLayout {
    struct Quad {
        unsigned texture = 0;
        float x = 0, y = 0, width = 0, height = 0;
        engine::Color color;  // the <color> tag's colour when `colored`
        bool colored = false;
    };
    std::vector<Quad> quads;
    std::vector<float> lineWidths;   // per line, for alignment
    std::vector<size_t> lineStarts;  // first quad of each line
    float height = 0;
};

// Text through SDL2_ttf with the shipped fonts: the text face and, when present, the icon face (Icons.ttf). Layouts are
// kept while they are used and dropped a few seconds after their label stops asking for them.
class TextRenderer {
public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Loads the regular and bold faces from `fontsDir`. False, with the reason, when the font is missing. A missing
    // icon font is not fatal: icons are then drawn in the text face (as empty boxes) and the reason is logged.
    bool Open(const std::filesystem::path& fontsDir, std::string& error);
    void Close();
    bool isOpen() const { return !regularPath_.empty(); }

    // `pixelScale` turns sizes in the text (canvas units) into pixels; `wrapWidth` <= 0 never wraps.
    // A label in TextFont::Icons draws every run in the icon face.
    const TextLayout& Layout(const std::string& text, bool richText, float fontSize, float pixelScale, float wrapWidth,
                             engine::TextFont font = engine::TextFont::Sans);
    bool hasIcons() const { return !iconPath_.empty(); }
    // Screen pixels of one line of plain text as Layout draws it; an estimate while no font is open.
    float Width(const std::string& text, float fontSize, float pixelScale,
                engine::TextFont font = engine::TextFont::Sans);
    // Drops what has not been used for a while; call once a frame.
    void EndFrame();
    size_t cachedLayouts() const { return layouts_.size(); }

private:
    TTF_Font* Font(int pixels, bool bold, bool italic, bool icon = false);
    TextLayout Build(const std::string& text, bool richText, float fontSize, float pixelScale, float wrapWidth,
                     engine::TextFont font);
    unsigned Render(TTF_Font* font, const std::string& text, int& w, int& h);

    std::string regularPath_, boldPath_, iconPath_;
    std::map<std::tuple<int, bool, bool, bool>, TTF_Font*> fonts_;
    struct Entry {
        TextLayout layout;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Entry> layouts_;
    uint64_t frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace backends::sdl
