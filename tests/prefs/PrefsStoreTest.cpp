// Behaviour both stores share, run against each of them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/scene/Engine.h"
#include "tests/support/TempFolder.h"

using engine::PrefValue;

namespace {

// One run of the suite. The flag decides which store is built and whether Reopen really reopens
// it; the name becomes the test suffix.
struct StoreKind {
    const char* name;
    bool persistent;
};

// Tests reach the same store in two ways: directly through store_, and through PlayerPrefs, which
// uses the pointer given to SetCurrentPrefs. The fixture remains the owner, so that pointer has to
// be renewed whenever store_ is replaced.
class PrefsStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        Reopen();
        engine::SetCurrentPrefs(store_.get());
    }
    // Runs before the members are destroyed, so PlayerPrefs is not left pointing at a store that
    // is gone.
    void TearDown() override { engine::SetCurrentPrefs(nullptr); }

    // For the file store, closes and opens the file again; the memory store stays as it is.
    void Reopen() {
        // Rebuilding a memory store would lose its values, so later calls leave it alone. On the
        // first call store_ is still null and the store gets built.
        if (store_ && !GetParam().persistent) return;
        // The old store is closed before the file is opened again, so later reads come from what
        // reached the disk. Until SetCurrentPrefs runs below, the current pointer still refers to
        // the destroyed store, so no PlayerPrefs call may come in between.
        store_.reset();
        if (GetParam().persistent)
            store_ = engine::SqlitePrefsStore::Open(folder_.path());
        else
            store_ = std::make_unique<engine::MemoryPrefsStore>();
        engine::SetCurrentPrefs(store_.get());
    }

    // Declared before store_, so it is destroyed after it and the file is closed while its folder
    // still exists.
    dvtest::TempFolder folder_;
    std::unique_ptr<engine::PrefsStore> store_;
};

// Stricter than == for floats: 0.0f equals -0.0f, so the sign bits are compared too, and NaN
// matches NaN. Checking the index first keeps int 0 from matching float 0 and means
// std::get<float>(b) cannot throw.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        if (std::isnan(*fa)) return std::isnan(fb);
        return std::signbit(*fa) == std::signbit(fb) && *fa == fb;
    }
    return a == b;
}

TEST_P(PrefsStoreTest, EntriesKeepTheirTypeAndValueAcrossReopen) {
    using namespace std::string_literals;
    // Two keys share the bytes "key" before a NUL. A store that cut keys there would merge them,
    // and List() would come up one short. The s suffix keeps embedded NULs, so "a\0b"s has three
    // characters.
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        {"int zero", int32_t{0}},
        {"int min", std::numeric_limits<int32_t>::min()},
        {"int max", std::numeric_limits<int32_t>::max()},
        {"float half", 0.5f},
        {"float negative zero", -0.0f},
        {"float smallest denormal", std::numeric_limits<float>::denorm_min()},
        {"float largest", std::numeric_limits<float>::max()},
        {"float most negative", std::numeric_limits<float>::lowest()},
        {"string empty", ""s},
        {"string utf8", "Dovrelle \xc3\xa9t\xc3\xa9 \xe2\x98\x85"s},
        {"string with nul", "a\0b"s},
        {"string sql", "'); DROP TABLE prefs; --"s},
        {"string long", std::string(200000, 'x')},
        {"", int32_t{7}},
        {"key'with\"quotes; DROP TABLE prefs", int32_t{8}},
        {"key\0nul"s, int32_t{9}},
        {"key\0other"s, int32_t{10}},
    };
    for (const auto& [key, value] : cases) store_->Set(key, value);
    // Round 0 reads from the store that took the writes and round 1 reads after reopening, so a
    // value that was right in memory but stored wrongly fails in round 1.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [key, value] : cases) {
            auto got = store_->Get(key);
            ASSERT_TRUE(got.has_value()) << "key '" << key << "' round " << round;
            EXPECT_TRUE(SameValue(*got, value)) << "key '" << key << "' round " << round;
        }
        EXPECT_EQ(store_->List().size(), cases.size());
        Reopen();
    }
}

// They would read back as something else (the driver has no way to show them), so they never go in.
TEST_P(PrefsStoreTest, AFloatThatIsNotFiniteIsRefusedAndTheOldValueStays) {
    // Gives "timer" a finite value that the refused writes below must not disturb; "fresh" has
    // none and must stay absent.
    ASSERT_TRUE(store_->Set("timer", 12.5f).committed);
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        const engine::PrefsWriteResult result = store_->Set("timer", bad);
        EXPECT_FALSE(result.committed) << bad;
        EXPECT_NE(result.error.find("finite"), std::string::npos) << result.error;
        EXPECT_FALSE(store_->Set("fresh", bad).committed);
        EXPECT_FALSE(engine::PlayerPrefs::SetFloat("fresh", bad));
    }
    Reopen();
    EXPECT_EQ(store_->Get("timer"), PrefValue{12.5f});
    EXPECT_FALSE(store_->Has("fresh"));
    EXPECT_EQ(store_->saveProblem(), "") << "a refused value is no reason to warn the player";
}

TEST_P(PrefsStoreTest, ReadingWithAnotherTypeReadsAbsent) {
    engine::PlayerPrefs::SetInt("coins", 42);
    engine::PlayerPrefs::SetFloat("volume", 0.25f);
    engine::PlayerPrefs::SetString("name", "Mira");
    // A getter of another type returns its default instead of converting: "coins" holds the int
    // 42, so GetFloat("coins", -1.0f) gives -1.0f, not 42.0f. HasKey does not look at the type.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(engine::PlayerPrefs::GetInt("coins", -1), 42);
        EXPECT_EQ(engine::PlayerPrefs::GetFloat("coins", -1.0f), -1.0f);
        EXPECT_EQ(engine::PlayerPrefs::GetString("coins", "none"), "none");
        EXPECT_EQ(engine::PlayerPrefs::GetInt("volume"), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetFloat("volume"), 0.25f);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("name"), 0);
        EXPECT_EQ(engine::PlayerPrefs::GetFloat("name"), 0.0f);
        EXPECT_EQ(engine::PlayerPrefs::GetString("name"), "Mira");
        EXPECT_EQ(engine::PlayerPrefs::GetString("missing"), "");
        EXPECT_TRUE(engine::PlayerPrefs::HasKey("coins"));
        Reopen();
    }
}

TEST_P(PrefsStoreTest, WritingAnotherTypeReplacesTheEntry) {
    engine::PlayerPrefs::SetInt("level", 3);
    engine::PlayerPrefs::SetString("level", "three");
    Reopen();
    // The default -1 shows that no int is left under the key; a leftover would read as 3.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("level", -1), -1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("level"), "three");
    engine::PlayerPrefs::SetInt("level", 4);
    Reopen();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("level"), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetString("level", "gone"), "gone");
}

TEST_P(PrefsStoreTest, DeleteKeyAndDeleteAll) {
    engine::PlayerPrefs::SetInt("a", 1);
    engine::PlayerPrefs::SetInt("b", 2);
    engine::PlayerPrefs::SetString("c", "3");
    engine::PlayerPrefs::DeleteKey("a");
    // Deleting a missing key must be harmless and leave the other entries in place.
    engine::PlayerPrefs::DeleteKey("never there");
    Reopen();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("a"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("a", 5), 5);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("b"));
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("c"));

    // A deleted key can be written again.
    engine::PlayerPrefs::SetInt("a", 6);
    Reopen();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("a"), 6);

    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    Reopen();
    EXPECT_TRUE(store_->List().empty());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("b"));
}

TEST_P(PrefsStoreTest, ListIsSortedByKey) {
    // Written in the order b, a, c with three different types, so a list in insertion order fails.
    store_->Set("b", int32_t{2});
    store_->Set("a", std::string("1"));
    store_->Set("c", 3.0f);
    Reopen();
    auto list = store_->List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "a");
    EXPECT_EQ(list[1].first, "b");
    EXPECT_EQ(list[2].first, "c");
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsStoreTest,
                         ::testing::Values(StoreKind{"Memory", false}, StoreKind{"Sqlite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An engine puts its own store in front of the one set earlier for as long as it lives. The 12
// lands in running.prefs(), and once the engine is gone the default -1 shows that loose was not
// touched.
TEST(PlayerPrefsTest, FollowsTheRunningEnginesStore) {
    engine::MemoryPrefsStore loose;
    engine::SetCurrentPrefs(&loose);
    {
        engine::EngineOptions options;
        options.prefs = std::make_unique<engine::MemoryPrefsStore>();
        engine::Engine running(std::move(options));
        engine::PlayerPrefs::SetInt("coins", 12);
        ASSERT_TRUE(running.prefs().Get("coins").has_value());
        EXPECT_EQ(std::get<int32_t>(*running.prefs().Get("coins")), 12);
        EXPECT_FALSE(loose.Has("coins"));
    }
    // With the engine gone, the store given to SetCurrentPrefs serves again.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("coins", -1), -1);
    // loose is a local variable, so the pointer to it must be dropped before the test returns.
    engine::SetCurrentPrefs(nullptr);
}

TEST(PlayerPrefsTest, WithoutAStoreKeepsValuesInMemory) {
    engine::SetCurrentPrefs(nullptr);
    engine::PlayerPrefs::SetInt("orphan", 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("orphan"), 1);
    // No store object of this test goes out of scope to drop the value, so it is deleted by hand.
    engine::PlayerPrefs::DeleteAll();
}

}  // namespace
