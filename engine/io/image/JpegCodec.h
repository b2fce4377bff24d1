#pragma once
#include "engine/io/image/ImageCodec.h"

namespace engine {

// JPEG through libjpeg-turbo, decoded straight to RGBA8. Grey, YCbCr and RGB files are read; CMYK is refused.
class JpegCodec : public ImageCodec {
public:
    const char* name() const override { return "JPEG"; }
    bool Recognizes(std::span<const uint8_t> bytes) const override;
    using ImageCodec::Decode;
    ImageDecodeResult Decode(std::span<const uint8_t> bytes, const DecodeOptions& options) const override;
};

}  // namespace engine
