#include "game/puzzle/imaging/TextureUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/io/image/PngCodec.h"
#include "engine/io/web/WebRequest.h"
#include "game/puzzle/imaging/PixelLoops.h"

namespace game {

using engine::Color;
using engine::Color32;
using engine::Debug;
using engine::Texture;

using namespace pixelloops;

namespace {

PixelArray ReadPixels(const Texture& t) {
    PixelArray out(t.data().size());
    const Color32* src = t.data().data();
    for (size_t i = 0; i < out.size(); ++i) out[i] = ToColor(src[i]);
    return out;
}

void WritePixels(Texture& t, const PixelArray& p) {
    Color32* dst = t.mutableData().data();
    for (size_t i = 0; i < p.size(); ++i) dst[i] = ToColor32(p[i]);
    t.Apply();
}

// A texture form of a per-pixel colour operation: reads each source pixel as floats, writes the result clamped.
template <typename F>
TexturePtr MapTexture(const Texture& src, F&& f) {
    auto out = NewTexture(src.width(), src.height(), src.name);
    const Color32* s = src.data().data();
    Color32* d = out->mutableData().data();
    const size_t n = src.data().size();
    for (size_t i = 0; i < n; ++i) d[i] = ToColor32(f(ToColor(s[i])));
    out->Apply();
    return out;
}

template <typename F>
PixelArray MapArray(const PixelArray& src, F&& f) {
    PixelArray out(src.size());
    for (size_t i = 0; i < src.size(); ++i) out[i] = f(src[i]);
    return out;
}

using ChannelTables = uint8_t[4][256];

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels at a time where the processor has AVX-512's byte permutes: each channel's table sits in four
// registers, a two-register permute looks up the low 128 entries and another the high ones, and masked moves keep
// each result where its byte's top bit and channel say. Returns how many pixels it mapped.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t MapChannelsVbmi(const ChannelTables& table,
                                                                              const Color32* s, Color32* d, size_t n) {
    __m512i t[4][4];
    for (int c = 0; c < 4; ++c)
        for (int q = 0; q < 4; ++q) t[c][q] = _mm512_loadu_si512(table[c] + 64 * q);
    const __mmask64 channel[4] = {0x1111111111111111ull, 0x2222222222222222ull, 0x4444444444444444ull,
                                  0x8888888888888888ull};
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i x = _mm512_loadu_si512(s + i);
        const __mmask64 high = _mm512_movepi8_mask(x);
        __m512i r = x;
        for (int c = 0; c < 4; ++c) {
            r = _mm512_mask_mov_epi8(r, channel[c] & ~high, _mm512_permutex2var_epi8(t[c][0], x, t[c][1]));
            r = _mm512_mask_mov_epi8(r, channel[c] & high, _mm512_permutex2var_epi8(t[c][2], x, t[c][3]));
        }
        _mm512_storeu_si512(d + i, r);
    }
    return i;
}
#else
size_t MapChannelsVbmi(const ChannelTables&, const Color32*, Color32*, size_t) {
    return 0;
}
#endif

// A texture form whose every result channel depends on that channel's own stored byte alone: the float algorithm is
// run once per possible byte (exactly the same expression) and the texture is mapped through the four tables.
template <typename F>
TexturePtr MapChannels(const Texture& src, F&& f) {
    ChannelTables table;
    for (int v = 0; v < 256; ++v) {
        const float x = kToFloat.v[v];
        const Color c = f(Color(x, x, x, x));
        table[0][v] = ToByte(c.r);
        table[1][v] = ToByte(c.g);
        table[2][v] = ToByte(c.b);
        table[3][v] = ToByte(c.a);
    }
    auto out = NewTexture(src.width(), src.height(), src.name);
    const Color32* s = src.data().data();
    Color32* d = out->mutableData().data();
    const size_t n = src.data().size();
    size_t i = Cpu().avx512vbmi ? MapChannelsVbmi(table, s, d, n) : 0;
    for (; i < n; ++i) d[i] = {table[0][s[i].r], table[1][s[i].g], table[2][s[i].b], table[3][s[i].a]};
    out->Apply();
    return out;
}

Color AverageOf(const Texture& t) {
    double r = 0, g = 0, b = 0, a = 0;
    for (Color32 c : t.data()) {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
    }
    const double n = static_cast<double>(t.data().size()) * 255.0;
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), static_cast<float>(a / n)};
}

bool FileNameIsPlain(const std::string& name) {
    if (name.empty() || name == "." || name.find('\0') != std::string::npos) return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    if (name.find(':') != std::string::npos) return false;  // drive letters and alternate streams
    if (name.front() == '~') return false;
    return !std::filesystem::path(name).is_absolute();
}

// --- colour operations shared by both forms ---
inline Color InvertAlpha(Color p) {
    return {p.r, p.g, p.b, std::fabs(p.a - 1.0f)};
}
inline Color GreyOf(Color p) {
    float g = (p.r + p.g + p.b) / 3.0f;
    return {g, g, g, p.a};
}
inline Color ContrastOf(Color p, Color m, float k) {
    return {m.r + k * (p.r - m.r), m.g + k * (p.g - m.g), m.b + k * (p.b - m.b), p.a};
}
inline Color NegativeOf(Color p, Color m) {
    return {p.r + (p.r - m.r) * -3.0f, p.g + (p.g - m.g) * -3.0f, p.b + (p.b - m.b) * -3.0f, p.a};
}
inline Color ColorizeOf(Color p, Color c, float k) {
    return {k * c.r * p.r, k * c.g * p.g, k * c.b * p.b, p.a};
}
inline float HueOf(Color c) {
    return TextureUtility::ColorToHSBA(c).x;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Files

bool TextureUtility::SaveAsPNG(const Texture& _texture, const std::string& _filename) {
    if (!FileNameIsPlain(_filename)) {
        std::string shown = _filename;
        std::replace(shown.begin(), shown.end(), '\0', '?');
        Debug::LogWarning("SaveAsPNG: refused the file name \"" + shown +
                          "\"; give a plain name (no folders, \"..\" or drive), it is saved in the app data folder");
        return false;
    }
    engine::ImageEncodeResult png = engine::ImageCodec::EncodePng(_texture);
    if (!png.ok()) {
        Debug::LogWarning("SaveAsPNG: " + png.error);
        return false;
    }
    namespace fs = std::filesystem;
    const fs::path folder = engine::AppData::Folder();
    const fs::path target = folder / (_filename + ".png");
    std::random_device rd;
    const fs::path temp = folder / ("." + _filename + ".png." + std::to_string(rd()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            Debug::LogWarning("SaveAsPNG: could not write " + target.filename().string() + " in the app data folder");
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        Debug::LogWarning("SaveAsPNG: could not replace " + target.filename().string() + ": " + ec.message());
        return false;
    }
    return true;
}

void TextureUtility::LogLoadFailure(const std::string& _path, const std::string& _error) {
    Debug::LogWarning("Probably this is wrong external source: " + _path);
    Debug::Log("DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for local)");
    Debug::Log(_error);
}

std::shared_ptr<engine::WebRequest> TextureUtility::LoadTexture(const std::string& _path,
                                                                std::function<void(TexturePtr)> _done, int _fitSide) {
    auto request = engine::WebRequest::GetTexture(_path, engine::DecodeOptions{_fitSide});
    request->OnDone([path = _path, done = std::move(_done)](engine::WebRequest& r) {
        if (!r.succeeded()) {
            LogLoadFailure(path, r.error());
            if (done) done(nullptr);
            return;
        }
        if (done) done(r.texture());
    });
    return request;
}

engine::Sequence TextureUtility::LoadTexture(std::string _path, TexturePtr* _result) {
    auto request = engine::WebRequest::GetTexture(_path);
    // A frame loop rather than until(): a predicate holding a copy of the request freed it twice (seen under the
    // address sanitizer), and the loop holds no copy at all.
    while (!request->isDone()) co_await engine::nextFrame();
    if (!request->succeeded()) {
        LogLoadFailure(_path, request->error());
        if (_result) *_result = nullptr;
        co_return;
    }
    if (_result) *_result = request->texture();
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

TexturePtr TextureUtility::CreateTexture(int _width, int _height, Color _color) {
    if (TooLarge("CreateTexture", _width, _height)) return nullptr;
    auto t = std::make_shared<Texture>(_width, _height, ToColor32(_color));
    t->Apply();
    return t;
}

PixelArray TextureUtility::CreatePixelArray(int _width, int _height, Color _color) {
    if (_width <= 0 || _height <= 0 || TooLarge("CreatePixelArray", _width, _height)) return {};
    return PixelArray(static_cast<size_t>(_width) * _height, _color);
}

TexturePtr TextureUtility::Clear(const Texture& _source, Color _color) {
    auto t = CreateTexture(_source.width(), _source.height(), _color);
    t->name = _source.name;
    return t;
}

PixelArray& TextureUtility::Clear(PixelArray& _source, Color _color) {
    std::fill(_source.begin(), _source.end(), _color);
    return _source;
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry. These move whole pixels, so they work on the stored bytes: reading them as floats and writing them back
// gives the very same bytes.

namespace {
// Writes the n pixels that end at `end` into d in reverse order.
void ReverseRow(const Color32* end, Color32* d, int n) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, their order reversed within the register.
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - i - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_shuffle_epi32(p, _MM_SHUFFLE(0, 1, 2, 3)));
    }
#endif
    for (; i < n; ++i) d[i] = end[-1 - i];
}
#if defined(__x86_64__) && defined(__GNUC__)
// Eight at a time where the processor has the wide registers.
__attribute__((target("avx2"))) void ReverseRowWide(const Color32* end, Color32* d, int n) {
    const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - i - 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_permutevar8x32_epi32(p, reverse));
    }
    ReverseRow(end - i, d + i, n - i);
}
// Sixteen at a time, written around the cache as StreamRow writes (the caller ends with StreamFence); up to d's
// first 64-byte boundary with plain stores.
__attribute__((target("avx512f"))) void ReverseRowStream(const Color32* end, Color32* d, int n) {
    if (reinterpret_cast<uintptr_t>(d) % sizeof(Color32) != 0) return ReverseRow(end, d, n);
    const __m512i reverse = _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int head = std::min(n, static_cast<int>(((64 - reinterpret_cast<uintptr_t>(d) % 64) % 64) / sizeof(Color32)));
    int i = 0;
    for (; i < head; ++i) d[i] = end[-1 - i];
    for (; i + 16 <= n; i += 16) {
        const __m512i p = _mm512_loadu_si512(end - i - 16);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + i), _mm512_permutexvar_epi32(reverse, p));
    }
    ReverseRow(end - i, d + i, n - i);
}
#else
void ReverseRowWide(const Color32* end, Color32* d, int n) {
    ReverseRow(end, d, n);
}
void ReverseRowStream(const Color32* end, Color32* d, int n) {
    ReverseRow(end, d, n);
}
#endif
}  // namespace

TexturePtr TextureUtility::FlipHorizontally(const Texture& _source) {
    const int W = _source.width(), H = _source.height();
    const Color32* s = _source.data().data();
    // As in FlipVertically, a large result goes around the cache.
    const bool stream = Cpu().avx512 && static_cast<size_t>(W) * H * sizeof(Color32) >= kStreamBytes;
    auto out = BuildRows<kWholeRow>(W, H, _source.name, [&](int y, int x, int n, Color32* d) {
        const Color32* end = s + static_cast<size_t>(y) * W + (W - x);
        if (stream)
            ReverseRowStream(end, d, n);
        else if (Cpu().avx2)
            ReverseRowWide(end, d, n);
        else
            ReverseRow(end, d, n);
    });
    if (stream) StreamFence();
    return out;
}

TexturePtr TextureUtility::FlipVertically(const Texture& _source) {
    const int W = _source.width(), H = _source.height();
    const Color32* s = _source.data().data();
    // A large picture's rows are copied around the cache (nothing reads them back before the caller does).
    const bool stream = static_cast<size_t>(W) * H * sizeof(Color32) >= kStreamBytes;
    auto out = BuildRows<kWholeRow>(W, H, _source.name, [&](int y, int x, int n, Color32* d) {
        const Color32* from = s + static_cast<size_t>(H - 1 - y) * W + x;
        if (stream)
            StreamRow(from, d, n);
        else
            CopyRow(from, d, n);
    });
    if (stream) StreamFence();
    return out;
}

TexturePtr TextureUtility::Expand(const Texture& _source, int _newWidth, int _newHeight, Alignment _sourceAlignment) {
    const int W = _source.width(), H = _source.height();
    if (_newWidth < W || _newHeight < H) {
        Debug::LogWarning("Expand is impossible! New size should be bigger than _source rect");
        return nullptr;
    }
    if (TooLarge("Expand", _newWidth, _newHeight)) return nullptr;
    auto out = std::make_shared<Texture>(_newWidth, _newHeight, Color32{255, 0, 0, 0});
    out->name = _source.name;
    int bx = 0, by = 0;
    bool place = true;
    switch (_sourceAlignment) {
        case Alignment::TopLeft:
            bx = 0, by = _newHeight - H;
            break;
        case Alignment::TopRight:
            bx = _newWidth - W, by = _newHeight - H;
            break;
        case Alignment::TopCenter:
            bx = (_newWidth - W) / 2, by = _newHeight - H;
            break;
        case Alignment::BottomLeft:
            bx = 0, by = 0;
            break;
        case Alignment::BottomRight:
            bx = _newWidth - W, by = 0;
            break;
        case Alignment::BottomCenter:
            bx = (_newWidth - W) / 2, by = 0;
            break;
        default:
            place = false;
    }
    if (place) {
        const Color32* s = _source.data().data();
        Color32* d = out->mutableData().data();
        for (int y = 0; y < H; ++y)
            CopyRow(s + static_cast<size_t>(y) * W, d + static_cast<size_t>(by + y) * _newWidth + bx, W);
    }
    out->Apply();
    return out;
}

TexturePtr TextureUtility::Crop(const Texture& _source, engine::Rect _rect) {
    const int W = _source.width(), H = _source.height();
    auto refuse = [] {
        Debug::LogWarning("Crop is impossible! Crop _rect should be within _source rect");
        return TexturePtr{};
    };
    if (!(_rect.width >= 0 && _rect.x >= 0 && _rect.y >= 0 && _rect.height >= 0) || _rect.x + _rect.width > W ||
        _rect.y + _rect.height > H)
        return refuse();
    const int x = static_cast<int>(std::ceil(_rect.x)), y = static_cast<int>(std::ceil(_rect.y));
    const int w = static_cast<int>(std::ceil(_rect.width)), h = static_cast<int>(std::ceil(_rect.height));
    // Fractional rectangles whose rounded block leaves the source are refused the same way rather than read past it.
    if (x + w > W || y + h > H) return refuse();
    const Color32* s = _source.data().data();
    return BuildRows<kWholeRow>(w, h, _source.name, [&](int row, int col, int n, Color32* d) {
        CopyRow(s + static_cast<size_t>(y + row) * W + x + col, d, n);
    });
}

namespace {
// Smallest rectangle holding every pixel for which `content` holds; the whole picture when none does.
template <typename F>
engine::Rect ContentRect(const Texture& t, F&& content) {
    const int W = t.width(), H = t.height();
    const Color32* p = t.data().data();
    auto column = [&](int x) {
        for (int y = 0; y < H; ++y)
            if (content(p[static_cast<size_t>(y) * W + x])) return true;
        return false;
    };
    auto row = [&](int y) {
        for (int x = 0; x < W; ++x)
            if (content(p[static_cast<size_t>(y) * W + x])) return true;
        return false;
    };
    int left = 0;
    while (left < W && !column(left)) ++left;
    if (left == W) return {0, 0, static_cast<float>(W), static_cast<float>(H)};
    int right = W - 1;
    while (right > left && !column(right)) --right;
    int bottom = 0;
    while (bottom < H && !row(bottom)) ++bottom;
    int top = H - 1;
    while (top > bottom && !row(top)) --top;
    return {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right - left + 1),
            static_cast<float>(top - bottom + 1)};
}
}  // namespace

TexturePtr TextureUtility::AutoCropTransparency(const Texture& _source) {
    return Crop(_source, ContentRect(_source, [](Color32 c) { return c.a != 0; }));
}

TexturePtr TextureUtility::AutoCropColor(const Texture& _source, Color _color) {
    return Crop(_source, ContentRect(_source, [&](Color32 c) { return !ColorsEqual(ToColor(c), _color); }));
}

namespace {
#if defined(__x86_64__) && defined(__GNUC__)
// ceil as a whole number, eight lanes: truncate, then step up where that fell below. cvttps gives INT_MIN for NaN
// and out-of-range lanes, which lies outside the picture just as the true ceiling does.
__attribute__((target("avx2"), always_inline)) inline __m256i Ceil8(__m256 v) {
    const __m256i t = _mm256_cvttps_epi32(v);
    return _mm256_sub_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(t), v, _CMP_LT_OQ)));
}
// Eight target pixels at a time where the processor has AVX2: the same sums in the same order as Rotate's own loop,
// then one gather of the lanes that fall inside the picture; the others get transparent black. Returns how many of
// the n pixels it wrote.
__attribute__((target("avx2"))) int RotateRowAvx2(const Color32* src, int W, int H, const float* cdj, const float* sdj,
                                                  float sdi, float cdi, float fcx, float fcy, Color32* d, int n) {
    const __m256 vsdi = _mm256_set1_ps(sdi), vcdi = _mm256_set1_ps(cdi), vcx = _mm256_set1_ps(fcx),
                 vcy = _mm256_set1_ps(fcy);
    const __m256i w = _mm256_set1_epi32(W), h = _mm256_set1_epi32(H), none = _mm256_set1_epi32(-1);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i fx = Ceil8(_mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(cdj + k), vsdi), vcx));
        const __m256i fy = Ceil8(_mm256_add_ps(_mm256_sub_ps(vcdi, _mm256_loadu_ps(sdj + k)), vcy));
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(fx, none), _mm256_cmpgt_epi32(w, fx)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(fy, none), _mm256_cmpgt_epi32(h, fy)));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(fy, w), fx);
        const __m256i px =
            _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(src), at, inside, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), px);
    }
    return k;
}
#else
int RotateRowAvx2(const Color32*, int, int, const float*, const float*, float, float, float, float, Color32*, int) {
    return 0;
}
#endif
}  // namespace

TexturePtr TextureUtility::Rotate(const Texture& _source, float _angle) {
    const int W = _source.width(), H = _source.height();
    const float rad = _angle * 0.017453292f;
    const float c = std::cos(rad), s = std::sin(rad);
    const int cx = W / 2, cy = H / 2;
    const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    const Color32* src = _source.data().data();
    // Source of target (j, i): x = ceil(c * dj + s * di + cx), y = ceil(c * di - s * dj + cy) with dj = j - cx and
    // di = i - cy. The column products are the same for every row, so they are worked out once; every sum is the
    // same float operation in the same order as written above.
    std::vector<float> cdj(static_cast<size_t>(W)), sdj(static_cast<size_t>(W));
    for (int j = 0; j < W; ++j) {
        cdj[j] = c * static_cast<float>(j - cx);
        sdj[j] = s * static_cast<float>(j - cx);
    }
    // ceil as a whole number: truncate, then step up where that fell below. Values too large for an int become
    // INT_MIN (+1), which lies outside the picture just as the true ceiling does; so does NaN.
    auto ceilInt = [](float v) {
        const int t = static_cast<int>(v > -2147483648.0f && v < 2147483648.0f ? v : -2147483648.0f);
        return t + (static_cast<float>(t) < v ? 1 : 0);
    };
    // A tile of 32 rows by one chunk reads a small slanted patch of the source, which stays in the first-level cache;
    // whole rows would walk a diagonal through the picture for every target row.
    return BuildRows<kChunk, 32>(W, H, _source.name, [&](int i, int x, int n, Color32* d) {
        const float di = static_cast<float>(i - cy);
        const float sdi = s * di, cdi = c * di;
        const int done = Cpu().avx2 ? RotateRowAvx2(src, W, H, &cdj[x], &sdj[x], sdi, cdi, fcx, fcy, d, n) : 0;
        int fx[kChunk], fy[kChunk];
        int k = done;
#if defined(__SSE2__)
        // cvttps gives INT_MIN for NaN and out-of-range lanes, as ceilInt does.
        auto ceil4 = [](__m128 v) {
            const __m128i t = _mm_cvttps_epi32(v);
            const __m128 below = _mm_cmplt_ps(_mm_cvtepi32_ps(t), v);
            return _mm_sub_epi32(t, _mm_castps_si128(below));  // below is all ones, -1
        };
        const __m128 vsdi = _mm_set1_ps(sdi), vcdi = _mm_set1_ps(cdi), vcx = _mm_set1_ps(fcx), vcy = _mm_set1_ps(fcy);
        for (; k + 4 <= n; k += 4) {
            const __m128 a = _mm_loadu_ps(&cdj[x + k]), b = _mm_loadu_ps(&sdj[x + k]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(fx + k), ceil4(_mm_add_ps(_mm_add_ps(a, vsdi), vcx)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(fy + k), ceil4(_mm_add_ps(_mm_sub_ps(vcdi, b), vcy)));
        }
#endif
        for (; k < n; ++k) {
            fx[k] = ceilInt(cdj[x + k] + sdi + fcx);
            fy[k] = ceilInt(cdi - sdj[x + k] + fcy);
        }
        // 0 <= fx < W and 0 <= fy < H in one unsigned compare each; pixel 0 is read where nothing is, so there is
        // no branch to mispredict along the picture's slanted edges.
        for (k = done; k < n; ++k) {
            const bool inside = static_cast<unsigned>(fx[k]) < static_cast<unsigned>(W) &&
                                static_cast<unsigned>(fy[k]) < static_cast<unsigned>(H);
            const Color32 v = src[inside ? static_cast<size_t>(fy[k]) * W + static_cast<size_t>(fx[k]) : 0];
            d[k] = inside ? v : Color32{0, 0, 0, 0};
        }
    });
}

namespace {
// Walked in square tiles, so that the column-wise writes of one tile stay in cache.
template <typename P>
void Turn90(const P* src, P* dst, int W, int H, bool clockwise) {
    const size_t last = static_cast<size_t>(W) * H - 1;
    constexpr int kTile = 32;
    for (int ty = 0; ty < H; ty += kTile)
        for (int tx = 0; tx < W; tx += kTile) {
            const int ey = std::min(H, ty + kTile), ex = std::min(W, tx + kTile);
            for (int x = tx; x < ex; ++x) {
                P* column = dst + static_cast<size_t>(x) * H + (H - 1);
                for (int y = ty; y < ey; ++y) {
                    const size_t si = static_cast<size_t>(x) + static_cast<size_t>(y) * W;
                    column[-y] = src[clockwise ? last - si : si];
                }
            }
        }
}

// The same turn for stored pixels. Turn90 sends source pixel (x, y) to x * H + (H - 1 - y) when turning
// counter-clockwise and to (W - 1 - x) * H + y when turning clockwise. Here 4 x 4 blocks are transposed in
// registers, so that four pixels are read and written at once; the pixels past the last whole block go one by one.
void Turn90Pixels(const Color32* src, Color32* dst, int W, int H, bool clockwise) {
    auto target = [&](int x, int y) {
        return clockwise ? static_cast<size_t>(W - 1 - x) * H + y : static_cast<size_t>(x) * H + (H - 1 - y);
    };
#if defined(__SSE2__)
    const int W4 = W & ~3, H4 = H & ~3;
    constexpr int kTile = 64;
    for (int ty = 0; ty < H4; ty += kTile)
        for (int tx = 0; tx < W4; tx += kTile) {
            const int ey = std::min(H4, ty + kTile), ex = std::min(W4, tx + kTile);
            for (int x = tx; x < ex; x += 4)
                for (int y = ty; y < ey; y += 4) {
                    auto row = [&](int k) {
                        return _mm_loadu_si128(
                            reinterpret_cast<const __m128i*>(src + static_cast<size_t>(y + k) * W + x));
                    };
                    const __m128i r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
                    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
                    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
                    // Column m of the block: pixels (x + m, y .. y + 3).
                    __m128i col[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                      _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
                    for (int m = 0; m < 4; ++m) {
                        // Counter-clockwise the column lands upside down, ending at (x + m) * H + (H - 1 - y).
                        if (clockwise)
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + target(x + m, y)), col[m]);
                        else
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + target(x + m, y + 3)),
                                             _mm_shuffle_epi32(col[m], _MM_SHUFFLE(0, 1, 2, 3)));
                    }
                }
        }
#else
    const int W4 = 0, H4 = 0;
#endif
    for (int y = 0; y < H; ++y)
        for (int x = (y < H4 ? W4 : 0); x < W; ++x) dst[target(x, y)] = src[static_cast<size_t>(y) * W + x];
}
}  // namespace

TexturePtr TextureUtility::Rotate90(const Texture& _source, bool _clockwise) {
    const int W = _source.width(), H = _source.height();
    auto out = NewTexture(H, W, _source.name);
    if (W > 0 && H > 0) Turn90Pixels(_source.data().data(), out->mutableData().data(), W, H, _clockwise);
    out->Apply();
    return out;
}

PixelArray TextureUtility::Rotate90(const PixelArray& _source, int _width, int _height, bool _clockwise) {
    if (_width <= 0 || _height <= 0 || _source.size() != static_cast<size_t>(_width) * _height) {
        Debug::LogWarning("Rotate90: the pixel array does not hold " + std::to_string(_width) + " x " +
                          std::to_string(_height) + " pixels");
        return {};
    }
    PixelArray out(_source.size());
    Turn90(_source.data(), out.data(), _width, _height, _clockwise);
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Masks and boolean operations

namespace {
// The colour of s with the alpha of m, n pixels.
void TakeAlpha(const Color32* s, const Color32* m, Color32* d, int n) {
    int j = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; j + 4 <= n; j += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                         _mm_or_si128(_mm_andnot_si128(alpha, p), _mm_and_si128(alpha, a)));
    }
#endif
    for (; j < n; ++j) d[j] = {s[j].r, s[j].g, s[j].b, m[j].a};
}
}  // namespace

TexturePtr TextureUtility::ApplyMask(const Texture& _source, const Texture& _mask) {
    const int W = _source.width(), H = _source.height();
    const int mw = _mask.width(), mh = _mask.height();
    if (mw <= 0 || mh <= 0) {
        auto out = std::make_shared<Texture>(W, H, engine::PixelBuffer(_source.data()));
        out->name = _source.name;
        out->Apply();
        return out;
    }
    const Color32* s = _source.data().data();
    const Color32* m = _mask.data().data();
    // A mask as wide as the source is read pixel for pixel; any other is looked up per column.
    std::vector<int> column(mw == W ? 0 : static_cast<size_t>(W));
    for (size_t j = 0; j < column.size(); ++j) column[j] = static_cast<int>((int64_t(j) * mw) / W);
    return BuildRows<kWholeRow>(W, H, _source.name, [&](int i, int, int, Color32* d) {
        const Color32* row = s + static_cast<size_t>(i) * W;
        const Color32* mrow = m + static_cast<size_t>((int64_t(i) * mh) / H) * mw;
        if (column.empty()) {
            TakeAlpha(row, mrow, d, W);
            return;
        }
        for (int j = 0; j < W; ++j) d[j] = {row[j].r, row[j].g, row[j].b, mrow[column[j]].a};
    });
}

void TextureUtility::ApplyMask(PixelArray& _sourcePixels, const Texture& _mask, Texture& _result) {
    const int W = _result.width(), H = _result.height();
    const int mw = _mask.width(), mh = _mask.height();
    if (_sourcePixels.size() != static_cast<size_t>(W) * H) {
        Debug::LogWarning("ApplyMask: the pixels do not fit the result texture");
        return;
    }
    if (mw > 0 && mh > 0)
        for (int i = 0; i < H; ++i)
            for (int j = 0; j < W; ++j)
                _sourcePixels[static_cast<size_t>(i) * W + j].a =
                    ToColor(_mask.data()[static_cast<size_t>((int64_t(i) * mh) / H) * mw + (int64_t(j) * mw) / W]).a;
    WritePixels(_result, _sourcePixels);
}

TexturePtr TextureUtility::ApplyBooleanOperation(BooleanOperation _operationType, const Texture& _base,
                                                 const Texture& _addition, engine::Vector2 _additionOffset) {
    const int bw = _base.width(), bh = _base.height(), aw = _addition.width(), ah = _addition.height();
    // Rounded up to whole pixels; offsets far beyond any picture are held where the size check below refuses them.
    auto whole = [](float v) {
        v = std::ceil(v);
        return !(v > -1e8f) ? -100000000 : (v > 1e8f ? 100000000 : static_cast<int>(v));
    };
    const int ox = whole(_additionOffset.x), oy = whole(_additionOffset.y);
    const int gx = std::max(0, std::abs(ox) + aw - bw), gy = std::max(0, std::abs(oy) + ah - bh);
    if (TooLarge("ApplyBooleanOperation", int64_t(bw) + gx, int64_t(bh) + gy)) return nullptr;
    const int CW = bw + gx, CH = bh + gy;
    auto out = NewClearTexture(CW, CH, _base.name);
    Color32* canvas = out->mutableData().data();
    const int px = ox > 0 ? 0 : gx, py = oy > 0 ? 0 : gy;
    for (int y = 0; y < bh; ++y)
        CopyRow(_base.data().data() + static_cast<size_t>(y) * bw, canvas + static_cast<size_t>(py + y) * CW + px, bw);
    const engine::PixelBuffer snapshot = out->data();
    const int ax = ox > 0 ? ox : 0, ay = oy > 0 ? oy : 0;
    const Color32* add = _addition.data().data();
    auto at = [&](int x, int y) { return static_cast<size_t>(y) * CW + x; };

    if (_operationType == BooleanOperation::Union) {
        for (int i = 0; i < ah; ++i)
            for (int j = 0; j < aw; ++j) {
                const Color32 a = add[static_cast<size_t>(i) * aw + j];
                canvas[at(ax + j, ay + i)] = a.a != 0 ? a : snapshot[at(ax + j, ay + i)];
            }
    } else if (_operationType == BooleanOperation::Intersection) {
        engine::PixelBuffer second(static_cast<size_t>(CW) * CH, Color32{0, 0, 0, 0});
        for (int i = 0; i < ah; ++i) CopyRow(add + static_cast<size_t>(i) * aw, second.data() + at(ax, ay + i), aw);
        for (size_t k = 0; k < second.size(); ++k)
            canvas[k] = (snapshot[k].a != 0 && second[k].a != 0) ? second[k] : Color32{0, 0, 0, 0};
    } else {
        for (int i = 0; i < ah; ++i)
            for (int j = 0; j < aw; ++j) {
                const Color32 a = add[static_cast<size_t>(i) * aw + j];
                const Color32 s = snapshot[at(ax + j, ay + i)];
                Color32 v = s;
                if (a.a != 0) v = s.a == 0 ? a : Color32{a.r, a.g, a.b, 0};
                canvas[at(ax + j, ay + i)] = v;
            }
    }
    out->Apply();
    return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Colour

bool TextureUtility::ColorsEqual(Color a, Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

TexturePtr TextureUtility::InvertTransparency(const Texture& _source) {
    return MapChannels(_source, InvertAlpha);
}
PixelArray TextureUtility::InvertTransparency(const PixelArray& _source) {
    return MapArray(_source, InvertAlpha);
}

TexturePtr TextureUtility::MakeColorTransparent(const Texture& _source, Color _color) {
    return MapTexture(_source, [&](Color p) { return ColorsEqual(p, _color) ? Color{p.r, p.g, p.b, 0} : p; });
}
PixelArray TextureUtility::MakeColorTransparent(const PixelArray& _source, Color _color) {
    return MapArray(_source, [&](Color p) { return ColorsEqual(p, _color) ? Color{p.r, p.g, p.b, 0} : p; });
}

PixelArray TextureUtility::ChangeHSB(const PixelArray& _source, float _hue, float _saturation, float _brightness) {
    return MapArray(_source, [&](Color p) { return ChangeHSBOf(p, _hue, _saturation, _brightness); });
}

TexturePtr TextureUtility::Contrast(const Texture& _source, float _contrast) {
    const Color m = AverageOf(_source);
    const float k = _contrast < 0 ? 0 : _contrast;
    return MapChannels(_source, [&](Color p) { return ContrastOf(p, m, k); });
}
PixelArray TextureUtility::Contrast(const PixelArray& _source, float _contrast) {
    const Color m = GetAverageColor(_source);
    const float k = _contrast < 0 ? 0 : _contrast;
    return MapArray(_source, [&](Color p) { return ContrastOf(p, m, k); });
}

TexturePtr TextureUtility::ColorDiapason(const Texture& _source, Color _colorStart, Color _colorEnd) {
    const float hs = HueOf(_colorStart), he = HueOf(_colorEnd);
    return MapTexture(_source, [&](Color p) {
        const float hp = HueOf(p);
        return (hs <= hp && hp <= he) ? p : GreyOf(p);
    });
}
PixelArray TextureUtility::ColorDiapason(const PixelArray& _source, Color _colorStart, Color _colorEnd) {
    const float hs = HueOf(_colorStart), he = HueOf(_colorEnd);
    return MapArray(_source, [&](Color p) {
        const float hp = HueOf(p);
        return (hs <= hp && hp <= he) ? p : GreyOf(p);
    });
}

TexturePtr TextureUtility::Colorize(const Texture& _source, Color _color, float _intensity) {
    const float k = _intensity < 0 ? 0 : _intensity;
    return MapChannels(_source, [&](Color p) { return ColorizeOf(p, _color, k); });
}
PixelArray TextureUtility::Colorize(const PixelArray& _source, Color _color, float _intensity) {
    const float k = _intensity < 0 ? 0 : _intensity;
    return MapArray(_source, [&](Color p) { return ColorizeOf(p, _color, k); });
}

namespace {
// Greys of a row, as many as whole vectors of V (32-bit lanes) cover; returns how many. The table of Grayscale holds
// (sum + 1) / 3 for every sum of r + g + b (checked over all 766), the nearest whole number to a third, and
// floor(x * 43691 / 2^17) is x / 3 for every x up to 767. Written once; each caller's processor features decide the
// instructions it becomes.
template <typename V>
[[gnu::always_inline]] inline int GreyLanes(const Color32* row, Color32* d, int n) {
    constexpr int kLanes = sizeof(V) / sizeof(Color32);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        V p;
        std::memcpy(&p, row + i, sizeof(V));
        const V sum = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) + 1;
        const V g = (sum * 43691) >> 17;
        const V out = g | (g << 8) | (g << 16) | (p & 0xFF000000u);
        std::memcpy(d + i, &out, sizeof(V));
    }
    return i;
}
using Lanes4 = uint32_t __attribute__((vector_size(16)));
using Lanes8 = uint32_t __attribute__((vector_size(32)));

int GreyRow(const Color32* row, Color32* d, int n) {
    return GreyLanes<Lanes4>(row, d, n);
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) int GreyRowWide(const Color32* row, Color32* d, int n) {
    const int i = GreyLanes<Lanes8>(row, d, n);
    return i + GreyLanes<Lanes4>(row + i, d + i, n - i);
}
#else
int GreyRowWide(const Color32* row, Color32* d, int n) {
    return GreyRow(row, d, n);
}
#endif
}  // namespace

TexturePtr TextureUtility::Grayscale(const Texture& _source) {
    // The grey of a stored pixel depends only on r + g + b: (r + g + b) / 3 never lies near a half, so float rounding
    // cannot move it to another byte, and a table over the 766 possible sums gives the very bytes the float path does.
    static const std::vector<uint8_t> kGrey = [] {
        std::vector<uint8_t> t(766);
        for (int sum = 0; sum < 766; ++sum) t[sum] = ToByte(static_cast<float>(sum) / 3.0f / 255.0f);
        return t;
    }();
    const int W = _source.width();
    const Color32* s = _source.data().data();
    return BuildRows<kWholeRow>(W, _source.height(), _source.name, [&](int y, int x, int n, Color32* d) {
        const Color32* row = s + static_cast<size_t>(y) * W + x;
        const int i = Cpu().avx2 ? GreyRowWide(row, d, n) : GreyRow(row, d, n);
        for (int k = i; k < n; ++k) {
            const uint8_t g = kGrey[row[k].r + row[k].g + row[k].b];
            d[k] = {g, g, g, row[k].a};
        }
    });
}
PixelArray TextureUtility::Grayscale(const PixelArray& _source) {
    return MapArray(_source, GreyOf);
}

TexturePtr TextureUtility::Negative(const Texture& _source) {
    const Color m = AverageOf(_source);
    return MapChannels(_source, [&](Color p) { return NegativeOf(p, m); });
}
PixelArray TextureUtility::Negative(const PixelArray& _source) {
    const Color m = GetAverageColor(_source);
    return MapArray(_source, [&](Color p) { return NegativeOf(p, m); });
}

TexturePtr TextureUtility::Stroke(const Texture& _source, int _thickness, Color _color, BlendMode _blendMode) {
    const int W = _source.width(), H = _source.height();
    PixelArray P = ReadPixels(_source);
    auto px = [&](int x, int y) -> Color& { return P[static_cast<size_t>(y) * W + x]; };
    // The scan blends in place, column by column, so later tests read what has been blended so far.
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            for (int l = 0; l < _thickness; ++l) {
                if (!(px(x, y).a > 0.01f)) continue;
                const bool edge = (x + l < W && px(x + l, y).a < 0.01f) || (x - l >= 0 && px(x - l, y).a < 0.01f) ||
                                  (y + l < H && px(x, y + l).a < 0.01f) || (y - l >= 0 && px(x, y - l).a < 0.01f) ||
                                  x == l || y == l || x + l + 1 == W || y + l + 1 == H;
                if (edge) px(x, y) = BlendColors(px(x, y), _color, _blendMode);
            }
    auto out = NewTexture(W, H, _source.name);
    WritePixels(*out, P);
    return out;
}

Color TextureUtility::GetAverageColor(const PixelArray& _pixels) {
    // Summed in double: a float sum of millions of pixels drifts visibly.
    double r = 0, g = 0, b = 0, a = 0;
    for (const Color& c : _pixels) {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
    }
    const double n = static_cast<double>(_pixels.size());
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n), static_cast<float>(a / n)};
}

Color TextureUtility::BlendColors(Color _color1, Color _color2, BlendMode _blendMode) {
    switch (_blendMode) {
        case BlendMode::Normal:
            return _color2;
        case BlendMode::Additive:
            return _color1 + _color2;
        case BlendMode::Subtraction:
            return _color1 - _color2;
        case BlendMode::Multiply:
            return _color1 * _color2;
        case BlendMode::Subdivide:
            return {_color1.r / _color2.r, _color1.g / _color2.g, _color1.b / _color2.b, _color1.a / _color2.a};
        case BlendMode::MaskAlpha:
            return {_color1.r, _color1.g, _color1.b, _color2.a};
    }
    return _color1;
}

engine::Vector4 TextureUtility::ColorToHSBA(Color _color) {
    const float r = _color.r, g = _color.g, b = _color.b;
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    float hue;
    if (mx == r) {
        if (g >= b)
            hue = d == 0 ? 0.0f : 60.0f * (g - b) / d;
        else
            hue = 60.0f * (g - b) / d + 360.0f;
    } else if (mx == g) {
        hue = 60.0f * (b - r) / d + 120.0f;
    } else {
        hue = 60.0f * (r - g) / d + 240.0f;
    }
    const float sat = mx == 0 ? 0.0f : 1.0f - mn / mx;
    return {hue / 360.0f, sat, mx, _color.a};
}

Color TextureUtility::HSBAtoColor(engine::Vector4 hsba) {
    const float h = hsba.x, s = hsba.y, v = hsba.z, a = hsba.w;
    if (s <= 0) return {v, v, v, a};
    const float h6 = h * 360.0f / 60.0f;
    const float i = std::floor(h6);
    const float f = h6 - i;
    const float P = v * (1 - s), Q = v * (1 - s * f), T = v * (1 - s * (1 - f));
    if (i == 1) return {Q, v, P, a};
    if (i == 2) return {P, v, T, a};
    if (i == 3) return {P, Q, v, a};
    if (i == 4) return {T, P, v, a};
    if (i == 5) return {v, P, Q, a};
    return {v, T, P, a};
}

}  // namespace game
