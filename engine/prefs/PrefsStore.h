#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One typed entry of the preference store.
using PrefValue = std::variant<int32_t, float, std::string>;

// What became of a write. A write that did not reach the disk is still kept in memory for the run (unless it was
// refused outright, like a float that is not a finite number); `error` says in plain words why it is not saved.
struct PrefsWriteResult {
    bool committed = true;
    std::string error;
    explicit operator bool() const { return committed; }
};

// The preference store behind PlayerPrefs. Absent keys, and keys read with another type than they were
// written with, read as absent (nullopt).
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
    // Reports success only once the write is committed. A float that is not finite is refused.
    virtual PrefsWriteResult Set(const std::string& key, const PrefValue& value) = 0;
    virtual bool Has(const std::string& key) const = 0;
    virtual PrefsWriteResult Delete(const std::string& key) = 0;
    virtual PrefsWriteResult DeleteAll() = 0;
    // Makes every committed write durable on disk.
    virtual void Save() = 0;
    // All entries, sorted by key.
    virtual std::vector<std::pair<std::string, PrefValue>> List() const = 0;
    // Empty while writes are saved; otherwise why they are not (a read-only store, a full disk), in plain words.
    virtual std::string saveProblem() const { return {}; }

    // The refusal every store gives a float that could not be read back as the number it claims to be: an
    // infinity or NaN would come back as something else (the driver shows null), so it never goes in.
    static std::optional<PrefsWriteResult> Refuse(const PrefValue& value) {
        if (const auto* f = std::get_if<float>(&value); f && !std::isfinite(*f))
            return PrefsWriteResult{false, "a float preference must be a finite number"};
        return std::nullopt;
    }
};

}  // namespace engine
