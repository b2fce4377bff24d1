#include "engine/prefs/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "engine/core/Debug.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The type column: which of ivalue / fvalue / svalue holds the entry.
enum EntryType : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kCreateSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL,"
    " svalue TEXT) WITHOUT ROWID;"
    "PRAGMA user_version=1;";

// What a look at the file found. Only a Bad file is moved aside: one that reads but cannot be written is kept in
// place and used read-only, and one that cannot be reached now (busy, no access) is left alone.
enum class Outcome { Writable, ReadOnly, Unavailable, Bad };

struct OpenResult {
    Outcome outcome = Outcome::Unavailable;
    sqlite3* db = nullptr;  // set for Writable only
    std::map<std::string, PrefValue> entries;
    std::string reason;
    int skipped = 0;
};

// How a failed read is to be taken: the file's content is wrong, someone else holds it, or something around the
// file (a journal that cannot be made, no space, no permission) is in the way.
enum class ReadFailure { None, Content, Busy, Access };

ReadFailure ClassifyRead(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW:
            return ReadFailure::None;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return ReadFailure::Content;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return ReadFailure::Busy;
        default:
            return ReadFailure::Access;
    }
}

// Why the disk refused, in the player's words where the cause is known.
std::string Plain(int rc, sqlite3* db) {
    const int err = db ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xff) == SQLITE_FULL || err == ENOSPC || err == EDQUOT) return "the disk is full";
    if (err == EROFS) return "the disk is read-only";
    if (rc == SQLITE_READONLY_DIRECTORY) return "the data folder cannot be written";
    if ((rc & 0xff) == SQLITE_READONLY) return "the file is read-only";
    if (err == EACCES || err == EPERM) return "permission denied";
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
    return text;
}

// What the disk under the folder says about it, where SQLite's own answer is only "unable to open".
std::string DiskProblem(const fs::path& folder) {
    struct statvfs st {};
    if (statvfs(folder.c_str(), &st) != 0) return {};
    if (st.f_flag & ST_RDONLY) return "the disk is read-only";
    if (st.f_bavail == 0) return "the disk is full";
    return {};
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

// The file as it sits on disk, before SQLite touches it: SQLite would start using journal files beside a file that
// is not a database at all, and those must be moved aside as they were found. Empty when it looks like ours.
std::string LookAtFile(const fs::path& file, bool& existed) {
    std::error_code ec;
    existed = fs::exists(fs::symlink_status(file, ec));
    if (!existed) return {};
    if (!fs::is_regular_file(file, ec)) return "it is not a regular file";
    if (fs::file_size(file, ec) == 0) return {};
    char header[16] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(header, sizeof header);
    if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) return "it is not a database";
    return {};
}

// Checks that an open database is ours and readable through and through, loading every entry on the way.
// `rc` is set to the SQLite code of a failed step; `reason` says what is wrong with the content.
ReadFailure Load(sqlite3* db, bool fullCheck, OpenResult& r, int& rc) {
    std::vector<std::string> check;
    if ((rc = Rows(db, fullCheck ? "PRAGMA integrity_check" : "PRAGMA quick_check", check)) != SQLITE_OK)
        return ClassifyRead(rc);
    if (check.size() != 1 || check[0] != "ok") {
        r.reason = "the database is damaged" + (check.empty() ? std::string() : " (" + check[0] + ")");
        return ReadFailure::Content;
    }

    std::vector<std::string> tables;
    if ((rc = Rows(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", tables)) !=
        SQLITE_OK)
        return ClassifyRead(rc);
    if (tables.empty()) return ReadFailure::None;
    std::vector<std::string> columns;
    const bool hasPrefs = std::find(tables.begin(), tables.end(), "prefs") != tables.end();
    if (hasPrefs && (rc = Rows(db, "SELECT name FROM pragma_table_info('prefs')", columns)) != SQLITE_OK)
        return ClassifyRead(rc);
    for (const char* need : {"key", "type", "ivalue", "fvalue", "svalue"}) {
        if (std::find(columns.begin(), columns.end(), need) == columns.end()) {
            r.reason = hasPrefs ? "its table of preferences has no column '" + std::string(need) + "'"
                                : "it is a database of something else";
            return ReadFailure::Content;
        }
    }

    sqlite3_stmt* st = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", -1, &st, nullptr)) !=
        SQLITE_OK)
        return ClassifyRead(rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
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
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return ClassifyRead(rc);
    rc = SQLITE_OK;
    return ReadFailure::None;
}

sqlite3* OpenDb(const std::string& uri, int flags, int busyMs) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    // While the file is on trial, closing it must not copy its journal into it or delete the journal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

std::string FileUri(const fs::path& file, const char* query) {
    // Percent-encode what a URI gives a meaning to, so any folder name opens.
    std::string uri = "file:";
    for (char ch : file.string()) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || std::strchr("/-_.~", c)) {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + query;
}

// Reads the file without writing anything beside it, for a file whose normal opening needs a write that cannot
// be made. First with the journal index kept in memory (a full disk cannot hold the shared one), then as an
// unchanging file (a read-only folder, where no index can be made at all).
bool ReadWithoutWriting(const fs::path& file, OpenResult& r) {
    struct Way {
        const char* query;
        int flags;
        const char* setup;
    };
    const Way ways[] = {
        {"", SQLITE_OPEN_READWRITE, "PRAGMA locking_mode=EXCLUSIVE"},
        {"?immutable=1", SQLITE_OPEN_READONLY, nullptr},
    };
    for (const Way& way : ways) {
        sqlite3* db = OpenDb(FileUri(file, way.query), way.flags, 0);
        if (!db) continue;
        if (way.setup) sqlite3_exec(db, way.setup, nullptr, nullptr, nullptr);
        OpenResult attempt;
        int rc = SQLITE_OK;
        const ReadFailure failure = Load(db, false, attempt, rc);
        sqlite3_close_v2(db);
        if (failure == ReadFailure::None) {
            r.entries = std::move(attempt.entries);
            r.skipped = attempt.skipped;
            if (way.query[0]) {
                std::error_code ec;
                fs::path wal = file;
                wal += "-wal";
                if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0)
                    Debug::LogWarning("The journal beside the preference file '" + file.string() +
                                      "' cannot be read without writing; the latest changes in it are not shown.");
            }
            return true;
        }
        if (failure == ReadFailure::Content) {
            r.outcome = Outcome::Bad;
            r.reason = attempt.reason.empty() ? Plain(rc, nullptr) : attempt.reason;
            return false;
        }
    }
    return false;
}

OpenResult TryOpenFile(const fs::path& file, int busyMs);

// Opens the file for this run: writable if it can be, else read-only if it reads, else not at all. `busyMs` is how
// long to wait for another copy of the game that holds the file.
OpenResult TryOpen(const fs::path& file, int busyMs) {
    OpenResult r = TryOpenFile(file, busyMs);
    if (r.outcome == Outcome::ReadOnly || r.outcome == Outcome::Unavailable)
        if (std::string disk = DiskProblem(file.parent_path()); !disk.empty()) r.reason = disk;
    return r;
}

OpenResult TryOpenFile(const fs::path& file, int busyMs) {
    OpenResult r;
    bool existed = false;
    if (std::string bad = LookAtFile(file, existed); !bad.empty()) {
        r.outcome = Outcome::Bad;
        r.reason = bad;
        return r;
    }
    if (existed) {
        // A file we may not write is read without the journal files SQLite would make beside it: those would be
        // made read-only like the file and keep the store read-only even after the file is made writable again.
        // Only a journal already there (the last run was killed) needs the normal way to be read.
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        const int err = errno;
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        fs::path wal = file;
        wal += "-wal";
        const bool journal = fs::exists(wal, ec) && fs::file_size(wal, ec) > 0;
        if (fd < 0 && (err == EACCES || err == EPERM || err == EROFS) && !journal) {
            r.reason = err == EROFS ? "the disk is read-only" : "the file is read-only";
            if (ReadWithoutWriting(file, r)) r.outcome = Outcome::ReadOnly;
            return r;
        }
    }
    sqlite3* db = OpenDb(FileUri(file, ""), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyMs);
    if (!db) {
        // Not even a read-only handle: a folder we may not enter, or no file and no right to make one.
        r.reason = existed ? "it cannot be opened" : "it cannot be created in the data folder";
        if (existed && ReadWithoutWriting(file, r)) r.outcome = Outcome::ReadOnly;
        return r;
    }
    auto close = [&db] {
        sqlite3_close_v2(db);
        db = nullptr;
    };

    int rc = SQLITE_OK;
    const ReadFailure failure = Load(db, false, r, rc);
    if (failure != ReadFailure::None) {
        if (r.reason.empty()) r.reason = Plain(rc, db);
        close();
        if (failure == ReadFailure::Content) {
            r.outcome = Outcome::Bad;
        } else if (failure == ReadFailure::Access && existed && ReadWithoutWriting(file, r)) {
            r.outcome = Outcome::ReadOnly;
        }
        return r;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        r.reason = "the file is read-only";
        r.outcome = Outcome::ReadOnly;
        close();
        return r;
    }

    // Only now that the file is known to be ours may it be changed: a bad file is kept exactly as it was found.
    // The header is written once at every start, so a disk that cannot take a write is found now and not at the
    // player's first coin.
    auto write = [&](const char* sql) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK;
    };
    std::vector<std::string> mode;
    const bool fresh = r.entries.empty() && !existed;
    bool ok = (rc = Rows(db, "PRAGMA journal_mode=WAL", mode)) == SQLITE_OK;
    const bool wal = !mode.empty() && mode[0] == "wal";
    // With a WAL journal a commit survives a kill without a sync each time; without one every commit must sync.
    ok = ok && write(wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
    std::vector<std::string> tables;
    ok = ok && (rc = Rows(db, "SELECT name FROM sqlite_master WHERE name='prefs'", tables)) == SQLITE_OK;
    ok = ok && (tables.empty() ? write(kCreateSql) : write("PRAGMA user_version=1"));
    if (!ok) {
        r.reason = Plain(rc, db);
        close();
        r.outcome = (ClassifyRead(rc) == ReadFailure::Busy || fresh) ? Outcome::Unavailable : Outcome::ReadOnly;
        return r;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    r.db = db;
    r.outcome = Outcome::Writable;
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

// The newest store moved aside earlier that reads correctly through and through and holds something: a file that
// was moved only because it could not be written at the time.
fs::path FindSoundKeptStore(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::vector<std::pair<long, fs::path>> kept;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        kept.emplace_back(std::stol(digits), entry.path());
    }
    std::sort(kept.rbegin(), kept.rend());
    for (const auto& [n, path] : kept) {
        bool existed = false;
        if (!LookAtFile(path, existed).empty()) continue;
        sqlite3* db = OpenDb(FileUri(path, ""), SQLITE_OPEN_READONLY, 0);
        if (!db) continue;
        OpenResult r;
        int rc = SQLITE_OK;
        const bool sound = Load(db, true, r, rc) == ReadFailure::None && !r.entries.empty();
        sqlite3_close_v2(db);
        if (sound) return path;
    }
    return {};
}

// Puts a kept store back in the place of the current, empty one (the empty one holds nothing and goes).
bool TakeBack(const fs::path& kept, const fs::path& file) {
    std::error_code ec;
    for (const char* side : {"-wal", "-shm", ""}) {
        fs::path p = file;
        p += side;
        fs::remove(p, ec);
    }
    fs::rename(kept, file, ec);
    if (ec) {
        Debug::LogWarning("Could not take back the preference file '" + kept.string() + "': " + ec.message() + ".");
        return false;
    }
    for (const char* side : {"-wal", "-shm"}) {
        fs::path from = kept, to = file;
        from += side;
        to += side;
        if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, to, ec);
    }
    return true;
}

void LogSkipped(const OpenResult& r, const fs::path& file) {
    if (r.skipped > 0)
        Debug::LogWarning(std::to_string(r.skipped) + " entries in the preference file '" + file.string() +
                          "' have an unknown type and were ignored.");
}

constexpr int kStartBusyMs = 2000;

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& dataDir) {
    const fs::path file = dataDir / kFileName;
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file));
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        store->problem_ = "the data folder cannot be created (" + ec.message() + ")";
        Debug::LogError("Could not create the data folder '" + dataDir.string() + "': " + ec.message() +
                        ". Preferences are kept in memory for this run and will not be saved.");
        return store;
    }

    bool tookBack = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        OpenResult r = TryOpen(file, kStartBusyMs);
        switch (r.outcome) {
            case Outcome::Writable: {
                LogSkipped(r, file);
                if (r.entries.empty() && !tookBack) {
                    if (fs::path kept = FindSoundKeptStore(file); !kept.empty()) {
                        sqlite3_close_v2(r.db);
                        tookBack = true;
                        if (TakeBack(kept, file)) {
                            Debug::LogWarning("The preference file kept as '" + kept.filename().string() +
                                              "' reads correctly; it was taken back in place of the empty one.");
                        }
                        continue;
                    }
                }
                if (!store->Attach(r.db)) {
                    store->problem_ = sqlite3_errmsg(r.db);
                    Debug::LogError("Could not prepare the preference file '" + file.string() +
                                    "': " + store->problem_ + ". Preferences are kept in memory for this run.");
                    store->Detach();
                }
                store->entries_ = std::move(r.entries);
                return store;
            }
            case Outcome::ReadOnly:
                LogSkipped(r, file);
                store->entries_ = std::move(r.entries);
                store->problem_ = r.reason;
                Debug::LogError("The preference file '" + file.string() + "' can be read but not written (" + r.reason +
                                "). It is left as it is; progress made in this run cannot be saved.");
                return store;
            case Outcome::Unavailable:
                store->problem_ = r.reason;
                Debug::LogError("Could not open the preference file '" + file.string() + "': " + r.reason +
                                ". Preferences are kept in memory for this run and will not be saved.");
                return store;
            case Outcome::Bad: {
                if (attempt > 0) break;
                std::string moveError;
                fs::path moved = MoveAside(file, moveError);
                if (moved.empty()) {
                    store->problem_ = "the preference file cannot be read";
                    Debug::LogError("The preference file '" + file.string() + "' cannot be read (" + r.reason +
                                    ") and could not be moved aside (" + moveError +
                                    "). Preferences are kept in memory for this run and will not be saved.");
                    return store;
                }
                Debug::LogError("The preference file '" + file.string() + "' cannot be read (" + r.reason +
                                "). It was kept as '" + moved.filename().string() +
                                "' and the game starts with empty preferences.");
                // A file moved aside is no reason to take an older one back.
                tookBack = true;
                continue;
            }
        }
        break;
    }
    store->problem_ = "the preference file cannot be opened";
    Debug::LogError("Could not open the preference file '" + file.string() +
                    "'. Preferences are kept in memory for this run and will not be saved.");
    return store;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path) : path_(std::move(path)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    Detach();
}

bool SqlitePrefsStore::Attach(sqlite3* db) {
    db_ = db;
    // Prepared once: a write then costs one step and one commit.
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    sqlite3_prepare_v3(db_,
                       "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)", -1,
                       flags, &upsert_, nullptr);
    sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, flags, &delete_, nullptr);
    sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, flags, &deleteAll_, nullptr);
    return upsert_ && delete_ && deleteAll_;
}

void SqlitePrefsStore::Detach() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    upsert_ = delete_ = deleteAll_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePrefsStore::Reattach() {
    // No waiting here: a file another copy of the game holds stays unavailable for this write.
    OpenResult r = TryOpen(path_, 0);
    if (r.outcome != Outcome::Writable) {
        if (!r.reason.empty()) problem_ = r.reason;
        return false;
    }
    if (!Attach(r.db)) {
        Detach();
        return false;
    }
    // The file's entries, with the changes of this run on top; after a DeleteAll only this run's count.
    if (!clearPending_) {
        for (auto& [key, value] : r.entries)
            if (!pending_.count(key)) entries_[key] = std::move(value);
        for (auto it = entries_.begin(); it != entries_.end();)
            it = (!pending_.count(it->first) && !r.entries.count(it->first)) ? entries_.erase(it) : std::next(it);
    }
    return true;
}

bool SqlitePrefsStore::Step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

PrefsWriteResult SqlitePrefsStore::Failed(const std::string& reason) {
    // A full disk would otherwise repeat this at every write; say it once until writes work again. A store opened
    // read-only said so when it opened.
    if (problem_.empty())
        Debug::LogError("Could not save preferences in '" + path_.string() + "': " + reason +
                        ". Changes are kept until the game closes and saved as soon as the disk takes them.");
    problem_ = reason;
    return {false, reason};
}

PrefsWriteResult SqlitePrefsStore::Commit() {
    if (!db_ && !Reattach()) return Failed(problem_.empty() ? "the preference file cannot be written" : problem_);
    auto writeOne = [this](const std::string& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            return Step(delete_);
        }
        const PrefValue& value = it->second;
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
        return Step(upsert_);
    };

    bool ok;
    if (!clearPending_ && pending_.size() == 1) {
        ok = writeOne(*pending_.begin());  // the usual case: one statement, its own transaction
    } else {
        ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && (!clearPending_ || Step(deleteAll_));
        for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = writeOne(*it);
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!ok) {
        const int rc = sqlite3_extended_errcode(db_);
        const std::string reason = Plain(rc, db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return Failed(reason);
    }
    if (!problem_.empty()) {
        Debug::LogWarning("Preferences are saved again in '" + path_.string() + "'; " +
                          std::to_string(pending_.size() + (clearPending_ ? 1 : 0)) +
                          " changes kept meanwhile are on disk now.");
        problem_.clear();
    }
    pending_.clear();
    clearPending_ = false;
    return {};
}

std::optional<PrefValue> SqlitePrefsStore::Get(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

PrefsWriteResult SqlitePrefsStore::Set(const std::string& key, const PrefValue& value) {
    if (auto refused = Refuse(value)) return *refused;
    auto it = entries_.find(key);
    // Already committed: nothing to write. Bits are compared, so -0.0 over 0.0 is still written.
    const auto same = [&] {
        if (it == entries_.end() || it->second.index() != value.index()) return false;
        if (const auto* f = std::get_if<float>(&value))
            return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(it->second));
        return it->second == value;
    };
    if (db_ && pending_.empty() && !clearPending_ && same()) return {};
    entries_[key] = value;
    pending_.insert(key);
    return Commit();
}

bool SqlitePrefsStore::Has(const std::string& key) const {
    return entries_.count(key) != 0;
}

PrefsWriteResult SqlitePrefsStore::Delete(const std::string& key) {
    entries_.erase(key);
    pending_.insert(key);
    return Commit();
}

PrefsWriteResult SqlitePrefsStore::DeleteAll() {
    entries_.clear();
    pending_.clear();
    clearPending_ = true;
    return Commit();
}

void SqlitePrefsStore::Save() {
    if (!db_) return;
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
