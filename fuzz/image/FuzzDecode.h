#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/io/image/ImageCodec.h"

// Whatever the bytes, a decoder either refuses them with a reason or hands back a texture that fits its size; asked
// to reduce, the texture fits the side it was given, keeping the shape of the picture the full decode returns.
inline void FuzzOneDecoder(const engine::ImageCodec& codec, const uint8_t* data, size_t size) {
    auto check = [](const engine::ImageDecodeResult& r, int fitSide) {
        if (!r.texture) {
            if (r.error.empty()) std::abort();
            return;
        }
        const auto& t = *r.texture;
        const int side = fitSide > 0 ? fitSide : engine::ImageLimits::kMaxSide;
        if (t.width() <= 0 || t.height() <= 0 || t.width() > side || t.height() > side ||
            t.data().size() != static_cast<size_t>(t.width()) * t.height() || !r.error.empty())
            std::abort();
    };
    const auto whole = codec.Decode({data, size});
    check(whole, 0);
    // A small side, so that nearly every picture that decodes also goes through the reducing paths.
    const int fitSide = 1 + static_cast<int>(size % 13);
    const auto reduced = codec.Decode({data, size}, {fitSide});
    check(reduced, fitSide);
    if (whole.texture && reduced.texture) {
        const int w = whole.texture->width(), h = whole.texture->height();
        const bool fits = w <= fitSide && h <= fitSide;
        if (fits && (reduced.texture->width() != w || reduced.texture->height() != h)) std::abort();
        if (!fits && std::max(reduced.texture->width(), reduced.texture->height()) != fitSide) std::abort();
    }
}
