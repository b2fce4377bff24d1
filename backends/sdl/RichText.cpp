/*
 * Turns label markup into a flat list of styled runs. One left-to-right scan gathers plain
 * characters in a buffer while a stack of open tags decides the style. The buffer becomes a run
 * before the stack changes, so its characters get the style in force when they were read. Colour
 * values go through ParseColor, and a tag that is not accepted falls back into the buffer as
 * ordinary characters.
 */
#include "backends/sdl/RichText.h"

#include <cctype>
#include <cstdlib>

#include "engine/ui/Icon.h"

namespace backends::sdl {

namespace {

struct Named {
    const char* name;
    engine::Color color;
};
// The names are in lower case because ParseColor lowers its input before comparing; an entry with
// a capital would never match. Note that "green" is the half-bright one and "lime" the full one.
const Named kNamed[] = {{"black", {0, 0, 0, 1}},
                        {"white", {1, 1, 1, 1}},
                        {"red", {1, 0, 0, 1}},
                        {"green", {0, 0.5f, 0, 1}},
                        {"lime", {0, 1, 0, 1}},
                        {"blue", {0, 0, 1, 1}},
                        {"yellow", {1, 1, 0, 1}},
                        {"cyan", {0, 1, 1, 1}},
                        {"aqua", {0, 1, 1, 1}},
                        {"magenta", {1, 0, 1, 1}},
                        {"grey", {0.5f, 0.5f, 0.5f, 1}},
                        {"gray", {0.5f, 0.5f, 0.5f, 1}},
                        {"orange", {1, 0.65f, 0, 1}},
                        {"purple", {0.5f, 0, 0.5f, 1}},
                        {"brown", {0.65f, 0.16f, 0.16f, 1}},
                        {"navy", {0, 0, 0.5f, 1}},
                        {"maroon", {0.5f, 0, 0, 1}},
                        {"olive", {0.5f, 0.5f, 0, 1}},
                        {"teal", {0, 0.5f, 0.5f, 1}},
                        {"silver", {0.75f, 0.75f, 0.75f, 1}}};

// Value of one hex digit in either case, or -1. The cast to unsigned char matters: tolower is
// undefined for the negative values that non-ASCII bytes have where char is signed.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One open tag on the parser's stack. The colour is read only for ColorTag and the size only for
// Size.
struct Style {
    enum Kind { Bold, Italic, ColorTag, Size } kind;
    engine::Color color;
    float size;
};

}  // namespace

// Writes `out` only on success, so a caller's preset value survives a refusal.
bool ParseColor(const std::string& raw, engine::Color& out) {
    std::string v = raw;
    // The size test keeps a lone quote from serving as both ends of a pair. One matching pair is
    // removed, so 'red' in quotes reads as red.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string h = v.substr(1);
        // Every digit is checked before any is combined, or a -1 would be folded into the colour.
        for (char c : h)
            if (Hex(c) < 0) return false;
        // Two digits give 0 to 255: "80" is 8 * 16 + 0 = 128, about 0.5.
        auto byte = [&](size_t i) { return (Hex(h[i]) * 16 + Hex(h[i + 1])) / 255.0f; };
        // Times 17 equals writing the digit twice: 8 gives 136, as "88" does, and f gives the full
        // 255.
        auto nibble = [&](size_t i) { return Hex(h[i]) * 17 / 255.0f; };
        if (h.size() == 3)
            out = {nibble(0), nibble(1), nibble(2), 1};
        else if (h.size() == 4)
            out = {nibble(0), nibble(1), nibble(2), nibble(3)};
        else if (h.size() == 6)
            out = {byte(0), byte(2), byte(4), 1};
        else if (h.size() == 8)
            out = {byte(0), byte(2), byte(4), byte(6)};
        else
            return false;
        return true;
    }
    std::string lower;
    for (char c : v) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNamed)
        if (lower == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

std::vector<TextRun> ParseRichText(const std::string& text, bool rich, engine::Color base, float baseSize) {
    std::vector<TextRun> runs;
    std::vector<Style> stack;
    std::string pending;
    // Walks from the outermost tag inwards, so the innermost colour and size win while bold and
    // italic add up.
    auto current = [&] {
        TextRun r;
        r.color = base;
        r.size = baseSize;
        for (const auto& s : stack) {
            if (s.kind == Style::Bold) r.bold = true;
            if (s.kind == Style::Italic) r.italic = true;
            // a tag's colour keeps the label's own transparency
            if (s.kind == Style::ColorTag) {
                // A tag alpha of 0.5 on a label at 0.5 gives 0.25.
                r.color = {s.color.r, s.color.g, s.color.b, s.color.a * base.a};
                r.colored = true;
            }
            if (s.kind == Style::Size) r.size = s.size;
        }
        return r;
    };
    // Call this before changing the stack, since current() reads the stack as it stands. An empty
    // buffer adds nothing, so neighbouring tags such as <b><i> leave no empty runs.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun r = current();
        r.text = std::move(pending);
        pending.clear();
        runs.push_back(std::move(r));
    };
    // The break is a run of its own that carries the current style, so even an empty line has a
    // size.
    auto lineBreak = [&] {
        flush();
        TextRun r = current();
        r.newline = true;
        runs.push_back(std::move(r));
    };
    // Removes the innermost tag of this kind even when it is not on top, so tags may overlap: in
    // <b><i>x</b>y</i> the y stays italic.
    auto pop = [&](Style::Kind kind) {
        for (size_t i = stack.size(); i-- > 0;)
            if (stack[i].kind == kind) {
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            lineBreak();
            continue;
        }
        // Dropped so that a "\r\n" pair makes one break.
        if (c == '\r') continue;
        if (rich && c == '<') {
            // The tag reaches to the first '>', even across another '<'. In "1 < 2 <b>" the first
            // try reads " 2 <b", which is unknown, so only that '<' becomes text and the scan
            // still finds <b> afterwards.
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                bool closing = !tag.empty() && tag[0] == '/';
                std::string body = closing ? tag.substr(1) : tag;
                size_t eq = body.find('=');
                std::string name = body.substr(0, eq), value = eq == std::string::npos ? "" : body.substr(eq + 1);
                bool known = true;
                if (name == "br" && !closing) {
                    lineBreak();
                } else if (name == "b" || name == "i") {
                    flush();
                    Style::Kind k = name == "b" ? Style::Bold : Style::Italic;
                    if (closing)
                        pop(k);
                    else
                        stack.push_back({k, {}, 0});
                } else if (name == "color") {
                    engine::Color col;
                    if (closing) {
                        flush();
                        pop(Style::ColorTag);
                    } else if (ParseColor(value, col)) {
                        // Flushed only once the value is accepted, so a refused tag does not split
                        // the text around it.
                        flush();
                        stack.push_back({Style::ColorTag, col, 0});
                    } else {
                        known = false;
                    }
                } else if (name == "icon" && !closing && engine::IconNamed(value)) {
                    flush();
                    TextRun r = current();
                    r.text = engine::IconText(*engine::IconNamed(value));
                    r.icon = true;
                    r.bold = r.italic = false;
                    runs.push_back(std::move(r));
                } else if (name == "size") {
                    char* end = nullptr;
                    // strtof stops at the first character it cannot use, so "24px" counts as 24,
                    // and an end equal to the start means no number was there. The range test
                    // below also refuses infinity and NaN.
                    float s = closing ? 0 : std::strtof(value.c_str(), &end);
                    if (closing) {
                        flush();
                        pop(Style::Size);
                    } else if (end && end != value.c_str() && s > 0 && s < 1000) {
                        flush();
                        stack.push_back({Style::Size, {}, s});
                    } else {
                        known = false;
                    }
                } else {
                    known = false;
                }
                if (known) {
                    // Moves to the '>'; the loop's own step then passes it.
                    i = close;
                    continue;
                }
            }
        }
        pending += c;
    }
    // Tags still open here need no closing; their style simply holds to the end of the text.
    flush();
    return runs;
}

}  // namespace backends::sdl
