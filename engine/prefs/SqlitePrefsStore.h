#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "engine/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The preference store on disk: one SQLite database, prefs.sqlite, in the app data folder.
//
// Every Set/Delete is its own committed transaction in a WAL journal, so a write that returned success survives a
// crash or a kill of the game; Save() checkpoints the journal so it is also safe from a power cut. Reads come from
// a copy in memory that is loaded when the store opens and updated with each write, since the game reads far more
// often than it writes.
//
// A write the disk refuses (full, read-only) is kept in that copy for the run and reported as not committed; every
// later write first tries again to get the changes still owed onto the disk.
class SqlitePrefsStore : public PrefsStore {
public:
    // Opens (or creates) dataDir/prefs.sqlite. Never fails:
    // - a file that is not a readable preference database is moved aside as prefs.sqlite.corrupt-N and the game
    //   starts from an empty store;
    // - a file that reads but cannot be written (full disk, read-only file, folder or disk) is loaded as it is and
    //   left in place; the run goes on read-only and saveProblem() says why;
    // - when no file can be read at all, the run starts empty, in memory, and the log says so.
    // When the store it opens is empty, a store moved aside earlier that now reads correctly is taken back.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& dataDir);

    static constexpr const char* kFileName = "prefs.sqlite";

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    std::optional<PrefValue> Get(const std::string& key) const override;
    PrefsWriteResult Set(const std::string& key, const PrefValue& value) override;
    bool Has(const std::string& key) const override;
    PrefsWriteResult Delete(const std::string& key) override;
    PrefsWriteResult DeleteAll() override;
    void Save() override;
    std::vector<std::pair<std::string, PrefValue>> List() const override;
    std::string saveProblem() const override { return problem_; }

    const std::filesystem::path& path() const { return path_; }
    // True while no writable file is open: the run uses what it could read, or nothing.
    bool readOnly() const { return db_ == nullptr; }

private:
    explicit SqlitePrefsStore(std::filesystem::path path);
    // Takes over an open, writable database; false when its statements cannot be prepared.
    bool Attach(sqlite3* db);
    void Detach();
    // Read-only so far: opens the file for writing if it can be now, merging what it holds with the changes owed.
    bool Reattach();
    // Writes every change not yet on disk in one transaction.
    PrefsWriteResult Commit();
    bool Step(sqlite3_stmt* statement);
    PrefsWriteResult Failed(const std::string& reason);

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::map<std::string, PrefValue> entries_;
    // Keys whose value here (or absence, for a deleted key) is not yet in the file; and a DeleteAll not yet there.
    std::set<std::string> pending_;
    bool clearPending_ = false;
    std::string problem_;
};

}  // namespace engine
