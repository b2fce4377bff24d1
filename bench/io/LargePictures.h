#pragma once
// The large pictures the picture benchmarks read: 8192 x 8192 photographs' stand-ins, written once into the system's
// temporary folder and reused by later runs. Smooth gradients with fine detail, so that the files compress like
// photographs rather than like a flat colour.
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/io/image/ImageCodec.h"

namespace largepictures {

constexpr int kSide = 8192;

inline uint8_t Channel(int x, int y, int c) {
    const unsigned h =
        (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u) ^ (c * 83492791u);
    const int detail = static_cast<int>((h >> 13) & 7);  // a little grain
    const int wave = c == 0 ? x / 32 : c == 1 ? y / 32 : (x + y) / 64;
    return static_cast<uint8_t>((wave + detail) & 255);
}

inline std::filesystem::path Folder() {
    auto dir = std::filesystem::temp_directory_path() / "dv-bench-pictures";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void Write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// assets-like PNG of kSide x kSide, RGBA.
inline std::filesystem::path Png() {
    const auto path = Folder() / "large.png";
    if (std::filesystem::exists(path)) return path;
    engine::PixelBuffer pixels(static_cast<size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels[static_cast<size_t>(y) * kSide + x] = {Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2), 255};
    engine::Texture t(kSide, kSide, std::move(pixels));
    Write(path, engine::ImageCodec::EncodePng(t).bytes);
    return path;
}

// A baseline JPEG of kSide x kSide at quality 90, as cameras write them.
inline std::filesystem::path Jpeg() {
    const auto path = Folder() / "large.jpg";
    if (std::filesystem::exists(path)) return path;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = kSide;
    c.image_height = kSide;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(kSide) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < kSide; ++x)
            for (int k = 0; k < 3; ++k) row[static_cast<size_t>(x) * 3 + k] = Channel(x, y, k);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Write(path, std::vector<uint8_t>(mem, mem + size));
    free(mem);
    return path;
}

}  // namespace largepictures
