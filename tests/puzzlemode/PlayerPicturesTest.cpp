// The player's own pictures, kept in the data folder and listed by the preference "PlayerPictures": names that
// never share a puzzle's keys with another picture, and a list that survives whatever is stored under its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "scenes/PlayerPictures.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::PlayerPrefs;
using scenes::PlayerPictures;

struct KeptPictures : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    dvtest::TempFolder data;
    void SetUp() override {
        engine::Debug::SetStderrEnabled(false);
        engine::AppData::SetOverride(data.path());
    }
    void TearDown() override {
        engine::AppData::ClearOverride();
        engine::Debug::SetStderrEnabled(true);
    }
    static engine::Texture Picture(const std::string& name, uint8_t shade, int w = 40, int h = 30) {
        engine::Texture t(w, h, engine::Color32{shade, 90, 160, 255});
        t.mutableData()[3] = engine::Color32{0, 0, 0, 255};  // not one flat colour: its pixels are its own
        t.name = name;
        return t;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& e : PlayerPictures::Entries()) out.push_back(e.name);
        return out;
    }
};

TEST_F(KeptPictures, ANameIsNeverSharedWithABundledPictureOrAnotherOfThePlayers) {
    const std::vector<std::string> bundled{"sunset", "moon"};
    struct Case {
        std::string name;
        uint8_t shade;
        std::string keptAs;
    };
    const Case cases[] = {
        {"garden", 10, "garden"},       {"garden", 20, "garden 2"},  // another picture of the same name
        {"garden", 10, "garden"},    // the first one again: its saved puzzles still fit it
        {"other", 20, "garden 2"},   // the same pixels under another file name are the same picture
        {"sunset", 30, "sunset 2"},  // a bundled picture's name
        {"garden 2", 40, "garden 2 2"}, {"", 50, "picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.shade));
        EXPECT_EQ(PlayerPictures::Remember(Picture(c.name, c.shade), bundled), c.keptAs);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"garden", "garden 2", "sunset 2", "garden 2 2", "picture"}));

    // Each comes back as it was kept, at full size, and its small copy names it too.
    std::string error;
    auto back = PlayerPictures::Picture("garden 2", error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->name, "garden 2");
    EXPECT_EQ(back->GetPixels32(), Picture("", 20).GetPixels32());
    auto small = PlayerPictures::Thumbnail(PlayerPictures::Entries().at(1));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->name, "garden 2");
    EXPECT_EQ(PlayerPictures::Picture("nobody", error), nullptr);
    EXPECT_NE(error.find("nobody"), std::string::npos);
}

TEST_F(KeptPictures, AThumbnailIsSmallAndTheOldestPictureGoesPastTheLimit) {
    auto large = Picture("wide", 1, 640, 200);
    PlayerPictures::Remember(large, {});
    auto small = PlayerPictures::Thumbnail(PlayerPictures::Entries().at(0));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), PlayerPictures::kThumbnailSide);
    EXPECT_EQ(small->height(), 50);

    const std::string firstFile = PlayerPictures::Entries().at(0).file;
    for (size_t i = 1; i <= PlayerPictures::kMost; ++i)
        PlayerPictures::Remember(Picture("p" + std::to_string(i), static_cast<uint8_t>(i + 1)), {});
    const auto names = Names();
    ASSERT_EQ(names.size(), PlayerPictures::kMost);
    EXPECT_EQ(names.front(), "p1");
    EXPECT_FALSE(std::filesystem::exists(data.path() / PlayerPictures::FolderName() / firstFile))
        << "a forgotten picture leaves no file behind";
}

// Whatever the list's key holds, the game starts: a bad entry is skipped with a line in the log, the rest stay.
TEST_F(KeptPictures, ABadEntryIsSkippedWithALogLine) {
    PlayerPictures::Remember(Picture("good", 7), {});
    const nlohmann::json good = nlohmann::json::parse(PlayerPrefs::GetString(PlayerPictures::kKey)).at(0);
    const std::string goodFile = good["file"].get<std::string>();
    // a file of the right form whose bytes are no picture
    const std::string junkFile = "0123456789abcdef.png";
    const auto folder = data.path() / PlayerPictures::FolderName();
    dvtest::WriteText(folder / junkFile, "not a picture");
    dvtest::WriteText(folder / "0123456789abcdef_list.png", "not a picture");

    struct Case {
        std::string what;
        std::string stored;  // the whole text under the key
        std::string logged;
        std::vector<std::string> listed;
    };
    auto withGood = [&](const nlohmann::json& bad) { return nlohmann::json::array({bad, good}).dump(); };
    const Case cases[] = {
        {"not a list", "{\"name\": \"good\"", "is not a list", {}},
        {"not an entry", withGood(42), "picture number 1 was skipped", {"good"}},
        {"no name", withGood({{"file", goodFile}}), "picture number 1 was skipped", {"good"}},
        {"empty name", withGood({{"name", ""}, {"file", goodFile}}), "picture number 1 was skipped", {"good"}},
        {"a path of its own",
         withGood({{"name", "x"}, {"file", "../../prefs.sqlite"}}),
         "picture number 1 was skipped",
         {"good"}},
        {"a file that is gone",
         withGood({{"name", "gone"}, {"file", "fedcba9876543210.png"}}),
         "\"gone\" was skipped: its file is gone",
         {"good"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetString(PlayerPictures::kKey, c.stored);
        auto cap = engine::LogCapture::Start();
        EXPECT_EQ(Names(), c.listed);
        cap->Stop();
        bool logged = false;
        for (const auto& l : cap->lines()) logged = logged || l.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(logged) << c.logged;
    }

    // Listed (its files are there) but unreadable: the small copy and the picture are refused with the reason.
    PlayerPrefs::SetString(PlayerPictures::kKey, withGood({{"name", "junk"}, {"file", junkFile}}));
    ASSERT_EQ(Names(), (std::vector<std::string>{"junk", "good"}));
    auto cap = engine::LogCapture::Start();
    EXPECT_EQ(PlayerPictures::Thumbnail(PlayerPictures::Entries().at(0)), nullptr);
    cap->Stop();
    EXPECT_FALSE(cap->lines().empty());
    std::string error;
    EXPECT_EQ(PlayerPictures::Picture("junk", error), nullptr);
    EXPECT_NE(error.find("junk"), std::string::npos);
    EXPECT_NE(PlayerPictures::Picture("good", error), nullptr);
}

}  // namespace
