/*
 * Translates SDL events into the engine's input state. Handle takes the events one by one, and
 * FinishEvents then passes on the touches gathered from them, so it belongs after a frame's last
 * event. Positions become drawable pixels with y pointing up, using the sizes last given to
 * SetSizes. While blocked, new clicks, touches, scrolling, text and dropped files are ignored, but
 * keys and releases still pass.
 */
#include "backends/sdl/SdlInput.h"

namespace backends::sdl {

using engine::KeyCode;

// Window units and drawable pixels differ on high-density screens, so the position is scaled
// before y is flipped. With an 800 x 600 window and a 1600 x 1200 drawable, (100, 50) becomes
// (200, 1100). A window size of zero gives a scale of 1 instead of a division by zero.
engine::Vector2 SdlInput::ToScreen(float x, float y, int ww, int wh, int dw, int dh) {
    float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    return {x * sx, static_cast<float>(dh) - y * sy};
}

// SDL reports fingers as fractions of the window from its top-left, so the window size is not
// needed: (0.25, 0.25) on a 1600 x 1200 drawable gives (400, 900).
engine::Vector2 SdlInput::FingerToScreen(float nx, float ny, int dw, int dh) {
    return {nx * static_cast<float>(dw), (1.0f - ny) * static_cast<float>(dh)};
}

KeyCode SdlInput::MapKey(SDL_Keycode k) {
    // These three ranges rely on KeyCode listing its letters, digits and function keys in the same
    // unbroken order as SDL: c is A + 2. A value inserted inside a range would shift the keys
    // after it.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // a phone's back button is the game's Escape
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

// Kept at 1 or more because ApplyTextInput divides by the drawable size.
void SdlInput::SetSizes(int ww, int wh, int dw, int dh) {
    windowW_ = ww > 0 ? ww : 1;
    windowH_ = wh > 0 ? wh : 1;
    drawableW_ = dw > 0 ? dw : 1;
    drawableH_ = dh > 0 ? dh : 1;
}

// The engine's order is left, right, middle, whereas SDL numbers the middle button before the
// right. Other buttons give -1 and are ignored. A fourth index would also need the loops in
// SetBlocked and ReleaseAll to grow.
static int ButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// The result says whether the event type is handled here, not whether it had an effect: blocked
// input and unmapped keys also return true.
bool SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            input_.SetPointer(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), windowW_,
                                       windowH_, drawableW_, drawableH_));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The pointer moves first, so the click lands at the event's own position even without
            // a motion event before it.
            input_.SetPointer(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), windowW_,
                                       windowH_, drawableW_, drawableH_));
            int b = ButtonIndex(e.button.button);
            // A release passes even while blocked, so a button cannot stay stuck down.
            if (b >= 0 && (!blocked_ || e.type == SDL_MOUSEBUTTONUP))
                input_.SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            float dy = static_cast<float>(e.wheel.y), dx = static_cast<float>(e.wheel.x);
            // With flipped scrolling SDL reports both axes with the opposite sign; negating them
            // restores the usual direction.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            if (!blocked_) input_.AddScroll({dx, dy});
            return true;
        }
        case SDL_DROPFILE:
            if (e.drop.file) {
                if (!blocked_) input_.AddDroppedFile(e.drop.file);
                // SDL leaves the path to the receiver of the event, so it is freed even when
                // blocked. AddDroppedFile must therefore not hold on to the pointer.
                SDL_free(e.drop.file);
            }
            return true;
        case SDL_FINGERDOWN:
            input_.touchSupported = true;
            // SDL's timestamps are in milliseconds and are passed on in seconds: 1500 becomes 1.5.
            if (!blocked_)
                touches_.Down(static_cast<int64_t>(e.tfinger.fingerId),
                              FingerToScreen(e.tfinger.x, e.tfinger.y, drawableW_, drawableH_),
                              e.tfinger.timestamp / 1000.0);
            return true;
        case SDL_FINGERMOTION:
            touches_.Move(static_cast<int64_t>(e.tfinger.fingerId),
                          FingerToScreen(e.tfinger.x, e.tfinger.y, drawableW_, drawableH_));
            return true;
        case SDL_FINGERUP:
            touches_.Up(static_cast<int64_t>(e.tfinger.fingerId),
                        FingerToScreen(e.tfinger.x, e.tfinger.y, drawableW_, drawableH_), e.tfinger.timestamp / 1000.0);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode k = MapKey(e.key.keysym.sym);
            if (k == KeyCode::None) return true;
            bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) {
                // a held key's repeats are for editing text; the key itself stays down once
                input_.AddKeyRepeat(k, (e.key.keysym.mod & KMOD_SHIFT) != 0, (e.key.keysym.mod & KMOD_CTRL) != 0);
                return true;
            }
            // Recorded so that ReleaseAll knows which keys to let go.
            keysDown_[static_cast<int>(k)] = down;
            input_.SetKey(k, down);
            return true;
        }
        case SDL_TEXTINPUT:
            if (!blocked_) {
                input_.AddText(e.text.text);
                // Committed text replaces the composition, which would otherwise linger beside it.
                input_.SetComposition({});
            }
            return true;
        case SDL_TEXTEDITING:
            if (!blocked_) input_.SetComposition(e.edit.text);
            return true;
        default:
            return false;
    }
}

// Brings SDL's text input in line with what the engine wants. Blocking counts as not wanting it,
// so an open composition is dropped then as well.
void SdlInput::ApplyTextInput() {
    const bool want = input_.textInputWanted && !blocked_;
    if (want) {
        // the engine's rectangle (pixels, origin bottom-left) in window units from the top-left
        const engine::Rect r = input_.textInputRect;
        // The reverse of ToScreen's scale. The rectangle's upper edge is yMax, which becomes its
        // top in window units: with heights of 1200 and 600, y 100 and height 40 give a top of
        // (1200 - 140) * 0.5 = 530 and a height of 20.
        const float sx = static_cast<float>(windowW_) / static_cast<float>(drawableW_);
        const float sy = static_cast<float>(windowH_) / static_cast<float>(drawableH_);
        const engine::Rect w{r.x * sx, (static_cast<float>(drawableH_) - r.yMax()) * sy, r.width * sx, r.height * sy};
        // SDL is told only when input is about to start or the rectangle has changed, and before
        // the start below, so the place is known by then.
        if (!textInput_ || w.x != textRect_.x || w.y != textRect_.y || w.width != textRect_.width ||
            w.height != textRect_.height) {
            SDL_Rect sr{static_cast<int>(w.x), static_cast<int>(w.y), static_cast<int>(w.width),
                        static_cast<int>(w.height)};
            SDL_SetTextInputRect(&sr);
            textRect_ = w;
        }
    }
    if (want && !textInput_) SDL_StartTextInput();
    // SDL's own state is asked too, because on desktops text input can be active without a start
    // from here.
    if (!want && (textInput_ || SDL_IsTextInputActive())) {
        SDL_StopTextInput();
        input_.SetComposition({});
    }
    textInput_ = want;
}

// Buttons and touches are let go only on the change to blocked; after that Handle keeps new ones
// out. Held keys are left as they are.
void SdlInput::SetBlocked(bool blocked) {
    if (blocked && !blocked_) {
        for (int b = 0; b < 3; ++b) input_.SetMouseButton(b, false);
        touches_.CancelAll();
    }
    blocked_ = blocked;
}

// With no touch active the engine's touches are not written at all.
void SdlInput::FinishEvents() {
    if (touches_.active()) input_.SetTouches(touches_.TakeFrame());
}

// Leaves no button, recorded key or touch held, without waiting for SDL's release events. Keys are
// reported up only if Handle saw them go down, while the three buttons are released regardless.
void SdlInput::ReleaseAll() {
    for (int b = 0; b < 3; ++b) input_.SetMouseButton(b, false);
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        if (keysDown_[k]) {
            keysDown_[k] = false;
            input_.SetKey(static_cast<KeyCode>(k), false);
        }
    touches_.CancelAll();
}

}  // namespace backends::sdl
