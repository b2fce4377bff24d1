/*
 * Gathers raw input between frames and publishes it as one steady picture per frame. Writers
 * change only pending and raw fields; BeginFrame moves these into the fields that the per-frame
 * queries read, and clears the transitions and queues for the next round. The static facade
 * forwards each query to the bound state, or to an idle one when none is bound.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {
// Indexed by KeyCode, so the order must follow the enum. The assertion below catches a wrong count
// but not two names swapped.
const char* kKeyNames[] = {
    "None",    "Escape",  "Space",       "Return",    "Backspace",  "Tab",    "LeftShift", "RightShift", "LeftControl",
    "LeftAlt", "UpArrow", "DownArrow",   "LeftArrow", "RightArrow", "A",      "B",         "C",          "D",
    "E",       "F",       "G",           "H",         "I",          "J",      "K",         "L",          "M",
    "N",       "O",       "P",           "Q",         "R",          "S",      "T",         "U",          "V",
    "W",       "X",       "Y",           "Z",         "Alpha0",     "Alpha1", "Alpha2",    "Alpha3",     "Alpha4",
    "Alpha5",  "Alpha6",  "Alpha7",      "Alpha8",    "Alpha9",     "F1",     "F2",        "F3",         "F4",
    "F5",      "F6",      "F7",          "F8",        "F9",         "F10",    "F11",       "F12",        "Delete",
    "Home",    "End",     "RightControl"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(KeyCode::Count));
}  // namespace

KeyCode KeyCodeFromName(const std::string& name) {
    // The match is exact, case included. Index 0 is skipped because "None" gives KeyCode::None
    // anyway.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode k) {
    int i = static_cast<int>(k);
    return i >= 0 && i < static_cast<int>(KeyCode::Count) ? kKeyNames[i] : "None";
}

void InputState::SetPointer(Vector2 p) {
    pendingPointer_ = p;
}

// Transitions are latched rather than worked out from the held state, so a click that starts and
// ends between two frames is still seen: that frame reports down and up, but not held. Repeating
// the current state adds nothing.
void InputState::SetMouseButton(int b, bool down) {
    if (!valid(b)) return;
    if (down && !rawHeld_[b]) pressedSince_[b] = true;
    if (!down && rawHeld_[b]) releasedSince_[b] = true;
    rawHeld_[b] = down;
}

void InputState::SetKey(KeyCode k, bool down) {
    int i = static_cast<int>(k);
    if (i <= 0 || i >= kKeys) return;
    // The modifiers come from the raw state before this key is stored, so pressing LeftShift alone
    // is recorded with shift false. Shift must be reported before the letter it is to affect.
    if (down && !rawKeys_[i]) {
        keyPressedSince_[i] = true;
        pendingPresses_.push_back(
            {k, rawKeys_[static_cast<int>(KeyCode::LeftShift)] || rawKeys_[static_cast<int>(KeyCode::RightShift)],
             rawKeys_[static_cast<int>(KeyCode::LeftControl)] || rawKeys_[static_cast<int>(KeyCode::RightControl)]});
    }
    if (!down && rawKeys_[i]) keyReleasedSince_[i] = true;
    rawKeys_[i] = down;
}

void InputState::AddKeyRepeat(KeyCode k, bool shift, bool control) {
    const int i = static_cast<int>(k);
    if (i <= 0 || i >= kKeys) return;
    // Only the press list grows; the raw state is untouched, so a repeat does not make GetKeyDown
    // true again.
    pendingPresses_.push_back({k, shift, control});
}

void InputState::SetTouches(std::vector<Touch> t) {
    pendingTouches_ = std::move(t);
    // The flag tells an empty list, meaning no touches remain, from no report at all. Of several
    // reports between two frames the last one wins.
    touchesPending_ = true;
}

// Meant to run once per frame, after the writers: a second run without new input would clear the
// down and up flags before anyone read them. Held buttons and keys last, as the raw state is
// copied and not reset.
void InputState::BeginFrame() {
    pointer_ = pendingPointer_;
    for (int b = 0; b < 3; ++b) {
        down_[b] = pressedSince_[b];
        up_[b] = releasedSince_[b];
        held_[b] = rawHeld_[b];
        pressedSince_[b] = releasedSince_[b] = false;
    }
    for (int i = 0; i < kKeys; ++i) {
        keysDown_[i] = keyPressedSince_[i];
        keysUp_[i] = keyReleasedSince_[i];
        keysHeld_[i] = rawKeys_[i];
        keyPressedSince_[i] = keyReleasedSince_[i] = false;
    }
    if (touchesPending_) {
        touches_ = std::move(pendingTouches_);
        pendingTouches_.clear();
        touchesPending_ = false;
    } else {
        // a touch that ended is gone the frame after; the rest hold still until told otherwise
        std::erase_if(touches_,
                      [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
        for (auto& t : touches_) {
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = {};
        }
    }
    scroll_ = pendingScroll_;
    pendingScroll_ = {};
    drops_ = std::move(pendingDrops_);
    // A moved-from container may hold anything, so it is cleared explicitly before new entries are
    // added; the same goes for the text and presses below.
    pendingDrops_.clear();
    text_ = std::move(pendingText_);
    pendingText_.clear();
    presses_ = std::move(pendingPresses_);
    pendingPresses_.clear();
}

bool InputState::anyKey() const {
    return std::any_of(keysHeld_.begin(), keysHeld_.end(), [](bool b) { return b; }) || held_[0] || held_[1] ||
           held_[2];
}

namespace {
// Not owned: whoever binds a state must unbind it before destroying it.
InputState* gBound = nullptr;
InputState& In() {
    static InputState idle;
    return gBound ? *gBound : idle;
}
}  // namespace

InputState* Input::Bind(InputState* state) {
    return std::exchange(gBound, state);
}
Vector3 Input::mousePosition() {
    return In().mousePosition();
}
bool Input::GetMouseButton(int b) {
    return In().GetMouseButton(b);
}
bool Input::GetMouseButtonDown(int b) {
    return In().GetMouseButtonDown(b);
}
bool Input::GetMouseButtonUp(int b) {
    return In().GetMouseButtonUp(b);
}
bool Input::GetKey(KeyCode k) {
    return In().GetKey(k);
}
bool Input::GetKeyDown(KeyCode k) {
    return In().GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k) {
    return In().GetKeyUp(k);
}
bool Input::anyKey() {
    return In().anyKey();
}
int Input::touchCount() {
    return In().touchCount();
}
Touch Input::GetTouch(int i) {
    return In().GetTouch(i);
}
Vector2 Input::mouseScrollDelta() {
    return In().mouseScrollDelta();
}
const std::vector<std::string>& Input::droppedFiles() {
    // The reference points into the current state, and the next BeginFrame replaces the list's
    // contents.
    return In().droppedFiles();
}
bool Input::touchSupported() {
    return In().touchSupported;
}

}  // namespace engine
