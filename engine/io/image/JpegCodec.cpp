#include "engine/io/image/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

// jpeglib.h expects stdio's FILE to be declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/io/image/RowReducer.h"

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

// Where ReadJpeg puts the pixels: owned by the caller, so that no object with a destructor lives in ReadJpeg's frame.
struct JpegTarget {
    PixelBuffer pixels;            // the texture's pixels, at its final size
    std::vector<uint8_t> scratch;  // one decoded row when it still goes through the reducer
    std::optional<RowReducer> reducer;
    int width = 0, height = 0;
};

// The decoder's scaling works in eighths: the smallest that still gives at least `outW` x `outH`, so that what
// is left for the reducer is less than one eighth of the work.
unsigned ScaleEighths(uint64_t w, uint64_t h, int outW, int outH) {
    for (unsigned n = 1; n < 8; ++n)
        if ((w * n + 7) / 8 >= uint64_t(outW) && (h * n + 7) / 8 >= uint64_t(outH)) return n;
    return 8;
}

bool ReadJpeg(jpeg_decompress_struct* cinfo, JpegErrors* err, const uint8_t* data, size_t size, int fitSide,
              JpegTarget* t) {
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(cinfo);
    // Every pool of the decoder (a progressive file keeps all its coefficients) is held to the decode's budget.
    cinfo->mem->max_memory_to_use = static_cast<long>(ImageLimits::kDecodeBudget);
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
    cinfo->out_color_space = JCS_EXT_RGBA;
    int outW = 0, outH = 0;
    RowReducer::FitSize(int(w), int(h), fitSide, outW, outH);
    if (outW != int(w) || outH != int(h)) {
        cinfo->scale_num = ScaleEighths(w, h, outW, outH);
        cinfo->scale_denom = 8;
    }
    jpeg_calc_output_dimensions(cinfo);
    const uint64_t sw = cinfo->output_width, sh = cinfo->output_height;
    if (cinfo->output_components != 4 || sw < uint64_t(outW) || sh < uint64_t(outH) || sw > w || sh > h) {
        std::snprintf(err->message, sizeof err->message, "unexpected JPEG output layout");
        return false;
    }
    t->pixels.resize(size_t(outW) * outH);
    const bool direct = sw == uint64_t(outW) && sh == uint64_t(outH);
    if (!direct) {
        t->scratch.resize(size_t(sw) * 4);
        t->reducer.emplace(int(sw), int(sh), outW, outH, t->pixels.data());
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != sw || cinfo->output_height != sh) {
        std::snprintf(err->message, sizeof err->message, "unexpected JPEG output layout");
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        if (direct) {
            // Textures keep row 0 at the bottom; JPEG starts at the top.
            JSAMPROW row = reinterpret_cast<JSAMPROW>(t->pixels.data() + size_t(sh - 1 - cinfo->output_scanline) * sw);
            jpeg_read_scanlines(cinfo, &row, 1);
        } else {
            JSAMPROW row = t->scratch.data();
            if (jpeg_read_scanlines(cinfo, &row, 1) == 1) t->reducer->Push(t->scratch.data());
        }
    }
    jpeg_finish_decompress(cinfo);
    t->width = outW;
    t->height = outH;
    return true;
}

}  // namespace

bool JpegCodec::Recognizes(std::span<const uint8_t> bytes) const {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

ImageDecodeResult JpegCodec::Decode(std::span<const uint8_t> bytes, const DecodeOptions& options) const {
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
    JpegTarget target;
    bool ok = false;
    try {
        ok = ReadJpeg(&cinfo, &err, bytes.data(), bytes.size(), options.fitSide, &target);
    } catch (const std::bad_alloc&) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        result.error = std::string("picture refused: ") + (err.message[0] ? err.message : "corrupt JPEG data");
        return result;
    }
    auto tex = std::make_shared<Texture>(target.width, target.height, std::move(target.pixels));
    tex->Apply();
    result.texture = std::move(tex);
    return result;
}

}  // namespace engine
