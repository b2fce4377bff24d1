// ChangeHSB, texture form: four or eight pixels at a time where the processor allows, the same floats as the array
// form.
#include "game/puzzle/imaging/PixelLoops.h"
#include "game/puzzle/imaging/TextureUtility.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Eight lanes are compiled for AVX2 alone and chosen at run time. Not FMA: a fused multiply-add rounds once where
// the scalar code rounds twice.
#define DV_HSB_AVX2 1
#if defined(__clang__)
#define DV_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define DV_AVX2_END _Pragma("clang attribute pop")
#else
#define DV_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define DV_AVX2_END _Pragma("GCC pop_options")
#endif
#endif

namespace game {

using namespace pixelloops;

namespace {

using RowFn = void (*)(const Color32* src, Color32* dst, int n, float dh, float ds, float db);

void ScalarRow(const Color32* s, Color32* d, int n, float dh, float ds, float db) {
    for (int i = 0; i < n; ++i) d[i] = ToColor32(ChangeHSBOf(ToColor(s[i]), dh, ds, db));
}

#if defined(__SSE2__)
// The operations the kernel needs, for one vector width each. Only those whose results equal the scalar float
// operations lane by lane; no fused multiply-add anywhere, as its single rounding would change results.
struct Sse2 {
    using F = __m128;
    using I = __m128i;
    static constexpr int kLanes = 4;
    static F Set(float v) { return _mm_set1_ps(v); }
    static F Add(F a, F b) { return _mm_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm_div_ps(a, b); }
    // a > b ? a : b and a < b ? a : b, in this operand order.
    static F Max(F a, F b) { return _mm_max_ps(a, b); }
    static F Min(F a, F b) { return _mm_min_ps(a, b); }
    static F Eq(F a, F b) { return _mm_cmpeq_ps(a, b); }
    static F Ge(F a, F b) { return _mm_cmpge_ps(a, b); }
    static F Le(F a, F b) { return _mm_cmple_ps(a, b); }
    static F Select(F mask, F a, F b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
    // +0 where mask is set, a elsewhere.
    static F ZeroWhere(F mask, F a) { return _mm_andnot_ps(mask, a); }
    // Truncate and step down where that rose above; values of 2^23 and more (and NaN) are their own floor.
    static F Floor(F x) {
        const F trunc = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
        const F down = _mm_sub_ps(trunc, _mm_and_ps(_mm_cmpgt_ps(trunc, x), _mm_set1_ps(1.0f)));
        const F ax = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
        return Select(_mm_cmplt_ps(ax, _mm_set1_ps(8388608.0f)), down, x);
    }
    static I Load(const Color32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(Color32* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static F LoadF(const float* p) { return _mm_load_ps(p); }
    static void StoreF(float* p, F v) { _mm_store_ps(p, v); }
    // Byte k of every pixel, as a float.
    static F Channel(I px, int k) {
        return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(px, 8 * k), _mm_set1_epi32(0xFF)));
    }
    static F Unit(F c) { return pixelmath::UnitOf(c); }
    // ToByte up to its rounding: max and min in its operand order (NaN to 0), times 255.
    static F Scaled(F c) { return _mm_mul_ps(_mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), Set(1.0f)), Set(255.0f)); }
    // r, g and b from Scaled, rounded to whole numbers in the current mode as ToByte's 1.5 * 2^23 addition does,
    // packed as bytes with the alpha of px.
    static I Pack(F r, F g, F b, I px) {
        const I out = _mm_or_si128(_mm_or_si128(_mm_cvtps_epi32(r), _mm_slli_epi32(_mm_cvtps_epi32(g), 8)),
                                   _mm_slli_epi32(_mm_cvtps_epi32(b), 16));
        return _mm_or_si128(out, _mm_andnot_si128(_mm_set1_epi32(0x00FFFFFF), px));
    }
};
namespace sse2 {
using W = Sse2;
#include "game/puzzle/imaging/TextureHsbLanes.h"
}  // namespace sse2

void Sse2Row(const Color32* s, Color32* d, int n, float dh, float ds, float db) {
    const int done = sse2::LanesRow(s, d, n, dh, ds, db);
    ScalarRow(s + done, d + done, n - done, dh, ds, db);
}

#if defined(DV_HSB_AVX2)
DV_AVX2_BEGIN
struct Avx2 {
    using F = __m256;
    using I = __m256i;
    static constexpr int kLanes = 8;
    static F Set(float v) { return _mm256_set1_ps(v); }
    static F Add(F a, F b) { return _mm256_add_ps(a, b); }
    static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F Div(F a, F b) { return _mm256_div_ps(a, b); }
    static F Max(F a, F b) { return _mm256_max_ps(a, b); }
    static F Min(F a, F b) { return _mm256_min_ps(a, b); }
    static F Eq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static F Ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    static F Le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    static F Select(F mask, F a, F b) { return _mm256_blendv_ps(b, a, mask); }
    static F ZeroWhere(F mask, F a) { return _mm256_andnot_ps(mask, a); }
    static F Floor(F x) { return _mm256_floor_ps(x); }
    static I Load(const Color32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(Color32* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static F LoadF(const float* p) { return _mm256_load_ps(p); }
    static void StoreF(float* p, F v) { _mm256_store_ps(p, v); }
    static F Channel(I px, int k) {
        return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(px, 8 * k), _mm256_set1_epi32(0xFF)));
    }
    static F Unit(F c) {
        return _mm256_add_ps(_mm256_mul_ps(c, Set(pixelmath::kInv255Head)),
                             _mm256_mul_ps(c, Set(pixelmath::kInv255Tail)));
    }
    static F Scaled(F c) {
        return _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), Set(1.0f)), Set(255.0f));
    }
    static I Pack(F r, F g, F b, I px) {
        const I out =
            _mm256_or_si256(_mm256_or_si256(_mm256_cvtps_epi32(r), _mm256_slli_epi32(_mm256_cvtps_epi32(g), 8)),
                            _mm256_slli_epi32(_mm256_cvtps_epi32(b), 16));
        return _mm256_or_si256(out, _mm256_andnot_si256(_mm256_set1_epi32(0x00FFFFFF), px));
    }
};
namespace avx2 {
using W = Avx2;
#include "game/puzzle/imaging/TextureHsbLanes.h"
}  // namespace avx2

void Avx2Row(const Color32* s, Color32* d, int n, float dh, float ds, float db) {
    const int done = avx2::LanesRow(s, d, n, dh, ds, db);
    Sse2Row(s + done, d + done, n - done, dh, ds, db);
}
DV_AVX2_END
#endif
#endif

RowFn PickRow() {
#if defined(DV_HSB_AVX2)
    if (Cpu().avx2) return Avx2Row;
#endif
#if defined(__SSE2__)
    return Sse2Row;
#else
    return ScalarRow;
#endif
}

}  // namespace

TexturePtr TextureUtility::ChangeHSB(const Texture& _source, float _hue, float _saturation, float _brightness) {
    const int W = _source.width();
    const Color32* s = _source.data().data();
    static const RowFn row = PickRow();  // chosen once, on first use
    return BuildRows(W, _source.height(), _source.name, [&](int y, int x, int n, Color32* d) {
        row(s + static_cast<size_t>(y) * W + x, d, n, _hue, _saturation, _brightness);
    });
}

}  // namespace game
