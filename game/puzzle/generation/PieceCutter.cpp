#include "game/puzzle/generation/PieceCutter.h"

#include <algorithm>

namespace game {

engine::Vector2 PieceCutter::GeneratePuzzlePieces(int _cols, int _rows, const engine::Texture& _subElement,
                                                  int _elementBaseSize, const engine::Texture& _image,
                                                  engine::RandomGenerator& _random, std::vector<PuzzleElement>& _grid) {
    const int w = _subElement.width(), h = _subElement.height();
    // Read and turned once; every element shares them.
    const PixelArray topPixels = _subElement.GetPixels();
    const PixelArray leftPixels = TextureUtility::Rotate90(topPixels, w, h, false);

    engine::Vector2 ratio;
    ratio.x = (static_cast<float>(_image.width()) / static_cast<float>(_cols)) / static_cast<float>(_elementBaseSize);
    ratio.y = (static_cast<float>(_image.height()) / static_cast<float>(_rows)) / static_cast<float>(_elementBaseSize);

    _grid.assign(static_cast<size_t>(_cols) * _rows, PuzzleElement{});
    for (int r = 0; r < _rows; ++r)
        for (int c = 0; c < _cols; ++c) {
            const size_t index = static_cast<size_t>(r) * _cols + c;
            const int top = r == 0 ? 0 : -_grid[index - _cols].bottom;
            const int left = c == 0 ? 0 : -_grid[index - 1].right;
            const int bottom = r == _rows - 1 ? 0 : _random.Range(-1, 1) * 2 + 1;
            const int right = c == _cols - 1 ? 0 : _random.Range(-1, 1) * 2 + 1;
            PuzzleElement& e = _grid[index];
            e = PuzzleElement(top, left, bottom, right, _elementBaseSize, _subElement, topPixels, leftPixels, false);
            e.texture = ExtractFromImage(_image, e, c, r, _elementBaseSize, ratio);
            const float tw = static_cast<float>(e.texture->width()), th = static_cast<float>(e.texture->height());
            e.pivot = engine::Vector2(ratio.x * (e.pixelOffset.x / tw), 1.0f - ratio.y * (e.pixelOffset.y / th));
        }
    return ratio;
}

TexturePtr PieceCutter::ExtractFromImage(const engine::Texture& _image, const PuzzleElement& _puzzlElement, int _x,
                                         int _y, int _elementBaseSize, engine::Vector2 _elementSizeRatio) {
    const float base = static_cast<float>(_elementBaseSize);
    const engine::Vector2 ratio = _elementSizeRatio;
    const float L = _puzzlElement.pixelOffset.x, B = _puzzlElement.pixelOffset.height;
    const int x0 = static_cast<int>(ratio.x * (static_cast<float>(_x) * base - L));
    const int y0 = static_cast<int>(static_cast<float>(_image.height()) -
                                    ratio.y * (base * static_cast<float>(_y + 1)) - ratio.y * B);
    const int tw = std::max(1, static_cast<int>(ratio.x * static_cast<float>(_puzzlElement.maskWidth)));
    const int th = std::max(1, static_cast<int>(ratio.y * static_cast<float>(_puzzlElement.maskHeight)));

    // Every pixel is written below, so the texture starts unset; the block is read straight into it and masked
    // there: no second copy of the piece.
    auto texture = std::make_shared<engine::Texture>(tw, th, engine::PixelBuffer(static_cast<size_t>(tw) * th));
    texture->name = _image.name;
    texture->wrapMode = engine::WrapMode::Clamp;
    engine::PixelBuffer& block = texture->mutableData();
    const int W = _image.width(), H = _image.height();
    const engine::Color32* src = _image.data().data();
    if (W <= 0 || H <= 0) {  // nothing to read: a transparent piece
        std::fill(block.begin(), block.end(), engine::Color32{0, 0, 0, 0});
        return texture;
    }
    const bool inside = x0 >= 0 && y0 >= 0 && x0 + tw <= W && y0 + th <= H;
    for (int i = 0; i < th; ++i) {
        engine::Color32* dst = block.data() + static_cast<size_t>(i) * tw;
        if (inside) {
            std::copy_n(src + static_cast<size_t>(y0 + i) * W + x0, tw, dst);
        } else {
            // Float rounding may put a border block a pixel past the picture: read the edge pixel again there.
            const int sy = std::clamp(y0 + i, 0, H - 1);
            for (int j = 0; j < tw; ++j) dst[j] = src[static_cast<size_t>(sy) * W + std::clamp(x0 + j, 0, W - 1)];
        }
    }
    _puzzlElement.ApplyMaskInPlace(block, tw, th);
    texture->Apply();
    return texture;
}

}  // namespace game
