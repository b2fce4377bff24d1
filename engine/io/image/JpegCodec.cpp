#include "engine/io/image/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <new>

// jpeglib.h expects stdio's FILE to be declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace engine {

namespace {

// libjpeg reports errors through a callback that must not return; we jump back to the decoder's setjmp.
// Plain data only, so that the jump skips no destructor.
struct JpegErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64] = {};
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (err->message[0] == 0) (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
    // A premature end of data is only a warning to libjpeg (it pads with grey); to us it is a truncated file.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "the file is truncated");
        longjmp(err->jump, 1);
    }
}

void SilentOutput(j_common_ptr) {}

bool ReadJpeg(jpeg_decompress_struct* cinfo, JpegErrors* err, const uint8_t* data, size_t size,
              PixelBuffer* pixels, int* outW, int* outH) {
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    const uint64_t w = cinfo->image_width, h = cinfo->image_height;
    {
        // Scoped so that no string is alive when libjpeg may jump back to the setjmp above.
        std::string refusal = ImageLimits::Check("JPEG", w, h);
        if (!refusal.empty()) {
            std::snprintf(err->message, sizeof err->message, "%s", refusal.c_str());
            return false;
        }
    }
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        std::snprintf(err->message, sizeof err->message, "CMYK JPEG files are not supported");
        return false;
    }
    // Progressive files keep all coefficients in memory; hold them to the same budget as the pixels.
    cinfo->mem->max_memory_to_use = static_cast<long>(ImageLimits::kMaxDecodedBytes);
    cinfo->out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4 || cinfo->output_width != w || cinfo->output_height != h) {
        std::snprintf(err->message, sizeof err->message, "unexpected JPEG output layout");
        return false;
    }
    pixels->resize(size_t(w) * h);
    while (cinfo->output_scanline < cinfo->output_height) {
        // Textures keep row 0 at the bottom; JPEG starts at the top.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels->data() + size_t(h - 1 - cinfo->output_scanline) * w);
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    *outW = static_cast<int>(w);
    *outH = static_cast<int>(h);
    return true;
}

}  // namespace

bool JpegCodec::Recognizes(std::span<const uint8_t> bytes) const {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

ImageDecodeResult JpegCodec::Decode(std::span<const uint8_t> bytes) const {
    ImageDecodeResult result;
    if (!Recognizes(bytes)) {
        result.error = "picture refused: not a JPEG file";
        return result;
    }
    jpeg_decompress_struct cinfo{};
    JpegErrors err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    err.base.emit_message = OnJpegMessage;
    err.base.output_message = SilentOutput;
    PixelBuffer pixels;
    int w = 0, h = 0;
    bool ok = false;
    try {
        ok = ReadJpeg(&cinfo, &err, bytes.data(), bytes.size(), &pixels, &w, &h);
    } catch (const std::bad_alloc&) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        result.error = std::string("picture refused: ") + (err.message[0] ? err.message : "corrupt JPEG data");
        return result;
    }
    auto tex = std::make_shared<Texture>(w, h, std::move(pixels));
    tex->Apply();
    result.texture = std::move(tex);
    return result;
}

}  // namespace engine
