#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"

namespace engine {

// What a decoder hands back: a texture, or none and a sentence saying why.
struct ImageDecodeResult {
    std::shared_ptr<Texture> texture;
    std::string error;
    explicit operator bool() const { return texture != nullptr; }
};

struct ImageEncodeResult {
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Limits for pictures from outside. A header that claims more is refused before the pixels are allocated.
struct ImageLimits {
    static constexpr int kMaxSide = 16384;
    static constexpr uint64_t kMaxDecodedBytes = 256ull * 1024 * 1024;  // RGBA8
    // The memory budget of one decode besides the file and the picture it returns: the decoder library's own
    // allocations (libjpeg's coefficient store for a progressive file, libpng's chunk buffers) and our own rows, or
    // the whole picture where it cannot come row by row (an interlaced PNG that is reduced). More is refused.
    static constexpr uint64_t kDecodeBudget = kMaxDecodedBytes + 16ull * 1024 * 1024;
    // What a single chunk of a PNG file may take besides the pixel data (text, profiles).
    static constexpr uint32_t kMaxChunkBytes = 8u << 20;
    // The sentence for a header's claimed size, or empty when it is within the limits.
    static std::string Check(const char* format, uint64_t width, uint64_t height);
};

// How a picture is decoded.
struct DecodeOptions {
    // A picture with a side longer than this is reduced while it is decoded, keeping its shape, so that its
    // longer side is this long (JPEG through the decoder's own scaling, PNG row by row): the full-size pixels are
    // never held. 0 keeps every picture at its own size.
    int fitSide = 0;
};

// One file format. Decoders produce RGBA8 textures with row 0 at the bottom, as textures keep them.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    virtual const char* name() const = 0;
    // True when the bytes start with this format's signature.
    virtual bool Recognizes(std::span<const uint8_t> bytes) const = 0;
    virtual ImageDecodeResult Decode(std::span<const uint8_t> bytes, const DecodeOptions& options) const = 0;
    ImageDecodeResult Decode(std::span<const uint8_t> bytes) const { return Decode(bytes, DecodeOptions{}); }
    virtual bool canEncode() const { return false; }
    virtual ImageEncodeResult Encode(const Texture& texture) const;

    // The codecs the engine knows, PNG first.
    static const std::vector<const ImageCodec*>& All();
    // The codec whose signature the bytes carry, or null.
    static const ImageCodec* For(std::span<const uint8_t> bytes);
    // Picks the codec by signature; empty or unknown data is refused with an error.
    static ImageDecodeResult DecodeAny(std::span<const uint8_t> bytes, const DecodeOptions& options = {});
    static ImageEncodeResult EncodePng(const Texture& texture);
};

}  // namespace engine
