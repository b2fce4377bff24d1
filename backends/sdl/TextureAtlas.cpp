/*
 * Packs small pictures into shared GL pages and reports where each one lies. Find is the way in:
 * it looks the picture up by address, reserves a box through Place the first time, and has Upload
 * write the pixels when the version differs. Boxes are not freed one by one; each page counts its
 * live entries, and Sweep restarts a page once that count is zero.
 */
#include "backends/sdl/TextureAtlas.h"

#include <cstring>

#include "backends/sdl/GlFunctions.h"

namespace backends::sdl {

TextureAtlas::~TextureAtlas() {
    Clear();
}

void TextureAtlas::Clear() {
    for (auto& p : pages_) gl::DeleteTextures(1, &p.id);
    pages_.clear();
    entries_.clear();
}

bool TextureAtlas::Place(int w, int h, bool linear, int& page, int& x, int& y) {
    const int pw = w + 2, ph = h + 2;
    // Tries the pages in order and adds one when none had room. An empty page takes any box Find
    // lets through, at most 258 texels a side, so the loop ends there.
    for (size_t i = 0;; ++i) {
        if (i == pages_.size()) {
            if (pages_.size() >= static_cast<size_t>(kMaxPages)) return false;
            Page p;
            p.linear = linear;
            gl::GenTextures(1, &p.id);
            gl::BindTexture(GL_TEXTURE_2D, p.id);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            int filter = linear ? GL_LINEAR : GL_NEAREST;
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            pages_.push_back(p);
        }
        Page& p = pages_[i];
        // The filter belongs to the whole GL texture, so smooth and hard-edged pictures need
        // separate pages.
        if (p.linear != linear) continue;
        // shelves: fill a row left to right, then start a new row above the tallest box of this one
        if (p.cursorX + pw > kPageSize) {
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
            p.cursorX = 0;
        }
        if (p.shelfY + ph > kPageSize) continue;
        x = p.cursorX;
        y = p.shelfY;
        p.cursorX += pw;
        if (ph > p.shelfHeight) p.shelfHeight = ph;
        page = static_cast<int>(i);
        ++p.live;
        return true;
    }
}

void TextureAtlas::Upload(const engine::Texture& t, const Entry& e) {
    const int w = e.w, h = e.h, pw = w + 2, ph = h + 2;
    scratch_.resize(static_cast<size_t>(pw) * ph);
    const auto& src = t.data();
    // Clamping makes the border: for a picture 4 wide, columns -1 and 4 read columns 0 and 3.
    auto at = [&](int x, int y) {
        x = x < 0 ? 0 : x >= w ? w - 1 : x;
        y = y < 0 ? 0 : y >= h ? h - 1 : y;
        uint32_t v;
        std::memcpy(&v, &src[static_cast<size_t>(y) * w + x], 4);
        return v;
    };
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) scratch_[static_cast<size_t>(y) * pw + x] = at(x - 1, y - 1);
    gl::BindTexture(GL_TEXTURE_2D, pages_[static_cast<size_t>(e.page)].id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
}

bool TextureAtlas::Find(const std::shared_ptr<engine::Texture>& tex, uint64_t frame, Placement& out) {
    // A repeating picture would run on into its neighbours, since it covers only part of a page.
    if (!tex || tex->width() <= 0 || tex->height() <= 0 || tex->width() > kMaxSide || tex->height() > kMaxSide ||
        tex->wrapMode == engine::WrapMode::Repeat)
        return false;
    auto it = entries_.find(tex.get());
    // a live entry at this address is this picture: two live pictures never share an address
    if (it != entries_.end() &&
        (it->second.source.expired() || it->second.w != tex->width() || it->second.h != tex->height())) {
        // a new picture at the address of one that is gone, or one that changed size: place it again
        --pages_[static_cast<size_t>(it->second.page)].live;
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry e;
        e.source = tex;
        e.w = tex->width();
        e.h = tex->height();
        // A failed Place stores nothing, so the next call for this picture tries again.
        if (!Place(e.w, e.h, tex->filterMode == engine::FilterMode::Bilinear, e.page, e.x, e.y)) return false;
        it = entries_.emplace(tex.get(), e).first;
    }
    Entry& e = it->second;
    if (e.version != tex->version()) {
        Upload(*tex, e);
        e.version = tex->version();
    }
    e.lastUsed = frame;
    const float s = 1.0f / kPageSize;
    out.texture = pages_[static_cast<size_t>(e.page)].id;
    // Steps past the border: a box at x 258 holds a picture starting at 259 / 2048.
    out.uv = {(e.x + 1) * s, (e.y + 1) * s, e.w * s, e.h * s};
    return true;
}

void TextureAtlas::Sweep(uint64_t unusedSince) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired() || it->second.lastUsed < unusedSince) {
            --pages_[static_cast<size_t>(it->second.page)].live;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Single boxes cannot be reused, so a page with even one live picture keeps its shelves as
    // they are.
    for (auto& p : pages_)
        if (p.live == 0) p.shelfY = p.shelfHeight = p.cursorX = 0;
}

}  // namespace backends::sdl
