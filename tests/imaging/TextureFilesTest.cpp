/*
 * Checks how TextureUtility saves and loads pictures, using real files in a temporary folder. The
 * fixture points the application's data folder into that folder and captures the log. Saving is
 * checked straight after the call by reading the disk, while loading needs engine frames until the
 * callback has fired, after which the result and the log are compared.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/io/web/WebRequest.h"
#include "game/puzzle/imaging/TextureUtility.h"
#include "tests/imaging/TestSupport.h"

using game::TextureUtility;

namespace {

struct TextureFilesTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 3}};
    dvtest::TempFolder data;
    std::shared_ptr<engine::LogCapture> log = engine::LogCapture::Start();
    // The override is one level below the temporary folder, so a name that climbs out with ".."
    // still lands where FilesInDataFolder counts it.
    TextureFilesTest() { engine::AppData::SetOverride(data.path() / "app"); }
    ~TextureFilesTest() override {
        // The override is set through a static call and would otherwise outlast this fixture.
        engine::AppData::ClearOverride();
        log->Stop();
    }
    size_t FilesInDataFolder() {
        size_t n = 0;
        std::error_code ec;
        // Walks the whole temporary folder, not just "app". If it cannot be opened, the iterator
        // equals the end and the count is 0.
        for (auto it = std::filesystem::recursive_directory_iterator(data.path(), ec);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            n += it->is_regular_file() ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(TextureFilesTest, SaveAsPngWritesIntoTheDataFolderAndReplacesWholeFiles) {
    auto pic = dvtest::Pattern(6, 4, 90);
    ASSERT_TRUE(TextureUtility::SaveAsPNG(*pic, "shot"));
    const auto file = data.path() / "app" / "shot.png";
    auto back = engine::ImageCodec::DecodeAny(dvtest::ReadBytes(file));
    ASSERT_TRUE(back) << back.error;
    // With alpha at 90, equal bytes also show that colours were not rounded by a multiplication
    // with alpha.
    EXPECT_EQ(back.texture->data(), pic->data());

    auto other = dvtest::Pattern(2, 2);
    ASSERT_TRUE(TextureUtility::SaveAsPNG(*other, "shot"));
    EXPECT_EQ(engine::ImageCodec::DecodeAny(dvtest::ReadBytes(file)).texture->width(), 2);
    EXPECT_EQ(FilesInDataFolder(), 1u);  // no temporary file is left behind
}

TEST_F(TextureFilesTest, SaveAsPngRefusesNamesThatLeaveTheFolder) {
    auto pic = dvtest::Pattern(2, 2);
    // Covers parent steps, both kinds of slash, absolute paths, a drive prefix, an empty name and
    // a home prefix. The explicit length of 8 keeps the zero byte inside the string, which would
    // otherwise end as the ordinary name "nul".
    for (std::string name : {std::string("../escape"), std::string("sub/shot"), std::string("sub\\shot"),
                             std::string("/tmp/shot"), std::string(".."), std::string("a..b"), std::string("C:shot"),
                             std::string(""), std::string("nul\0here", 8), std::string("~/shot")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TextureUtility::SaveAsPNG(*pic, name));
        auto lines = log->lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
        // rfind from position 0 is a prefix test, so the rest of the message stays free.
        EXPECT_EQ(lines[0].text.rfind("SaveAsPNG: refused the file name", 0), 0u) << lines[0].text;
        log->Clear();
    }
    EXPECT_EQ(FilesInDataFolder(), 0u);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "escape.png"));
}

TEST_F(TextureFilesTest, LoadTextureHandsBackThePicture) {
    dvtest::WriteBytes(data.path() / "p.png", engine::ImageCodec::EncodePng(*dvtest::Pattern(3, 5)).bytes);
    game::TexturePtr got;
    bool called = false;
    auto req = TextureUtility::LoadTexture("file://" + (data.path() / "p.png").string(), [&](game::TexturePtr t) {
        called = true;
        got = t;
    });
    ASSERT_TRUE(dvtest::FramesUntil(engine, [&] { return called; }));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->height(), 5);
    EXPECT_FALSE(log->Contains("Probably this is wrong external source"));
}

TEST_F(TextureFilesTest, FailingLocationsLogThreeLinesAndGiveNone) {
    dvtest::WriteBytes(data.path() / "readme.txt", {'n', 'o'});
    // The server is destroyed at the end of the block, which leaves a port number where nothing
    // listens any more.
    int closedPort;
    {
        dvtest::LocalHttpServer s;
        closedPort = s.port();
    }
    // In order: a missing file, a refused connection, a file that is no picture, and a path
    // without a known scheme.
    const std::vector<std::string> paths = {
        "file://" + (data.path() / "missing.png").string(),
        "http://127.0.0.1:" + std::to_string(closedPort) + "/pic.png",
        "file://" + (data.path() / "readme.txt").string(),
        "C:/pictures/pic.png",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        log->Clear();
        bool called = false;
        // Starts as a real picture, so a null afterwards can only have come from the callback.
        game::TexturePtr got = dvtest::Pattern(1, 1);
        auto req = TextureUtility::LoadTexture(path, [&](game::TexturePtr t) {
            called = true;
            got = t;
        });
        ASSERT_TRUE(dvtest::FramesUntil(engine, [&] { return called; }));
        EXPECT_EQ(got, nullptr);
        auto lines = log->lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(lines[0].text, "Probably this is wrong external source: " + path);
        EXPECT_EQ(lines[1].text,
                  "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for local)");
        EXPECT_EQ(lines[2].text, req->error());
        // Without this, an empty log line and an empty error would pass as equal.
        EXPECT_FALSE(lines[2].text.empty());
    }
}
