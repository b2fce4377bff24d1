#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Vector2.h"
#include "engine/graphics/Texture.h"
#include "game/puzzle/generation/PieceMask.h"
#include "game/puzzle/generation/PuzzleElement.h"

namespace game {

// The pixel work of cutting a picture into a grid of pieces, apart from any scene object: side kinds, masks and
// piece textures. Grid rows count from the top of the picture; index = row * cols + column.
class PieceCutter {
public:
    // Fills `_grid` with `_cols` x `_rows` elements and cuts every piece's texture from `_image`. Each inner edge is
    // drawn once (tab or blank, even odds) by the piece above or to the left; the other piece takes the opposite.
    // Returns the element size ratio: picture pixels per mask pixel, (width / cols / base, height / rows / base).
    static engine::Vector2 GeneratePuzzlePieces(int _cols, int _rows, const engine::Texture& _subElement,
                                                int _elementBaseSize, const engine::Texture& _image,
                                                engine::RandomGenerator& _random, std::vector<PuzzleElement>& _grid);

    // Everything a cut will hold (the piece textures, a piece's outline, the tab image turned both ways) as bytes
    // at most, each piece counted with a tab on all four sides. Past it a cut is refused before anything is
    // allocated; normal settings stay far inside.
    static constexpr uint64_t kMaxCutBytes = 512ull << 20;

    // Why a cut with these settings must not go ahead, or empty when it may: a piece outline or texture with a side
    // beyond what a picture may have, or all it holds beyond kMaxCutBytes (a tab image the size of a photograph, or
    // a huge picture in few pieces). Reads only the sizes.
    static std::string SizeRefusal(int _cols, int _rows, const engine::Texture& _subElement, int _elementBaseSize,
                                   const engine::Texture& _image);

    // The same cut a few pieces at a time, for puzzles too large to cut within one frame. The sides are drawn (from
    // `_random`, in the same order) and `_grid` is filled with bare elements at once; CutFor then cuts pieces in grid
    // order. The picture, the tab image and the grid must outlive the cutter.
    PieceCutter(int _cols, int _rows, const engine::Texture& _subElement, int _elementBaseSize,
                const engine::Texture& _image, engine::RandomGenerator& _random, std::vector<PuzzleElement>& _grid);
    // Cuts pieces for about `_seconds` (at least one); true once every piece is cut.
    bool CutFor(double _seconds);
    bool done() const { return next_ >= grid_.size(); }
    // Pieces cut so far, 0..1.
    float progress() const { return grid_.empty() ? 1.0f : static_cast<float>(next_) / grid_.size(); }
    engine::Vector2 ratio() const { return ratio_; }
    // Bytes that all piece textures take, each rounded as the pixel arena rounds it.
    size_t pieceBytes() const { return pieceBytes_; }

    // Cuts one piece: the block of the picture under the piece's cell and its margins, with the mask applied to its
    // alpha. The block size is the mask size times the ratio, cut toward zero.
    static TexturePtr ExtractFromImage(const engine::Texture& _image, const PuzzleElement& _puzzlElement, int _x,
                                       int _y, int _elementBaseSize, engine::Vector2 _elementSizeRatio);

private:
    // Copies a tw x th block (rows `stride` pixels apart) into the piece's pixels with the outline applied.
    using MaskCopy =
        std::function<void(const engine::Color32* from, size_t stride, engine::Color32* to, int tw, int th)>;
    // The block of the picture under the piece's cell and margins, as ExtractFromImage cuts it, masked by `_copy`.
    static TexturePtr CutBlock(const engine::Texture& _image, const PuzzleElement& _puzzlElement, int _x, int _y,
                               int _elementBaseSize, engine::Vector2 _elementSizeRatio, const MaskCopy& _copy);
    struct Size {
        int w, h;
    };
    void CutNext();

    int cols_, rows_, base_;
    const engine::Texture& image_;
    std::vector<PuzzleElement>& grid_;
    engine::Vector2 ratio_;
    size_t next_ = 0, pieceBytes_ = 0;
    // One outline at a time, drawn at the size its piece reads it and drawn over by the next: no mask outlives the
    // cut of its piece, and the grid keeps none.
    PieceMask::Tab tab_;
    PieceMask outline_;
    // A piece's texture size: its mask size times the ratio, cut toward zero, at least one pixel.
    static Size PieceSize(int _maskWidth, int _maskHeight, engine::Vector2 _elementSizeRatio);
};

}  // namespace game
