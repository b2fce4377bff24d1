#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"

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

// Text through SDL2_ttf with the shipped font. Layouts are kept while they are used and dropped a few seconds
// after their label stops asking for them.
class TextRenderer {
public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Loads the regular and bold faces from `fontsDir`. False, with the reason, when the font is missing.
    bool Open(const std::filesystem::path& fontsDir, std::string& error);
    void Close();
    bool isOpen() const { return !regularPath_.empty(); }

    // `pixelScale` turns sizes in the text (canvas units) into pixels; `wrapWidth` <= 0 never wraps.
    const TextLayout& Layout(const std::string& text, bool richText, float fontSize, float pixelScale, float wrapWidth);
    // Drops what has not been used for a while; call once a frame.
    void EndFrame();
    size_t cachedLayouts() const { return layouts_.size(); }

private:
    TTF_Font* Font(int pixels, bool bold, bool italic);
    TextLayout Build(const std::string& text, bool richText, float fontSize, float pixelScale, float wrapWidth);
    unsigned Render(TTF_Font* font, const std::string& text, int& w, int& h);

    std::string regularPath_, boldPath_;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
    struct Entry {
        TextLayout layout;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Entry> layouts_;
    uint64_t frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace backends::sdl
