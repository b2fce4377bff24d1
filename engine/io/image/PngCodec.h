#pragma once
#include "engine/io/image/ImageCodec.h"

namespace engine {

// PNG through libpng: every colour type and bit depth is read as RGBA8; written as 8-bit RGBA.
class PngCodec : public ImageCodec {
public:
    const char* name() const override { return "PNG"; }
    bool Recognizes(std::span<const uint8_t> bytes) const override;
    using ImageCodec::Decode;
    ImageDecodeResult Decode(std::span<const uint8_t> bytes, const DecodeOptions& options) const override;
    bool canEncode() const override { return true; }
    ImageEncodeResult Encode(const Texture& texture) const override;
};

}  // namespace engine
