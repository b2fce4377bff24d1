#pragma once
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace scenes {

// A place in a data file: the value found there (none when the key is absent) and its path from the top, like
// "levels[3].objectives[0]".
struct DataNode {
    const nlohmann::json* value = nullptr;
    std::string path;
    explicit operator bool() const { return value != nullptr; }
};

// Checked reads of one data file. Every read names what it expects; the first failure is kept as
// "scenes/data/<file>: <path>: expected <what>, found <what is there>" and every later read fails at once, so a builder
// can read the whole file in a row and look at `ok()` once before it builds anything.
class DataReader {
public:
    explicit DataReader(std::string file) : file_(std::move(file)) {}

    DataNode Root(const nlohmann::json& top) const { return {&top, ""}; }
    // The member `key` of an object (none when it is absent); the item `i` of a list.
    DataNode Field(const DataNode& object, const std::string& key) const;
    DataNode Item(const DataNode& list, size_t i) const;

    bool Object(const DataNode& n, const std::string& expected = "an object");
    // A list of `min`..`max` entries; `count` receives its length.
    bool List(const DataNode& n, size_t& count, size_t min = 0, size_t max = SIZE_MAX,
              const std::string& expected = "");
    bool Number(const DataNode& n, float& out, double lo = -1e9, double hi = 1e9, const std::string& expected = "");
    bool Integer(const DataNode& n, int& out, int64_t lo, int64_t hi, const std::string& expected = "");
    bool Bool(const DataNode& n, bool& out);
    bool Text(const DataNode& n, std::string& out, const std::string& expected = "a non-empty text");
    // [x, y, z] and [x, z], each a finite number within +-1e6.
    bool Vec3(const DataNode& n, engine::Vector3& out, const std::string& expected = "three numbers [x, y, z]");
    bool Vec2(const DataNode& n, engine::Vector2& out, const std::string& expected = "two numbers [x, z]");
    // One of the named values; the message lists them.
    template <class E>
    bool Enum(const DataNode& n, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        std::string text, all;
        for (const auto& [name, v] : names) all += (all.empty() ? "" : ", ") + std::string("\"") + name + "\"";
        if (!Text(n, text, "one of " + all)) return false;
        for (const auto& [name, v] : names)
            if (text == name) {
                out = v;
                return true;
            }
        return Fail(n, "one of " + all);
    }

    // Records a failure at `n` unless one is already kept; always false, for `return Fail(...)`.
    bool Fail(const DataNode& n, const std::string& expected);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    std::string file_;
    std::string error_;
};

}  // namespace scenes
