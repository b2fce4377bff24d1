#include "engine/io/image/JpegCodec.h"
#include "fuzz/image/FuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const engine::JpegCodec codec;
    FuzzOneDecoder(codec, data, size);
    return 0;
}
