#pragma once
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace game {

// Where a camera stands, where it looks and how wide it sees.
struct CameraPose {
    engine::Vector3 position{};
    engine::Quaternion rotation{};
    float fieldOfView = 60.0f;
};

// A cutscene as data: what happens at which second of it. Cues name their scene objects; the scene builder binds
// the names to objects (the refs) before the timeline plays.
struct Timeline {
    // The game clock stops with a pause; the unscaled clock keeps running while game time is frozen (a film
    // watched while the countdown waits).
    enum class Clock { Game, Unscaled };

    // A camera shot from `at` on. `blend` > 0 eases in from the previous shot (or from the gameplay camera for the
    // first shot) over that many seconds; 0 is a cut.
    struct Shot {
        float at = 0;
        engine::Vector3 position{};
        engine::Vector3 lookAt{0, 0, 1};
        float fieldOfView = 60.0f;
        float blend = 0;
        CameraPose pose() const;
    };

    // Something done to one scene object at `at` and, where `until` is set (>= 0), undone then.
    struct Cue {
        enum class Kind {
            Show,     // value: shown or hidden; undone: the other way
            Flag,     // animator flag `name` set to value; undone: cleared
            Clip,     // animator plays clip `name`; undone: stops it
            Trigger,  // animator one-shot gesture `name`; nothing to undo
            Hand,     // hand `name` ("right" or "left") of the object's hand binding on `target`; undone (at the
                      // latest when the cutscene ends): released
        };
        Kind kind = Kind::Show;
        float at = 0;
        float until = -1;
        std::string object;
        std::string name;
        std::string target;
        bool value = true;
        engine::Ref<engine::GameObject> objectRef, targetRef;
    };

    // One spoken line, on screen from `at` for `duration` seconds, typed out at the typewriter's rate.
    struct Line {
        float at = 0;
        float duration = 0;
        std::string speaker;  // shown above the text; may be empty
        std::string text;
    };

    float length = 0;  // seconds: the cutscene's whole time
    Clock clock = Clock::Game;
    bool pauseGame = false;  // freeze game time while it plays (needs the unscaled clock)
    float returnBlend = 0;   // seconds before the end in which the camera eases back to the gameplay camera
    std::vector<Shot> shots;
    std::vector<Cue> cues;
    std::vector<Line> lines;

    // The delay after which the trigger that plays this ends its step, in game time. A film that freezes game
    // time has none of its own length in game time: its step ends a quarter second of game time after it.
    float TriggerTime() const;

    // The camera at time t: `start` is the gameplay camera's pose when the cutscene began (where a first blended
    // shot comes from), `gameplay` its pose now (where the return blend goes to).
    CameraPose CameraAt(float t, const CameraPose& start, const CameraPose& gameplay) const;

    // The blend weight of the eased blends: 0 at the start, 1 at the end, 1/2 halfway, gentle at both ends.
    static float Ease(float s);
    static CameraPose Blend(const CameraPose& a, const CameraPose& b, float w);

    // The line on screen at time t, or -1.
    int LineAt(float t) const;
};

}  // namespace game
