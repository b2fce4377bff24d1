#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    LeftAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Delete,
    Home,
    End,
    RightControl,
    Count
};
// "Escape", "Space", "A", "F11", ...; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(const std::string& name);
const char* KeyCodeName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};       // screen pixels, origin bottom-left
    Vector2 deltaPosition{};  // movement this frame
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// One press of a key as text editing sees it: the first press and each of the keyboard's repeats while it is held,
// with the modifiers held at that moment (`control` is also the command key of a desktop that uses it).
struct KeyPress {
    KeyCode key = KeyCode::None;
    bool shift = false;
    bool control = false;
};

// The input of one frame. A backend, a bot or a test writes the raw state; the engine turns it into
// per-frame transitions at the start of each frame; game code reads it through the Input facade.
class InputState {
public:
    // Writers (between frames)
    void SetPointer(Vector2 screenPos);
    void SetMouseButton(int button, bool down);
    void SetKey(KeyCode key, bool down);
    void SetTouches(std::vector<Touch> touches);
    void AddScroll(Vector2 delta) { pendingScroll_ += delta; }
    // A file dropped on the window (its path), seen by the next frame.
    void AddDroppedFile(std::string path) { pendingDrops_.push_back(std::move(path)); }
    // Text the keyboard typed (what the input method committed), UTF-8, seen by the next frame.
    void AddText(const std::string& utf8) { pendingText_ += utf8; }
    // A repeat of a held key (the first press comes from SetKey), with the modifiers the keyboard reports.
    void AddKeyRepeat(KeyCode key, bool shift, bool control);
    // The input method's unfinished text (shown where the caret is, not yet typed); empty when there is none.
    void SetComposition(std::string text) { composition_ = std::move(text); }
    void BeginFrame();

    // Readers
    Vector3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
    bool GetMouseButton(int b) const { return valid(b) && held_[b]; }
    bool GetMouseButtonDown(int b) const { return valid(b) && down_[b]; }
    bool GetMouseButtonUp(int b) const { return valid(b) && up_[b]; }
    bool GetKey(KeyCode k) const { return keysHeld_[static_cast<int>(k)]; }
    bool GetKeyDown(KeyCode k) const { return keysDown_[static_cast<int>(k)]; }
    bool GetKeyUp(KeyCode k) const { return keysUp_[static_cast<int>(k)]; }
    bool anyKey() const;
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int i) const { return i >= 0 && i < touchCount() ? touches_[i] : Touch{}; }
    const std::vector<Touch>& touches() const { return touches_; }
    Vector2 mouseScrollDelta() const { return scroll_; }
    // The paths of the files dropped on the window since the last frame, in the order they came.
    const std::vector<std::string>& droppedFiles() const { return drops_; }
    // What was typed since the last frame, and the key presses (with repeats) in the order they came.
    const std::string& typedText() const { return text_; }
    const std::vector<KeyPress>& keyPresses() const { return presses_; }
    const std::string& composition() const { return composition_; }
    bool touchSupported = false;
    // Written by the UI each frame, read by a backend: a text field is being edited (a phone shows its keyboard
    // then), and where it sits on the screen (an input method puts its window beside it).
    bool textInputWanted = false;
    Rect textInputRect{};

private:
    static bool valid(int b) { return b >= 0 && b < 3; }
    Vector2 pendingPointer_{};
    std::array<bool, 3> rawHeld_{};
    std::array<bool, 3> pressedSince_{};
    std::array<bool, 3> releasedSince_{};
    Vector2 pointer_{};
    std::array<bool, 3> held_{}, down_{}, up_{};
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    std::array<bool, kKeys> rawKeys_{}, keyPressedSince_{}, keyReleasedSince_{};
    std::array<bool, kKeys> keysHeld_{}, keysDown_{}, keysUp_{};
    std::vector<Touch> pendingTouches_;
    bool touchesPending_ = false;
    std::vector<Touch> touches_;
    Vector2 pendingScroll_{}, scroll_{};
    std::vector<std::string> pendingDrops_, drops_;
    std::string pendingText_, text_, composition_;
    std::vector<KeyPress> pendingPresses_, presses_;
};

// The running engine's input. The engine binds its state here while it runs (the input room knows no engine);
// with nothing bound, every query reads an idle pointer and keyboard.
class Input {
public:
    // Returns the state bound before, so that a nested engine can put it back.
    static InputState* Bind(InputState* state);
    static Vector3 mousePosition();
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKey();
    static int touchCount();
    static Touch GetTouch(int i);
    static Vector2 mouseScrollDelta();
    static const std::vector<std::string>& droppedFiles();
    static bool touchSupported();
};

}  // namespace engine
