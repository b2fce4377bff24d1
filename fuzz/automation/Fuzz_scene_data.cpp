// A damaged data file makes a scene refuse to build with a message; it never takes the game down.
// The first byte picks which file the rest of the input stands in for.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"

namespace {

struct Target {
    const char* file;
    const char* scene;
};
// The puzzle levels file is left out: a valid one cuts twenty pictures, which is slow rather than interesting.
const Target kTargets[] = {{"links.json", "Loading"}, {"shop.json", "MainMenu"}, {"story_levels.json", "MainScene"}};

struct World {
    std::filesystem::path dir;
    engine::Engine engine{engine::EngineOptions{nullptr, 1, true}};
    World() {
        engine::Debug::SetStderrEnabled(false);
        const auto real = scenes::DataFolder();
        dir = std::filesystem::temp_directory_path() / ("dv_fuzz_scene_data_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (const auto& e : std::filesystem::directory_iterator(real))
            std::filesystem::copy_file(e.path(), dir / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        scenes::SetDataFolder(dir);
        scenes::RegisterAll(engine);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    const Target& t = kTargets[data[0] % (sizeof(kTargets) / sizeof(kTargets[0]))];
    const auto path = world.dir / t.file;
    std::string saved;
    {
        std::ifstream in(path, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    world.engine.LoadSceneNow(t.scene);
    world.engine.Frame(1.0f / 60.0f);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << saved;
    return 0;
}
