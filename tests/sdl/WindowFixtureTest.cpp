// The fixture the window tests stand on: while a test runs, the game writes into a data folder of the test's own;
// neither that folder nor the override that points at it outlives the test, whichever way the test leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WindowFixture.h"
#include "engine/io/app/AppData.h"

namespace {

class Probe : public dvtest::WindowFixture {
public:
    Probe() : WindowFixture({.seed = 3, .width = 320, .height = 200}) {}
    using WindowFixture::dataFolder;
    using WindowFixture::SetUp;
    using WindowFixture::TearDown;
    bool open() const { return front_ && front_->window().handle(); }
    void TestBody() override {}
};

TEST(WindowFixtureTest, TheDataFolderIsTheTestsOwnAndGoesWithItsOverride) {
    struct Case {
        std::string way;
        bool tearDown;  // false: the fixture is let go without its TearDown, as when a test body throws past it
    };
    const Case cases[] = {{"through TearDown", true}, {"by the fixture going", false}};
    const std::filesystem::path before = engine::AppData::Resolve();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        std::filesystem::path folder;
        {
            Probe probe;
            probe.SetUp();
            if (IsSkipped()) return;
            ASSERT_TRUE(probe.open());
            folder = probe.dataFolder();
            ASSERT_FALSE(folder.empty());
            EXPECT_TRUE(std::filesystem::is_directory(folder));
            EXPECT_EQ(engine::AppData::Resolve(), folder) << "the game writes into the test's own folder";
            EXPECT_NE(folder, before);
            if (c.tearDown) probe.TearDown();
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder goes with the test";
        EXPECT_EQ(engine::AppData::Resolve(), before) << "and nothing points at it any more";
    }
}

}  // namespace
