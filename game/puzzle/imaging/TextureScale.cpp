// Scale, texture form: bilinear between texel centres, the same floats as the engine's sampler, stored as bytes.
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DV_SCALE_AVX2 1
#endif

#include "game/puzzle/imaging/PixelLoops.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game {

using engine::Debug;
using namespace pixelloops;

namespace {

// Per column or row: the two source texels and the weight of the second, texel centres at (k + 0.5) / size.
struct Tap {
    int a, b;
    float t;
};

std::vector<Tap> Taps(int target, int size) {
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
}

// One target pixel from its four taps, plainly: the reference that every faster loop must equal.
inline Color32 MixPixel(const Color32* ra, const Color32* rb, const Tap& t, float wy) {
    const Color a0 = ToColor(ra[t.a]), a1 = ToColor(ra[t.b]), b0 = ToColor(rb[t.a]), b1 = ToColor(rb[t.b]);
    const Color ha = a0 + (a1 - a0) * t.t, hb = b0 + (b1 - b0) * t.t;
    return ToColor32(ha + (hb - ha) * wy);
}

#if defined(DV_SCALE_AVX2)
// Both passes at once for whole target rows, two target pixels a register. Each pixel's taps are neighbours
// (b == a + 1), so one 8-byte load gives both; a byte shuffle widens each channel to b * 257, which is turned into
// 2^16 * b / 255 (pixelmath::ScaledUnitOf257) with one multiplication and one addition. Results are stored through
// one multiplication by 255 / 2^16 and a conversion that rounds half to even (the default rounding mode, which
// ToByte's addition relies on as well); the saturating packs clamp as ToByte does, and a lerp of values in [0, 1]
// never leaves [0, 1] far enough to change a byte. The lerps are never fused into multiply-adds, which would round
// once where the float algorithm rounds twice. The source rows of the target row two on are fetched ahead, as the
// processor's own prefetch loses its stream at every row change.
struct FusedRow {
    const uint8_t* ra;    // source row of the upper taps
    const uint8_t* rb;    // source row of the lower taps
    const int* offset;    // per target column: byte offset of its first tap in a row
    const float* weight;  // per target column: its horizontal weight, four times
    float wy;             // vertical weight
    const uint8_t* na;    // source rows of a later target row, fetched into the cache while this one is worked
    const uint8_t* nb;
};

template <bool kStepTwo>
__attribute__((target("avx2"), always_inline)) inline __m256 HorizontalAvx2(const uint8_t* r, const int* offset,
                                                                            __m256 w, __m256i m0, __m256i m1) {
    __m256i px;
    if constexpr (kStepTwo) {
        // The taps of both pixels are four pixels in a row: one load, each lane's shuffle picks its half.
        px = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + offset[0])));
    } else {
        px = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + offset[0]))),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + offset[1])), 1);
    }
    const __m256 tail = _mm256_set1_ps(pixelmath::kTailOf257);
    const __m256 x0 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(px, m0)),
                 x1 = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(px, m1));
    const __m256 c0 = _mm256_add_ps(x0, _mm256_mul_ps(x0, tail)), c1 = _mm256_add_ps(x1, _mm256_mul_ps(x1, tail));
    return _mm256_add_ps(c0, _mm256_mul_ps(_mm256_sub_ps(c1, c0), w));
}

// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused source of their unmasked forms, which its
// own flow analysis then reports as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The horizontal pass of four target pixels whose taps are the eight source pixels at r.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512 HalfAvx512(const uint8_t* r, __m512 w,
                                                                                    __m512i spread, __m512i m0,
                                                                                    __m512i m1, __m512 tail) {
    const __m512i px = _mm512_permutexvar_epi64(
        spread, _mm512_zextsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r))));
    const __m512 x0 = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(px, m0)),
                 x1 = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(px, m1));
    const __m512 c0 = _mm512_fmadd_ps(x0, tail, x0), c1 = _mm512_fmadd_ps(x1, tail, x1);
    return _mm512_add_ps(c0, _mm512_mul_ps(_mm512_sub_ps(c1, c0), w));
}

// Halves (taps two source pixels apart) sixteen target pixels at a time, four a register, where the processor has
// AVX-512. The conversion to 2^16 * b / 255 is one fused multiply-add: its single rounding of b * 257 * (1 + tail)
// lands on the same float for every byte (checked in the tests), and the lerps keep their separate roundings.
__attribute__((target("avx512f,avx512bw"))) int HalvesAvx512(const FusedRow& f, int j0, int j1, uint8_t* dst) {
    // Lane L of a register gets its pixel's two taps (source pixels 2L and 2L + 1 of the eight loaded) in its low half.
    const __m512i spread = _mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3);
    const __m512i m0 = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 0, -1, -1, 1, 1, -1, -1, 2, 2, -1, -1, 3, 3, -1, -1)),
                  m1 = _mm512_add_epi8(
                      m0, _mm512_broadcast_i32x4(_mm_setr_epi8(4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0)));
    const __m512 tail = _mm512_set1_ps(pixelmath::kTailOf257), wy = _mm512_set1_ps(f.wy),
                 out = _mm512_set1_ps(255.0f / pixelmath::kScaledUnit);
    // After the packs, lane L holds target pixels L, L + 4, L + 8 and L + 12.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    if (j1 - j0 < 16) return j0;
    // The last block overlaps the one before rather than leaving pixels to the plain loop; they get the same bytes.
    for (int start = j0; start < j1; start += 16) {
        const int j = std::min(start, j1 - 16);
        _mm_prefetch(reinterpret_cast<const char*>(f.na + f.offset[j]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(f.nb + f.offset[j]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(f.na + f.offset[j + 8]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(f.nb + f.offset[j + 8]), _MM_HINT_T0);
        __m512i q[4];
        for (int u = 0; u < 4; ++u) {
            const int k = j + 4 * u;
            const __m512 w = _mm512_loadu_ps(f.weight + static_cast<size_t>(k) * 4);
            const __m512 ha = HalfAvx512(f.ra + f.offset[k], w, spread, m0, m1, tail),
                         hb = HalfAvx512(f.rb + f.offset[k], w, spread, m0, m1, tail);
            const __m512 v = _mm512_add_ps(ha, _mm512_mul_ps(_mm512_sub_ps(hb, ha), wy));
            q[u] = _mm512_cvtps_epi32(_mm512_mul_ps(v, out));
        }
        const __m512i b = _mm512_packus_epi16(_mm512_packs_epi32(q[0], q[1]), _mm512_packs_epi32(q[2], q[3]));
        _mm512_storeu_si512(dst + static_cast<size_t>(j) * 4, _mm512_permutexvar_epi32(order, b));
    }
    return j1;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Writes target pixels j0 .. j1 - 1 in steps of eight and returns j1, or j0 when there are fewer than eight.
template <bool kStepTwo>
__attribute__((target("avx2"))) int FusedRowAvx2(const FusedRow& f, int j0, int j1, uint8_t* dst) {
    // Channel c of a lane's first tap to b * 257 in a 32-bit lane: bytes (c, c, none, none); second tap four on.
    const int hi = kStepTwo ? 8 : 0;
    const __m256i m0 =
        _mm256_setr_epi8(0, 0, -1, -1, 1, 1, -1, -1, 2, 2, -1, -1, 3, 3, -1, -1,  //
                         hi, hi, -1, -1, hi + 1, hi + 1, -1, -1, hi + 2, hi + 2, -1, -1, hi + 3, hi + 3, -1, -1);
    const __m256i m1 = _mm256_add_epi8(m0, _mm256_setr_epi8(4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0,
                                                            4, 4, 0, 0, 4, 4, 0, 0, 4, 4, 0, 0));
    const __m256 wy = _mm256_set1_ps(f.wy), out = _mm256_set1_ps(255.0f / pixelmath::kScaledUnit);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    if (j1 - j0 < 8) return j0;
    for (int start = j0; start < j1; start += 8) {
        const int j = std::min(start, j1 - 8);  // overlapping last block, as above
        _mm_prefetch(reinterpret_cast<const char*>(f.na + f.offset[j]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(f.nb + f.offset[j]), _MM_HINT_T0);
        __m256i q[4];
        for (int u = 0; u < 4; ++u) {
            const int k = j + 2 * u;
            const __m256 w = _mm256_loadu_ps(f.weight + static_cast<size_t>(k) * 4);
            const __m256 ha = HorizontalAvx2<kStepTwo>(f.ra, f.offset + k, w, m0, m1),
                         hb = HorizontalAvx2<kStepTwo>(f.rb, f.offset + k, w, m0, m1);
            const __m256 v = _mm256_add_ps(ha, _mm256_mul_ps(_mm256_sub_ps(hb, ha), wy));
            q[u] = _mm256_cvtps_epi32(_mm256_mul_ps(v, out));
        }
        // Lanes hold pixels (0, 1), (2, 3), ...; the packs interleave them by lane, the permutation restores order.
        const __m256i b = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + static_cast<size_t>(j) * 4),
                            _mm256_permutevar8x32_epi32(b, order));
    }
    return j1;
}

#endif

}  // namespace

#if defined(DV_SCALE_AVX2)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The vertical pass and the store of n channels (a multiple of 64 is done here; returns how many): sixteen lanes a
// register, the lerp unfused and the conversion exactly as StoreBytes does it (clamp, times 255, rounded half to
// even). Large results are written around the cache (`stream`), 64 bytes at a time
// where the destination is aligned.
__attribute__((target("avx512f,avx512bw"))) int LerpStore512(const float* la, const float* ha, float wy, uint8_t* d,
                                                             int n, bool stream) {
    const __m512 w = _mm512_set1_ps(wy), zero = _mm512_setzero_ps(), one = _mm512_set1_ps(1.0f),
                 scale = _mm512_set1_ps(255.0f);
    int k = 0;
    for (; k + 64 <= n; k += 64) {
        __m128i bytes[4];
        for (int u = 0; u < 4; ++u) {
            const __m512 a = _mm512_loadu_ps(la + k + 16 * u), b = _mm512_loadu_ps(ha + k + 16 * u);
            __m512 v = _mm512_add_ps(a, _mm512_mul_ps(_mm512_sub_ps(b, a), w));
            v = _mm512_min_ps(_mm512_max_ps(v, zero), one);
            // Converted in the default rounding (to nearest, halves to even): the same whole number that the
            // 1.5 * 2^23 addition and the cut of StoreBytes give, in one instruction.
            bytes[u] = _mm512_cvtusepi32_epi8(_mm512_cvtps_epi32(_mm512_mul_ps(v, scale)));
        }
        __m512i all = _mm512_castsi128_si512(bytes[0]);
        all = _mm512_inserti32x4(all, bytes[1], 1);
        all = _mm512_inserti32x4(all, bytes[2], 2);
        all = _mm512_inserti32x4(all, bytes[3], 3);
        if (stream && reinterpret_cast<uintptr_t>(d + k) % 64 == 0)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(d + k), all);
        else
            _mm512_storeu_si512(d + k, all);
    }
    return k;
}

// A source row's bytes as floats, sixteen channels at a time, each exactly as pixelmath::UnitOf gives it (two
// products and their sum, unfused). Returns how many channels that covered.
__attribute__((target("avx512f,avx512bw"))) int UnitsOf512(const uint8_t* r, float* to, int n) {
    const __m512 head = _mm512_set1_ps(pixelmath::kInv255Head), tail = _mm512_set1_ps(pixelmath::kInv255Tail);
    int k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m512 b =
            _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + k))));
        _mm512_storeu_ps(to + k, _mm512_add_ps(_mm512_mul_ps(b, head), _mm512_mul_ps(b, tail)));
    }
    return k;
}

// The horizontal pass of four target pixels a register from a row already in floats: each pixel's two taps, lerped
// unfused with its weight (four times over in `weight`). Where a group's eight taps lie within four source pixels
// (every group of an enlargement), one load of those four and two permutes (`lanes`: the first taps' lanes, then the
// second's, sixteen each per group) gather them; other groups take their taps one by one. `converted` has room for
// four pixels past the row's end. Returns how many target pixels that covered.
__attribute__((target("avx512f,avx512bw"))) int Horizontal512(const float* converted, const Tap* tx,
                                                              const float* weight, const int32_t* lanes, float* to,
                                                              int n) {
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const int32_t* l = lanes + static_cast<size_t>(j / 4) * 32;
        __m512 c0, c1;
        if (l[0] >= 0) {
            const __m512 window = _mm512_loadu_ps(converted + static_cast<size_t>(tx[j].a) * 4);
            c0 = _mm512_permutexvar_ps(_mm512_loadu_si512(l), window);
            c1 = _mm512_permutexvar_ps(_mm512_loadu_si512(l + 16), window);
        } else {
            c0 = _mm512_castps128_ps512(_mm_loadu_ps(converted + static_cast<size_t>(tx[j].a) * 4));
            c1 = _mm512_castps128_ps512(_mm_loadu_ps(converted + static_cast<size_t>(tx[j].b) * 4));
            c0 = _mm512_insertf32x4(c0, _mm_loadu_ps(converted + static_cast<size_t>(tx[j + 1].a) * 4), 1);
            c1 = _mm512_insertf32x4(c1, _mm_loadu_ps(converted + static_cast<size_t>(tx[j + 1].b) * 4), 1);
            c0 = _mm512_insertf32x4(c0, _mm_loadu_ps(converted + static_cast<size_t>(tx[j + 2].a) * 4), 2);
            c1 = _mm512_insertf32x4(c1, _mm_loadu_ps(converted + static_cast<size_t>(tx[j + 2].b) * 4), 2);
            c0 = _mm512_insertf32x4(c0, _mm_loadu_ps(converted + static_cast<size_t>(tx[j + 3].a) * 4), 3);
            c1 = _mm512_insertf32x4(c1, _mm_loadu_ps(converted + static_cast<size_t>(tx[j + 3].b) * 4), 3);
        }
        const __m512 w = _mm512_loadu_ps(weight + static_cast<size_t>(j) * 4);
        _mm512_storeu_ps(to + static_cast<size_t>(j) * 4, _mm512_add_ps(c0, _mm512_mul_ps(_mm512_sub_ps(c1, c0), w)));
    }
    return j;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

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
    const std::vector<Tap> tx = Taps(_targetWidth, W), ty = Taps(_targetHeight, H);
    const Color32* s = _source.data().data();
    static_assert(sizeof(Color32) == 4, "a row of pixels is a row of bytes, four a pixel");

#if defined(DV_SCALE_AVX2)
    // Keeping the last two horizontal passes (the loop further down) pays where target rows share source rows, as
    // in enlargements. Where they mostly do not, as in reductions, both passes are done in registers for every target
    // row instead: chosen when that computes at most 1.5 times the passes that keeping them would.
    int kept = 0;
    {
        int last[2] = {-1, -1};
        for (const Tap& t : ty)
            for (int y : {t.a, t.b})
                if (y != last[0] && y != last[1]) last[last[0] > last[1] ? 1 : 0] = y, ++kept;
    }
    // Columns whose taps are neighbours: all but the clamped ones at the ends.
    int j0 = 0, j1 = _targetWidth;
    while (j0 < j1 && tx[j0].b != tx[j0].a + 1) ++j0;
    while (j1 > j0 && tx[j1 - 1].b != tx[j1 - 1].a + 1) --j1;
    bool neighbours = true, stepTwo = true;
    for (int j = j0; j < j1; ++j) {
        neighbours = neighbours && tx[j].b == tx[j].a + 1;
        stepTwo = stepTwo && (j == j0 || tx[j].a == tx[j - 1].a + 2);
    }
    if (Cpu().avx2 && neighbours && 2 * static_cast<int64_t>(_targetHeight) * 2 <= static_cast<int64_t>(kept) * 3) {
        std::vector<int> offset(_targetWidth);
        std::vector<float> weight(static_cast<size_t>(_targetWidth) * 4);
        for (int j = 0; j < _targetWidth; ++j) {
            offset[j] = tx[j].a * 4;
            for (int c = 0; c < 4; ++c) weight[static_cast<size_t>(j) * 4 + c] = tx[j].t;
        }
        auto out = NewTexture(_targetWidth, _targetHeight, _source.name);
        Color32* px = out->mutableData().data();
        for (int i = 0; i < _targetHeight; ++i) {
            const Color32 *ra = s + static_cast<size_t>(ty[i].a) * W, *rb = s + static_cast<size_t>(ty[i].b) * W;
            const float wy = ty[i].t;
            Color32* d = px + static_cast<size_t>(i) * _targetWidth;
            const int next = std::min(i + 2, _targetHeight - 1);
            const FusedRow f{reinterpret_cast<const uint8_t*>(ra),
                             reinterpret_cast<const uint8_t*>(rb),
                             offset.data(),
                             weight.data(),
                             wy,
                             reinterpret_cast<const uint8_t*>(s + static_cast<size_t>(ty[next].a) * W),
                             reinterpret_cast<const uint8_t*>(s + static_cast<size_t>(ty[next].b) * W)};
            uint8_t* bytes = reinterpret_cast<uint8_t*>(d);
            const int done = !stepTwo
                                 ? FusedRowAvx2<false>(f, j0, j1, bytes)
                                 : FusedRowAvx2<true>(f, Cpu().avx512 ? HalvesAvx512(f, j0, j1, bytes) : j0, j1, bytes);
            for (int j = 0; j < j0; ++j) d[j] = MixPixel(ra, rb, tx[j], wy);
            for (int j = done; j < _targetWidth; ++j) d[j] = MixPixel(ra, rb, tx[j], wy);
        }
        out->Apply();
        return out;
    }
#endif

    // When the taps read most source pixels, each source row is turned into floats once and the taps read those,
    // rather than dividing twice for every target pixel. The floats are the same either way.
    const bool wholeRows = 2 * static_cast<int64_t>(_targetWidth) > W;
    // Four pixels of room past the row: the wide horizontal pass loads four pixels from a tap near the end.
    std::vector<float> converted(wholeRows ? static_cast<size_t>(W) * 4 + 16 : 0);
    // The horizontal pass of a source row is the same for every target row that reads it: keep the last two,
    // as plain floats (four a pixel) so that the vertical pass below vectorises.
    struct Pass {
        int row = -1;
        std::vector<float> px;
    };
    Pass passes[2];
    // Each target column's weight four times over, and each group of four columns' tap lanes within the four source
    // pixels from its first tap (-1 first when they reach further), for the wide horizontal pass.
    std::vector<float> weight4(wholeRows ? static_cast<size_t>(_targetWidth) * 4 : 0);
    for (size_t j = 0; j < weight4.size(); ++j) weight4[j] = tx[j / 4].t;
    std::vector<int32_t> lanes(wholeRows ? static_cast<size_t>(_targetWidth / 4) * 32 : 0);
    for (size_t g = 0; g < lanes.size() / 32; ++g) {
        const int first = tx[g * 4].a;
        bool fits = true;
        for (int u = 0; u < 4; ++u) {
            const Tap& t = tx[g * 4 + u];
            fits = fits && t.a >= first && t.b >= first && t.a - first < 4 && t.b - first < 4;
            for (int c = 0; c < 4; ++c) {
                lanes[g * 32 + u * 4 + c] = (t.a - first) * 4 + c;
                lanes[g * 32 + 16 + u * 4 + c] = (t.b - first) * 4 + c;
            }
        }
        if (!fits) lanes[g * 32] = -1;
    }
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
            int x = 0;
#if defined(DV_SCALE_AVX2)
            if (Cpu().avx512) x = UnitsOf512(reinterpret_cast<const uint8_t*>(r), converted.data(), W * 4) / 4;
#endif
            for (; x < W; ++x) _mm_storeu_ps(&converted[static_cast<size_t>(x) * 4], convert(x));
#if defined(DV_SCALE_AVX2)
            if (Cpu().avx512)
                j = Horizontal512(converted.data(), tx.data(), weight4.data(), lanes.data(), p.px.data(), _targetWidth);
#endif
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
    const float *l = nullptr, *h = nullptr;
    const bool stream = static_cast<size_t>(_targetWidth) * _targetHeight * sizeof(Color32) >= kStreamBytes;
    auto out = BuildRows(_targetWidth, _targetHeight, _source.name, [&](int i, int x, int count, Color32* d) {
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
#if defined(DV_SCALE_AVX2)
        if (Cpu().avx512) {
            const int done = LerpStore512(la, ha, wy, reinterpret_cast<uint8_t*>(d), n, stream);
            if (done == n) return;
            la += done, ha += done, d += done / 4;
            for (int r = 0; r < n - done; ++r) mixed[r] = la[r] + (ha[r] - la[r]) * wy;
            StoreBytes(mixed, reinterpret_cast<uint8_t*>(d), n - done);
            return;
        }
#endif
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
    if (stream) StreamFence();
    return out;
}

}  // namespace game
