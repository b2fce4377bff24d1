/*
 * Cuts a picture into a grid of puzzle pieces in two stages. The constructor settles the sides and
 * sizes of the pieces before any picture pixel is read; CutNext then makes one texture per call in
 * grid order, with next_ marking the place. GeneratePuzzlePieces runs this to the end in one go,
 * CutFor within a time budget. Both ways and ExtractFromImage meet in CutBlock, which finds the
 * block of the picture under a piece and leaves the masking to a callback. The constructor applies
 * none of SizeRefusal's limits, so a caller has to ask for those first.
 */
#include "game/puzzle/generation/PieceCutter.h"

#include <algorithm>
#include <chrono>

#include "engine/io/image/ImageCodec.h"

namespace game {

engine::Vector2 PieceCutter::GeneratePuzzlePieces(int _cols, int _rows, const engine::Texture& _subElement,
                                                  int _elementBaseSize, const engine::Texture& _image,
                                                  engine::RandomGenerator& _random, std::vector<PuzzleElement>& _grid) {
    // The constructor has already added up the piece sizes, which the arena scope needs before the
    // first texture is made.
    PieceCutter cutter(_cols, _rows, _subElement, _elementBaseSize, _image, _random, _grid);
    // All at once: the pieces' pixels share one block of memory (they live on together with the puzzle).
    const engine::PixelArena::Scope pieces(cutter.pieceBytes());
    while (!cutter.done()) cutter.CutNext();
    return cutter.ratio();
}

PieceCutter::PieceCutter(int _cols, int _rows, const engine::Texture& _subElement, int _elementBaseSize,
                         const engine::Texture& _image, engine::RandomGenerator& _random,
                         std::vector<PuzzleElement>& _grid)
    : cols_(_cols), rows_(_rows), base_(_elementBaseSize), image_(_image), grid_(_grid), tab_(_subElement) {
    const int h = _subElement.height();
    // For example, a picture 1000 pixels wide in 10 columns with a base of 50 gives 1000 / 10 / 50
    // = 2 picture pixels per mask pixel. The two axes are worked out apart, so cells need not be
    // square in the picture.
    ratio_.x = (static_cast<float>(_image.width()) / static_cast<float>(_cols)) / static_cast<float>(_elementBaseSize);
    ratio_.y = (static_cast<float>(_image.height()) / static_cast<float>(_rows)) / static_cast<float>(_elementBaseSize);
    // The sides first: with them every piece size is known before any pixel is cut.
    _grid.assign(static_cast<size_t>(std::max(_cols, 0)) * std::max(_rows, 0), PuzzleElement{});
    for (int r = 0; r < _rows; ++r)
        for (int c = 0; c < _cols; ++c) {
            const size_t index = static_cast<size_t>(r) * _cols + c;
            // Grid order means the pieces above and to the left are already filled in. Their
            // shared side is negated, so a 1 there becomes a -1 here and the two fit; 0 marks the
            // flat border of the picture.
            const int top = r == 0 ? 0 : -_grid[index - _cols].bottom;
            const int left = c == 0 ? 0 : -_grid[index - 1].right;
            // A draw of -1 gives -1 and a draw of 0 gives 1, never the 0 of a border. Border sides
            // draw nothing, and bottom comes before right: changing either would cut a different
            // puzzle from the same random state.
            const int bottom = r == _rows - 1 ? 0 : _random.Range(-1, 1) * 2 + 1;
            const int right = c == _cols - 1 ? 0 : _random.Range(-1, 1) * 2 + 1;
            PuzzleElement& e = _grid[index];
            e = PuzzleElement::WithoutMask(top, left, bottom, right, _elementBaseSize, h);
            const Size piece = PieceSize(e.maskWidth, e.maskHeight, ratio_);
            pieceBytes_ +=
                engine::PixelArena::RoundedSize(static_cast<size_t>(piece.w) * piece.h * sizeof(engine::Color32));
        }
}

bool PieceCutter::CutFor(double _seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
    // The clock is read after a piece is cut, so even a budget of zero makes progress, and a call
    // can overrun by the time of one piece.
    do {
        if (done()) break;
        CutNext();
    } while (std::chrono::steady_clock::now() < end);
    return done();
}

// Must not be called once done() is true. An empty grid is done from the start, which also keeps a
// column count of 0 out of the division.
void PieceCutter::CutNext() {
    const size_t i = next_++;
    // With 4 columns, index 6 is row 1, column 2.
    const int r = static_cast<int>(i / static_cast<size_t>(cols_)),
              c = static_cast<int>(i % static_cast<size_t>(cols_));
    PuzzleElement& e = grid_[i];
    e.texture = CutBlock(image_, e, c, r, base_, ratio_,
                         [&](const engine::Color32* from, size_t stride, engine::Color32* to, int tw, int th) {
                             // The outline is drawn only here because CutBlock works out the
                             // texture size it has to match.
                             outline_.Draw(e, base_, tab_, tw, th);
                             outline_.CopyMasked(from, stride, to);
                         });
    const float tw = static_cast<float>(e.texture->width()), th = static_cast<float>(e.texture->height());
    // The pivot is a fraction of the texture, with margins scaled from mask to picture pixels: a
    // ratio of 2, an offset of 10 and a width of 140 give 20 / 140, about 0.14. The vertical part
    // is taken from 1 because it counts from the other end.
    e.pivot = engine::Vector2(ratio_.x * (e.pixelOffset.x / tw), 1.0f - ratio_.y * (e.pixelOffset.y / th));
}

std::string PieceCutter::SizeRefusal(int _cols, int _rows, const engine::Texture& _subElement, int _elementBaseSize,
                                     const engine::Texture& _image) {
    const uint64_t kMaxSide = engine::ImageLimits::kMaxSide;
    // The worst case has a tab on both opposite sides: a base of 100 and a tab 30 high give 160.
    const uint64_t side = static_cast<uint64_t>(std::max(_elementBaseSize, 1)) +
                          2 * static_cast<uint64_t>(std::max(_subElement.height(), 0));
    const std::string tab =
        "the tab image (" + std::to_string(_subElement.width()) + " x " + std::to_string(_subElement.height()) + ")";
    if (side > kMaxSide)
        return tab + " makes piece outlines of up to " + std::to_string(side) + " x " + std::to_string(side) +
               " pixels; at most " + std::to_string(kMaxSide) + " on a side are cut";
    // Picture pixels per mask pixel, as the cut takes them.
    const double rx = static_cast<double>(_image.width()) / std::max(_cols, 1) / std::max(_elementBaseSize, 1);
    const double ry = static_cast<double>(_image.height()) / std::max(_rows, 1) / std::max(_elementBaseSize, 1);
    // The added 1 keeps this bound from falling below what PieceSize gives, which cuts the
    // fraction off and lifts 0 to 1. At a ratio of 1 and a side of 160 it is 161.
    const uint64_t pw = static_cast<uint64_t>(rx * static_cast<double>(side)) + 1;
    const uint64_t ph = static_cast<uint64_t>(ry * static_cast<double>(side)) + 1;
    if (pw > kMaxSide || ph > kMaxSide)
        return "pieces of this picture would be up to " + std::to_string(pw) + " x " + std::to_string(ph) +
               " pixels; at most " + std::to_string(kMaxSide) + " on a side are cut";
    // The piece textures, one outline at a time at a piece's size, and the tab's alphas and pixels both ways up.
    const uint64_t pieces = static_cast<uint64_t>(std::max(_cols, 1)) * std::max(_rows, 1);
    const uint64_t tabPixels = static_cast<uint64_t>(std::max(_subElement.width(), 0)) *
                               static_cast<uint64_t>(std::max(_subElement.height(), 0));
    // The one extra piece stands for the outline, counted at a full colour per pixel. The 64-bit
    // operands keep the products from wrapping as int would.
    const uint64_t bytes =
        (pieces + 1) * pw * ph * sizeof(engine::Color32) + tabPixels * 2 * (sizeof(uint8_t) + sizeof(engine::Color));
    if (bytes > kMaxCutBytes)
        return "cutting " + std::to_string(_cols) + " x " + std::to_string(_rows) + " pieces with " + tab +
               " would take up to " + std::to_string(bytes >> 20) + " MiB; at most " +
               std::to_string(kMaxCutBytes >> 20) + " MiB are allowed";
    return {};
}

// Used both for the byte total in the constructor and for the textures in CutBlock, so the two
// agree. A ratio of 1.25 on a mask 130 wide gives 162.5, cut to 162.
PieceCutter::Size PieceCutter::PieceSize(int _maskWidth, int _maskHeight, engine::Vector2 _elementSizeRatio) {
    return {std::max(1, static_cast<int>(_elementSizeRatio.x * static_cast<float>(_maskWidth))),
            std::max(1, static_cast<int>(_elementSizeRatio.y * static_cast<float>(_maskHeight)))};
}

// Masks with the element's own CopyMasked, so the element must carry a mask; those in the cutter's
// grid have none and go through outline_ instead.
TexturePtr PieceCutter::ExtractFromImage(const engine::Texture& _image, const PuzzleElement& _puzzlElement, int _x,
                                         int _y, int _elementBaseSize, engine::Vector2 _elementSizeRatio) {
    return CutBlock(_image, _puzzlElement, _x, _y, _elementBaseSize, _elementSizeRatio,
                    [&](const engine::Color32* from, size_t stride, engine::Color32* to, int tw, int th) {
                        _puzzlElement.CopyMasked(from, stride, to, tw, th);
                    });
}

TexturePtr PieceCutter::CutBlock(const engine::Texture& _image, const PuzzleElement& _puzzlElement, int _x, int _y,
                                 int _elementBaseSize, engine::Vector2 _elementSizeRatio, const MaskCopy& _copy) {
    const float base = static_cast<float>(_elementBaseSize);
    const engine::Vector2 ratio = _elementSizeRatio;
    const float L = _puzzlElement.pixelOffset.x, B = _puzzlElement.pixelOffset.height;
    const int x0 = static_cast<int>(ratio.x * (static_cast<float>(_x) * base - L));
    // Grid rows count down from the top while pixel rows count up from the bottom, hence the
    // subtraction from the height. In a picture 800 high, with ratio 2, base 100 and a bottom
    // margin of 10, row 0 starts at 800 - 200 - 20 = 580.
    const int y0 = static_cast<int>(static_cast<float>(_image.height()) -
                                    ratio.y * (base * static_cast<float>(_y + 1)) - ratio.y * B);
    const Size size = PieceSize(_puzzlElement.maskWidth, _puzzlElement.maskHeight, ratio);
    const int tw = size.w, th = size.h;

    // Every pixel is written below, so the texture starts unset.
    auto texture = std::make_shared<engine::Texture>(tw, th, engine::PixelBuffer(static_cast<size_t>(tw) * th));
    texture->name = _image.name;
    texture->wrapMode = engine::WrapMode::Clamp;
    engine::PixelBuffer& block = texture->mutableData();
    const int W = _image.width(), H = _image.height();
    const engine::Color32* src = _image.data().data();
    // This has to come before the clamps below: with a width of 0 their range would run from 0 to
    // -1, which std::clamp does not allow.
    if (W <= 0 || H <= 0) {  // nothing to read: a transparent piece
        std::fill(block.begin(), block.end(), engine::Color32{0, 0, 0, 0});
        return texture;
    }
    // The block is read straight into the texture and masked on the way: one pass, no second copy of the piece.
    if (x0 >= 0 && y0 >= 0 && x0 + tw <= W && y0 + th <= H) {
        // The stride is the picture's width, as the rows read here lie that far apart.
        _copy(src + static_cast<size_t>(y0) * W + x0, static_cast<size_t>(W), block.data(), tw, th);
    } else {
        // Float rounding may put a border block a pixel past the picture: read the edge pixel again there.
        for (int i = 0; i < th; ++i) {
            engine::Color32* dst = block.data() + static_cast<size_t>(i) * tw;
            const int sy = std::clamp(y0 + i, 0, H - 1);
            for (int j = 0; j < tw; ++j) dst[j] = src[static_cast<size_t>(sy) * W + std::clamp(x0 + j, 0, W - 1)];
        }
        // Source and target are the same pixels here, so a MaskCopy has to work in place; the
        // stride is now the block's own width.
        _copy(block.data(), static_cast<size_t>(tw), block.data(), tw, th);
    }
    texture->Apply();
    return texture;
}

}  // namespace game
