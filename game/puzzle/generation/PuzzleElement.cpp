/*
 * Builds the opacity mask of a puzzle piece from the kinds of its four sides and multiplies it
 * into picture pixels. The constructor sizes the mask with MaskSize, makes the square opaque and
 * the margins clear, then has FillMask stamp the tab image along each side that is not flat.
 * ApplyMask works on float pixels and writes a texture, while CopyMasked works on bytes from one
 * buffer to another; both stretch the mask over the block by integer division. WithoutMask gives
 * an element its measurements alone, and the two appliers then find an empty mask and only warn or
 * copy the pixels unmasked.
 */
#include "game/puzzle/generation/PuzzleElement.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Debug.h"
#include "game/puzzle/generation/MaskMath.h"
#include "game/puzzle/imaging/PixelMath.h"

namespace game {

PuzzleElement::PuzzleElement(int _top, int _left, int _bottom, int _right, int _baseSize,
                             const engine::Texture& _subElement, const PixelArray& _topPixels,
                             const PixelArray& _leftPixels, bool _flatElements)
    : top(_top), left(_left), bottom(_bottom), right(_right) {
    const int w = _subElement.width(), h = _subElement.height();
    const int base = _baseSize;
    MaskSize(top, left, bottom, right, base, h, maskWidth, maskHeight);
    // Only tabs get a margin. With a base of 100 and a tab height of 20, a tab on the left and a
    // blank on the right give L = 20, R = 0 and a mask 120 wide.
    const int L = left == 1 ? h : 0, T = top == 1 ? h : 0, R = right == 1 ? h : 0, B = bottom == 1 ? h : 0;
    pixelOffset =
        engine::Rect(static_cast<float>(L), static_cast<float>(T), static_cast<float>(R), static_cast<float>(B));
    // Opaque over the square, clear in the margins; written row by row in one pass.
    mask.resize(static_cast<size_t>(std::max(maskWidth, 0)) * std::max(maskHeight, 0));
    for (int y = 0; y < maskHeight; ++y) {
        float* row = mask.data() + static_cast<size_t>(y) * maskWidth;
        if (y < B || y >= B + base) {
            std::fill_n(row, maskWidth, 0.0f);
            continue;
        }
        // The clamps keep x0 <= x1 <= maskWidth, so the three fills cover the row exactly once.
        // That matters because the buffer's values start unset.
        const int x0 = std::clamp(L, 0, maskWidth), x1 = std::clamp(L + base, x0, maskWidth);
        std::fill(row, row + x0, 0.0f);
        std::fill(row + x0, row + x1, 1.0f);
        std::fill(row + x1, row + maskWidth, 0.0f);
    }
    if (_flatElements) return;

    // Every side is centred on its edge with the same offset, so a blank lands exactly where the facing tab does.
    const int along = (base - w) / 2;
    // For the top and left the step equals the side's kind: a tab reads the fill forwards, and a
    // blank reads it backwards because the neighbour's tab points into this piece.
    if (top != 0) FillMask(L + along, maskHeight - h, L + along + w, maskHeight, maskWidth, mask, _topPixels, top, top);
    // The step is negated here: a bottom tab is the upward image turned round, while a bottom
    // blank is the upward tab of the piece below, read as it is. The right side works the same way
    // with the left-pointing image.
    if (bottom != 0) FillMask(L + along, 0, L + along + w, h, maskWidth, mask, _topPixels, -bottom, bottom);
    if (left != 0) FillMask(0, B + along, h, B + along + w, maskWidth, mask, _leftPixels, left, left);
    if (right != 0)
        FillMask(maskWidth - h, B + along, maskWidth, B + along + w, maskWidth, mask, _leftPixels, -right, right);
}

PuzzleElement PuzzleElement::WithoutMask(int _top, int _left, int _bottom, int _right, int _baseSize, int _tabHeight) {
    PuzzleElement e;
    e.top = _top;
    e.left = _left;
    e.bottom = _bottom;
    e.right = _right;
    MaskSize(_top, _left, _bottom, _right, _baseSize, _tabHeight, e.maskWidth, e.maskHeight);
    // Must give the same margins as the constructor, since PieceMask places the square and the
    // tabs from these numbers.
    const auto margin = [&](int kind) { return static_cast<float>(kind == 1 ? _tabHeight : 0); };
    e.pixelOffset = engine::Rect(margin(_left), margin(_top), margin(_right), margin(_bottom));
    return e;
}

void PuzzleElement::MaskSize(int _top, int _left, int _bottom, int _right, int _baseSize, int _tabHeight, int& _width,
                             int& _height) {
    _width = _baseSize + (_left == 1 ? _tabHeight : 0) + (_right == 1 ? _tabHeight : 0);
    _height = _baseSize + (_top == 1 ? _tabHeight : 0) + (_bottom == 1 ? _tabHeight : 0);
}

// `_width` and `_height` are the exclusive right and upper ends of the rectangle, not its size. An
// empty fill leaves the mask as it was.
void PuzzleElement::FillMask(int _x, int _y, int _width, int _height, int _rowWidth, MaskBuffer& _mask,
                             const PixelArray& _fill, int invertion, int _negative) {
    if (_fill.empty()) return;
    const int64_t count = static_cast<int64_t>(_fill.size());
    int64_t index = invertion >= 0 ? 0 : count - 1;
    const int rows = _rowWidth > 0 ? static_cast<int>(_mask.size() / _rowWidth) : 0;
    const int64_t cols = int64_t(_width) - _x, cells = cols * (int64_t(_height) - _y);
    // Furthest distance the index travels from its start. Six cells with a step of -1 over a fill
    // of six start at 5 and travel 5, which is below 6, so the fast path can take them.
    const int64_t reach = (cells - 1) * (invertion < 0 ? -int64_t(invertion) : int64_t(invertion));
    if (_x >= 0 && _y >= 0 && _width <= _rowWidth && _height <= rows && cols > 0 && cells > 0 && reach < count) {
        // The whole rectangle lies in the mask and the fill lasts for all of it: no checks per pixel.
        const engine::Color* f = _fill.data();
        for (int y = _y; y < _height; ++y) {
            float* m = _mask.data() + static_cast<size_t>(y) * _rowWidth + _x;
            if (_negative >= 0)
                for (int64_t x = 0; x < cols; ++x, index += invertion) m[x] = f[index].a;
            else
                for (int64_t x = 0; x < cols; ++x, index += invertion) m[x] *= 1.0f - f[index].a;
        }
        return;
    }
    for (int y = _y; y < _height; ++y)
        for (int x = _x; x < _width; ++x, index += invertion) {
            if (index < 0 || index >= count) return;  // a fill shorter than the rectangle: stop, never read past it
            // The index still advances for a skipped pixel, so the part of the tab that does lie
            // inside the mask keeps its shape and place.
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
    // With the sizes equal, the row and column lookups below stay inside the mask and the source.
    // On a mismatch neither the pixels nor the texture are touched.
    if (_sourcePixels.size() != static_cast<size_t>(W) * H || mask.empty()) {
        engine::Debug::LogWarning("PuzzleElement.ApplyMask: the pixels do not fit the piece texture");
        return;
    }
    for (int i = 0; i < H; ++i) {
        const float* mrow = mask.data() + static_cast<size_t>((int64_t(i) * maskHeight) / H) * maskWidth;
        // A mask 120 wide over a texture 50 wide has pixel 10 read mask column 1200 / 50 = 24. The
        // source pixels are changed in place, so applying the mask twice would multiply twice.
        for (int j = 0; j < W; ++j)
            _sourcePixels[static_cast<size_t>(i) * W + j].a *= mrow[(int64_t(j) * maskWidth) / W];
    }
    _result.SetPixels(_sourcePixels);
}

namespace {

using maskmath::MaskedAlpha;

// One row where picture pixels and mask values pair one to one: four pixels at a time, each exactly as MaskedAlpha.
void MaskRowOneToOne(const engine::Color32* from, engine::Color32* to, const float* m, int n) {
    int j = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), d255 = _mm_set1_ps(255.0f),
                 magic = _mm_set1_ps(12582912.0f);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (; j + 4 <= n; j += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j));
        const __m128 mv = _mm_loadu_ps(m + j);
        if (_mm_movemask_ps(_mm_cmpge_ps(mv, one)) == 0xF) {  // inside the piece: the pixels as they are
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), p);
            continue;
        }
        // Alpha is the top byte of each 32 bit pixel as loaded, so the shift isolates it and the
        // colour mask keeps the other three.
        const __m128i a = _mm_srli_epi32(p, 24);
        const __m128 v = _mm_mul_ps(pixelmath::UnitOf(_mm_cvtepi32_ps(a)), mv);
        // Floats of this size are a whole number apart, so adding and then subtracting the
        // constant rounds v * 255 to the nearest integer before the conversion.
        __m128i q = _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(v, d255), magic), magic));
        // Clears the lanes where v is not above zero, including those that are not a number.
        q = _mm_and_si128(q, _mm_castps_si128(_mm_cmpgt_ps(v, zero)));
        const __m128i keep = _mm_castps_si128(_mm_cmpge_ps(mv, one));
        // Lanes with a mask value of 1 or more take the original alpha back instead of the rounded
        // product.
        q = _mm_or_si128(_mm_and_si128(keep, a), _mm_andnot_si128(keep, q));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j),
                         _mm_or_si128(_mm_and_si128(p, colour), _mm_slli_epi32(q, 24)));
    }
#endif
    for (; j < n; ++j) {
        to[j] = from[j];
        to[j].a = MaskedAlpha(from[j].a, m[j]);
    }
}

}  // namespace

void PuzzleElement::CopyMasked(const engine::Color32* _from, size_t _fromStride, engine::Color32* _to, int W,
                               int H) const {
    // Returning here also keeps the divisions by W and H below from meeting a zero.
    if (W <= 0 || H <= 0) return;
    if (mask.size() != static_cast<size_t>(maskWidth) * maskHeight || mask.empty()) {
        // The pixels still arrive, unmasked, rather than leaving the block unset.
        engine::Debug::LogWarning("PuzzleElement.ApplyMask: the mask does not fit the piece");
        for (int i = 0; i < H; ++i)
            std::copy_n(_from + static_cast<size_t>(i) * _fromStride, W, _to + static_cast<size_t>(i) * W);
        return;
    }
    // Only the width has to match: rows are looked up one by one in either case.
    const bool oneToOne = W == maskWidth;
    // Column lookups are the same for every row: work them out once.
    std::vector<int> column(oneToOne ? 0 : static_cast<size_t>(W));
    for (size_t j = 0; j < column.size(); ++j) column[j] = static_cast<int>((int64_t(j) * maskWidth) / W);
    // A piece's rows are short pieces of long picture rows: the processor's prefetch sees each as a new stream and
    // would wait for memory at the start of every row, so the rows a few ahead are asked for in time.
    constexpr int kAhead = 3;
    const size_t rowBytes = static_cast<size_t>(W) * sizeof(engine::Color32);
    for (int i = 0; i < H; ++i) {
        if (i + kAhead < H) {
            const char* ahead = reinterpret_cast<const char*>(_from + static_cast<size_t>(i + kAhead) * _fromStride);
            for (size_t b = 0; b < rowBytes; b += 64) __builtin_prefetch(ahead + b);
            __builtin_prefetch(ahead + rowBytes - 1);
        }
        const float* mrow = mask.data() + static_cast<size_t>((int64_t(i) * maskHeight) / H) * maskWidth;
        const engine::Color32* from = _from + static_cast<size_t>(i) * _fromStride;
        engine::Color32* to = _to + static_cast<size_t>(i) * W;
        if (oneToOne) {
            MaskRowOneToOne(from, to, mrow, W);
            continue;
        }
        for (int j = 0; j < W; ++j) {
            to[j] = from[j];
            // The alpha is read from the source after the colour was copied, which still works
            // when both point at the same pixel, as only the alpha is changed here.
            to[j].a = MaskedAlpha(from[j].a, mrow[column[j]]);
        }
    }
}

}  // namespace game
