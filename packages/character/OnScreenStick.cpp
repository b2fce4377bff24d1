#include "packages/character/OnScreenStick.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "packages/character/ThirdPersonController.h"

namespace packages::character {

using namespace engine;

void OnScreenStick::Reflect(Reflector<OnScreenStick>& r) {
    r.field("controller", &OnScreenStick::controller)
        .field("knob", &OnScreenStick::knob)
        .field("radius", &OnScreenStick::radius)
        .field("deadZone", &OnScreenStick::deadZone);
}

Vector2 OnScreenStick::screenCentre() const {
    auto* rt = GetComponent<RectTransform>();
    Rect r = rt ? rt->screenRect() : Rect{};
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

float OnScreenStick::screenRadius() const {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return 0;
    if (radius > 0) {
        auto* canvas = gameObject().GetComponentInParent<Canvas>();
        return radius * (canvas ? canvas->scaleFactor() : 1.0f);
    }
    return rt->screenRect().width * 0.5f;
}

void OnScreenStick::Poll() {
    const int64_t frame = Time::frameCount();
    if (polledFrame_ == frame) return;
    polledFrame_ = frame;
    if (!isActiveAndEnabled()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;

    // A press takes the stick only where the stick is what it lands on (no panel or button over it), inside the
    // round base it is drawn as: the corners of its square are the scene's.
    auto startsHere = [&](Vector2 p) {
        const Rect r = rt->screenRect();
        if (!r.Contains(p) || (p - screenCentre()).magnitude() > std::min(r.width, r.height) * 0.5f) return false;
        Graphic* top = EventSystem::RaycastTop(p);
        return !top || top->transform().IsChildOf(&transform());
    };
    if (owner_ == Owner::None) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            if (t.phase == TouchPhase::Began && startsHere(t.position)) {
                owner_ = Owner::Finger;
                finger_ = t.fingerId;
                break;
            }
        }
    }
    // A phone also reports its touches as a mouse; the mouse counts only while no finger is down at all.
    if (owner_ == Owner::None && Input::touchCount() == 0 && Input::GetMouseButtonDown(0)) {
        Vector3 m = Input::mousePosition();
        if (startsHere({m.x, m.y})) owner_ = Owner::Mouse;
    }

    if (owner_ == Owner::None) return;
    Vector2 at{};
    bool down = false;
    if (owner_ == Owner::Finger) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::GetTouch(i);
            if (t.fingerId != finger_) continue;
            at = t.position;
            down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        }
    } else {
        Vector3 m = Input::mousePosition();
        at = {m.x, m.y};
        down = Input::GetMouseButton(0);
    }
    if (!down) {
        Release();
        return;
    }
    Apply(at - screenCentre());
}

void OnScreenStick::Apply(Vector2 offset) {
    const float rim = screenRadius();
    float len = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (!std::isfinite(len) || rim <= 0) {
        offset = {};
        len = 0;
    }
    if (len > rim) {
        offset = offset * (rim / len);
        len = rim;
    }
    const float f = rim > 0 ? len / rim : 0;
    // rescaled past the dead zone, so that speed starts from 0 at its edge instead of jumping
    if (f <= deadZone || f <= 0) {
        value_ = {};
    } else {
        const float k = (f - deadZone) / (1 - deadZone) / f;
        value_ = Vector2{offset.x / rim, offset.y / rim} * k;
    }
    if (auto* k = knob.get()) {
        auto* canvas = gameObject().GetComponentInParent<Canvas>();
        const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
        k->anchoredPosition = offset / scale;
    }
    if (auto* c = controller.get()) c->stick = value_;
}

void OnScreenStick::Release() {
    const bool was = owner_ != Owner::None;
    owner_ = Owner::None;
    finger_ = -1;
    value_ = {};
    if (auto* k = knob.get()) k->anchoredPosition = {};
    // only a stick that was held lets go of the controller; a bot or a test may be steering it directly
    if (was)
        if (auto* c = controller.get()) c->stick = {};
}

void OnScreenStick::OnDisable() {
    Release();
}

}  // namespace packages::character
