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
    // The sentence for a header's claimed size, or empty when it is within the limits.
    static std::string Check(const char* format, uint64_t width, uint64_t height);
};

// One file format. Decoders produce RGBA8 textures with row 0 at the bottom, as textures keep them.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    virtual const char* name() const = 0;
    // True when the bytes start with this format's signature.
    virtual bool Recognizes(std::span<const uint8_t> bytes) const = 0;
    virtual ImageDecodeResult Decode(std::span<const uint8_t> bytes) const = 0;
    virtual bool canEncode() const { return false; }
    virtual ImageEncodeResult Encode(const Texture& texture) const;

    // The codecs the engine knows, PNG first.
    static const std::vector<const ImageCodec*>& All();
    // The codec whose signature the bytes carry, or null.
    static const ImageCodec* For(std::span<const uint8_t> bytes);
    // Picks the codec by signature; empty or unknown data is refused with an error.
    static ImageDecodeResult DecodeAny(std::span<const uint8_t> bytes);
    static ImageEncodeResult EncodePng(const Texture& texture);
};

}  // namespace engine
