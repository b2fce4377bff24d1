#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One typed entry of the preference store.
using PrefValue = std::variant<int32_t, float, std::string>;

// The preference store behind PlayerPrefs. Absent keys, and keys read with another type than they were
// written with, read as absent (nullopt).
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual std::optional<PrefValue> Get(const std::string& key) const = 0;
    // Returns once the write is committed.
    virtual void Set(const std::string& key, const PrefValue& value) = 0;
    virtual bool Has(const std::string& key) const = 0;
    virtual void Delete(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Makes every committed write durable on disk.
    virtual void Save() = 0;
    // All entries, sorted by key.
    virtual std::vector<std::pair<std::string, PrefValue>> List() const = 0;
};

}  // namespace engine
