#pragma once
#include <map>

#include "engine/prefs/PrefsStore.h"

namespace engine {

// A preference store that lives only as long as the object: tests and bots start from a clean slate with it.
class MemoryPrefsStore : public PrefsStore {
public:
    std::optional<PrefValue> Get(const std::string& key) const override;
    PrefsWriteResult Set(const std::string& key, const PrefValue& value) override;
    bool Has(const std::string& key) const override;
    PrefsWriteResult Delete(const std::string& key) override;
    PrefsWriteResult DeleteAll() override;
    void Save() override;
    std::vector<std::pair<std::string, PrefValue>> List() const override;

private:
    std::map<std::string, PrefValue> entries_;
};

}  // namespace engine
