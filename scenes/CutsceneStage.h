#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/story/timeline/Timeline.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace game {
class CutsceneDirector;
class TimeManager;
class TriggerScene;
class TypewriterSimple;
}  // namespace game

namespace scenes {

// What the cutscenes of the story scene share: the dialogue box at the bottom of the screen (a speaker label
// above a typed text) and the time manager a film freezes game time with. Each cutscene gets its own camera rig.
struct CutsceneStage {
    engine::GameObject* dialogWindow = nullptr;
    engine::Text* speaker = nullptr;
    engine::Text* text = nullptr;
    game::TypewriterSimple* typewriter = nullptr;
    game::TimeManager* timeManager = nullptr;

    // Builds them, the box hidden on `canvas`.
    static CutsceneStage Build(engine::Transform& canvas);

    using Finder = std::function<engine::GameObject*(const std::string& name)>;
    // Makes `trigger` play `timeline` as its cutscene: its camera rig (the trigger's `cineCamera`, drawn over the
    // gameplay camera) carries the director, so the trigger's start plays the timeline as it shows the rig, and the
    // trigger's step ends at the timeline's end. `TimelineTesting` on the trigger replays it. Names are bound
    // through `find`; one that finds nothing fails with `error` naming it after `place`.
    game::CutsceneDirector* Wire(game::TriggerScene& trigger, game::Timeline timeline, const Finder& find,
                                 const std::string& place, std::string& error) const;

    // The first object called `name` under any of `roots`, hidden ones included, depth first. A name with slashes
    // ("Family/Father") is the end of a path: the object's last name and those of its parents above it, so that one
    // of two objects of a name can be told from the other by where it is.
    static engine::GameObject* FindUnder(const std::vector<engine::GameObject*>& roots, const std::string& name);
};

}  // namespace scenes
