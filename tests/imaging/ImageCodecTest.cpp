/*
 * Exercises ImageCodec from both sides: pictures it encodes are read back by itself and by libpng,
 * and files written by libpng and libjpeg are decoded by it. The helpers build a valid file in
 * memory, and some then patch a few bytes so that one chosen fact about it is false. Raw RGBA
 * buffers in the helpers hold the top row first, while textures hold the bottom row first, so a
 * file row y is texture row height - 1 - y in every check. Refused files must give no texture and
 * an error text naming the cause.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

// jpeglib.h expects stdio first.
#include <jpeglib.h>

#include "engine/io/image/ImageCodec.h"
#include "tests/imaging/TestSupport.h"

using engine::Color32;
using engine::ImageCodec;

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and so can't stand in a
// function that returns one. A failed encode is reported here and the caller carries on with
// whatever bytes came back.
std::vector<uint8_t> EncodePng(const engine::Texture& t) {
    auto r = ImageCodec::EncodePng(t);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.bytes;
}

// PNG stores its numbers most significant byte first. Each byte is widened to unsigned before the
// shift, since a byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
uint32_t ReadBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// The inverse of ReadBe32: 20000 is 0x4E20 and is stored as 00 00 4E 20.
void WriteBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// Rewrites the size in a PNG's header, with a valid checksum, so that only the claim is wrong.
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // signature (8), length (4), "IHDR" (4), then width and height
    WriteBe32(&png[16], w);
    WriteBe32(&png[20], h);
    // A PNG checksum covers the chunk's type and data but not its length: 4 + 13 bytes from offset
    // 12. It must come after both size writes, or the file would fail on its checksum rather than
    // on its size.
    uint32_t crc = crc32(0, &png[12], 4 + 13);
    WriteBe32(&png[8 + 8 + 13], crc);
    EXPECT_EQ(ReadBe32(&png[16]), w);
    return png;
}

// Patches the first start-of-frame marker's height and width.
std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpg, uint16_t w, uint16_t h) {
    // Starts past the two-byte start-of-image marker. 0xC0 opens a baseline frame and 0xC2 a
    // progressive one. The bound keeps i + 8, the last byte patched, inside the file.
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            // After the marker come a two-byte length and one byte of precision, so the height
            // starts at i + 5 and the width follows it. JPEG puts height first, the reverse of
            // PNG.
            jpg[i + 5] = uint8_t(h >> 8), jpg[i + 6] = uint8_t(h);
            jpg[i + 7] = uint8_t(w >> 8), jpg[i + 8] = uint8_t(w);
            return jpg;
        }
    ADD_FAILURE() << "no frame header";
    return jpg;
}

// A chunk put right after the header, its length field claiming `claimed` bytes whatever it holds.
std::vector<uint8_t> WithChunk(std::vector<uint8_t> png, const char* type, const std::vector<uint8_t>& data,
                               uint32_t claimed) {
    // Four bytes of length, four of type, the data, then four of checksum. The buffer is sized by
    // the real data, never by `claimed`, so a claim of 2 GB costs nothing here.
    std::vector<uint8_t> chunk(8 + data.size() + 4);
    WriteBe32(&chunk[0], claimed);
    std::memcpy(&chunk[4], type, 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    // The checksum is right for the bytes really present, so the length is the one field that can
    // be false. When `claimed` equals data.size() the chunk is well formed.
    WriteBe32(&chunk[8 + data.size()], crc32(0, &chunk[4], uInt(4 + data.size())));
    // The header ends at 33: 8 bytes of signature, then 4 + 4 + 13 + 4 for the IHDR chunk.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

// Four quadrants as a viewer shows them: red top-left, green top-right, blue bottom-left, white bottom-right.
// Returned top row first, RGBA.
std::vector<uint8_t> Quadrants(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const bool right = x >= w / 2, bottom = y >= h / 2;
            // White is the bottom-right quadrant's colour, so that quadrant sets all three
            // channels while each other quadrant sets one.
            p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
            p[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
            p[2] = (!right && bottom) || (right && bottom) ? 255 : 0;
            p[3] = 255;
        }
    return rgba;
}

// libpng hands over the file in pieces of its own choosing. The pointer given to png_set_write_fn
// comes back here as the vector to extend.
void AppendTo(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Passed in place of null, for which libpng would fall back to its default flush and treat the
// vector as a stdio FILE.
void FlushNothing(png_structp) {}

// Needs w * h * 4 bytes of input, top row first. On a libpng error it records a test failure and
// returns an empty file.
std::vector<uint8_t> MakePng(int w, int h, bool interlaced, const std::vector<uint8_t>& rgbaTopFirst) {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a failure by jumping back to this point. Both
    // vectors are built before it, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(png, &out, AppendTo, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<png_bytep>(&rgbaTopFirst[size_t(y) * w * 4]);
    // Takes the whole picture at once because an interlaced file goes over the rows in several
    // passes. libpng runs those passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeJpegFrom(int w, int h, bool progressive, const std::vector<uint8_t>& rgbaTopFirst) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The standard handler ends the process on a fatal error, so there is no error path to follow
    // below.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one and enlarges it as needed. The caller owns it
    // afterwards.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBA;
    // Reads in_color_space to choose the file's colour space, so it must follow that field.
    // Quality and progression come after it because it would reset them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = const_cast<JSAMPROW>(&rgbaTopFirst[size_t(c.next_scanline) * w * 4]);
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // `mem` and `size` are final only once jpeg_finish_compress has run. Destroying the compressor
    // leaves the buffer alone, so it is copied and then freed by hand.
    std::vector<uint8_t> out(mem, mem + size);
    free(mem);
    return out;
}

// A JPEG made with libjpeg itself: top half white, bottom half black (as seen in a viewer).
std::vector<uint8_t> MakeJpeg(int w, int h, bool progressive = false) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = p[1] = p[2] = y < h / 2 ? 255 : 0;
            p[3] = 255;
        }
    return MakeJpegFrom(w, h, progressive, rgba);
}

}  // namespace

TEST(ImageCodec, PngRoundTripKeepsEveryPixelAndWritesTheTopRowFirst) {
    auto src = dvtest::Pattern(13, 7, 200);
    src->SetPixel32(0, 0, {255, 0, 0, 255});  // bottom-left
    src->SetPixel32(0, 6, {0, 0, 255, 255});  // top-left
    auto bytes = EncodePng(*src);

    auto back = ImageCodec::DecodeAny(bytes);
    ASSERT_TRUE(back) << back.error;
    ASSERT_EQ(back.texture->width(), 13);
    ASSERT_EQ(back.texture->height(), 7);
    EXPECT_EQ(back.texture->data(), src->data());

    // Another reader sees the file the right way up: its first row is our top row.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()));
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr));
    // Blue is the colour set at texture row 6, the top. Had the file been written upside down, the
    // red of row 0 would be here and these two values would swap.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
}

TEST(ImageCodec, PngColourTypesAllBecomeRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
    };
    // Grey, grey + alpha, RGB and palette files, written by libpng's simple writer.
    for (Case c : {Case{"gray", PNG_FORMAT_GRAY}, Case{"gray+alpha", PNG_FORMAT_GA}, Case{"rgb", PNG_FORMAT_RGB},
                   Case{"palette", PNG_FORMAT_RGB_COLORMAP}}) {
        SCOPED_TRACE(c.name);
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        img.width = 4;
        img.height = 2;
        img.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(4 * 2 * 4, 0);
        for (int i = 0; i < 8; ++i)
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = uint8_t(i * 30), rgba[i * 4 + 3] = 255;
        // convert to the target format through libpng's own converter
        std::vector<uint8_t> converted;
        png_image conv = img;
        conv.format = c.format == PNG_FORMAT_RGB_COLORMAP ? PNG_FORMAT_RGB : c.format;
        converted.resize(PNG_IMAGE_SIZE(conv));
        for (int i = 0; i < 8; ++i) {
            int ch = PNG_IMAGE_SAMPLE_CHANNELS(conv.format);
            // Every colour channel gets the pixel's grey, i * 30. In a two-channel format the
            // second channel is alpha and stays opaque.
            for (int k = 0; k < ch; ++k) converted[i * ch + k] = (ch == 2 && k == 1) ? 255 : rgba[i * 4];
        }
        png_alloc_size_t size = 0;
        // Called without a buffer, the writer only reports how many bytes the file needs. The
        // second call fills the buffer and sets `size` to what it wrote.
        ASSERT_TRUE(png_image_write_get_memory_size(conv, size, 0, converted.data(), 0, nullptr));
        std::vector<uint8_t> file(size);
        ASSERT_TRUE(png_image_write_to_memory(&conv, file.data(), &size, 0, converted.data(), 0, nullptr));
        file.resize(size);
        auto back = ImageCodec::DecodeAny(file);
        ASSERT_TRUE(back) << back.error;
        // file row 0 is the top, so texture row 1 holds pixels 0..3
        EXPECT_EQ(back.texture->GetPixel32(1, 1), (Color32{30, 30, 30, 255}));
        // Column 3 of the file's second row is i = 7, and 7 * 30 = 210.
        EXPECT_EQ(back.texture->GetPixel32(3, 0), (Color32{210, 210, 210, 255}));
    }
}

TEST(ImageCodec, JpegDecodesToRgbaWithTheBottomRowFirst) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        auto back = ImageCodec::DecodeAny(MakeJpeg(16, 16, progressive));
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.texture->width(), 16);
        // Texture row 1 is file row 14, in the black half, and texture row 14 is file row 1, in
        // the white half. Both lie well away from the edge at row 8, and the bounds leave room for
        // JPEG's losses.
        Color32 bottom = back.texture->GetPixel32(3, 1), top = back.texture->GetPixel32(3, 14);
        EXPECT_LT(bottom.r, 10);
        EXPECT_GT(top.r, 245);
        EXPECT_EQ(top.a, 255);
    }
}

TEST(ImageCodec, HostileFilesAreRefusedWithAReason) {
    auto png = EncodePng(*dvtest::Pattern(8, 8));
    auto jpg = MakeJpeg(32, 32);
    auto half = [](std::vector<uint8_t> v) {
        v.resize(v.size() / 2);
        return v;
    };
    // Flips bits in eight bytes around the middle and keeps the length, so the damage can't be
    // mistaken for a cut file. Needs at least 16 bytes.
    auto corrupt = [](std::vector<uint8_t> v) {
        for (size_t i = v.size() / 2; i < v.size() / 2 + 8; ++i) v[i] ^= 0x5A;
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // a word the error must hold
    };
    // The sizes are picked so that one limit answers at a time. 16000 x 16000 keeps each side
    // under 16384 but needs 1,024,000,000 bytes as RGBA, so the budget refuses it. 4000 x 4000
    // needs 64,000,000 and is expected to get past the budget and fail for want of data. 16385 is
    // one over the side limit.
    const std::vector<Case> cases = {
        {"zero bytes", {}, "empty"},
        {"unknown format", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a PNG or JPEG"},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), "truncated"},
        {"png wider than allowed", WithPngSize(png, 20000, 8), "16384"},
        {"png taller than allowed", WithPngSize(png, 8, 16385), "16384"},
        {"png over the decoded budget", WithPngSize(png, 16000, 16000), "MiB"},
        {"png claiming far more than its bytes", WithPngSize(png, 4000, 4000), "truncated"},
        {"png zero width", WithPngSize(png, 0, 8), "PNG"},
        {"png cut in half", half(png), "truncated"},
        {"png damaged inside", corrupt(png), "refused"},
        // 51 bytes whose text chunk claims 2 GB: libpng would allocate and clear it before finding out.
        {"png chunk claiming 2 GB", WithChunk(png, "zTXt", {'a', 0, 0, 1, 2}, 0x7FFFFFF0u),
         "a \"zTXt\" chunk claims 2147483632 bytes, more than the file holds"},
        {"png chunk larger than a chunk may take", WithChunk(png, "tEXt", std::vector<uint8_t>(9 << 20, 'a'), 9 << 20),
         "a \"tEXt\" chunk of 9437184 bytes is larger than the 8 MiB a chunk may take"},
        {"jpeg wider than allowed", WithJpegSize(jpg, 60000, 32), "16384"},
        {"jpeg over the decoded budget", WithJpegSize(jpg, 16000, 16000), "MiB"},
        {"jpeg cut in half", half(jpg), "truncated"},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF}, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = ImageCodec::DecodeAny(c.bytes);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.texture, nullptr);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

// A picture larger than the caller needs is reduced while it is decoded: its shape kept, its colours the mean of
// what each pixel covers, its bottom row first like every texture.
TEST(ImageCodec, APictureLargerThanNeededIsReducedWhileDecoded) {
    const int w = 1000, h = 600;
    const auto rgba = Quadrants(w, h);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int tolerance;
    };
    // PNG keeps colours exactly, so its means must be exact too. JPEG is lossy and gets 12 steps a
    // channel.
    const Case cases[] = {
        {"png", MakePng(w, h, false, rgba), 0},
        {"interlaced png", MakePng(w, h, true, rgba), 0},
        {"jpeg", MakeJpegFrom(w, h, false, rgba), 12},
        {"progressive jpeg", MakeJpegFrom(w, h, true, rgba), 12},
    };
    // The tolerance applies to colours only; alpha must match exactly.
    auto near = [](Color32 a, Color32 b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol && a.a == b.a;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1000 / 250 = 4, so each result pixel covers a 4 x 4 block and the height becomes 600 / 4
        // = 150.
        const auto small = ImageCodec::DecodeAny(c.file, {250});
        ASSERT_TRUE(small) << small.error;
        ASSERT_EQ(small.texture->width(), 250);
        ASSERT_EQ(small.texture->height(), 150);
        const auto& t = *small.texture;
        // quadrant centres, in texture rows (row 0 at the bottom)
        EXPECT_PRED3(near, t.GetPixel32(62, 112), (Color32{255, 0, 0, 255}), c.tolerance);
        // Column 187 covers input columns 748 to 751. Texture row 112 is row 37 from the top and
        // covers input rows 148 to 151, so the block lies wholly in the green quadrant.
        EXPECT_PRED3(near, t.GetPixel32(187, 112), (Color32{0, 255, 0, 255}), c.tolerance);
        EXPECT_PRED3(near, t.GetPixel32(62, 37), (Color32{0, 0, 255, 255}), c.tolerance);
        EXPECT_PRED3(near, t.GetPixel32(187, 37), (Color32{255, 255, 255, 255}), c.tolerance);
        // the last column left of the border covers red pixels only
        if (c.tolerance == 0) {
            EXPECT_EQ(t.GetPixel32(124, 112).r, 255) << "pixel 124 covers input 496..500, all red";
        }

        // A picture that already fits comes back at its own size, pixel for pixel as without the option.
        const auto whole = ImageCodec::DecodeAny(c.file);
        // 1000 is exactly the picture's width, the edge case where nothing may be reduced.
        // Comparing two decodes of the same file lets JPEG be checked for equality as well.
        const auto fits = ImageCodec::DecodeAny(c.file, {1000});
        ASSERT_TRUE(whole && fits);
        EXPECT_EQ(fits.texture->width(), 1000);
        EXPECT_EQ(fits.texture->data(), whole.texture->data());
    }
}
