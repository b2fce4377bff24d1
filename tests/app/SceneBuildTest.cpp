#include <string>
#include <vector>

#include "scenes/Scenes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using SceneBuildTest = dvtest::GameFixture;

// A misspelt wiring name, a field left unset or a data file that does not parse shows up only as a line in the
// log; a scene that builds cleanly logs neither a warning nor an error while it builds and takes its first frames.
TEST_F(SceneBuildTest, EverySceneBuildsWithoutAWarningOrAnError) {
    scenes::RegisterAll(*engine);
    const std::vector<engine::SceneInfo> all = engine->scenes();
    ASSERT_GE(all.size(), 5u);
    for (const auto& scene : all) {
        SCOPED_TRACE(scene.name);
        log->Clear();
        ASSERT_TRUE(engine->LoadSceneNow(scene.name));
        engine->Frames(3, dvtest::kFrame);
        for (const auto& line : log->lines())
            EXPECT_EQ(line.level, engine::LogLevel::Info)
                << engine::LogLevelName(line.level) << " while building " << scene.name << ": " << line.text;
    }
}

}  // namespace
