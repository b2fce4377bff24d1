// A damaged data file makes a scene refuse to build with a message; it never takes the game down.
// The first byte picks which file the rest of the input stands in for. Its reader sees the text first, which is
// quick; only text the reader accepts is written to the data folder and its scene built, so that odd but valid
// data reaches the builders too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "scenes/House.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"
#include "scenes/ShopData.h"
#include "scenes/StoreLinks.h"
#include "scenes/StoryLevels.h"

namespace {

using Reader = std::function<bool(const nlohmann::json&, std::string&)>;

struct Target {
    const char* file;
    const char* scene;
    Reader read;
};

struct World {
    std::filesystem::path dir;
    engine::Engine engine{engine::EngineOptions{nullptr, 1}};
    std::optional<scenes::HouseLayout> house;
    // The puzzle levels file is left out: a valid one cuts twenty pictures, which is slow rather than interesting.
    std::vector<Target> targets;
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
        std::string error;
        house = scenes::HouseLayout::Read(error);
        if (!house) std::abort();
        targets = {
            {"links.json", "Loading",
             [](const nlohmann::json& j, std::string& e) { return scenes::ParseStoreLinks(j, e).has_value(); }},
            {"shop.json", "MainMenu",
             [](const nlohmann::json& j, std::string& e) { return scenes::ParseShopData(j, e).has_value(); }},
            {"story_levels.json", "MainScene",
             [this](const nlohmann::json& j, std::string& e) {
                 return scenes::StoryLevels::Read(j, *house, e).has_value();
             }},
        };
    }
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    const Target& t = world.targets[data[0] % world.targets.size()];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    const auto doc = scenes::ParseDataText(t.file, text, error);
    const bool accepted = doc && t.read(*doc, error);
    // A refusal always says which file it is about; an acceptance says nothing.
    if (accepted != error.empty()) std::abort();
    if (!accepted && error.rfind(scenes::DataFileLabel(t.file) + ": ", 0) != 0) std::abort();
    if (!accepted) return 0;

    const auto path = world.dir / t.file;
    std::string saved;
    {
        std::ifstream in(path, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    WriteFile(path, text);
    world.engine.LoadSceneNow(t.scene);
    world.engine.Frame(1.0f / 60.0f);
    WriteFile(path, saved);
    return 0;
}
