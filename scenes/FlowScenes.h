#pragma once
#include <string>

#include "engine/core/Vector2.h"

namespace engine {
class Engine;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {
class AdsInitialize;
}

// The scenes of the flow from launch to a level: the start screen, the splash and the loading screen.
namespace scenes {

inline constexpr const char* kStartSceneName = "Start";
inline constexpr int kStartSceneIndex = 0;
inline constexpr int kSplashSceneIndex = 1;
inline constexpr int kLoadingSceneIndex = 3;

void RegisterStartScene(engine::Engine& engine);
void RegisterSplashScene(engine::Engine& engine);
void RegisterLoadingScene(engine::Engine& engine);

// The objects that live for the whole run (ad glue, return reminder, analytics check), made by the first scene
// that finds them missing, so a run started on any scene has them. Returns the ad glue.
game::AdsInitialize* EnsureRunObjects();
// The notice that progress cannot be saved, kept for the run; part of the run objects, and made on its own by the
// screens that do not make those.
void EnsureSaveNotice();

// UI building blocks of these screens: an element under `parent` anchored between anchorMin and anchorMax of it,
// offset by `position` and grown by `size` (canvas pixels).
engine::GameObject* UiCanvas(const std::string& name);
engine::GameObject* UiElement(const std::string& name, engine::Transform& parent, engine::Vector2 anchorMin,
                              engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size);
engine::Image* UiImage(const std::string& name, engine::Transform& parent, engine::Vector2 anchorMin,
                       engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size);
engine::Text* UiText(const std::string& name, engine::Transform& parent, const std::string& text, int fontSize,
                     engine::Vector2 anchorMin, engine::Vector2 anchorMax, engine::Vector2 position,
                     engine::Vector2 size);

// The loading bar of the flow screens: a dark back at `position` under `anchor` of `parent`, a yellow fill that
// starts empty, and the percentage label `textOffset` above the bar's middle.
struct UiLoadingBar {
    engine::Image* back = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* text = nullptr;
};
UiLoadingBar MakeLoadingBar(engine::Transform& parent, engine::Vector2 anchor, engine::Vector2 position,
                            float textOffset);

}  // namespace scenes
