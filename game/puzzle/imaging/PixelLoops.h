#pragma once
// The building blocks that the texture forms of TextureUtility share: exact conversions between stored bytes and
// floats, results built row by row, and the size guard.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/core/Debug.h"
#include "engine/io/image/ImageCodec.h"
#include "game/puzzle/imaging/PixelMath.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game::pixelloops {

using engine::Color;
using engine::Color32;
using engine::Texture;

// What this processor offers beyond the build's baseline, read once. The wider loops are compiled for these features
// alone and chosen at run time, so one build runs everywhere. None relies on a multiply-add fused where the float
// algorithm rounds twice.
struct CpuFeatures {
    bool avx2 = false;
    bool avx512 = false;      // AVX-512 with byte and word operations
    bool avx512vbmi = false;  // and byte permutes across two registers
};
inline const CpuFeatures& Cpu() {
    static const CpuFeatures features = [] {
        CpuFeatures f;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        __builtin_cpu_init();
        f.avx2 = __builtin_cpu_supports("avx2");
        f.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        f.avx512vbmi = f.avx512 && __builtin_cpu_supports("avx512vbmi");
#endif
        return f;
    }();
    return features;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Blocks of 64 pixels, four 64-byte loads then four stores; returns how many pixels that covered.
__attribute__((target("avx512f"))) inline size_t CopyBlocks512(const Color32* s, Color32* d, size_t n) {
    size_t k = 0;
    for (; k + 64 <= n; k += 64) {
        const __m512i a = _mm512_loadu_si512(s + k), b = _mm512_loadu_si512(s + k + 16),
                      c = _mm512_loadu_si512(s + k + 32), e = _mm512_loadu_si512(s + k + 48);
        _mm512_storeu_si512(d + k, a);
        _mm512_storeu_si512(d + k + 16, b);
        _mm512_storeu_si512(d + k + 32, c);
        _mm512_storeu_si512(d + k + 48, e);
    }
    return k;
}
#endif

// n pixels from s to another buffer. For rows of a few kilobytes, as pictures have, plain AVX-512 loads and stores
// copy faster than the C library's general copy (measured on the machines we build on); the rest goes to it.
inline void CopyRow(const Color32* s, Color32* d, size_t n) {
    size_t done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (Cpu().avx512) done = CopyBlocks512(s, d, n);
#endif
    std::copy(s + done, s + n, d + done);
}

#if defined(__GNUC__) && defined(__x86_64__)
// As CopyBlocks512, with stores that go to memory around the cache: d must be 64-byte aligned.
__attribute__((target("avx512f"))) inline size_t StreamBlocks512(const Color32* s, Color32* d, size_t n) {
    size_t k = 0;
    for (; k + 64 <= n; k += 64) {
        const __m512i a = _mm512_loadu_si512(s + k), b = _mm512_loadu_si512(s + k + 16),
                      c = _mm512_loadu_si512(s + k + 32), e = _mm512_loadu_si512(s + k + 48);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + k), a);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + k + 16), b);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + k + 32), c);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + k + 48), e);
    }
    return k;
}
#endif

// Results too large for the cache: their rows are written around it. A plain store first reads the line it
// writes into, so a copy through the cache moves three bytes for every two; these move two. The caller ends the
// result with StreamFence before anyone reads it.
constexpr size_t kStreamBytes = size_t(8) << 20;
inline void StreamRow(const Color32* s, Color32* d, size_t n) {
    size_t done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (Cpu().avx512) {
        // up to the first 64-byte boundary with plain stores
        const size_t head = std::min(n, ((64 - reinterpret_cast<uintptr_t>(d) % 64) % 64) / sizeof(Color32));
        if (reinterpret_cast<uintptr_t>(d) % sizeof(Color32) == 0) {
            std::copy(s, s + head, d);
            done = head + StreamBlocks512(s + head, d + head, n - head);
        }
    }
#endif
    std::copy(s + done, s + n, d + done);
}
inline void StreamFence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Byte to float exactly as Color32::ToColor, without the division per channel.
struct ByteToFloat {
    float v[256];
    ByteToFloat() {
        for (int i = 0; i < 256; ++i) v[i] = i / 255.0f;
    }
};
inline const ByteToFloat kToFloat;

inline Color ToColor(Color32 c) {
    return {kToFloat.v[c.r], kToFloat.v[c.g], kToFloat.v[c.b], kToFloat.v[c.a]};
}

// Clamped and rounded like Color32::From (halves to even); a channel that is not a number (0 / 0 from Subdivide)
// is stored as 0. Adding 1.5 * 2^23 leaves no fraction bits, so the addition itself rounds half to even, exactly as
// nearbyint does in the default mode, without a library call per channel.
// Written without branches so that loops over many channels vectorise.
inline uint8_t ToByte(float v) {
    v = v > 0.0f ? v : 0.0f;  // NaN goes to 0 here
    v = v < 1.0f ? v : 1.0f;
    const float x = v * 255.0f;
    return static_cast<uint8_t>(static_cast<int>((x + 12582912.0f) - 12582912.0f));
}
// Many channels at once, each exactly as ToByte stores it.
inline void StoreBytes(const float* src, uint8_t* dst, int n) {
    int k = 0;
#if defined(__SSE2__)
    // max(v, 0) and min(v, 1) keep ToByte's order of operands, so NaN still goes to 0.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.0f),
                 magic = _mm_set1_ps(12582912.0f);
    for (; k + 16 <= n; k += 16) {
        __m128i q[4];
        for (int u = 0; u < 4; ++u) {
            __m128 v = _mm_loadu_ps(src + k + 4 * u);
            v = _mm_min_ps(_mm_max_ps(v, zero), one);
            v = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(v, scale), magic), magic);
            q[u] = _mm_cvttps_epi32(v);
        }
        const __m128i lo = _mm_packs_epi32(q[0], q[1]), hi = _mm_packs_epi32(q[2], q[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < n; ++k) dst[k] = ToByte(src[k]);
}

inline Color32 ToColor32(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// A result whose every pixel the caller writes: its pixels start unset rather than cleared, so a large picture is
// not written twice.
inline TexturePtr NewTexture(int w, int h, const std::string& name) {
    const size_t n = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    auto t = std::make_shared<Texture>(w, h, engine::PixelBuffer(n));
    t->name = name;
    return t;
}
// A result that starts transparent, for operations that leave parts of it unwritten.
inline TexturePtr NewClearTexture(int w, int h, const std::string& name) {
    auto t = std::make_shared<Texture>(w, h);
    t->name = name;
    return t;
}

// `fill(y, x, n, dst)` writes the pixels x .. x + n - 1 of result row y to dst; n is at most Chunk, so that a fill
// can keep per-chunk work in arrays on the stack. Fills that only move pixels take whole rows (kWholeRow): a call
// per row, not several. Rows are filled in order, chunk by chunk, unless TileRows groups them: then the first chunk
// of TileRows rows comes first, then their second, and so on, for fills that read the source along slanted lines.
constexpr int kChunk = 256;
constexpr int kWholeRow = 1 << 30;
template <int Chunk = kChunk, int TileRows = 1, typename F>
TexturePtr BuildRows(int w, int h, const std::string& name, F&& fill) {
    auto out = NewTexture(w, h, name);
    Color32* px = out->mutableData().data();
    for (int ty = 0; ty < h; ty += TileRows)
        for (int x = 0; x < w; x += Chunk)
            for (int y = ty; y < std::min(h, ty + TileRows); ++y)
                fill(y, x, std::min(Chunk, w - x), px + static_cast<size_t>(y) * w + x);
    out->Apply();
    return out;
}

// Sizes that no picture may have: refused with a warning instead of an allocation that would end the game.
inline bool TooLarge(const char* op, int64_t w, int64_t h) {
    if (w <= engine::ImageLimits::kMaxSide && h <= engine::ImageLimits::kMaxSide &&
        w * h * 4 <= static_cast<int64_t>(engine::ImageLimits::kMaxDecodedBytes))
        return false;
    engine::Debug::LogWarning(std::string(op) + " is impossible! " + std::to_string(w) + "x" + std::to_string(h) +
                              " is larger than a picture may be");
    return true;
}

inline Color ChangeHSBOf(Color p, float dh, float ds, float db) {
    engine::Vector4 h = TextureUtility::ColorToHSBA(p);
    return TextureUtility::HSBAtoColor({h.x + dh, h.y + ds, h.z + db, h.w});
}

}  // namespace game::pixelloops
