// The file store: surviving a kill, and what happens to a file that is not a readable preference database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/Debug.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A child process writes keys one at a time and tells the parent after each Set returned; the parent kills it
// with SIGKILL at a random moment. Every write the child reported must be in the file afterwards.
TEST(SqlitePrefsStoreTest, EveryAcknowledgedWriteSurvivesSigkill) {
    // The seed differs from run to run, so the kill lands at different points in the write
    // sequence.
    std::mt19937 rng(std::random_device{}());
    for (int round = 0; round < 4; ++round) {
        dvtest::TempFolder folder;
        const int total = 1000;
        // At least one write is acknowledged before the kill, so a round cannot pass with nothing
        // to check.
        const int killAfter = std::uniform_int_distribution<int>(1, total - 1)(rng);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each process closes the pipe end it does not use. If the parent kept its write end
            // open, its last read loop would wait forever instead of reaching the end of the pipe.
            close(fds[0]);
            engine::Debug::SetStderrEnabled(false);
            // Opened after the fork, because an SQLite connection must not be carried from one
            // process into another.
            auto store = engine::SqlitePrefsStore::Open(folder.path());
            for (int32_t i = 0; i < total; ++i) {
                // The value depends on the key, so an entry stored under the wrong key shows up:
                // key3 must hold 21.
                store->Set("key" + std::to_string(i), i * 7);
                // The index goes out after Set has returned, so a number in the pipe stands for a
                // finished write. On failure _exit ends the child without running the exit
                // handlers it inherited from the test program.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
            }
            // Wait to be killed, so the store is never closed cleanly.
            for (;;) pause();
        }
        close(fds[1]);
        int acknowledged = 0;
        int32_t index = 0;
        while (acknowledged < killAfter && read(fds[0], &index, sizeof index) == sizeof index) ++acknowledged;
        // The loop above also stops if the child ended early and the pipe ran dry; the status
        // check below then reports it.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting comes before the pipe is drained and the store reopened: once the child is gone,
        // its end of the pipe is closed and its file locks are released.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended before it was killed";
        // Acknowledgements already in the pipe were writes that returned, too.
        while (read(fds[0], &index, sizeof index) == sizeof index) ++acknowledged;
        close(fds[0]);

        auto store = engine::SqlitePrefsStore::Open(folder.path());
        // Open returns the base type, so the cast confirms that the values below come from the
        // file store.
        ASSERT_NE(dynamic_cast<engine::SqlitePrefsStore*>(store.get()), nullptr);
        // The child writes in order, so the count is enough to know the keys: after 250
        // acknowledgements, key0 to key249 must be there. A write cut off before its
        // acknowledgement is not checked.
        for (int32_t i = 0; i < acknowledged; ++i) {
            auto value = store->Get("key" + std::to_string(i));
            ASSERT_TRUE(value.has_value()) << "acknowledged write " << i << " of " << acknowledged << " was lost";
            EXPECT_EQ(std::get<int32_t>(*value), i * 7);
        }
        EXPECT_FALSE(fs::exists(folder.path() / "prefs.sqlite.corrupt-1"));
    }
}

// A failed ASSERT_ returns from this helper alone, so the calling case carries on with whatever
// file exists by then.
void MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Each case leaves a prefs.sqlite in the folder that the store cannot use.
struct BadFile {
    // Also becomes part of the test name with other characters turned into '_', so names must
    // still differ after that: "a folder" becomes a_folder.
    const char* name;
    // Called twice per test with the full path of prefs.sqlite, which has just been cleared.
    std::function<void(const fs::path& file)> make;
};

// The fixed seed gives the same bytes for the same size, so a failing case can be repeated.
std::string Garbage(size_t size) {
    std::mt19937 rng(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// Built on the first call, so the list is ready when test registration asks for its size and
// names. In the header case, the length 16 takes in the closing NUL of the literal, which belongs
// to the SQLite header string.
const std::vector<BadFile>& BadFiles() {
    static const std::vector<BadFile> cases = {
        {"random bytes", [](const fs::path& f) { dvtest::WriteText(f, Garbage(10000)); }},
        {"text", [](const fs::path& f) { dvtest::WriteText(f, "coins=12\nlevel=3\n"); }},
        {"database header over garbage",
         [](const fs::path& f) { dvtest::WriteText(f, std::string("SQLite format 3", 16) + Garbage(8192)); }},
        {"damaged pages",
         [](const fs::path& f) {
             // 2000 rows with 80 hex digits each fill many pages, so plenty lies beyond the first
             // 4096 bytes to be ruined.
             MakeDatabase(f,
                          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER,"
                          " fvalue REAL, svalue TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000)"
                          " INSERT INTO prefs SELECT 'key' || i, 2, NULL, NULL, hex(randomblob(40)) FROM n;");
             std::string bytes = dvtest::ReadFile(f);
             // Keep the header page, ruin the rest.
             dvtest::WriteText(f, bytes.substr(0, 4096) + Garbage(bytes.size() - 4096));
         }},
        {"another program's database",
         [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE scores(name TEXT, points INTEGER);"); }},
        {"preference table of another shape",
         [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value BLOB);"); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
    };
    return cases;
}

// The parameter is an index into BadFiles(). The TEST_F tests below share this fixture without a
// parameter, so they must not call GetParam(), and neither may SetUp or TearDown.
class BadFileTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        engine::Debug::SetStderrEnabled(false);
        log_ = engine::LogCapture::Start();
    }
    void TearDown() override {
        log_->Stop();
        engine::Debug::SetStderrEnabled(true);
    }

    // An empty text is found in each line, so ErrorsMentioning("") counts the errors of whatever
    // wording.
    int ErrorsMentioning(const std::string& text) const {
        int n = 0;
        for (const auto& line : log_->lines())
            if (line.level == engine::LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
        return n;
    }

    dvtest::TempFolder folder_;
    std::shared_ptr<engine::LogCapture> log_;
};

TEST_P(BadFileTest, IsKeptAsideAndTheGameStartsEmpty) {
    const BadFile& bad = BadFiles()[GetParam()];
    const fs::path file = folder_.path() / "prefs.sqlite";
    // The second round repeats the damage in the same folder, so the new bad file must get number
    // 2 and not replace the first.
    for (int n = 1; n <= 2; ++n) {
        const std::string corrupt = "prefs.sqlite.corrupt-" + std::to_string(n);
        std::error_code ec;
        // Round 2 finds the working database of round 1 here, and the case needs the path to be
        // free.
        fs::remove(file, ec);
        bad.make(file);
        // A folder has no bytes to compare, so original stays empty and just the existence of the
        // moved entry is checked.
        const std::string original = fs::is_regular_file(file) ? dvtest::ReadFile(file) : "";
        log_->Clear();

        auto store = engine::SqlitePrefsStore::Open(folder_.path());
        ASSERT_NE(dynamic_cast<engine::SqlitePrefsStore*>(store.get()), nullptr) << bad.name;
        EXPECT_EQ(ErrorsMentioning("cannot be read"), 1) << bad.name;
        EXPECT_EQ(ErrorsMentioning("kept as '" + corrupt + "'"), 1) << bad.name;
        ASSERT_TRUE(fs::exists(folder_.path() / corrupt)) << bad.name;
        if (!original.empty()) {
            EXPECT_EQ(dvtest::ReadFile(folder_.path() / corrupt), original) << bad.name;
        }
        EXPECT_TRUE(store->List().empty()) << bad.name;

        // The value is the round number, so round 2 cannot pass on an entry left from round 1.
        store->Set("fresh", int32_t{n});
        store.reset();
        // Forgets the errors of the first open, so the count below concerns the new file alone.
        log_->Clear();
        store = engine::SqlitePrefsStore::Open(folder_.path());
        EXPECT_EQ(ErrorsMentioning(""), 0) << bad.name << ": the new file is fine";
        ASSERT_TRUE(store->Get("fresh").has_value()) << bad.name;
        EXPECT_EQ(std::get<int32_t>(*store->Get("fresh")), n);
        store.reset();
        // Clear the journal files of the good store so the next round starts from the bad file alone.
        fs::remove(folder_.path() / "prefs.sqlite-wal", ec);
        fs::remove(folder_.path() / "prefs.sqlite-shm", ec);
    }
    EXPECT_TRUE(fs::exists(folder_.path() / "prefs.sqlite.corrupt-1"));
}

// Test names may hold letters, digits and underscores, so other characters in the case names are
// replaced.
INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::Range<size_t>(0, BadFiles().size()), [](const auto& info) {
    std::string name = BadFiles()[info.param].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST_F(BadFileTest, JournalFilesMoveWithTheBadFile) {
    const fs::path dir = folder_.path();
    dvtest::WriteText(dir / "prefs.sqlite", "not a database at all, not even close to one");
    dvtest::WriteText(dir / "prefs.sqlite-wal", "old journal");
    dvtest::WriteText(dir / "prefs.sqlite-shm", "old index");
    // A name already taken by an earlier bad file's journal is not reused.
    dvtest::WriteText(dir / "prefs.sqlite.corrupt-1-wal", "earlier");

    auto store = engine::SqlitePrefsStore::Open(dir);
    // One leftover journal name is enough to rule out number 1 as a whole, so the database and its
    // two side files stay together under number 2.
    EXPECT_EQ(ErrorsMentioning("kept as 'prefs.sqlite.corrupt-2'"), 1);
    EXPECT_EQ(dvtest::ReadFile(dir / "prefs.sqlite.corrupt-2-wal"), "old journal");
    EXPECT_EQ(dvtest::ReadFile(dir / "prefs.sqlite.corrupt-2-shm"), "old index");
    EXPECT_EQ(dvtest::ReadFile(dir / "prefs.sqlite.corrupt-1-wal"), "earlier");
    store->Set("k", std::string("v"));
    EXPECT_EQ(std::get<std::string>(*store->Get("k")), "v");
}

TEST_F(BadFileTest, AJournalOfADamagedFileIsKeptAsItWas) {
    const fs::path dir = folder_.path();
    const fs::path file = dir / "prefs.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The checkpoint moves the 2000 rows into the main file and empties the journal, so 'late'
    // ends up in the journal alone. Closing the last connection would normally fold it in and
    // delete the journal, which the setting below prevents.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER,"
                           " fvalue REAL, svalue TEXT) WITHOUT ROWID;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000)"
                           " INSERT INTO prefs SELECT 'key' || i, 2, NULL, NULL, hex(randomblob(40)) FROM n;"
                           "PRAGMA wal_checkpoint(TRUNCATE);"
                           "INSERT INTO prefs VALUES('late', 0, 1, NULL, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Leave the last write in the journal, as a killed game would.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    const std::string bytes = dvtest::ReadFile(file);
    const std::string damaged = bytes.substr(0, 4096) + Garbage(bytes.size() - 4096);
    dvtest::WriteText(file, damaged);
    // Read before Open, which must hand these bytes on untouched. The check for emptiness proves
    // that the setup really left something in the journal.
    const std::string journal = dvtest::ReadFile(dir / "prefs.sqlite-wal");
    ASSERT_FALSE(journal.empty());

    auto store = engine::SqlitePrefsStore::Open(dir);
    EXPECT_EQ(ErrorsMentioning("kept as 'prefs.sqlite.corrupt-1'"), 1);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents.
    EXPECT_TRUE(dvtest::ReadFile(dir / "prefs.sqlite.corrupt-1") == damaged);
    EXPECT_TRUE(dvtest::ReadFile(dir / "prefs.sqlite.corrupt-1-wal") == journal);
    EXPECT_TRUE(store->List().empty());
}

// A second copy of the game holding the file is no reason to move it aside.
TEST_F(BadFileTest, AFileHeldByAnotherProcessIsLeftAlone) {
    const fs::path dir = folder_.path();
    // The temporary store is destroyed at the end of this statement, so its connection is closed
    // before the other one takes the lock.
    engine::SqlitePrefsStore::Open(dir)->Set("coins", int32_t{5});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
    // A second connection stands in for the other process, since SQLite locks the two against each
    // other as well. In this locking mode COMMIT alone does not give the lock back; closing the
    // connection does.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    auto store = engine::SqlitePrefsStore::Open(dir);
    EXPECT_TRUE(store->readOnly());
    EXPECT_NE(store->saveProblem(), "");
    EXPECT_EQ(ErrorsMentioning("kept in memory for this run"), 1);
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite.corrupt-1"));
    // Goes nowhere and says so, but works for this run.
    EXPECT_FALSE(store->Set("coins", int32_t{9}).committed);
    EXPECT_EQ(std::get<int32_t>(*store->Get("coins")), 9);
    store.reset();

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store = engine::SqlitePrefsStore::Open(dir);
    ASSERT_TRUE(store->Get("coins").has_value());
    // The 9 was accepted for that run alone and went away with its store before the lock was
    // released, so the file still says 5.
    EXPECT_EQ(std::get<int32_t>(*store->Get("coins")), 5);
}

TEST_F(BadFileTest, AnEmptyFileIsAnEmptyStoreNotABadOne) {
    // SQLite takes a file of zero length for a new, empty database, so there is nothing to set
    // aside.
    dvtest::WriteText(folder_.path() / "prefs.sqlite", "");
    auto store = engine::SqlitePrefsStore::Open(folder_.path());
    EXPECT_EQ(ErrorsMentioning(""), 0);
    EXPECT_FALSE(fs::exists(folder_.path() / "prefs.sqlite.corrupt-1"));
    store->Set("k", int32_t{1});
    EXPECT_TRUE(store->Has("k"));
}

TEST_F(BadFileTest, AnUnusableFolderKeepsPreferencesInMemory) {
    // A data folder "inside" a plain file can never be created, whoever runs the test.
    dvtest::WriteText(folder_.path() / "plain", "x");
    auto store = engine::SqlitePrefsStore::Open(folder_.path() / "plain" / "data");
    // Callers use the result without a fallback of their own, so even a hopeless folder must yield
    // a working store.
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(ErrorsMentioning("kept in memory for this run"), 1);
    const engine::PrefsWriteResult result = store->Set("k", int32_t{3});
    EXPECT_FALSE(result.committed) << "a write that reaches no disk is not acknowledged";
    EXPECT_NE(result.error, "");
    EXPECT_EQ(std::get<int32_t>(*store->Get("k")), 3);
}

TEST(SqlitePrefsStoreTest, SaveLeavesEverythingInTheDatabaseFile) {
    dvtest::TempFolder folder;
    auto store = engine::SqlitePrefsStore::Open(folder.path());
    for (int32_t i = 0; i < 100; ++i) store->Set("k" + std::to_string(i), i);
    store->Save();
    // After the checkpoint the journal is empty: the main file alone holds the writes.
    EXPECT_EQ(fs::file_size(folder.path() / "prefs.sqlite-wal"), 0u);
    // Copies the main file without its journal and while the store is open, so the 100 rows
    // counted below got there through Save and not through closing.
    fs::copy_file(folder.path() / "prefs.sqlite", folder.path() / "copy.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / "copy.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 100);
    // The statement must be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
