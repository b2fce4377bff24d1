#include "engine/io/image/PngCodec.h"

#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "engine/io/image/RowReducer.h"

namespace engine {

static_assert(sizeof(Color32) == 4, "texture pixels are read and written as packed RGBA bytes");

namespace {

// What libpng's own allocations may add up to while reading one file: its row buffers, zlib's window and one
// chunk of at most ImageLimits::kMaxChunkBytes. Far more than any honest file needs.
constexpr uint64_t kLibraryBudget = 32ull << 20;

// Everything libpng's callbacks touch. Plain data only: libpng leaves its frames (and ours) by longjmp, which
// must never skip a destructor.
struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<uint8_t>* out = nullptr;
    uint64_t held = 0;    // bytes libpng holds through Allocate
    uint64_t budget = 0;  // 0: none (writing our own pictures)
    bool overBudget = false;
    char error[200] = {};
};

void CopyMessage(PngIo* io, const char* msg) {
    if (io && io->error[0] == 0) std::snprintf(io->error, sizeof io->error, "%s", msg ? msg : "unknown error");
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp msg) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    if (io && io->overBudget)
        CopyMessage(io, "the file needs more memory to read than a picture may take");
    else
        CopyMessage(io, msg);
    png_longjmp(png, 1);
}

// libpng only warns when a chunk breaks a limit we set (and then goes on, having allocated what the chunk asked
// for); a limit that holds ends the decode. Other ancillary trouble (a bad text chunk) does not spoil a picture.
bool IsLimitMessage(const char* msg) {
    std::string m = msg ? msg : "";
    for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"memory", "limit", "too large", "cache", "too many", "exceed"})
        if (m.find(word) != std::string::npos) return true;
    return false;
}

void OnPngWarning(png_structp png, png_const_charp msg) {
    if (IsLimitMessage(msg)) png_error(png, msg);
}

// libpng's allocations, counted against the decode's budget; each block carries its size in front.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

png_voidp Allocate(png_structp png, png_alloc_size_t n) {
    auto* io = static_cast<PngIo*>(png_get_mem_ptr(png));
    if (io->budget && io->held + n > io->budget) {
        io->overBudget = true;
        return nullptr;  // libpng turns this into an error
    }
    void* block = std::malloc(n + kBlockHeader);
    if (!block) return nullptr;
    *static_cast<size_t*>(block) = n;
    io->held += n;
    return static_cast<char*>(block) + kBlockHeader;
}

void Release(png_structp png, png_voidp p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kBlockHeader;
    if (auto* io = static_cast<PngIo*>(png_get_mem_ptr(png))) io->held -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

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

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the chunk list before libpng reads it: a chunk that claims more bytes than the file holds belongs to a
// truncated or forged file, and only the pixel data may be larger than a chunk's limit. libpng itself would take
// a claimed length at its word and allocate it. Empty when the list is sound.
std::string CheckChunks(std::span<const uint8_t> bytes) {
    size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const uint32_t length = Be32(bytes.data() + pos);
        char type[5] = {};
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(bytes[pos + 4 + i]);
            type[i] = std::isalpha(static_cast<unsigned char>(c)) ? c : '?';
        }
        const std::string named = std::string("a \"") + type + "\" chunk";
        if (length > bytes.size() - pos - 12)
            return "the file is truncated: " + named + " claims " + std::to_string(length) +
                   " bytes, more than the file holds";
        if (std::memcmp(type, "IDAT", 4) != 0 && length > ImageLimits::kMaxChunkBytes)
            return named + " of " + std::to_string(length) + " bytes is larger than the " +
                   std::to_string(ImageLimits::kMaxChunkBytes >> 20) + " MiB a chunk may take";
        if (std::memcmp(type, "IEND", 4) == 0) break;
        pos += 12 + length;
    }
    return {};
}

// Ancillary chunks that do not change the pixels we produce: skipped unread, so that none of libpng's code for
// them runs on outside data.
constexpr png_byte kIgnoredChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
    "sRGB\0sTER\0tEXt\0tIME\0zTXt";

// Deflate cannot expand data by more than about 1032 times, so a header whose raw pixel data could not come out of
// the bytes we hold belongs to a truncated file: refuse it before allocating its pixels.
constexpr uint64_t kMaxInflateRatio = 1100;

// Where ReadPng puts the pixels: owned by the caller, so that no object with a destructor lives in ReadPng's frame.
struct PngTarget {
    PixelBuffer pixels;            // the texture's pixels, at its final size
    std::vector<png_bytep> rows;   // row pointers for libpng's whole-picture read
    std::vector<uint8_t> scratch;  // one input row, or the whole input picture when it is interlaced and reduced
    std::optional<RowReducer> reducer;
    int width = 0, height = 0;
};

// The setjmp lives in a function without objects that have destructors. Returns false with io->error set.
bool ReadPng(png_structp png, png_infop info, PngIo* io, int fitSide, PngTarget* t) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, io, ReadFromMemory);
    png_set_user_limits(png, ImageLimits::kMaxSide, ImageLimits::kMaxSide);
    png_set_chunk_malloc_max(png, ImageLimits::kMaxChunkBytes);
    png_set_chunk_cache_max(png, 128);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, sizeof kIgnoredChunks / 5);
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
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        CopyMessage(io, "unsupported PNG pixel layout");
        return false;
    }

    int outW = 0, outH = 0;
    RowReducer::FitSize(int(w), int(h), fitSide, outW, outH);
    t->pixels.resize(size_t(outW) * outH);
    if (outW == int(w) && outH == int(h)) {
        t->rows.resize(h);
        // Textures keep row 0 at the bottom; PNG starts at the top.
        for (png_uint_32 y = 0; y < h; ++y)
            t->rows[y] = reinterpret_cast<png_bytep>(t->pixels.data() + size_t(h - 1 - y) * w);
        png_read_image(png, t->rows.data());
    } else if (passes == 1) {
        // Row by row through the reducer: the full-size picture is never held.
        t->scratch.resize(size_t(w) * 4);
        t->reducer.emplace(int(w), int(h), outW, outH, t->pixels.data());
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, t->scratch.data(), nullptr);
            t->reducer->Push(t->scratch.data());
        }
    } else {
        // The passes of an interlaced file fill the whole picture before any row is final.
        if (uint64_t(w) * h * 4 + t->pixels.size() * 4 > ImageLimits::kDecodeBudget) {
            CopyMessage(io, "an interlaced file this large needs more memory to read than a picture may take");
            return false;
        }
        t->scratch.resize(size_t(w) * h * 4);
        t->rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) t->rows[y] = t->scratch.data() + size_t(y) * w * 4;
        png_read_image(png, t->rows.data());
        t->reducer.emplace(int(w), int(h), outW, outH, t->pixels.data());
        for (png_uint_32 y = 0; y < h; ++y) t->reducer->Push(t->rows[y]);
    }
    png_read_end(png, nullptr);
    t->width = outW;
    t->height = outH;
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

ImageDecodeResult PngCodec::Decode(std::span<const uint8_t> bytes, const DecodeOptions& options) const {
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
    if (std::string refusal = ImageLimits::Check("PNG", Be32(bytes.data() + 16), Be32(bytes.data() + 20));
        !refusal.empty()) {
        result.error = "picture refused: " + refusal;
        return result;
    }
    if (std::string refusal = CheckChunks(bytes); !refusal.empty()) {
        result.error = "picture refused: " + refusal;
        return result;
    }
    PngIo io;
    io.data = bytes.data();
    io.size = bytes.size();
    io.budget = kLibraryBudget;
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &io, OnPngError, OnPngWarning, &io, Allocate, Release);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result.error = "picture refused: PNG reader could not start";
        return result;
    }
    PngTarget target;
    bool ok = false;
    try {
        ok = ReadPng(png, info, &io, options.fitSide, &target);
    } catch (const std::bad_alloc&) {
        CopyMessage(&io, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        result.error = std::string("picture refused: ") + io.error;
        return result;
    }
    auto tex = std::make_shared<Texture>(target.width, target.height, std::move(target.pixels));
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
