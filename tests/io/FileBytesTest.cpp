/*
 * Checks that FileBytes::Read gives either the whole contents of a regular file or a reason in
 * words, and that Assets passes such reasons on with the asset's name in front. The table test
 * makes each kind of path in a folder of its own and reads it with a limit of 1 MiB. The Assets
 * tests change state that outlives a test, a folder override and an environment variable, so a
 * destructor puts each back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/io/app/Assets.h"
#include "engine/io/app/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Everything a file from outside can be instead of a readable file comes back as a reason, never as an exception,
// an abort or a hang.
TEST(FileBytesTest, ReadsRegularFilesAndRefusesEverythingElseWithAReason) {
    // `make` prepares the path inside the given folder and returns it. An empty `why` marks a case
    // that must succeed, and only then is `contents` compared.
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& dir)> make;
        std::string contents;  // expected bytes when `why` is empty
        std::string why;
    };
    // Reading /dev/null gives no bytes, just like an empty file, so that case passes only if the
    // kind of file is checked and not merely what was read.
    const Case cases[] = {
        {"a plain file",
         [](const fs::path& d) {
             dvtest::WriteText(d / "f.json", "{\"a\": 1}");
             return d / "f.json";
         },
         "{\"a\": 1}", ""},
        {"an empty file",
         [](const fs::path& d) {
             dvtest::WriteText(d / "f.json", "");
             return d / "f.json";
         },
         "", ""},
        {"exactly the limit",
         [](const fs::path& d) {
             // 1 << 20 is 1048576 bytes, the limit passed to Read below. This size is still
             // accepted; the next case, with 1048577, is refused.
             dvtest::WriteText(d / "f.bin", std::string(1 << 20, 'x'));
             return d / "f.bin";
         },
         std::string(1 << 20, 'x'), ""},
        {"one byte past the limit",
         [](const fs::path& d) {
             dvtest::WriteText(d / "f.bin", std::string((1 << 20) + 1, 'x'));
             return d / "f.bin";
         },
         "", "the file is larger than 1 MiB"},
        {"missing", [](const fs::path& d) { return d / "nope.json"; }, "", "the file is missing"},
        {"below a file",
         [](const fs::path& d) {
             // `f` is a regular file, so nothing can exist beneath it. The system reports this
             // differently from a missing name, but the reason reads the same.
             dvtest::WriteText(d / "f", "x");
             return d / "f" / "g.json";
         },
         "", "the file is missing"},
        {"a folder",
         [](const fs::path& d) {
             fs::create_directory(d / "pictures");
             return d / "pictures";
         },
         "", "it is a folder, not a file"},
        {"a FIFO nobody writes to",
         [](const fs::path& d) {
             ::mkfifo((d / "pipe").c_str(), 0600);
             // An ordinary blocking open for reading would wait here for a writer and hang the
             // test.
             return d / "pipe";
         },
         "", "it is not a regular file"},
        {"a device", [](const fs::path&) { return fs::path("/dev/null"); }, "", "it is not a regular file"},
        // The kernel answers every read of this file at offset 0 with an I/O error.
        {"an I/O error", [](const fs::path&) { return fs::path("/proc/self/mem"); }, "",
         "the file cannot be read (Input/output error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, since several of them use the same file names.
        dvtest::TempFolder dir;
        std::string why;
        const auto bytes = engine::FileBytes::Read(c.make(dir.path()), 1 << 20, why);
        if (c.why.empty()) {
            // An empty file must still give a value, one that holds no bytes; no value at all
            // means refusal.
            ASSERT_TRUE(bytes) << why;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents);
        } else {
            EXPECT_FALSE(bytes);
            EXPECT_EQ(why, c.why);
        }
    }
}

TEST(FileBytesTest, AFileThatMayNotBeReadSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, which reads every file regardless of its mode";
    dvtest::TempFolder dir;
    dvtest::WriteText(dir.path() / "f.json", "{}");
    // The folder keeps its own permissions, and those decide whether the file can be deleted at
    // cleanup.
    fs::permissions(dir.path() / "f.json", fs::perms::none);
    std::string why;
    EXPECT_FALSE(engine::FileBytes::Read(dir.path() / "f.json", 1 << 20, why));
    EXPECT_EQ(why, "permission to read the file is denied");
}

struct AssetsTest : ::testing::Test {
    // The override is static and would reach later tests. This body runs before `dir` is
    // destroyed, so Assets never points at a deleted folder.
    ~AssetsTest() override { engine::Assets::SetFolder(std::nullopt); }
    dvtest::TempFolder dir;
};

TEST_F(AssetsTest, AFolderWhereAPictureShouldBeIsAnErrorNamingIt) {
    // create_directories makes the last part a folder too, despite its picture name.
    fs::create_directories(dir.path() / "pictures" / "sunset.png");
    engine::Assets::SetFolder(dir.path());
    std::string error;
    EXPECT_FALSE(engine::Assets::Read("pictures/sunset.png", error));
    EXPECT_EQ(error, "assets/pictures/sunset.png: it is a folder, not a file");
}

}  // namespace

namespace {

// Sets DV_ASSETS_DIR for the life of the object and puts the old value back.
struct ScopedAssetsDir {
    explicit ScopedAssetsDir(const std::string& value) {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = getenv("DV_ASSETS_DIR")) old_ = old;
        setenv("DV_ASSETS_DIR", value.c_str(), 1);
    }
    ~ScopedAssetsDir() {
        if (old_)
            setenv("DV_ASSETS_DIR", old_->c_str(), 1);
        else
            unsetenv("DV_ASSETS_DIR");
    }
    // Empty when the variable was not set at all, which is restored differently from one set to an
    // empty text.
    std::optional<std::string> old_;
};

TEST(AssetsFolderTest, TheNamedFolderIsUsedAndRefusedWithoutTheLicenceList) {
    dvtest::TempFolder dir;
    // Declared after `dir`, so the variable is restored before the folder it names is removed.
    ScopedAssetsDir env(dir.path().string());
    // Folder names the directory even without the licence list; refusing it is left to
    // CheckFolder.
    EXPECT_EQ(engine::Assets::Folder(), dir.path()) << "never silently another folder";
    std::string error;
    EXPECT_FALSE(engine::Assets::CheckFolder(error));
    EXPECT_EQ(error, "DV_ASSETS_DIR points at " + dir.path().string() +
                         ", which has no LICENSES.md: it is not the game's assets folder");
    dvtest::WriteText(dir.path() / "LICENSES.md", "# Asset licences\n");
    // Cleared so that a failure below does not print the message of the first check.
    error.clear();
    EXPECT_TRUE(engine::Assets::CheckFolder(error)) << error;
}

}  // namespace
