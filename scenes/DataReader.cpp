/*
 * Finds values in parsed JSON and copies them into typed outputs once their type and range are
 * checked. Lookups don't fail: a missing key or index gives a node without a value but with its
 * path, and the read that needs it reports the failure. The kept error is the shared state that
 * each read tests first. An output is written only on success, so a caller's default survives a
 * failed read. Nodes point into the JSON, which must outlive them.
 */
#include "scenes/DataReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "scenes/SceneData.h"

namespace scenes {

namespace {
using Json = nlohmann::json;

// Short decimal form of a bound for messages: 600, 0.5, 1e+06.
std::string Bound(double v) {
    // A stream drops trailing zeros, where std::to_string would turn 600 into "600.000000".
    std::ostringstream s;
    s << v;
    return s.str();
}

// What a failed read found, short enough for one log line: a text is cut, a list or an object only named.
std::string Found(const DataNode& n) {
    // An absent value reads as "nothing", while a null written in the file reaches the last line
    // and reads as "null".
    if (!n) return "nothing";
    const Json& v = *n.value;
    if (v.is_array()) {
        // A point or a colour is shown whole; any other list only by its length.
        const bool numbers =
            !v.empty() && v.size() <= 4 && std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); });
        // [1, 2] is printed as it is, but five numbers become "a list of 5 entries" and an empty
        // list "a list of 0 entries".
        if (!numbers) return "a list of " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
        std::string out = "[";
        for (const Json& e : v) out += (out.size() > 1 ? ", " : "") + e.dump();
        return out + "]";
    }
    if (v.is_object()) return "an object";
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        if (text.empty()) return "an empty text";
        constexpr size_t kShown = 40;
        // Cutting may split a multi-byte letter; the dump shows that as a replacement mark rather than throwing.
        const bool cut = text.size() > kShown;
        // The limit of 40 counts bytes, not letters. Dumping also adds the quotes and escapes line
        // breaks, which keeps the message on one line.
        return Json(cut ? text.substr(0, kShown) : text).dump(-1, ' ', false, Json::error_handler_t::replace) +
               (cut ? "..." : "");
    }
    return v.dump();  // a number, true, false or null
}

// Anything beyond this is a typing slip in a house of a few tens of metres, and keeps every later sum finite.
constexpr double kCoordinateLimit = 1e6;
}  // namespace

// The path grows even when nothing is found: "objectives" under "levels[3]" gives
// "levels[3].objectives". A field of a missing node is just missing too, so lookups can be chained
// without a check between them.
DataNode DataReader::Field(const DataNode& object, const std::string& key) const {
    DataNode out{nullptr, object.path.empty() ? key : object.path + "." + key};
    if (object.value && object.value->is_object()) {
        const auto it = object.value->find(key);
        if (it != object.value->end()) out.value = &*it;
    }
    return out;
}

DataNode DataReader::Item(const DataNode& list, size_t i) const {
    DataNode out{nullptr, list.path + "[" + std::to_string(i) + "]"};
    // The bound is tested first because indexing a const JSON array past its end is undefined.
    if (list.value && list.value->is_array() && i < list.value->size()) out.value = &(*list.value)[i];
    return out;
}

bool DataReader::Fail(const DataNode& n, const std::string& expected) {
    // Only the first failure is stored, so a later call can't replace the message. The text is
    // never empty, which `ok()` relies on to see that something failed.
    if (error_.empty())
        error_ = DataFileLabel(file_) + ": " + (n.path.empty() ? std::string("the top level") : n.path) +
                 ": expected " + expected + ", found " + Found(n);
    return false;
}

bool DataReader::Object(const DataNode& n, const std::string& expected) {
    if (!ok()) return false;
    return (n && n.value->is_object()) || Fail(n, expected);
}

// Checks the length only, not the entries. Without `expected` the message follows the bounds: 3
// and 3 give "a list of exactly 3 entries", 0 and 5 "a list of 0 to 5 entries", and no bounds
// plain "a list".
bool DataReader::List(const DataNode& n, size_t& count, size_t min, size_t max, const std::string& expected) {
    if (!ok()) return false;
    std::string what = expected;
    if (what.empty()) {
        if (min == max)
            what = "a list of exactly " + std::to_string(min);
        else if (max == SIZE_MAX)
            what = min > 0 ? "a list of at least " + std::to_string(min) : "a list";
        else
            what = "a list of " + std::to_string(min) + " to " + std::to_string(max);
        if (min > 0 || max != SIZE_MAX) what += " entries";
    }
    // The array test must come before the sizes, since an object also has a size, its number of
    // members.
    if (!n || !n.value->is_array() || n.value->size() < min || n.value->size() > max) return Fail(n, what);
    count = n.value->size();
    return true;
}

// Whole numbers are accepted too, and both bounds are inclusive. The check is made on the double,
// and storing it as a float may round: 16777217 becomes 16777216.
bool DataReader::Number(const DataNode& n, float& out, double lo, double hi, const std::string& expected) {
    if (!ok()) return false;
    const std::string what = expected.empty() ? "a number from " + Bound(lo) + " to " + Bound(hi) : expected;
    if (!n || !n.value->is_number()) return Fail(n, what);
    const double v = n.value->get<double>();
    // NaN compares false with both bounds and would pass the range tests alone, hence the separate
    // finite test.
    if (!std::isfinite(v) || v < lo || v > hi) return Fail(n, what);
    out = static_cast<float>(v);
    return true;
}

// The number must be written as an integer: 3 passes, 3.0 is refused.
bool DataReader::Integer(const DataNode& n, int& out, int64_t lo, int64_t hi, const std::string& expected) {
    if (!ok()) return false;
    const std::string what =
        expected.empty() ? "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) : expected;
    if (!n || !n.value->is_number_integer()) return Fail(n, what);
    // Unsigned values above the signed range read as negative through get<int64_t>; refuse them first.
    if (n.value->is_number_unsigned() && n.value->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        return Fail(n, what);
    const int64_t v = n.value->get<int64_t>();
    // The 32-bit limits hold whatever range the caller gives, so the cast below can't change the
    // value: 3000000000 is refused even with a larger `hi`.
    if (v < lo || v > hi || v < INT32_MIN || v > INT32_MAX) return Fail(n, what);
    out = static_cast<int>(v);
    return true;
}

// 0, 1 and the text "true" are refused; nothing is converted.
bool DataReader::Bool(const DataNode& n, bool& out) {
    if (!ok()) return false;
    if (!n || !n.value->is_boolean()) return Fail(n, "true or false");
    out = n.value->get<bool>();
    return true;
}

// A text of spaces alone passes, as only zero length counts as empty.
bool DataReader::Text(const DataNode& n, std::string& out, const std::string& expected) {
    if (!ok()) return false;
    if (!n || !n.value->is_string() || n.value->get_ref<const std::string&>().empty()) return Fail(n, expected);
    out = n.value->get<std::string>();
    return true;
}

// Filled through a local, so `out` never holds a half-read point. A bad entry is reported at its
// own path, such as "position[1]", but with the expectation for the whole point.
bool DataReader::Vec3(const DataNode& n, engine::Vector3& out, const std::string& expected) {
    if (!ok()) return false;
    if (!n || !n.value->is_array() || n.value->size() != 3) return Fail(n, expected);
    engine::Vector3 v;
    float* parts[] = {&v.x, &v.y, &v.z};
    for (size_t i = 0; i < 3; ++i)
        if (!Number(Item(n, i), *parts[i], -kCoordinateLimit, kCoordinateLimit, expected)) return false;
    out = v;
    return true;
}

// The second number goes into `y`, although the default message calls it z: [3, 7] gives x 3 and y
// 7.
bool DataReader::Vec2(const DataNode& n, engine::Vector2& out, const std::string& expected) {
    if (!ok()) return false;
    if (!n || !n.value->is_array() || n.value->size() != 2) return Fail(n, expected);
    engine::Vector2 v;
    if (!Number(Item(n, 0), v.x, -kCoordinateLimit, kCoordinateLimit, expected) ||
        !Number(Item(n, 1), v.y, -kCoordinateLimit, kCoordinateLimit, expected))
        return false;
    out = v;
    return true;
}

}  // namespace scenes
