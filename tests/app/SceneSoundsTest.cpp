/*
 * Loads each registered scene, gathers the clip names held by its audio sources and game
 * controllers, and checks that the sounds folder has a .wav file for each.
 */
#include <filesystem>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/io/app/Assets.h"
#include "game/puzzle/game/GameController.h"
#include "scenes/Scenes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using SceneSoundsTest = dvtest::GameFixture;

// A clip whose file is missing plays as silence with one warning, so nothing else would notice.
TEST_F(SceneSoundsTest, EveryClipASceneAsksForIsShipped) {
    scenes::RegisterAll(*engine);
    const auto folder = engine::Assets::Folder() / "sounds";
    const std::vector<engine::SceneInfo> all = engine->scenes();
    // Without this minimum an empty scene list would skip the loop and the test would pass having
    // checked nothing.
    ASSERT_GE(all.size(), 5u);
    for (const auto& scene : all) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(engine->LoadSceneNow(scene.name));
        engine->Frame(dvtest::kFrame);
        // A set, so a clip shared by several sources is reported once per scene.
        std::set<std::string> clips;
        for (auto* source : engine->FindObjectsOfType<engine::AudioSource>(true))
            if (source->clip) clips.insert(source->clip->name);
        // Controllers keep clips in fields of their own, which the search through audio sources
        // would miss; unset ones are skipped.
        for (auto* gc : engine->FindObjectsOfType<game::GameController>(true))
            for (const auto& clip :
                 {gc->musicMain, gc->musicWin, gc->musicLose, gc->soundGrab, gc->soundDrop, gc->soundAssemble})
                if (clip) clips.insert(clip->name);
        for (const auto& name : clips)
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / (name + ".wav"))) << "no sounds/" << name << ".wav";
    }
}

}  // namespace
