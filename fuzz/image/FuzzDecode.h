#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/io/image/ImageCodec.h"

// Whatever the bytes, a decoder either refuses them with a reason or hands back a texture that fits its size.
inline void FuzzOneDecoder(const engine::ImageCodec& codec, const uint8_t* data, size_t size) {
    auto r = codec.Decode({data, size});
    if (r.texture) {
        const auto& t = *r.texture;
        if (t.width() <= 0 || t.height() <= 0 || t.width() > engine::ImageLimits::kMaxSide ||
            t.height() > engine::ImageLimits::kMaxSide ||
            t.data().size() != static_cast<size_t>(t.width()) * t.height() || !r.error.empty())
            std::abort();
    } else if (r.error.empty()) {
        std::abort();
    }
}
