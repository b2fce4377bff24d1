// A story cutscene in the window: the cutscene camera's picture fills the screen and the dialogue box with the
// typed line sits over it.
#ifdef DV_HAVE_SCENES
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/story/GameManager.h"
#include "game/story/TriggerScene.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::GameObject;
using engine::Vector3;

bool Near(Color32 a, Color c, int tolerance) {
    const Color32 b = Color32::From(c);
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class CutsceneWindowTest : public dvtest::WindowFixture {
protected:
    CutsceneWindowTest()
        : WindowFixture({.seed = 3, .width = 640, .height = 360, .registerScenes = scenes::RegisterAll}) {}
    void TearDown() override {
        WindowFixture::TearDown();
        scenes::SetDataFolder(std::nullopt);
    }
};

TEST_F(CutsceneWindowTest, TheCutsceneCameraAndTheDialogueBoxAreOnScreen) {
    // The level file with the first step of level 2 turned into a cutscene looking at a red box high above the
    // house, where the gameplay camera never looks.
    const auto data = dataFolder() / "data";
    std::filesystem::create_directories(data);
    std::ifstream in(scenes::DataFolder() / "story_levels.json");
    auto levels = nlohmann::json::parse(in);
    auto& step = levels["levels"][1]["objectives"][0];
    step.erase("length");
    step["cutscene"] = nlohmann::json::parse(R"({
        "length": 4,
        "shots": [{"at": 0, "position": [0, 60, -6], "lookAt": [0, 60, 0], "fov": 40}],
        "lines": [{"at": 0.1, "duration": 3, "speaker": "Mother", "text": "Good morning!"}]})");
    std::ofstream(data / "story_levels.json") << levels.dump();
    for (const auto& f : std::filesystem::directory_iterator(scenes::DataFolder()))
        if (f.path().filename() != "story_levels.json")
            std::filesystem::copy_file(f.path(), data / f.path().filename());
    scenes::SetDataFolder(data);

    engine::PlayerPrefs::SetInt("Level", 1);
    ASSERT_TRUE(engine_->LoadSceneNow("MainScene"));
    front_->Frame(1.0f / 60);
    const Color red{0.9f, 0.1f, 0.1f, 1};
    {
        engine::Engine::BuildScope scope(*engine_);
        auto* box = engine_->CreateObject("RedBox")->AddComponent<engine::MeshRenderer>();
        box->mesh = engine::MeshRenderer::Primitive(engine::PrimitiveType::Cube);
        box->SetMaterial(engine::Material::Create("RedBox", red));
        box->transform().SetPosition({0, 60, 0});
        box->transform().SetLocalScale({3, 3, 3});
    }
    auto* trigger = GameObject::Find("Levels/Level2/Step1");
    ASSERT_TRUE(trigger);
    trigger->GetComponent<game::TriggerScene>()->triggerFunc();
    for (int i = 0; i < 40; ++i) front_->Frame(1.0f / 60);
    auto shot = front_->Screenshot();
    ASSERT_TRUE(shot);

    // the box in the middle of the picture: the cutscene camera is the one on screen
    auto* rig = trigger->GetComponent<game::TriggerScene>()->cineCamera->GetComponent<engine::Camera>();
    const Vector3 middle = rig->WorldToScreenPoint({0, 60.5f, -1.5f});
    EXPECT_TRUE(Near(shot->GetPixel32(int(middle.x), int(middle.y)), red, 60)) << middle.x << ", " << middle.y;
    // the dialogue box at the bottom, its colour just inside its left edge, the line being typed
    auto* box = GameObject::Find("StoryCanvas/CutsceneDialog");
    ASSERT_TRUE(box && box->activeInHierarchy());
    auto* image = box->GetComponent<engine::Image>();
    const engine::Rect r = image->screenRect();
    EXPECT_TRUE(Near(shot->GetPixel32(int(r.x + 6), int(r.y + 6)), image->color, 24)) << r.x << ", " << r.y;
    const std::string typed =
        GameObject::Find("StoryCanvas/CutsceneDialog/CutsceneText")->GetComponent<engine::Text>()->text;
    EXPECT_FALSE(typed.empty());
    // some pixel of the text row is light: the letters are drawn over the dark box
    int light = 0;
    for (int x = int(r.x); x < int(r.x + r.width); ++x)
        for (int y = int(r.y + r.height * 0.3f); y < int(r.y + r.height * 0.85f); ++y) {
            const Color32 c = shot->GetPixel32(x, y);
            light += (c.r + c.g + c.b) > 600;
        }
    EXPECT_GT(light, 20);
    // DV_KEEP_SHOTS=<folder> keeps the picture for a look
    if (const char* keep = std::getenv("DV_KEEP_SHOTS")) {
        const auto png = engine::ImageCodec::EncodePng(*shot);
        std::ofstream(std::filesystem::path(keep) / "cutscene.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    }
}

}  // namespace
#endif
