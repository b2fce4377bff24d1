/*
 * Exercises how engine::AppData picks the data folder from XDG_DATA_HOME, HOME, an override or the
 * command line. The tests point the environment at a temp folder through ScopedEnv, then compare
 * the path from Resolve() with the expected one and call Folder() where the directory must also be
 * made. The override outlives a single call, so tests clear it before relying on the environment
 * and again when they finish.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "engine/io/app/AppData.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object (nullopt: unset) and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate the pointer getenv returned. A variable that was unset leaves old_ empty, so the
    // destructor unsets it again rather than setting it to an empty string.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Held as a plain pointer, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct FolderCase {
    const char* what;
    std::optional<std::string> xdg;  // relative to the temp folder when it does not start with '/'
    std::string expectedUnderTemp;   // expected folder, relative to the temp folder
};

TEST(AppDataTest, PicksTheFolderFromTheEnvironment) {
    const std::vector<FolderCase> cases = {
        {"XDG_DATA_HOME set", "xdg", "xdg/dovrelle"},
        {"XDG_DATA_HOME unset", std::nullopt, "home/.local/share/dovrelle"},
        {"XDG_DATA_HOME empty", "", "home/.local/share/dovrelle"},
        {"XDG_DATA_HOME relative is ignored", "relative/dir", "home/.local/share/dovrelle"},
    };
    engine::AppData::ClearOverride();
    for (const auto& c : cases) {
        dvtest::TempFolder temp;
        std::optional<std::string> xdg = c.xdg;
        // The exact value "xdg" becomes an absolute path under the temp folder. "relative/dir" and
        // the empty string reach the environment as they stand, and nullopt unsets the variable.
        if (xdg && *xdg == "xdg") xdg = (temp.path() / "xdg").string();
        ScopedEnv home("HOME", (temp.path() / "home").string());
        ScopedEnv env("XDG_DATA_HOME", xdg);
        const fs::path expected = temp.path() / c.expectedUnderTemp;
        EXPECT_EQ(engine::AppData::Resolve(), expected) << c.what;
        // This must come before Folder() is called: once the directory exists, nobody can tell
        // whether resolving made it.
        EXPECT_FALSE(fs::exists(expected)) << c.what << ": resolving must not create it";
        EXPECT_EQ(engine::AppData::Folder(), expected) << c.what;
        EXPECT_TRUE(fs::is_directory(expected)) << c.what << ": first use creates it";
    }
}

TEST(AppDataTest, OverrideWinsAndIsMadeAbsolute) {
    dvtest::TempFolder temp;
    ScopedEnv env("XDG_DATA_HOME", (temp.path() / "xdg").string());
    engine::AppData::SetOverride(temp.path() / "chosen");
    EXPECT_EQ(engine::AppData::Folder(), temp.path() / "chosen");
    EXPECT_TRUE(fs::is_directory(temp.path() / "chosen"));

    engine::AppData::SetOverride("relative-data");
    // A relative override is joined to the working directory. Resolve() is used rather than
    // Folder(), so no relative-data directory appears where the tests run.
    EXPECT_EQ(engine::AppData::Resolve(), fs::current_path() / "relative-data");

    engine::AppData::ClearOverride();
    EXPECT_EQ(engine::AppData::Resolve(), temp.path() / "xdg" / "dovrelle");
}

TEST(AppDataTest, CommandLineOption) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::optional<std::string> folder;  // nullopt: no override
    };
    const std::vector<Case> cases = {
        {{"dovrelle", "--headless"}, true, std::nullopt},
        {{"dovrelle", "--data-dir", "/tmp/dv-a"}, true, "/tmp/dv-a"},
        {{"dovrelle", "--data-dir=/tmp/dv-b", "--headless"}, true, "/tmp/dv-b"},
        {{"dovrelle", "--data-dir"}, false, std::nullopt},
        {{"dovrelle", "--data-dir="}, false, std::nullopt},
        {{"dovrelle", "--data-dir", ""}, false, std::nullopt},
    };
    dvtest::TempFolder temp;
    ScopedEnv env("XDG_DATA_HOME", (temp.path() / "xdg").string());
    for (const auto& c : cases) {
        // Without this, the /tmp/dv-b of the third case could still be in force when the rejected
        // cases after it expect the default folder.
        engine::AppData::ClearOverride();
        EXPECT_EQ(engine::AppData::ApplyCommandLine(c.args), c.ok) << c.args.back();
        EXPECT_EQ(engine::AppData::Resolve(), c.folder ? fs::path(*c.folder) : temp.path() / "xdg" / "dovrelle")
            << c.args.back();
    }
    engine::AppData::ClearOverride();
}

}  // namespace
