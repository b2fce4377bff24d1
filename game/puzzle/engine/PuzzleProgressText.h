#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3.h"

namespace game {

// The two texts a puzzle's progress is saved in. Writing follows the saved format exactly; reading is forgiving
// about the decimal separator (a text written under a locale with the other one still reads back) and skips
// entries that are not of the saved form, reporting each, so one damaged entry never costs the rest.
namespace PuzzleProgressText {

// One loose piece: id, world position and the z turn in degrees.
struct LoosePiece {
    int id = 0;
    engine::Vector3 position{};
    float angle = 0;
};

struct InPlaceRead {
    std::vector<int> ids;
    std::vector<std::string> badEntries;
};

struct LooseRead {
    std::vector<LoosePiece> pieces;
    std::vector<std::string> badEntries;
};

// General format, at most 7 significant digits, exponent form only below 0.0001 or from 10 000 000 up
// ("1.5E-05"), with the given decimal separator.
std::string FormatFloat(float value, char decimalSeparator);
// "." or "," as the decimal separator; the whole text must be the number and it must be finite.
bool ParseFloat(std::string_view text, float& out);
// Plain decimal, no sign, no blanks.
bool ParseId(std::string_view text, int& out);

// The decimal separator of the current locale ("." unless the process chose another locale).
char LocaleDecimalSeparator();

// "0|1|5|": the ids of the pieces in place, ascending.
std::string WriteInPlace(const std::vector<int>& inPlaceIds);
// "3/-4.25/1.5/-0.004/90|": one entry per loose piece in the given order.
std::string WriteLoose(const std::vector<LoosePiece>& pieces, char decimalSeparator);

InPlaceRead ReadInPlace(std::string_view text);
LooseRead ReadLoose(std::string_view text);

}  // namespace PuzzleProgressText

}  // namespace game
