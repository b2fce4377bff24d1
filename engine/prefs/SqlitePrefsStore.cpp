#include "engine/prefs/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The type column: which of ivalue / fvalue / svalue holds the entry.
enum EntryType : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kCreateSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL,"
    " svalue TEXT) WITHOUT ROWID;"
    "PRAGMA user_version=1;";

// Why an open failed: a bad file is moved aside and replaced; a file that is merely busy (another copy of the game
// holds it) or a folder we cannot write is left alone.
enum class Failure { None, BadFile, Unavailable };

struct OpenResult {
    sqlite3* db = nullptr;
    std::map<std::string, PrefValue> entries;
    Failure failure = Failure::None;
    std::string reason;
    int skipped = 0;
};

Failure Classify(int rc, bool fileExisted) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return Failure::Unavailable;
        case SQLITE_CANTOPEN:
            return fileExisted ? Failure::BadFile : Failure::Unavailable;
        default:
            return Failure::BadFile;
    }
}

std::string Describe(int rc, sqlite3* db) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (text.empty()) text = sqlite3_errstr(rc);
    return text;
}

// Runs a statement that yields one text row per result; collects them.
int Rows(sqlite3* db, const char* sql, std::vector<std::string>& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnString(sqlite3_stmt* st, int column) {
    const void* data = sqlite3_column_blob(st, column);
    int size = sqlite3_column_bytes(st, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

// Opens the file and checks that it is ours and readable through and through, loading every entry on the way.
OpenResult TryOpen(const fs::path& file) {
    OpenResult r;
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(file, ec));
    if (existed && !fs::is_regular_file(file, ec)) {
        r.failure = Failure::BadFile;
        r.reason = "it is not a regular file";
        return r;
    }
    // Look at the header ourselves first: SQLite would start using journal files beside a file that is not a
    // database at all, and those must be moved aside as they were found.
    if (existed && fs::file_size(file, ec) > 0) {
        char header[16] = {};
        std::ifstream in(file, std::ios::binary);
        in.read(header, sizeof header);
        if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) {
            r.failure = Failure::BadFile;
            r.reason = "it is not a database";
            return r;
        }
    }
    auto fail = [&](int rc) {
        r.failure = Classify(rc, existed);
        r.reason = Describe(rc, r.db);
        sqlite3_close_v2(r.db);
        r.db = nullptr;
        return r;
    };
    int rc = sqlite3_open_v2(file.c_str(), &r.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(r.db, 1);
    sqlite3_busy_timeout(r.db, 2000);
    // While the file is on trial, closing it must not copy its journal into it or delete the journal.
    sqlite3_db_config(r.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(r.db, "main") == 1) {
        r.failure = Failure::BadFile;
        r.reason = "it cannot be written";
        sqlite3_close_v2(r.db);
        r.db = nullptr;
        return r;
    }

    std::vector<std::string> check;
    if ((rc = Rows(r.db, "PRAGMA quick_check", check)) != SQLITE_OK) return fail(rc);
    if (check.size() != 1 || check[0] != "ok") {
        r.failure = Failure::BadFile;
        r.reason = "the database is damaged" + (check.empty() ? std::string() : " (" + check[0] + ")");
        sqlite3_close_v2(r.db);
        r.db = nullptr;
        return r;
    }

    std::vector<std::string> tables;
    if ((rc = Rows(r.db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", tables)) !=
        SQLITE_OK)
        return fail(rc);
    if (!tables.empty()) {
        std::vector<std::string> columns;
        const bool hasPrefs = std::find(tables.begin(), tables.end(), "prefs") != tables.end();
        if (hasPrefs && (rc = Rows(r.db, "SELECT name FROM pragma_table_info('prefs')", columns)) != SQLITE_OK)
            return fail(rc);
        const std::set<std::string> have(columns.begin(), columns.end());
        for (const char* need : {"key", "type", "ivalue", "fvalue", "svalue"}) {
            if (!have.count(need)) {
                r.failure = Failure::BadFile;
                r.reason = hasPrefs ? "its table of preferences has no column '" + std::string(need) + "'"
                                    : "it is a database of something else";
                sqlite3_close_v2(r.db);
                r.db = nullptr;
                return r;
            }
        }
    }

    sqlite3_stmt* st = nullptr;
    if (!tables.empty() && (rc = sqlite3_prepare_v2(r.db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", -1,
                                                    &st, nullptr)) != SQLITE_OK)
        return fail(rc);
    while (st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = ColumnString(st, 0);
        const bool typed = sqlite3_column_type(st, 1) == SQLITE_INTEGER;
        switch (typed ? sqlite3_column_int(st, 1) : -1) {
            case kInt:
                r.entries[key] = static_cast<int32_t>(sqlite3_column_int(st, 2));
                break;
            case kFloat:
                // The exact bits are in ivalue; fvalue is the readable copy (SQLite turns NaN into NULL and -0.0
                // into 0 there).
                if (sqlite3_column_type(st, 2) == SQLITE_INTEGER) {
                    r.entries[key] = std::bit_cast<float>(static_cast<uint32_t>(sqlite3_column_int64(st, 2)));
                } else {
                    r.entries[key] = sqlite3_column_type(st, 3) == SQLITE_NULL
                                         ? std::numeric_limits<float>::quiet_NaN()
                                         : static_cast<float>(sqlite3_column_double(st, 3));
                }
                break;
            case kString:
                r.entries[key] = ColumnString(st, 4);
                break;
            default:
                ++r.skipped;
                break;
        }
    }
    if (st) {
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc);
    }

    // Only now that the file is known to be ours may it be changed: a bad file is kept exactly as it was found.
    std::vector<std::string> mode;
    if ((rc = Rows(r.db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc);
    const bool wal = !mode.empty() && mode[0] == "wal";
    // With a WAL journal a commit survives a kill without a sync each time; without one every commit must sync.
    if ((rc = sqlite3_exec(r.db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, nullptr,
                           nullptr)) != SQLITE_OK)
        return fail(rc);
    if (tables.empty() && (rc = sqlite3_exec(r.db, kCreateSql, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);
    sqlite3_db_config(r.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return r;
}

// Moves a bad store file, and the journal files beside it, to the first free prefs.sqlite.corrupt-N.
// Returns the new name, or an empty path when the file could not be moved.
fs::path MoveAside(const fs::path& file, std::string& error) {
    std::error_code ec;
    for (int n = 1; n < 100000; ++n) {
        fs::path target = file;
        target += ".corrupt-" + std::to_string(n);
        bool taken = false;
        for (const char* side : {"", "-wal", "-shm"}) {
            fs::path p = target;
            p += side;
            if (fs::exists(fs::symlink_status(p, ec))) taken = true;
        }
        if (taken) continue;
        fs::rename(file, target, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
        for (const char* side : {"-wal", "-shm"}) {
            fs::path from = file, to = target;
            from += side;
            to += side;
            if (!fs::exists(fs::symlink_status(from, ec))) continue;
            fs::rename(from, to, ec);
            if (ec)
                Debug::LogWarning("Could not move the journal file '" + from.string() + "' aside: " + ec.message() +
                                  ".");
        }
        return target;
    }
    error = "every corrupt-N name is taken";
    return {};
}

std::unique_ptr<PrefsStore> InMemoryOnly(const std::string& why) {
    Debug::LogError(why + " Preferences are kept in memory for this run and will not be saved.");
    return std::make_unique<MemoryPrefsStore>();
}

}  // namespace

std::unique_ptr<PrefsStore> SqlitePrefsStore::Open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return InMemoryOnly("Could not create the data folder '" + dataDir.string() + "': " + ec.message() + ".");
    const fs::path file = dataDir / kFileName;

    for (int attempt = 0; attempt < 2; ++attempt) {
        OpenResult r = TryOpen(file);
        if (r.db) {
            if (r.skipped > 0)
                Debug::LogWarning(std::to_string(r.skipped) + " entries in the preference file '" + file.string() +
                                  "' have an unknown type and were ignored.");
            std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(r.db, file));
            if (!store->upsert_ || !store->delete_ || !store->deleteAll_)
                return InMemoryOnly("Could not prepare the preference file '" + file.string() +
                                    "': " + sqlite3_errmsg(r.db) + ".");
            store->entries_ = std::move(r.entries);
            return store;
        }
        if (r.failure == Failure::Unavailable || attempt == 1)
            return InMemoryOnly("Could not open the preference file '" + file.string() + "': " + r.reason + ".");
        std::string moveError;
        fs::path moved = MoveAside(file, moveError);
        if (moved.empty())
            return InMemoryOnly("The preference file '" + file.string() + "' cannot be read (" + r.reason +
                                ") and could not be moved aside (" + moveError + ").");
        Debug::LogError("The preference file '" + file.string() + "' cannot be read (" + r.reason +
                        "). It was kept as '" + moved.filename().string() +
                        "' and the game starts with empty preferences.");
    }
    return InMemoryOnly("Could not open the preference file '" + file.string() + "'.");
}

SqlitePrefsStore::SqlitePrefsStore(sqlite3* db, fs::path path) : db_(db), path_(std::move(path)) {
    // Prepared once: a write then costs one step and one commit.
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    sqlite3_prepare_v3(db_,
                       "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)", -1,
                       flags, &upsert_, nullptr);
    sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, flags, &delete_, nullptr);
    sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, flags, &deleteAll_, nullptr);
}

SqlitePrefsStore::~SqlitePrefsStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    sqlite3_close_v2(db_);
}

bool SqlitePrefsStore::Run(sqlite3_stmt* st, const char* what, const std::string& key) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc == SQLITE_DONE) {
        writeFailing_ = false;
        return true;
    }
    // A full disk would otherwise repeat this every frame; say it once until writes work again.
    if (!writeFailing_)
        Debug::LogError(std::string("Could not ") + what + (key.empty() ? "" : " '" + key + "'") +
                        " in the preference file: " + sqlite3_errmsg(db_) +
                        ". The change is kept until the game closes.");
    writeFailing_ = true;
    return false;
}

std::optional<PrefValue> SqlitePrefsStore::Get(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void SqlitePrefsStore::Set(const std::string& key, const PrefValue& value) {
    auto it = entries_.find(key);
    if (!writeFailing_ && it != entries_.end() && it->second == value) return;  // already committed
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 2, kInt);
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(upsert_, 2, kFloat);
        sqlite3_bind_int64(upsert_, 3, std::bit_cast<uint32_t>(*f));
        sqlite3_bind_double(upsert_, 4, static_cast<double>(*f));
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(upsert_, 2, kString);
        sqlite3_bind_text(upsert_, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    Run(upsert_, "save the preference", key);
    entries_[key] = value;
}

bool SqlitePrefsStore::Has(const std::string& key) const {
    return entries_.count(key) != 0;
}

void SqlitePrefsStore::Delete(const std::string& key) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Run(delete_, "delete the preference", key);
    entries_.erase(key);
}

void SqlitePrefsStore::DeleteAll() {
    Run(deleteAll_, "delete all preferences", "");
    entries_.clear();
}

void SqlitePrefsStore::Save() {
    // Copies the journal into the database file with a sync of both, so the writes survive a power cut too.
    int logFrames = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc != SQLITE_OK)
        Debug::LogWarning(std::string("Could not flush the preference file to disk: ") + sqlite3_errmsg(db_) + ".");
}

std::vector<std::pair<std::string, PrefValue>> SqlitePrefsStore::List() const {
    return {entries_.begin(), entries_.end()};
}

}  // namespace engine
