// The main of every test program. The game writes into its data folder (analytics, the reminder schedule, saved
// pictures) whenever a test does not point it elsewhere, so each run gets a fresh folder of its own, removed at
// exit: the environment points there (for this process and the game processes it starts), and a run that still
// reaches the player's own data folder fails without writing to it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/io/app/AppData.h"

namespace {
std::atomic<bool> gReachedPlayersFolder{false};
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;

    const fs::path playersFolder = engine::AppData::Resolve();
    std::string pattern = (fs::temp_directory_path() / "dv-test-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("test main: no temporary data folder");
        return 1;
    }
    const fs::path home = pattern;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    engine::AppData::ForbidForTests(playersFolder, home / "dovrelle", [](const fs::path& p) {
        gReachedPlayersFolder = true;
        ADD_FAILURE() << "the player's data folder was reached: " << p.string();
    });

    int rc = RUN_ALL_TESTS();

    std::error_code ec;
    fs::remove_all(home, ec);
    if (gReachedPlayersFolder) rc = 1;
    return rc;
}
