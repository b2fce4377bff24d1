#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game {

// Mask values start unset when sized: the mask is written whole when it is made.
using MaskBuffer = std::vector<float, engine::UnsetAllocator<float>>;

// One piece of a cut picture: the kinds of its four sides, its outline as an opacity mask and, once cut, its texture.
//
// Side kinds: 0 flat (the picture's border), +1 tab (sticks out of the piece), -1 blank (the neighbour's tab is cut
// into this piece). The mask covers the piece's square of `base` mask pixels plus a margin of the tab's height on
// every side that carries a tab; a blank adds no margin, it is cut out of the square itself. Row 0 is the bottom.
class PuzzleElement {
public:
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    TexturePtr texture;
    // Top-left corner of the piece's grid cell, 0..1 from the bottom-left of `texture`: the sprite pivot.
    engine::Vector2 pivot{};
    // Margins in mask pixels: x = left, y = top, width = right, height = bottom.
    engine::Rect pixelOffset{};
    MaskBuffer mask;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;

    PuzzleElement() = default;
    // `_topPixels` is the tab image (w x h, tab pointing up), `_leftPixels` the same turned counter-clockwise
    // (h x w, pointing left); only the tab image's size is read from `_subElement`.
    PuzzleElement(int _top, int _left, int _bottom, int _right, int _baseSize, const engine::Texture& _subElement,
                  const PixelArray& _topPixels, const PixelArray& _leftPixels, bool _flatElements);
    // An element with its sides, margins and mask size but no mask drawn: the cutter draws each piece's outline only
    // for the cut of that piece (PieceMask), and none stays behind in the grid.
    static PuzzleElement WithoutMask(int _top, int _left, int _bottom, int _right, int _baseSize, int _tabHeight);
    // The mask size of a piece with these sides: the square of `_baseSize` plus `_tabHeight` for every tab.
    static void MaskSize(int _top, int _left, int _bottom, int _right, int _baseSize, int _tabHeight, int& _width,
                         int& _height);

    // Writes the rectangle [_x, _width) x [_y, _height) of a mask row by row from `_fill`'s alphas, stepping through
    // `_fill` by `invertion` (from the last element when negative, which is the picture turned by 180 degrees).
    // `_negative` >= 0 writes the alpha; below 0 multiplies the mask by (1 - alpha). Pixels outside the mask are
    // skipped, not written.
    static void FillMask(int _x, int _y, int _width, int _height, int _rowWidth, MaskBuffer& _mask,
                         const PixelArray& _fill, int invertion, int _negative);

    // Multiplies the alpha of a block sized like `_result` by the mask (stretched by nearest lower lookup) and
    // writes the block into `_result`.
    void ApplyMask(PixelArray& _sourcePixels, engine::Texture& _result) const;
    // The same straight on bytes, as the cutter uses it: copies a W x H block whose rows start `_fromStride` pixels
    // apart in `_from` into `_to` (rows W apart), each alpha multiplied by the mask. `_from` may be `_to`.
    void CopyMasked(const engine::Color32* _from, size_t _fromStride, engine::Color32* _to, int W, int H) const;
};

}  // namespace game
