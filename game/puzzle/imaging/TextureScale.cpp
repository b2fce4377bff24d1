// Scale, texture form: bilinear between texel centres, the same floats as the engine's sampler, stored as bytes.
#include <cmath>
#include <cstring>
#include <vector>

#include "game/puzzle/imaging/PixelLoops.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game {

using engine::Debug;
using namespace pixelloops;

TexturePtr TextureUtility::Scale(const Texture& _source, int _targetWidth, int _targetHeight) {
    if (_targetWidth <= 0 || _targetHeight <= 0) {
        Debug::LogWarning("Scale is impossible! Target size should be at least 1x1");
        return nullptr;
    }
    if (TooLarge("Scale", _targetWidth, _targetHeight)) return nullptr;
    const int W = _source.width(), H = _source.height();
    if (W <= 0 || H <= 0) {
        auto out = NewClearTexture(_targetWidth, _targetHeight, _source.name);
        out->Apply();
        return out;
    }
    // Per column and per row: the two source texels and the weight of the second, texel centres at (k + 0.5) / size.
    struct Tap {
        int a, b;
        float t;
    };
    auto taps = [](int target, int size) {
        std::vector<Tap> v(target);
        for (int k = 0; k < target; ++k) {
            float u = std::clamp(static_cast<float>(k) / static_cast<float>(target), 0.0f, 1.0f);
            float f = u * size - 0.5f;
            int a = static_cast<int>(std::floor(f));
            float t = f - a;
            int b = a + 1;
            if (a < 0) a = 0, b = 0, t = 0;
            if (b > size - 1) b = size - 1;
            if (a > size - 1) a = size - 1;
            v[k] = {a, b, t};
        }
        return v;
    };
    const std::vector<Tap> tx = taps(_targetWidth, W), ty = taps(_targetHeight, H);
    const Color32* s = _source.data().data();
    // When the taps read most source pixels, each source row is turned into floats once and the taps read those,
    // rather than dividing twice for every target pixel. The floats are the same either way.
    const bool wholeRows = 2 * static_cast<int64_t>(_targetWidth) > W;
    std::vector<float> converted(wholeRows ? static_cast<size_t>(W) * 4 : 0);
    // The horizontal pass of a source row is the same for every target row that reads it: keep the last two,
    // as plain floats (four a pixel) so that the vertical pass below vectorises.
    struct Pass {
        int row = -1;
        std::vector<float> px;
    };
    Pass passes[2];
    auto horizontal = [&](int y) -> const std::vector<float>& {
        for (Pass& p : passes)
            if (p.row == y) return p.px;
        // Rows only grow from one target row to the next, so the older pass is the one to drop.
        Pass& p = passes[0].row <= passes[1].row ? passes[0] : passes[1];
        p.row = y;
        p.px.resize(static_cast<size_t>(_targetWidth) * 4);
        const Color32* r = s + static_cast<size_t>(y) * W;
        int j = 0;
#if defined(__SSE2__)
        // One pixel's four channels at a time: bytes to floats exactly as ToColor's division by 255 gives them.
        const __m128i zero = _mm_setzero_si128();
        auto convert = [&](int x) {
            uint32_t bits;
            std::memcpy(&bits, &r[x], 4);
            const __m128i b =
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), zero), zero);
            return pixelmath::UnitOf(_mm_cvtepi32_ps(b));
        };
        if (wholeRows) {
            for (int x = 0; x < W; ++x) _mm_storeu_ps(&converted[static_cast<size_t>(x) * 4], convert(x));
            for (; j < _targetWidth; ++j) {
                const Tap& t = tx[j];
                const __m128 c0 = _mm_loadu_ps(&converted[static_cast<size_t>(t.a) * 4]),
                             c1 = _mm_loadu_ps(&converted[static_cast<size_t>(t.b) * 4]);
                _mm_storeu_ps(&p.px[static_cast<size_t>(j) * 4],
                              _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), _mm_set1_ps(t.t))));
            }
        }
        for (; j < _targetWidth; ++j) {
            const Tap& t = tx[j];
            const __m128 c0 = convert(t.a), c1 = convert(t.b);
            _mm_storeu_ps(&p.px[static_cast<size_t>(j) * 4],
                          _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), _mm_set1_ps(t.t))));
        }
#endif
        for (; j < _targetWidth; ++j) {
            const Tap& t = tx[j];
            const Color c0 = ToColor(r[t.a]), c1 = ToColor(r[t.b]);
            const Color c = c0 + (c1 - c0) * t.t;
            float* o = &p.px[static_cast<size_t>(j) * 4];
            o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
        }
        return p.px;
    };
    static_assert(sizeof(Color32) == 4, "a row of pixels is a row of bytes, four a pixel");
    const float *l = nullptr, *h = nullptr;
    return BuildRows(_targetWidth, _targetHeight, _source.name, [&](int i, int x, int count, Color32* d) {
        if (x == 0) {
            // Both passes stay kept while this target row is written.
            l = horizontal(ty[i].a).data();
            h = horizontal(ty[i].b).data();
        }
        const float wy = ty[i].t;
        float mixed[kChunk * 4];
        const float *la = l + static_cast<size_t>(x) * 4, *ha = h + static_cast<size_t>(x) * 4;
        const int n = count * 4;
        int k = 0;
#if defined(__SSE2__)
        const __m128 w = _mm_set1_ps(wy);
        for (; k + 4 <= n; k += 4) {
            const __m128 a = _mm_loadu_ps(la + k), b = _mm_loadu_ps(ha + k);
            _mm_storeu_ps(mixed + k, _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), w)));
        }
#endif
        for (; k < n; ++k) mixed[k] = la[k] + (ha[k] - la[k]) * wy;
        StoreBytes(mixed, reinterpret_cast<uint8_t*>(d), n);
    });
}

}  // namespace game
