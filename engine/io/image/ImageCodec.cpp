/*
 * Chooses a picture codec by the data's signature and holds the checks and defaults the codecs
 * share. DecodeAny asks For, which walks the list from All, and passes the bytes to the first
 * match. Failures come back as a sentence in the result.
 */
#include "engine/io/image/ImageCodec.h"

#include "engine/io/image/JpegCodec.h"
#include "engine/io/image/PngCodec.h"

namespace engine {

// The sides are checked before the product: with both at most 16384 the multiplication cannot
// overflow. 16384 x 4096 is exactly 256 MiB and passes; one more row is refused.
std::string ImageLimits::Check(const char* format, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0)
        return std::string(format) + " header claims an empty picture (" + std::to_string(width) + " x " +
               std::to_string(height) + ")";
    if (width > static_cast<uint64_t>(kMaxSide) || height > static_cast<uint64_t>(kMaxSide))
        return std::string(format) + " header claims " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels; at most " + std::to_string(kMaxSide) + " on a side are accepted";
    if (width * height * 4 > kMaxDecodedBytes)
        return std::string(format) + " header claims " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than " + std::to_string(kMaxDecodedBytes >> 20) + " MiB decoded";
    return {};
}

// Stands in for formats that only decode; a codec that can encode overrides it together with
// canEncode.
ImageEncodeResult ImageCodec::Encode(const Texture&) const {
    ImageEncodeResult r;
    r.error = std::string(name()) + " encoding is not supported";
    return r;
}

// The codecs are built on the first call and shared from then on; callers do not own the pointers.
const std::vector<const ImageCodec*>& ImageCodec::All() {
    static const PngCodec png;
    static const JpegCodec jpeg;
    static const std::vector<const ImageCodec*> all{&png, &jpeg};
    return all;
}

const ImageCodec* ImageCodec::For(std::span<const uint8_t> bytes) {
    for (const ImageCodec* c : All())
        if (c->Recognizes(bytes)) return c;
    return nullptr;
}

ImageDecodeResult ImageCodec::DecodeAny(std::span<const uint8_t> bytes, const DecodeOptions& options) {
    ImageDecodeResult r;
    if (bytes.empty()) {
        r.error = "picture refused: the data is empty";
        return r;
    }
    const ImageCodec* codec = For(bytes);
    if (!codec) {
        r.error = "picture refused: not a PNG or JPEG file";
        return r;
    }
    return codec->Decode(bytes, options);
}

ImageEncodeResult ImageCodec::EncodePng(const Texture& texture) {
    // Relies on PNG being first in All, so that order must not change.
    return All().front()->Encode(texture);
}

}  // namespace engine
