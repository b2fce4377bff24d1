#pragma once
#include <SDL.h>

#include "backends/sdl/TouchTracker.h"
#include "engine/input/Input.h"

namespace backends::sdl {

// Hands SDL's mouse, finger, wheel and key events to the engine's input state, in engine screen pixels:
// drawable pixels (more than window units on a high-DPI screen) with the origin at the bottom left.
class SdlInput {
public:
    explicit SdlInput(engine::InputState& input) : input_(input) {}

    // Window units (origin top-left) to engine screen pixels.
    static engine::Vector2 ToScreen(float x, float y, int windowW, int windowH, int drawableW, int drawableH);
    // A finger's normalised window position (0..1, origin top-left) to engine screen pixels.
    static engine::Vector2 FingerToScreen(float nx, float ny, int drawableW, int drawableH);
    static engine::KeyCode MapKey(SDL_Keycode key);

    // The window's current sizes, for the conversions.
    void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
    // Takes what it understands; returns whether the event was an input event.
    bool Handle(const SDL_Event& e);
    // Pointer buttons and fingers are held back while something above the game (the ad card) has the screen;
    // lifting whatever was held keeps the game from seeing a button stuck down.
    void SetBlocked(bool blocked);
    // The frame's touches, once the events are drained.
    void FinishEvents();
    // Focus lost: let go of every key, button and finger, as the window no longer hears them.
    void ReleaseAll();
    // Starts or stops SDL's text input as the UI asks (a phone's screen keyboard comes and goes with it) and
    // tells the input method where the field is. Call once a frame, after the engine's frame.
    void ApplyTextInput();

private:
    engine::InputState& input_;
    TouchTracker touches_;
    int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
    bool blocked_ = false;
    bool keysDown_[static_cast<int>(engine::KeyCode::Count)] = {};
    bool textInput_ = false;
    engine::Rect textRect_{};
};

}  // namespace backends::sdl
