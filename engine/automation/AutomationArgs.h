#pragma once
// Reading the arguments of an automation request: every check names the argument and what it should have been,
// and a failed check throws AutomationError, which the driver answers with {"ok": false, "error": ...}.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/automation/AutomationDriver.h"

namespace engine::automation {

using Json = nlohmann::json;

inline const Json& Arg(const Json& req, const char* key) {
    auto it = req.find(key);
    if (it == req.end()) throw AutomationError(std::string("missing \"") + key + "\"");
    return *it;
}

inline bool Has(const Json& req, const char* key) {
    return req.contains(key) && !req[key].is_null();
}

inline std::string StringArg(const Json& req, const char* key) {
    const Json& v = Arg(req, key);
    if (!v.is_string()) throw AutomationError(std::string("\"") + key + "\" must be a text");
    return v.get<std::string>();
}

inline bool BoolArg(const Json& req, const char* key) {
    const Json& v = Arg(req, key);
    if (!v.is_boolean()) throw AutomationError(std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

inline double NumberArg(const Json& req, const char* key) {
    const Json& v = Arg(req, key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw AutomationError(std::string("\"") + key + "\" must be a number");
    return v.get<double>();
}

inline int64_t IntArg(const Json& req, const char* key, int64_t lo, int64_t hi) {
    const Json& v = Arg(req, key);
    const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
    if (!v.is_number_integer())
        throw AutomationError(std::string("\"") + key + "\" must be a whole number from " + range);
    // Large unsigned values do not fit int64; they are out of range in any case.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        throw AutomationError(std::string("\"") + key + "\" must be from " + range);
    const int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) throw AutomationError(std::string("\"") + key + "\" must be from " + range);
    return n;
}

}  // namespace engine::automation
