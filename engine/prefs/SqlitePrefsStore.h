#pragma once
#include <filesystem>
#include <map>
#include <memory>

#include "engine/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The preference store on disk: one SQLite database, prefs.sqlite, in the app data folder.
//
// Every Set/Delete is its own committed transaction in a WAL journal, so a write that returned survives a crash or
// a kill of the game; Save() checkpoints the journal so it is also safe from a power cut. Reads come from a copy in
// memory that is loaded when the store opens and updated after each commit, since the game reads far more often
// than it writes.
class SqlitePrefsStore : public PrefsStore {
public:
    // Opens (or creates) dataDir/prefs.sqlite. A file that is not a readable preference database is moved aside
    // as prefs.sqlite.corrupt-N and the game starts from an empty store. Never fails: when no file can be used at
    // all, the preferences are kept in memory for this run and the log says so.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dataDir);

    static constexpr const char* kFileName = "prefs.sqlite";

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    std::optional<PrefValue> Get(const std::string& key) const override;
    void Set(const std::string& key, const PrefValue& value) override;
    bool Has(const std::string& key) const override;
    void Delete(const std::string& key) override;
    void DeleteAll() override;
    void Save() override;
    std::vector<std::pair<std::string, PrefValue>> List() const override;

    const std::filesystem::path& path() const { return path_; }

private:
    SqlitePrefsStore(sqlite3* db, std::filesystem::path path);
    // Runs a prepared write statement to completion; logs and returns false when the disk refused it.
    bool Run(sqlite3_stmt* statement, const char* what, const std::string& key);

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::map<std::string, PrefValue> entries_;
    bool writeFailing_ = false;
};

}  // namespace engine
