/*
 * Turns label text into white OpenGL textures with SDL2_ttf and reuses them while the label is
 * still asked for. Layout looks a label up in a cache and on a miss calls Build, which splits the
 * text into styled runs, breaks them into lines and has Render draw each stretch. Faces come from
 * a second cache, filled by Font, which finished layouts no longer need. Building and dropping
 * layouts make GL calls, so the GL context must be current for both. EndFrame advances the counter
 * that decides which layouts have aged out.
 */
#include "backends/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/RichText.h"
#include "engine/core/Debug.h"
#include "engine/ui/TextMetrics.h"

namespace backends::sdl {

namespace {
constexpr uint64_t kKeepFrames = 300;  // about five seconds at 60 frames a second
constexpr size_t kMaxFonts = 48;
constexpr int kMaxPixels = 400;
}  // namespace

TextRenderer::~TextRenderer() {
    Close();
}

bool TextRenderer::Open(const std::filesystem::path& dir, std::string& error) {
    // Starting from empty also drops the blank layouts that Build returns, and Layout stores,
    // while no font is open.
    Close();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("The font system could not start: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    auto regular = dir / "DejaVuSans.ttf", bold = dir / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(regular, ec)) {
        error = "The font " + regular.filename().string() + " is missing from the fonts folder";
        return false;
    }
    regularPath_ = regular.string();
    boldPath_ = std::filesystem::is_regular_file(bold, ec) ? bold.string() : regularPath_;
    // Opening one size proves the file is a usable font. On failure the path is cleared again,
    // because isOpen() judges by that path alone.
    if (!Font(16, false, false)) {
        error = std::string("The font could not be read: ") + TTF_GetError();
        regularPath_.clear();
        return false;
    }
    if (auto icons = dir / "Icons.ttf"; std::filesystem::is_regular_file(icons, ec)) {
        iconPath_ = icons.string();
        if (!Font(16, false, false, true)) iconPath_.clear();
    }
    if (iconPath_.empty())
        engine::Debug::LogWarning(
            "The icon font Icons.ttf could not be read from the fonts folder; icons show as boxes.");
    return true;
}

// Textures go first, while the entries still hold their names, and faces must be closed before
// TTF_Quit shuts the library down. A second call finds everything empty and does nothing.
void TextRenderer::Close() {
    for (auto& [key, e] : layouts_)
        for (auto& q : e.layout.quads) gl::DeleteTextures(1, &q.texture);
    layouts_.clear();
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
    regularPath_.clear();
    iconPath_.clear();
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
}

// Returns a cached face or opens one. Null means the file could not be opened; that is not
// remembered, so the next call tries again. A pointer is only good until the next call, since a
// full cache closes every face: Build therefore asks again for each piece instead of keeping
// pointers.
TTF_Font* TextRenderer::Font(int px, bool bold, bool italic, bool icon) {
    px = std::clamp(px, 1, kMaxPixels);
    if (icon && iconPath_.empty()) icon = false;
    if (icon) bold = italic = false;
    auto key = std::make_tuple(px, bold, italic, icon);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() >= kMaxFonts) {
        // Sizes that come and go (an animated label) must not keep every face open; layouts keep only textures.
        for (auto& [k, f] : fonts_) TTF_CloseFont(f);
        fonts_.clear();
    }
    TTF_Font* f = TTF_OpenFont(icon ? iconPath_.c_str() : bold ? boldPath_.c_str() : regularPath_.c_str(), px);
    if (!f) return nullptr;
    if (italic) TTF_SetFontStyle(f, TTF_STYLE_ITALIC);
    fonts_[key] = f;
    return f;
}

unsigned TextRenderer::Render(TTF_Font* font, const std::string& text, int& w, int& h) {
    w = h = 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return 0;
    GLuint tex = 0;
    gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded: a 13 pixel row with a pitch of 64 bytes has to be stepped over
    // as 16 pixels.
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    // This setting outlives the call, and TextureAtlas::Upload relies on it being 0 for its
    // tightly packed rows.
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    w = rgba->w;
    h = rgba->h;
    SDL_FreeSurface(rgba);
    return tex;
}

// The returned reference survives later insertions, since unordered_map does not move its
// elements, but not a Close or the EndFrame that drops the entry.
const TextLayout& TextRenderer::Layout(const std::string& text, bool rich, float fontSize, float scale, float wrapWidth,
                                       engine::TextFont font) {
    // The size enters in quarter pixels and the wrap width in whole ones, so tiny changes reuse a
    // layout: 16 at scale 1.5 gives 96, and so does 16.05, as 96.3 rounds down.
    std::string key = text;
    key += '\x1f';
    key += std::to_string(static_cast<int>(font)) + ':' + std::to_string(rich) + ':' +
           std::to_string(std::lround(fontSize * scale * 4)) + ':' + std::to_string(std::lround(wrapWidth));
    auto it = layouts_.find(key);
    if (it == layouts_.end())
        it = layouts_.emplace(key, Entry{Build(text, rich, fontSize, scale, wrapWidth, font), 0}).first;
    it->second.lastUsed = frame_;
    return it->second.layout;
}

float TextRenderer::Width(const std::string& text, float fontSize, float scale, engine::TextFont font) {
    if (text.empty()) return 0;
    TTF_Font* f =
        isOpen() ? Font(static_cast<int>(std::lround(fontSize * scale)), false, false, font == engine::TextFont::Icons)
                 : nullptr;
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return engine::TextMetrics::Estimate(text, fontSize, scale);
    return static_cast<float>(w);
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Sweeping only every 60th frame means a layout leaves 301 to 360 frames after its last use.
    if (frame_ % 60 != 0) return;
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            for (auto& q : it->second.layout.quads) gl::DeleteTextures(1, &q.texture);
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
}

// Works in two passes: the first measures words and deals them out to lines, the second draws each
// line and places its quads.
TextLayout TextRenderer::Build(const std::string& text, bool rich, float fontSize, float scale, float wrapWidth,
                               engine::TextFont font) {
    TextLayout out;
    if (!isOpen()) return out;
    auto runs = ParseRichText(text, rich, engine::Color::white(), fontSize);
    if (font == engine::TextFont::Icons)
        for (auto& r : runs) r.icon = true;

    struct Piece {
        std::string text;
        size_t run;
        int width;
    };
    std::vector<std::vector<Piece>> lines(1);
    std::vector<int> lineWidth(1, 0);
    std::vector<bool> wrapped(1, false);
    auto fontOf = [&](const TextRun& r) {
        return Font(static_cast<int>(std::lround(r.size * scale)), r.bold, r.italic, r.icon);
    };
    for (size_t ri = 0; ri < runs.size(); ++ri) {
        const TextRun& r = runs[ri];
        if (r.newline) {
            lines.emplace_back();
            lineWidth.push_back(0);
            wrapped.push_back(false);
            continue;
        }
        TTF_Font* f = fontOf(r);
        if (!f) continue;
        // words and the spaces between them, so that a line breaks only between words
        size_t i = 0;
        while (i < r.text.size()) {
            // Cutting at the space byte cannot split a character, because UTF-8 never uses that
            // value inside a multi-byte sequence.
            bool space = r.text[i] == ' ';
            size_t j = i;
            while (j < r.text.size() && (r.text[j] == ' ') == space) ++j;
            std::string tok = r.text.substr(i, j - i);
            i = j;
            int w = 0, h = 0;
            TTF_SizeUTF8(f, tok.c_str(), &w, &h);
            // Only a word can start a new line, and only when the current one already has width,
            // so a word wider than wrapWidth overflows without a blank line above it. With
            // wrapWidth 100, a word of 60, a space of 5 and a word of 40 make 105: the second word
            // moves down and the first line shrinks to 60.
            if (wrapWidth > 0 && !space && lineWidth.back() > 0 && lineWidth.back() + w > wrapWidth) {
                // the spaces that ended the full line go with it
                auto& last = lines.back();
                while (!last.empty() && last.back().text.find_first_not_of(' ') == std::string::npos) {
                    lineWidth.back() -= last.back().width;
                    last.pop_back();
                }
                lines.emplace_back();
                lineWidth.push_back(0);
                wrapped.push_back(true);
            }
            if (space && wrapped.back() && lines.back().empty()) continue;
            lines.back().push_back({tok, ri, w});
            lineWidth.back() += w;
        }
    }

    float y = 0;
    const TextRun baseRun{"", engine::Color::white(), false, false, fontSize};
    for (auto& line : lines) {
        // neighbouring pieces of one run become one texture
        std::vector<Piece> merged;
        for (auto& p : line) {
            if (!merged.empty() && merged.back().run == p.run) {
                merged.back().text += p.text;
                merged.back().width += p.width;
            } else {
                merged.push_back(p);
            }
        }
        // The tallest ascent sets the shared baseline: beside a run with ascent 30, one with
        // ascent 15 is placed 15 pixels lower.
        int ascent = 0, skip = 0;
        for (auto& p : merged)
            if (TTF_Font* f = fontOf(runs[p.run])) {
                ascent = std::max(ascent, TTF_FontAscent(f));
                skip = std::max(skip, TTF_FontLineSkip(f));
            }
        // A blank line has no run to take its height from, so the label's base size supplies it.
        if (merged.empty())
            if (TTF_Font* f = fontOf(baseRun)) skip = TTF_FontLineSkip(f);
        out.lineStarts.push_back(out.quads.size());
        float x = 0;
        for (auto& p : merged) {
            const TextRun& r = runs[p.run];
            TTF_Font* f = fontOf(r);
            if (!f) continue;
            int w = 0, h = 0;
            unsigned tex = Render(f, p.text, w, h);
            if (tex) {
                TextLayout::Quad q;
                q.texture = tex;
                q.x = x;
                q.y = y + static_cast<float>(ascent - TTF_FontAscent(f));
                q.width = static_cast<float>(w);
                q.height = static_cast<float>(h);
                q.color = r.color;
                q.colored = r.colored;
                out.quads.push_back(q);
            }
            // Advances by the width really drawn, which is 0 when Render failed, so a lost piece
            // leaves no gap.
            x += static_cast<float>(w);
        }
        out.lineWidths.push_back(x);
        y += static_cast<float>(skip);
    }
    out.height = y;
    return out;
}

}  // namespace backends::sdl
