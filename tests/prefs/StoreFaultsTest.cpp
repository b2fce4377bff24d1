// The file store on disks that refuse writes: the player's progress is read and kept, never moved aside, writes
// that did not reach the disk say so, and everything is saved once the disk takes writes again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "engine/core/Debug.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/support/FileSystemFaults.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using engine::PrefValue;

namespace {

// One store's worth of entries with int, string and float values. Tests overwrite the two ints,
// while ExpectProgress compares the others.
const std::vector<std::pair<std::string, PrefValue>>& Progress() {
    static const std::vector<std::pair<std::string, PrefValue>> entries = {
        {"Cash", int32_t{1500}},
        {"LevelCompletedPuzzle", int32_t{4}},
        {"Puzzle_Lake_4x3", std::string("0,1,2,5,7,11")},
        {"Puzzle_Lake_4x3_timer", 42.5f},
    };
    return entries;
}

// The store lives in a subfolder of the temp folder, so a test can fill it, lock it or put a
// second store beside it without touching the folder above.
class StoreFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrEnabled(false);
        log_ = engine::LogCapture::Start();
        dir_ = folder_.path() / "data";
        fs::create_directory(dir_);
    }
    void TearDown() override {
        log_->Stop();
        engine::Debug::SetStderrEnabled(true);
        // Gives the owner full access again, so a test that stopped while the folder was read-only
        // does not leave one that cannot be emptied.
        fs::permissions(dir_, fs::perms::owner_all);
    }

    // A store holding the player's progress, closed cleanly (no journal files left beside it).
    void SaveProgress() {
        auto store = engine::SqlitePrefsStore::Open(dir_);
        ASSERT_FALSE(store->readOnly());
        for (const auto& [key, value] : Progress()) ASSERT_TRUE(store->Set(key, value).committed) << key;
        // Brings the journal into the main file, and the store closes on return, so tests can
        // rename or compare prefs.sqlite by itself.
        store->Save();
    }

    void ExpectProgress(const engine::PrefsStore& store, const std::string& when) {
        for (const auto& [key, value] : Progress()) {
            if (key == "Cash" || key == "LevelCompletedPuzzle") continue;  // these the tests change
            auto got = store.Get(key);
            ASSERT_TRUE(got.has_value()) << key << " " << when;
            EXPECT_EQ(*got, value) << key << " " << when;
        }
    }

    int Errors() const {
        int n = 0;
        for (const auto& line : log_->lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }

    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::vector<std::string> KeptAside() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                names.push_back(e.path().filename().string());
        return names;
    }

    // Returns -1 for a missing entry and for one of another type, so tests should not store -1 as
    // a real value.
    static int32_t Int(const engine::PrefsStore& store, const std::string& key) {
        auto v = store.Get(key);
        return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : -1;
    }

    dvtest::TempFolder folder_;
    fs::path dir_;
    std::shared_ptr<engine::LogCapture> log_;
};

// Ways a store that reads fine cannot be written at start; each is undone before the last write.
struct Fault {
    const char* name;
    // When false, apply and undo get a null disk pointer and have to work through dir alone.
    bool onSmallDisk;
    // Returns false when the fault could not be set up, which stops the test before it draws
    // conclusions from a healthy disk.
    std::function<bool(const fs::path& dir, dvtest::SmallDisk* disk)> apply;
    std::function<void(const fs::path& dir, dvtest::SmallDisk* disk)> undo;
    // The exact text expected both from saveProblem() and as the error of a refused write.
    const char* problem;
};

// The last two cases differ in what is locked. With mode 0444 the file refuses writes inside a
// writable folder; with 0555 the file itself stays writable, but SQLite cannot create its journal
// beside it.
const Fault kFaults[] = {
    {"full disk", true, [](const fs::path&, dvtest::SmallDisk* disk) { return disk->Fill(), true; },
     [](const fs::path&, dvtest::SmallDisk* disk) { disk->Free(); }, "the disk is full"},
    {"read-only disk", true, [](const fs::path&, dvtest::SmallDisk* disk) { return disk->SetReadOnly(true); },
     [](const fs::path&, dvtest::SmallDisk* disk) { disk->SetReadOnly(false); }, "the disk is read-only"},
    {"read-only file", false,
     [](const fs::path& dir, dvtest::SmallDisk*) { return chmod((dir / "prefs.sqlite").c_str(), 0444) == 0; },
     [](const fs::path& dir, dvtest::SmallDisk*) { chmod((dir / "prefs.sqlite").c_str(), 0644); },
     "the file is read-only"},
    {"read-only folder", false, [](const fs::path& dir, dvtest::SmallDisk*) { return chmod(dir.c_str(), 0555) == 0; },
     [](const fs::path& dir, dvtest::SmallDisk*) { chmod(dir.c_str(), 0755); }, "the data folder cannot be written"},
};

TEST_F(StoreFaultsTest, AStoreThatReadsButCannotBeWrittenIsUsedReadOnlyAndSavedOnceItCanBe) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        std::unique_ptr<dvtest::SmallDisk> disk;
        // The loop variable refers into the array, so the subtraction gives the case index: the
        // full disk uses data-0 and the read-only folder data-3. Separate folders keep one fault
        // from affecting the next.
        dir_ = folder_.path() / (std::string("data-") + std::to_string(&fault - kFaults));
        fs::create_directory(dir_);
        if (fault.onSmallDisk) {
            disk = std::make_unique<dvtest::SmallDisk>(dir_, 512);
            if (!disk->ok()) {
                // Where the small disk is not available, this case alone is passed over.
                // GTEST_SKIP would leave the whole test and drop the permission cases too.
                std::cout << "[  SKIPPED ] " << fault.name << ": " << disk->why() << "\n";
                continue;
            }
        }
        SaveProgress();
        // Taken before the fault is applied, to prove later that opening and refused writes did
        // not alter the file.
        const std::string bytes = dvtest::ReadFile(dir_ / "prefs.sqlite");
        ASSERT_TRUE(fault.apply(dir_, disk.get()));
        log_->Clear();
        {
            dvtest::PermissionsHold hold;
            auto store = engine::SqlitePrefsStore::Open(dir_);
            EXPECT_TRUE(store->readOnly());
            EXPECT_EQ(store->saveProblem(), fault.problem);
            EXPECT_EQ(Int(*store, "Cash"), 1500);
            EXPECT_EQ(Int(*store, "LevelCompletedPuzzle"), 4);
            ExpectProgress(*store, "at start");
            EXPECT_EQ(Errors(), 1) << "the log says once that progress cannot be saved";

            const engine::PrefsWriteResult refused = store->Set("Cash", int32_t{2000});
            EXPECT_FALSE(refused.committed);
            EXPECT_EQ(refused.error, fault.problem);
            EXPECT_EQ(Int(*store, "Cash"), 2000) << "kept for the run";
            // A second refused write to the same key: the later value, 2100, is the one that must
            // reach the disk in the end.
            EXPECT_FALSE(store->Set("Cash", int32_t{2100}).committed);
            EXPECT_EQ(Errors(), 1) << "a failing write is not logged again and again";
            EXPECT_TRUE(KeptAside().empty()) << "nothing is moved aside";
            EXPECT_TRUE(dvtest::ReadFile(dir_ / "prefs.sqlite") == bytes) << "the file is left as it was";

            fault.undo(dir_, disk.get());
            // No call repeats the change to "Cash", so this write has to carry it along. On disk
            // it goes from 1500 straight to 2100, together with level 5.
            EXPECT_TRUE(store->Set("LevelCompletedPuzzle", int32_t{5}).committed);
            EXPECT_EQ(store->saveProblem(), "");
            EXPECT_FALSE(store->readOnly());
        }
        // The first store closed at the end of the block, so these values come from the file and
        // not from its memory.
        auto store = engine::SqlitePrefsStore::Open(dir_);
        EXPECT_EQ(Int(*store, "Cash"), 2100) << "the change kept meanwhile went in with the next write";
        EXPECT_EQ(Int(*store, "LevelCompletedPuzzle"), 5);
        ExpectProgress(*store, "after the fault");
    }
}

TEST_F(StoreFaultsTest, ADiskThatFillsDuringTheRunLosesNothingOnceSpaceIsFreed) {
    // Declared outside the block that holds the store, so the disk outlasts the open database on
    // it.
    dvtest::SmallDisk disk(dir_, 512);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    SaveProgress();
    const std::string positions(48 * 1024, '7');  // a big puzzle's piece positions: more than any slack left
    {
        auto store = engine::SqlitePrefsStore::Open(dir_);
        ASSERT_FALSE(store->readOnly());
        disk.Fill();
        log_->Clear();
        const engine::PrefsWriteResult failed = store->Set("Puzzle_Lake_4x3_Positions", positions);
        EXPECT_FALSE(failed.committed);
        EXPECT_EQ(failed.error, "the disk is full");
        EXPECT_EQ(store->saveProblem(), "the disk is full");
        // While the disk is full, a small write and a deletion are refused like the large one, yet
        // reads show both at once.
        EXPECT_FALSE(store->Set("Cash", int32_t{2000}).committed);
        EXPECT_FALSE(store->Delete("Puzzle_Lake_4x3_timer").committed);
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(Int(*store, "Cash"), 2000);
        EXPECT_FALSE(store->Has("Puzzle_Lake_4x3_timer"));

        disk.Free();
        // One write after space returns must bring in everything held back: the positions, the
        // 2000 and the deletion. The reopened store below checks all three.
        EXPECT_TRUE(store->Set("LevelCompletedPuzzle", int32_t{5}).committed);
        EXPECT_EQ(store->saveProblem(), "");
    }
    auto store = engine::SqlitePrefsStore::Open(dir_);
    EXPECT_EQ(Int(*store, "Cash"), 2000);
    EXPECT_EQ(Int(*store, "LevelCompletedPuzzle"), 5);
    EXPECT_EQ(store->Get("Puzzle_Lake_4x3_Positions"), PrefValue{positions});
    // A held deletion has to reach the file as well, or the timer would come back as 42.5.
    EXPECT_FALSE(store->Has("Puzzle_Lake_4x3_timer"));
    EXPECT_EQ(store->Get("Puzzle_Lake_4x3"), PrefValue{std::string("0,1,2,5,7,11")});
}

// An older build moved a store that merely could not be written aside; it comes back when nothing replaced it.
TEST_F(StoreFaultsTest, AStoreMovedAsideThatReadsCorrectlyIsTakenBackWhenTheCurrentOneIsEmpty) {
    SaveProgress();
    fs::rename(dir_ / "prefs.sqlite", dir_ / "prefs.sqlite.corrupt-1");
    const std::string garbage(5000, '\x5a');
    // The header makes this file look like a database, so judging candidates by their first bytes
    // would not be enough. The NUL is added separately because a plain literal would end at it.
    dvtest::WriteText(dir_ / "prefs.sqlite.corrupt-2", "SQLite format 3" + std::string(1, '\0') + garbage);
    engine::SqlitePrefsStore::Open(dir_).reset();  // the empty store that took its place
    log_->Clear();

    auto store = engine::SqlitePrefsStore::Open(dir_);
    EXPECT_FALSE(store->readOnly());
    EXPECT_EQ(Int(*store, "Cash"), 1500);
    ExpectProgress(*store, "taken back");
    // The store is moved back, not copied, so its set-aside name must be gone.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite.corrupt-1"));
    EXPECT_EQ(dvtest::ReadFile(dir_ / "prefs.sqlite.corrupt-2"), "SQLite format 3" + std::string(1, '\0') + garbage)
        << "a damaged one stays where it is";
    EXPECT_EQ(Errors(), 0);
    EXPECT_TRUE(store->Set("Cash", int32_t{1600}).committed);
    store.reset();
    // The temporary store lives until the end of the full expression, so the reference passed to
    // Int stays valid.
    EXPECT_EQ(Int(*engine::SqlitePrefsStore::Open(dir_), "Cash"), 1600);
}

TEST_F(StoreFaultsTest, AStoreMovedAsideStaysAsideWhenTheCurrentOneHoldsProgress) {
    SaveProgress();
    fs::rename(dir_ / "prefs.sqlite", dir_ / "prefs.sqlite.corrupt-1");
    const fs::path other = folder_.path() / "other";
    // Open has to create this folder itself. The temporary store closes at the end of the
    // statement, so the rename below moves a finished file with no journal left behind.
    engine::SqlitePrefsStore::Open(other)->Set("Cash", int32_t{300});
    fs::rename(other / "prefs.sqlite", dir_ / "prefs.sqlite");

    auto store = engine::SqlitePrefsStore::Open(dir_);
    // The current 300 wins over the 1500 set aside, and the two are not merged, so the puzzle
    // entry stays absent.
    EXPECT_EQ(Int(*store, "Cash"), 300);
    EXPECT_FALSE(store->Has("Puzzle_Lake_4x3"));
    EXPECT_TRUE(fs::exists(dir_ / "prefs.sqlite.corrupt-1"));
}

}  // namespace
