/*
 * Forwards static preference calls to whichever store is current at that moment. The store is
 * looked up again on each call, so binding another one takes effect at the next read or write, and
 * no values are carried over between stores.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace engine {

namespace {
PrefsStore* gCurrent = nullptr;
PrefsStore* gEngineStore = nullptr;  // bound by the running engine

template <typename T>
T Read(const std::string& key, const T& defaultValue) {
    // The optional is a copy of the entry, so the checks and the result below do not depend on the
    // store's own storage.
    auto value = CurrentPrefs().Get(key);
    // A key written with another type reads as absent, so its default comes back.
    if (!value || !std::holds_alternative<T>(*value)) return defaultValue;
    return std::get<T>(*value);
}
}  // namespace

PrefsStore& CurrentPrefs() {
    // The running engine's store is the truth; the setter serves code that runs without an engine.
    if (gEngineStore) return *gEngineStore;
    if (gCurrent) return *gCurrent;
    // Created on first use and kept until the program exits, so values written without a store can
    // be read back by later calls.
    static MemoryPrefsStore fallback;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Debug::LogWarning("No preference store is open; preferences are kept in memory only and will not be saved.");
    }
    return fallback;
}

PrefsStore* BindEnginePrefs(PrefsStore* store) {
    // Handing back the previous pointer lets the caller restore it when its own binding ends.
    return std::exchange(gEngineStore, store);
}

void SetCurrentPrefs(PrefsStore* store) {
    // Only the pointer is kept: the store must outlive its use here or be cleared with nullptr
    // first.
    gCurrent = store;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    // The type must match the variant's alternative exactly: GetInt on a key stored as float 2.0
    // returns the default, not 2.
    return Read<int32_t>(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Read<float>(key, defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Read<std::string>(key, defaultValue);
}

bool PlayerPrefs::SetInt(const std::string& key, int value) {
    return CurrentPrefs().Set(key, PrefValue{int32_t{value}}).committed;
}
bool PlayerPrefs::SetFloat(const std::string& key, float value) {
    const PrefsWriteResult result = CurrentPrefs().Set(key, PrefValue{value});
    // Asks the same check again to tell a refused value from a failed write. Only the refusal is
    // logged here, since a NaN or infinity is turned away without being kept.
    if (auto refused = PrefsStore::Refuse(PrefValue{value}))
        Debug::LogWarning("The preference '" + key + "' was not changed: " + refused->error + ".");
    return result.committed;
}
bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    return CurrentPrefs().Set(key, PrefValue{value}).committed;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return CurrentPrefs().Has(key);
}
bool PlayerPrefs::DeleteKey(const std::string& key) {
    return CurrentPrefs().Delete(key).committed;
}
bool PlayerPrefs::DeleteAll() {
    return CurrentPrefs().DeleteAll().committed;
}
void PlayerPrefs::Save() {
    CurrentPrefs().Save();
}
std::string PlayerPrefs::SaveProblem() {
    return CurrentPrefs().saveProblem();
}

}  // namespace engine
