// Both saved-progress readers on any text: no crash, and every entry they accept writes back and reads back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/puzzle/engine/PuzzleProgressText.h"

namespace text = game::PuzzleProgressText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view borrows the fuzzer's bytes without a copy, and no terminating zero is promised, so
    // both readers must stop at its length.
    std::string_view input(reinterpret_cast<const char*>(data), size);

    auto inPlace = text::ReadInPlace(input);
    for (int id : inPlace.ids)
        if (id < 0) std::abort();
    // Bad entries in the raw input are allowed; only the rewritten text must read back without
    // any, so ids are compared rather than texts.
    auto again = text::ReadInPlace(text::WriteInPlace(inPlace.ids));
    if (again.ids != inPlace.ids || !again.badEntries.empty()) std::abort();

    auto loose = text::ReadLoose(input);
    // ReadLoose is not told which separator was used, so it has to cope with both.
    for (char separator : {'.', ','}) {
        auto back = text::ReadLoose(text::WriteLoose(loose.pieces, separator));
        // Equal counts also keep the index into loose.pieces below in range.
        if (back.pieces.size() != loose.pieces.size() || !back.badEntries.empty()) std::abort();
        for (size_t i = 0; i < back.pieces.size(); ++i) {
            const auto& a = loose.pieces[i];
            const auto& b = back.pieces[i];
            if (a.id != b.id || !std::isfinite(b.position.x) || !std::isfinite(b.angle)) std::abort();
            // seven significant digits survive the trip
            auto close = [](float x, float y) { return std::fabs(x - y) <= std::fabs(x) * 1e-6f + 1e-37f; };
            // A value of 250 may drift by about 0.00025. NaN or infinity in y or z fails here too,
            // since the comparison is then false.
            if (!close(a.position.x, b.position.x) || !close(a.position.y, b.position.y) ||
                !close(a.position.z, b.position.z) || !close(a.angle, b.angle))
                std::abort();
        }
    }
    return 0;
}
