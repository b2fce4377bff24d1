#include "game/puzzle/generation/PuzzleElement.h"

#include <cmath>

#include "engine/core/Debug.h"

namespace game {

PuzzleElement::PuzzleElement(int _top, int _left, int _bottom, int _right, int _baseSize,
                             const engine::Texture& _subElement, const PixelArray& _topPixels,
                             const PixelArray& _leftPixels, bool _flatElements)
    : top(_top), left(_left), bottom(_bottom), right(_right), maskWidth(_baseSize), maskHeight(_baseSize) {
    const int w = _subElement.width(), h = _subElement.height();
    const int base = _baseSize;
    int L = 0, T = 0, R = 0, B = 0;
    if (top == 1) maskHeight += h, T = h;
    if (bottom == 1) maskHeight += h, B = h;
    if (left == 1) maskWidth += h, L = h;
    if (right == 1) maskWidth += h, R = h;
    pixelOffset =
        engine::Rect(static_cast<float>(L), static_cast<float>(T), static_cast<float>(R), static_cast<float>(B));
    mask.assign(static_cast<size_t>(maskWidth) * maskHeight, 0.0f);
    for (int y = B; y < B + base; ++y)
        for (int x = L; x < L + base; ++x) mask[static_cast<size_t>(y) * maskWidth + x] = 1.0f;
    if (_flatElements) return;

    // Every side is centred on its edge with the same offset, so a blank lands exactly where the facing tab does.
    const int along = (base - w) / 2;
    if (top != 0) FillMask(L + along, maskHeight - h, L + along + w, maskHeight, maskWidth, mask, _topPixels, top, top);
    if (bottom != 0) FillMask(L + along, 0, L + along + w, h, maskWidth, mask, _topPixels, -bottom, bottom);
    if (left != 0) FillMask(0, B + along, h, B + along + w, maskWidth, mask, _leftPixels, left, left);
    if (right != 0)
        FillMask(maskWidth - h, B + along, maskWidth, B + along + w, maskWidth, mask, _leftPixels, -right, right);
}

void PuzzleElement::FillMask(int _x, int _y, int _width, int _height, int _rowWidth, std::vector<float>& _mask,
                             const PixelArray& _fill, int invertion, int _negative) {
    if (_fill.empty()) return;
    const int64_t count = static_cast<int64_t>(_fill.size());
    int64_t index = invertion >= 0 ? 0 : count - 1;
    const int rows = _rowWidth > 0 ? static_cast<int>(_mask.size() / _rowWidth) : 0;
    for (int y = _y; y < _height; ++y)
        for (int x = _x; x < _width; ++x, index += invertion) {
            if (index < 0 || index >= count) return;  // a fill shorter than the rectangle: stop, never read past it
            if (x < 0 || y < 0 || x >= _rowWidth || y >= rows) continue;
            const float a = _fill[static_cast<size_t>(index)].a;
            float& m = _mask[static_cast<size_t>(y) * _rowWidth + x];
            if (_negative >= 0)
                m = a;
            else
                m *= 1.0f - a;
        }
}

void PuzzleElement::ApplyMask(PixelArray& _sourcePixels, engine::Texture& _result) const {
    const int W = _result.width(), H = _result.height();
    if (_sourcePixels.size() != static_cast<size_t>(W) * H || mask.empty()) {
        engine::Debug::LogWarning("PuzzleElement.ApplyMask: the pixels do not fit the piece texture");
        return;
    }
    for (int i = 0; i < H; ++i) {
        const float* mrow = mask.data() + static_cast<size_t>((int64_t(i) * maskHeight) / H) * maskWidth;
        for (int j = 0; j < W; ++j)
            _sourcePixels[static_cast<size_t>(i) * W + j].a *= mrow[(int64_t(j) * maskWidth) / W];
    }
    _result.SetPixels(_sourcePixels);
}

void PuzzleElement::ApplyMaskInPlace(engine::PixelBuffer& _sourcePixels, int W, int H) const {
    if (_sourcePixels.size() != static_cast<size_t>(W) * H || mask.empty()) {
        engine::Debug::LogWarning("PuzzleElement.ApplyMask: the pixels do not fit the piece texture");
        return;
    }
    // Column lookups are the same for every row: work them out once.
    std::vector<int> column(static_cast<size_t>(W));
    for (int j = 0; j < W; ++j) column[j] = static_cast<int>((int64_t(j) * maskWidth) / W);
    for (int i = 0; i < H; ++i) {
        const float* mrow = mask.data() + static_cast<size_t>((int64_t(i) * maskHeight) / H) * maskWidth;
        engine::Color32* row = _sourcePixels.data() + static_cast<size_t>(i) * W;
        for (int j = 0; j < W; ++j) {
            const float m = mrow[column[j]];
            if (m >= 1.0f) continue;
            // alpha / 255 * m, stored back as Color32::From would: clamped, halves to even (the 1.5 * 2^23
            // addition rounds like nearbyint without a library call)
            const float v = (row[j].a / 255.0f) * m;
            row[j].a = v > 0.0f ? static_cast<uint8_t>(static_cast<int>((v * 255.0f + 12582912.0f) - 12582912.0f)) : 0;
        }
    }
}

}  // namespace game
