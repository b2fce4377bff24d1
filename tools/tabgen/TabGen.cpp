// Writes the tab image asset: dv_tabgen assets/puzzle/tab.png
#include <cstdio>
#include <fstream>

#include "engine/io/image/ImageCodec.h"
#include "tools/tabgen/TabShape.h"

// Builds the tab texture in memory, encodes it as PNG and writes it to the given path, exiting
// with 2 on wrong usage and 1 on failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dv_tabgen <output.png>\n");
        return 2;
    }
    auto png = engine::ImageCodec::EncodePng(*tabgen::MakeTab());
    if (!png.ok()) {
        std::fprintf(stderr, "dv_tabgen: %s\n", png.error.c_str());
        return 1;
    }
    // Truncation happens only after encoding succeeded, so a failed encode leaves an existing file
    // intact.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    // A failed open also ends here, because writing to a failed stream keeps it failed.
    if (!out) {
        std::fprintf(stderr, "dv_tabgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
