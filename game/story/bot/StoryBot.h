#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

namespace packages::vehicle {
class VehicleEntry;
}

namespace game {

class GameManager;

// Plays the story level on screen the way a person with a phone does: a thumb on the on-screen stick steering
// along the drawn path to the next objective, the hand, door and car buttons pressed where they show, the task
// panel of the first level closed with its button, hands off while a cutscene plays. It only ever touches the
// screen (and presses keys while driving), through sinks that a headless run points at the engine's input state
// and a window run at the window's own event queue. Call Tick once before each frame; with a fixed frame step
// the run is the same every time.
class StoryBot {
public:
    struct Hands {
        // The fingers on the screen for the coming frame (screen pixels, origin bottom left); each finger comes
        // as Began, then Moved, then Ended once. An empty list: no finger changed.
        std::function<void(const std::vector<engine::Touch>&)> touches;
        std::function<void(engine::KeyCode, bool down)> key;
    };
    explicit StoryBot(Hands hands) : hands_(std::move(hands)) {}

    enum class Status { Waiting, Playing, Won, Lost, Stuck };
    Status Tick();
    // What the bot did last ("pressed the hand button", ...), for a demo to print; empty when nothing new.
    std::string TakeReport();
    int presses() const { return presses_; }

private:
    enum class Finger { None, Stick, Tap };
    void Say(const std::string& what);
    // Puts the stick's finger down (or moves it) toward a direction on the ground, in the view's frame.
    void Push(engine::Vector3 worldDirection);
    void LiftStick();
    // Starts a tap on a shown button; false when something covers it or it is off screen.
    bool Press(engine::GameObject* button, const std::string& what);
    bool Shown(const engine::Ref<engine::GameObject>& o) const;
    // The point to walk toward now: the next corner of the game's drawn path, or null when standing at the goal.
    bool NextCorner(GameManager& gm, engine::Vector3 from, engine::Vector3& corner);
    // At the wheel: keys toward the objective the minimap shows, slowly.
    void Drive(packages::vehicle::VehicleEntry& entry);
    // A point a step or two away from which both here and `corner` can be walked to in a straight line, for when
    // something the path does not know (a door swung into the way) stands between; false when none is found.
    bool FindDetour(engine::Vector3 from, engine::Vector3 corner, engine::Vector3& detour) const;
    void SetKey(engine::KeyCode k, bool down);
    void ReleaseKeys();

    Hands hands_;
    Finger finger_ = Finger::None;
    int fingerId_ = 0;
    engine::Vector2 fingerAt_{};
    // a press waits for its button to hide (or for nothing to have come of it) before that button is pressed again
    engine::Ref<engine::GameObject> lastPressed_;
    float lastPressTime_ = -100;
    int lastPressText_ = -1;
    bool lastPressedHidden_ = true;
    // progress check while walking
    engine::Vector3 checkFrom_{};
    float checkTime_ = 0;
    float dodgeUntil_ = -1;
    engine::Vector3 dodge_{};
    bool detouring_ = false;
    engine::Vector3 detour_{};
    int dodges_ = 0;
    // a door the bot opened: it stands clear until the door has swung open
    engine::Ref<engine::GameObject> swinging_;
    float swingUntil_ = -1;
    std::vector<engine::KeyCode> keysDown_;
    bool hadCarButton_ = false;  // a scene with a car button gets in by it, never by the keyboard
    int presses_ = 0;
    std::string report_;
};

}  // namespace game
