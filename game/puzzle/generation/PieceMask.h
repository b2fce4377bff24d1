#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/graphics/Texture.h"
#include "game/puzzle/generation/PuzzleElement.h"

namespace game {

// One piece's outline as its texture reads it: drawn just before that piece is cut, and drawn over for the next.
//
// A piece texture of W x H multiplies its pixel (j, i) by the mask pixel ((j * maskWidth) div W,
// (i * maskHeight) div H). When the texture is narrower than the mask only the columns it reads are drawn (and the
// same for rows), so the small pieces of a large grid cost what they show, not the base size squared. Each value is
// held as the byte k of the mask value k / 255: a tab leaves its image's alpha there, a blank over the opaque square
// leaves 1 - alpha, and a piece's alpha times either rounds to the same byte as the float mask gives. Only where two
// blanks overlap (a tab taller than the room beside it) is a value the product of two alphas; such a piece is drawn
// in floats, from the element's own float mask.
class PieceMask {
public:
    // The tab image as the outline needs it: its alpha bytes pointing up (w x h, as the image) and turned
    // counter-clockwise (h x w), and the float pixels the element's own mask is drawn from.
    struct Tab {
        const engine::Texture* image = nullptr;
        int w = 0, h = 0;
        std::vector<uint8_t> up, left;
        PixelArray upPixels, leftPixels;
        explicit Tab(const engine::Texture& _subElement);
    };

    // Draws the outline of `_element` (sides, margins and mask size set; its own mask may be empty) for a piece
    // texture of W x H.
    void Draw(const PuzzleElement& _element, int _baseSize, const Tab& _tab, int W, int H);
    // Copies the W x H block drawn for (rows `_fromStride` pixels apart in `_from`) into `_to` (rows W apart), each
    // alpha multiplied by the mask. `_from` may be `_to`.
    void CopyMasked(const engine::Color32* _from, size_t _fromStride, engine::Color32* _to) const;

    // The mask value the texture's pixel (j, i) is multiplied by.
    float ValueAt(int j, int i) const;
    // Whether this outline is held in floats (two blanks overlap in it).
    bool InFloats() const { return inFloats_; }
    // What the drawn outline holds, in bytes.
    size_t Bytes() const;

private:
    bool DrawBytes(const PuzzleElement& _element, int _baseSize, const Tab& _tab);
    void DrawFloats(const PuzzleElement& _element, int _baseSize, const Tab& _tab);

    int W_ = 0, H_ = 0;
    // The mask columns and rows drawn, and for each texture column and row the drawn one it reads.
    std::vector<int> xs_, ys_, columnOf_, rowOf_;
    std::vector<uint8_t> bytes_;
    std::vector<float> floats_;
    bool inFloats_ = false;
};

}  // namespace game
