#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/graphics/Texture.h"

namespace backends::sdl {

// Packs small pictures (puzzle pieces, icons) into a few large GL textures, so that a board of a thousand pieces,
// each with its own picture, is drawn in a handful of draw calls instead of one per piece. Each picture keeps a
// one-texel border copied from its own edge, so bilinear sampling never reads a neighbour.
class TextureAtlas {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kMaxSide = 256;
    static constexpr int kMaxPages = 4;

    TextureAtlas() = default;
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    struct Placement {
        unsigned texture = 0;
        engine::Rect uv;  // where the whole picture lies in the page, 0..1
    };
    // The picture's place, uploaded again when its version changed. False when it does not belong in an atlas
    // (large, repeating, or the pages are full): the caller then gives it a texture of its own.
    bool Find(const std::shared_ptr<engine::Texture>& texture, uint64_t frame, Placement& out);
    // Forgets pictures that are gone or unused since `unusedSince`; an emptied page is packed again from the start.
    void Sweep(uint64_t unusedSince);
    void Clear();
    size_t pageCount() const { return pages_.size(); }

private:
    struct Page {
        unsigned id = 0;
        bool linear = true;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
        int live = 0;
    };
    struct Entry {
        std::weak_ptr<engine::Texture> source;
        int page = -1;
        int x = 0, y = 0;  // of the padded box
        int w = 0, h = 0;  // of the picture
        uint64_t version = 0, lastUsed = 0;
    };
    bool Place(int w, int h, bool linear, int& page, int& x, int& y);
    void Upload(const engine::Texture& t, const Entry& e);

    std::vector<Page> pages_;
    std::unordered_map<const engine::Texture*, Entry> entries_;
    std::vector<uint32_t> scratch_;
};

}  // namespace backends::sdl
