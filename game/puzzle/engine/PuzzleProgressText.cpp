/*
 * Turns a puzzle's progress into two texts and back, one for the pieces in place and one for the
 * loose pieces. Entries end with "|" and the fields of a loose piece are split by "/", so a
 * decimal comma cannot be mistaken for either. The writers and readers share the small number
 * functions, and ForEachEntry cuts a text into entries for both readers. No state is kept between
 * calls; the caller picks the separator for writing, while reading takes both.
 */
#include "game/puzzle/engine/PuzzleProgressText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace game::PuzzleProgressText {

std::string FormatFloat(float value, char decimalSeparator) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char buf[48];
    // %G is the general format: trailing zeros dropped, exponent only below 1e-4 or from 1e7 up at 7 digits.
    // It follows the C locale's separator, so the separator is set here explicitly instead.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::general, 7);
    std::string s(buf, r.ptr);
    for (char& c : s) {
        if (c == '.') c = decimalSeparator;
        if (c == 'e') c = 'E';
    }
    return s;
}

// Both separators become a point before from_chars, which ignores the locale: "1,5" and "1.5" both
// give 1.5, while "1.234,5" fails for having two. On failure `out` keeps its old value.
bool ParseFloat(std::string_view text, float& out) {
    // The cap of 64 characters keeps the copy below within the 72 bytes of buf.
    if (text.empty() || text.size() > 64) return false;
    char buf[72];
    size_t n = 0;
    int separators = 0;
    for (char c : text) {
        if (c == ',' || c == '.') {
            c = '.';
            ++separators;
        } else if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return false;  // no blanks, no "nan"/"inf" words
        }
        buf[n++] = c;
    }
    if (separators > 1) return false;
    const char* begin = buf;
    if (*begin == '+') return false;
    double v = 0;
    auto r = std::from_chars(begin, buf + n, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != buf + n) return false;
    // The bound lies just under the largest float, so the cast below stays in range.
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
    out = static_cast<float>(v);
    return true;
}

// The digit loop refuses the minus sign that from_chars would take. A number too large for int,
// such as "2147483648", passes the loop but fails in from_chars, and `out` is left alone.
bool ParseId(std::string_view text, int& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

char LocaleDecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    if (lc && lc->decimal_point && lc->decimal_point[0]) return lc->decimal_point[0];
    return '.';
}

std::string WriteInPlace(const std::vector<int>& inPlaceIds) {
    std::string s;
    s.reserve(inPlaceIds.size() * 5);
    char buf[16];
    for (int id : inPlaceIds) {
        auto r = std::to_chars(buf, buf + sizeof buf, id);
        s.append(buf, r.ptr);
        // The last id gets its bar as well, because ForEachEntry drops a part with no bar after
        // it.
        s.push_back('|');
    }
    return s;
}

std::string WriteLoose(const std::vector<LoosePiece>& pieces, char decimalSeparator) {
    std::string s;
    s.reserve(pieces.size() * 40);
    char buf[16];
    for (const auto& p : pieces) {
        auto r = std::to_chars(buf, buf + sizeof buf, p.id);
        s.append(buf, r.ptr);
        for (float f : {p.position.x, p.position.y, p.position.z, p.angle}) {
            s.push_back('/');
            s += FormatFloat(f, decimalSeparator);
        }
        s.push_back('|');
    }
    return s;
}

namespace {
// Calls fn for every part before a "|"; whatever follows the last "|" is not an entry.
template <typename F>
void ForEachEntry(std::string_view text, F&& fn) {
    // "3|7|9" calls fn with "3" and "7" and drops the "9"; "3||" also hands on an empty part,
    // which both readers list as bad.
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) return;
        fn(text.substr(start, bar - start));
        start = bar + 1;
    }
}
}  // namespace

InPlaceRead ReadInPlace(std::string_view text) {
    InPlaceRead out;
    ForEachEntry(text, [&](std::string_view part) {
        int id = 0;
        if (ParseId(part, id))
            out.ids.push_back(id);
        else
            out.badEntries.emplace_back(part);
    });
    return out;
}

LooseRead ReadLoose(std::string_view text) {
    LooseRead out;
    ForEachEntry(text, [&](std::string_view part) {
        std::string_view fields[5];
        size_t count = 0, start = 0;
        bool tooMany = false;
        for (;;) {
            size_t slash = part.find('/', start);
            std::string_view f = part.substr(start, slash == std::string_view::npos ? part.npos : slash - start);
            // Five fields are already stored, so a sixth, even the empty one after a closing "/",
            // marks the entry as bad instead of running past the array.
            if (count == 5) {
                tooMany = true;
                break;
            }
            fields[count++] = f;
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        LoosePiece p;
        bool ok = !tooMany && count == 5 && ParseId(fields[0], p.id) && ParseFloat(fields[1], p.position.x) &&
                  ParseFloat(fields[2], p.position.y) && ParseFloat(fields[3], p.position.z) &&
                  ParseFloat(fields[4], p.angle);
        if (ok)
            out.pieces.push_back(p);
        else
            out.badEntries.emplace_back(part);
    });
    return out;
}

}  // namespace game::PuzzleProgressText
