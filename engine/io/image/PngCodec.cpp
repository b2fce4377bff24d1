#include "engine/io/image/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace engine {

static_assert(sizeof(Color32) == 4, "texture pixels are read and written as packed RGBA bytes");

namespace {

// Everything libpng's callbacks touch. Plain data only: libpng leaves its frames (and ours) by longjmp, which
// must never skip a destructor.
struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<uint8_t>* out = nullptr;
    char error[200] = {};
};

void CopyMessage(PngIo* io, const char* msg) {
    if (io && io->error[0] == 0) std::snprintf(io->error, sizeof io->error, "%s", msg ? msg : "unknown error");
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp msg) {
    CopyMessage(static_cast<PngIo*>(png_get_error_ptr(png)), msg);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // ancillary trouble (a bad text chunk) does not spoil a picture

void ReadFromMemory(png_structp png, png_bytep dst, png_size_t n) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (n > io->size - io->pos) png_error(png, "the file is truncated");
    std::memcpy(dst, io->data + io->pos, n);
    io->pos += n;
}

void WriteToMemory(png_structp png, png_bytep src, png_size_t n) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        io->out->insert(io->out->end(), src, src + n);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Deflate cannot expand data by more than about 1032 times, so a header whose raw pixel data could not come out of
// the bytes we hold belongs to a truncated file: refuse it before allocating its pixels.
constexpr uint64_t kMaxInflateRatio = 1100;

// The setjmp lives in a function without objects that have destructors. Returns false with io->error set.
bool ReadPng(png_structp png, png_infop info, PngIo* io, PixelBuffer* pixels, std::vector<png_bytep>* rows,
             png_uint_32* outW, png_uint_32* outH) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, io, ReadFromMemory);
    png_set_user_limits(png, ImageLimits::kMaxSide, ImageLimits::kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);  // text and profile chunks, not pixels
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    {
        // Scoped so that no string is alive when libpng may jump back to the setjmp above.
        std::string refusal = ImageLimits::Check("PNG", w, h);
        if (!refusal.empty()) {
            CopyMessage(io, refusal.c_str());
            return false;
        }
    }
    uint64_t rawBits = uint64_t(w) * h * uint64_t(depth) * png_get_channels(png, info);
    if (rawBits / 8 > uint64_t(io->size) * kMaxInflateRatio) {
        CopyMessage(io, "the file is truncated: too short for the size its header claims");
        return false;
    }

    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        CopyMessage(io, "unsupported PNG pixel layout");
        return false;
    }

    pixels->resize(size_t(w) * h);
    rows->resize(h);
    // Textures keep row 0 at the bottom; PNG starts at the top.
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(pixels->data() + size_t(h - 1 - y) * w);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    *outW = w;
    *outH = h;
    return true;
}

bool WritePng(png_structp png, png_infop info, PngIo* io, const Texture* tex, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, io, WriteToMemory, FlushNothing);
    const png_uint_32 w = tex->width(), h = tex->height();
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    rows->resize(h);
    auto* base = const_cast<Color32*>(tex->data().data());
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = reinterpret_cast<png_bytep>(base + size_t(h - 1 - y) * w);
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool PngCodec::Recognizes(std::span<const uint8_t> bytes) const {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

ImageDecodeResult PngCodec::Decode(std::span<const uint8_t> bytes) const {
    ImageDecodeResult result;
    if (!Recognizes(bytes)) {
        result.error = "picture refused: not a PNG file";
        return result;
    }
    // The header chunk is checked by hand first, so that an absurd claim gets our own plain sentence.
    if (bytes.size() < 33) {
        result.error = "picture refused: the file is truncated";
        return result;
    }
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        result.error = "picture refused: PNG file without a header chunk";
        return result;
    }
    auto be32 = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    if (std::string refusal = ImageLimits::Check("PNG", be32(16), be32(20)); !refusal.empty()) {
        result.error = "picture refused: " + refusal;
        return result;
    }
    PngIo io;
    io.data = bytes.data();
    io.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result.error = "picture refused: PNG reader could not start";
        return result;
    }
    PixelBuffer pixels;
    std::vector<png_bytep> rows;
    png_uint_32 w = 0, h = 0;
    bool ok = false;
    try {
        ok = ReadPng(png, info, &io, &pixels, &rows, &w, &h);
    } catch (const std::bad_alloc&) {
        CopyMessage(&io, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        result.error = std::string("picture refused: ") + io.error;
        return result;
    }
    auto tex = std::make_shared<Texture>(int(w), int(h), std::move(pixels));
    tex->Apply();
    result.texture = std::move(tex);
    return result;
}

ImageEncodeResult PngCodec::Encode(const Texture& texture) const {
    ImageEncodeResult result;
    if (texture.width() <= 0 || texture.height() <= 0) {
        result.error = "an empty texture cannot be written as PNG";
        return result;
    }
    PngIo io;
    io.out = &result.bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        result.error = "PNG writer could not start";
        return result;
    }
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = WritePng(png, info, &io, &texture, &rows);
    } catch (const std::bad_alloc&) {
        CopyMessage(&io, "out of memory");
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        result.bytes.clear();
        result.error = std::string("PNG encoding failed: ") + io.error;
    }
    return result;
}

}  // namespace engine
