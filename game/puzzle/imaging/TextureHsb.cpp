// ChangeHSB, texture form: four pixels at a time where the processor allows, the same floats as the array form.
#include <cmath>
#include <cstring>
#include <vector>

#include "game/puzzle/imaging/PixelLoops.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game {

using engine::Debug;
using namespace pixelloops;

#if defined(__SSE2__)
namespace {
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
// ChangeHSBOf for four stored pixels, one lane each: every branch is worked out and the lanes pick the one the scalar
// code takes, so each lane sees the same float operations in the same order. Alpha goes through unchanged, as
// ToByte(a / 255) is a for every byte.
__m128i ChangeHSB4(__m128i px, __m128 dh, __m128 ds, __m128 db) {
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128 d255 = _mm_set1_ps(255.0f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    auto channel = [&](int shift) {
        return pixelmath::UnitOf(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, shift), low)));
    };
    const __m128 r = channel(0), g = channel(8), b = channel(16);
    // ColorToHSBA
    const __m128 mx = _mm_max_ps(r, _mm_max_ps(g, b)), mn = _mm_min_ps(r, _mm_min_ps(g, b));
    const __m128 d = _mm_sub_ps(mx, mn);
    const __m128 k60 = _mm_set1_ps(60.0f);
    const __m128 hr = _mm_div_ps(_mm_mul_ps(k60, _mm_sub_ps(g, b)), d);
    const __m128 hueR =
        Select(_mm_cmpge_ps(g, b), Select(_mm_cmpeq_ps(d, zero), zero, hr), _mm_add_ps(hr, _mm_set1_ps(360.0f)));
    const __m128 hueG = _mm_add_ps(_mm_div_ps(_mm_mul_ps(k60, _mm_sub_ps(b, r)), d), _mm_set1_ps(120.0f));
    const __m128 hueB = _mm_add_ps(_mm_div_ps(_mm_mul_ps(k60, _mm_sub_ps(r, g)), d), _mm_set1_ps(240.0f));
    const __m128 hue = Select(_mm_cmpeq_ps(mx, r), hueR, Select(_mm_cmpeq_ps(mx, g), hueG, hueB));
    const __m128 sat = Select(_mm_cmpeq_ps(mx, zero), zero, _mm_sub_ps(one, _mm_div_ps(mn, mx)));
    // HSBAtoColor of the shifted values
    const __m128 h = _mm_add_ps(_mm_div_ps(hue, _mm_set1_ps(360.0f)), dh);
    const __m128 sv = _mm_add_ps(sat, ds), v = _mm_add_ps(mx, db);
    const __m128 h6 = _mm_div_ps(_mm_mul_ps(h, _mm_set1_ps(360.0f)), k60);
    // floor: truncate and step down where that rose above; values of 2^23 and more (and NaN) are their own floor.
    const __m128 trunc = _mm_cvtepi32_ps(_mm_cvttps_epi32(h6));
    const __m128 down = _mm_sub_ps(trunc, _mm_and_ps(_mm_cmpgt_ps(trunc, h6), one));
    const __m128 absh6 = _mm_and_ps(h6, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    const __m128 i = Select(_mm_cmplt_ps(absh6, _mm_set1_ps(8388608.0f)), down, h6);
    const __m128 f = _mm_sub_ps(h6, i);
    const __m128 P = _mm_mul_ps(v, _mm_sub_ps(one, sv)), Q = _mm_mul_ps(v, _mm_sub_ps(one, _mm_mul_ps(sv, f))),
                 T = _mm_mul_ps(v, _mm_sub_ps(one, _mm_mul_ps(sv, _mm_sub_ps(one, f))));
    auto is = [&](float k) { return _mm_cmpeq_ps(i, _mm_set1_ps(k)); };
    const __m128 i1 = is(1), i2 = is(2), i3 = is(3), i4 = is(4), i5 = is(5);
    // i: 1 {Q,v,P}, 2 {P,v,T}, 3 {P,Q,v}, 4 {T,P,v}, 5 {v,P,Q}, otherwise {v,T,P}
    __m128 ro = Select(i1, Q, Select(i2, P, Select(i3, P, Select(i4, T, v))));
    __m128 go = Select(i1, v, Select(i2, v, Select(i3, Q, Select(i4, P, Select(i5, P, T)))));
    __m128 bo = Select(i1, P, Select(i2, T, Select(i3, v, Select(i4, v, Select(i5, Q, P)))));
    const __m128 grey = _mm_cmple_ps(sv, zero);
    ro = Select(grey, v, ro), go = Select(grey, v, go), bo = Select(grey, v, bo);
    // ToByte: max and min in its operand order (NaN to 0), then rounding half to even by the 1.5 * 2^23 addition.
    const __m128 magic = _mm_set1_ps(12582912.0f);
    auto byte = [&](__m128 c) {
        c = _mm_min_ps(_mm_max_ps(c, zero), one);
        return _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(c, d255), magic), magic));
    };
    const __m128i out = _mm_or_si128(_mm_or_si128(byte(ro), _mm_slli_epi32(byte(go), 8)), _mm_slli_epi32(byte(bo), 16));
    return _mm_or_si128(out, _mm_andnot_si128(_mm_set1_epi32(0x00FFFFFF), px));
}
}  // namespace
#endif

TexturePtr TextureUtility::ChangeHSB(const Texture& _source, float _hue, float _saturation, float _brightness) {
    const int W = _source.width();
    const Color32* s = _source.data().data();
    return BuildRows(W, _source.height(), _source.name, [&](int y, int x, int n, Color32* d) {
        const Color32* row = s + static_cast<size_t>(y) * W + x;
        int i = 0;
#if defined(__SSE2__)
        const __m128 dh = _mm_set1_ps(_hue), ds = _mm_set1_ps(_saturation), db = _mm_set1_ps(_brightness);
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             ChangeHSB4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), dh, ds, db));
#endif
        for (; i < n; ++i) d[i] = ToColor32(ChangeHSBOf(ToColor(row[i]), _hue, _saturation, _brightness));
    });
}

}  // namespace game
