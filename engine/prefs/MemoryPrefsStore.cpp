/*
 * Keeps preferences in a sorted map with no file behind it, so every accepted change counts as
 * committed at once.
 */
#include "engine/prefs/MemoryPrefsStore.h"

namespace engine {

std::optional<PrefValue> MemoryPrefsStore::Get(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

PrefsWriteResult MemoryPrefsStore::Set(const std::string& key, const PrefValue& value) {
    // Checked before the map is touched, so a refused float leaves the old value in place.
    if (auto refused = Refuse(value)) return *refused;
    entries_[key] = value;
    return {};
}

bool MemoryPrefsStore::Has(const std::string& key) const {
    return entries_.count(key) != 0;
}

PrefsWriteResult MemoryPrefsStore::Delete(const std::string& key) {
    // Erasing an absent key does nothing and still reports success.
    entries_.erase(key);
    return {};
}

PrefsWriteResult MemoryPrefsStore::DeleteAll() {
    entries_.clear();
    return {};
}

void MemoryPrefsStore::Save() {}

std::vector<std::pair<std::string, PrefValue>> MemoryPrefsStore::List() const {
    // The map's order gives the list sorted by key.
    return {entries_.begin(), entries_.end()};
}

}  // namespace engine
