#include <cstdio>

// jpeglib.h expects stdio's FILE to be declared first.
#include <jpeglib.h>

#include <csetjmp>

#include "engine/io/image/JpegCodec.h"
#include "fuzz/image/FuzzDecode.h"

namespace {

struct Jump {
    jpeg_error_mgr base;
    jmp_buf jump;
};

[[noreturn]] void Leave(j_common_ptr c) {
    longjmp(reinterpret_cast<Jump*>(c->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}

// The pixels a header claims, 0 when it does not read. The decoder refuses claims past its limits at once; claims
// between 65,536 pixels and the limits are decoded in full (a progressive file zeroes all its coefficients first),
// which costs milliseconds and finds nothing that a smaller picture would not: skipped, as libjpeg-turbo's own
// fuzzers do, so that a run reaches millions of inputs.
uint64_t ClaimedPixels(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo{};
    Jump err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = Leave;
    err.base.emit_message = Quiet;
    uint64_t pixels = 0;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        jpeg_read_header(&cinfo, TRUE);
        pixels = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
    }
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const engine::JpegCodec codec;
    const uint64_t pixels = ClaimedPixels(data, size);
    const uint64_t limit = engine::ImageLimits::kMaxDecodedBytes / 4;
    if (pixels > (1u << 16) && pixels <= limit) return 0;
    FuzzOneDecoder(codec, data, size);
    return 0;
}
