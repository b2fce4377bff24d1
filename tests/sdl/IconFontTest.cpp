// The shipped icon font holds a glyph for every icon the game names, each one visible and each one its own picture.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/io/app/Assets.h"
#include "engine/ui/Icon.h"

namespace {

// The glyph's alpha mask, rendered alone at 48 pixels.
std::vector<uint8_t> Mask(TTF_Font* font, char32_t cp, int& lit) {
    std::vector<uint8_t> mask;
    lit = 0;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
    if (!s) return mask;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return mask;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            uint8_t a = static_cast<uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
            mask.push_back(a);
            if (a > 128) ++lit;
        }
    SDL_FreeSurface(rgba);
    return mask;
}

TEST(IconFont, EveryIconIsAVisibleGlyphOfItsOwn) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const auto path = engine::Assets::Folder() / "fonts" / "Icons.ttf";
    TTF_Font* font = TTF_OpenFont(path.string().c_str(), 48);
    ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
    std::map<std::vector<uint8_t>, const char*> seen;
    for (const auto& g : engine::IconGlyphs()) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(g.codepoint))) << g.name << " is not in the font";
        int lit = 0;
        auto mask = Mask(font, g.codepoint, lit);
        // a 48-pixel icon covers a good part of its box; an empty or hairline glyph does not
        EXPECT_GT(lit, 150) << g.name << " draws almost nothing";
        auto [it, fresh] = seen.emplace(mask, g.name);
        EXPECT_TRUE(fresh) << g.name << " draws the same picture as " << it->second;
        EXPECT_EQ(engine::IconNamed(g.name), g.icon) << g.name;
    }
    EXPECT_EQ(engine::IconGlyphs().size(), static_cast<size_t>(engine::Icon::Car) + 1) << "an icon without a glyph";
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST(IconFont, Utf8EncodesEachRangeAndRefusesWhatIsNoCharacter) {
    struct Case {
        char32_t cp;
        std::string utf8;
    } cases[] = {{U'A', "A"},  {0xE9, "\xC3\xA9"}, {0xE037, "\xEE\x80\xB7"}, {0x1F600, "\xF0\x9F\x98\x80"},
                 {0xD800, ""}, {0x110000, ""}};
    for (const auto& c : cases) EXPECT_EQ(engine::Utf8(c.cp), c.utf8) << std::hex << static_cast<uint32_t>(c.cp);
}

}  // namespace
