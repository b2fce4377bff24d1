#include "game/story/bot/StoryBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/graphics/Camera.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/story/DoorOpener.h"
#include "game/story/GameManager.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/Platform.h"
#include "game/story/PlayerScript.h"
#include "game/story/TriggerScene.h"
#include "packages/character/OnScreenStick.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/vehicle/CarDriver.h"
#include "packages/vehicle/VehicleEntry.h"

namespace game {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int kStickFinger = 1;
constexpr int kTapFinger = 2;
// A corner this close (on the ground) counts as reached; the last one is the goal itself.
constexpr float kCornerReach = 0.3f;
// Walking that covers less than this in the check period is walking into something.
constexpr float kProgressCheck = 1.5f;
constexpr float kProgressMin = 0.3f;
constexpr int kMaxDodges = 40;
// Nothing came of a press (no new objective, the button still there) after this long: press it again.
constexpr float kRepressAfter = 3.0f;

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

packages::character::OnScreenStick* Stick() {
    for (auto* s : engine::FindObjectsOfType<packages::character::OnScreenStick>())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

// The level's extra buttons for the car, by the names the story canvas gives them.
GameObject* CarButton() {
    for (auto* b : engine::FindObjectsOfType<engine::Button>()) {
        const std::string& n = b->gameObject().name;
        if ((n == "CarIcon" || n == "CarButton") && b->gameObject().activeInHierarchy()) return &b->gameObject();
    }
    return nullptr;
}

engine::Button* FirstButtonIn(GameObject* panel) {
    if (!panel) return nullptr;
    engine::Button* first = nullptr;
    for (auto* b : panel->GetComponentsInChildren<engine::Button>()) {
        if (!b->gameObject().activeInHierarchy()) continue;
        if (b->gameObject().name == "StartButton") return b;
        if (!first) first = b;
    }
    return first;
}
}  // namespace

void StoryBot::Say(const std::string& what) {
    report_ = what;
}

std::string StoryBot::TakeReport() {
    return std::exchange(report_, std::string{});
}

bool StoryBot::Shown(const engine::Ref<GameObject>& o) const {
    return o && o->activeInHierarchy();
}

void StoryBot::SetKey(engine::KeyCode k, bool down) {
    const bool held = std::find(keysDown_.begin(), keysDown_.end(), k) != keysDown_.end();
    if (held == down) return;
    if (down)
        keysDown_.push_back(k);
    else
        std::erase(keysDown_, k);
    if (hands_.key) hands_.key(k, down);
}

void StoryBot::ReleaseKeys() {
    for (auto k : std::vector<engine::KeyCode>(keysDown_)) SetKey(k, false);
}

void StoryBot::LiftStick() {
    if (finger_ != Finger::Stick) return;
    engine::Touch t;
    t.fingerId = fingerId_;
    t.position = fingerAt_;
    t.phase = engine::TouchPhase::Ended;
    if (hands_.touches) hands_.touches({t});
    finger_ = Finger::None;
}

void StoryBot::Push(Vector3 dir) {
    auto* stick = Stick();
    auto* gm = GameManager::Instance();
    auto* player = gm ? gm->Player.get() : nullptr;
    auto* controller = player ? player->GetComponent<packages::character::ThirdPersonController>() : nullptr;
    if (!stick || !controller) return;
    // the stick pushes in the view's frame: up the screen is the camera's forward on the ground
    Vector3 fwd = Vector3::forward();
    if (auto* cam = controller->cameraTransform.get()) {
        fwd = Flat(cam->forward());
        if (fwd.sqrMagnitude() < 1e-4f) fwd = Flat(cam->up());
        fwd = fwd.normalized();
    }
    const Vector3 right = Vector3::Cross(Vector3::up(), fwd);
    dir = Flat(dir).normalized();
    Vector2 s{Vector3::Dot(dir, right), Vector3::Dot(dir, fwd)};
    const Vector2 centre = stick->screenCentre();
    // a little past the rim: full speed, and the stick clamps it
    const Vector2 at = centre + s * (stick->screenRadius() * 1.2f);
    engine::Touch t;
    t.fingerId = kStickFinger;
    t.position = finger_ == Finger::Stick ? at : centre;
    t.phase = finger_ == Finger::Stick ? engine::TouchPhase::Moved : engine::TouchPhase::Began;
    if (hands_.touches) hands_.touches({t});
    fingerId_ = kStickFinger;
    fingerAt_ = t.position;
    finger_ = Finger::Stick;
}

bool StoryBot::Press(GameObject* button, const std::string& what) {
    auto* rt = button ? button->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return false;
    const Vector2 c = rt->screenRect().center();
    const auto& e = engine::Engine::current();
    if (c.x < 0 || c.y < 0 || c.x >= static_cast<float>(e.screenWidth) || c.y >= static_cast<float>(e.screenHeight))
        return false;
    engine::Graphic* top = engine::EventSystem::RaycastTop(c);
    if (!top || !top->transform().IsChildOf(&button->transform())) return false;
    auto* gm = GameManager::Instance();
    engine::Touch t;
    t.fingerId = kTapFinger;
    t.position = c;
    t.phase = engine::TouchPhase::Began;
    if (hands_.touches) hands_.touches({t});
    finger_ = Finger::Tap;
    fingerId_ = kTapFinger;
    fingerAt_ = c;
    lastPressed_ = button;
    lastPressTime_ = engine::Time::unscaledTime();
    lastPressText_ = gm ? gm->textCount : -1;
    lastPressedHidden_ = false;
    ++presses_;
    Say("pressed " + what);
    return true;
}

bool StoryBot::NextCorner(GameManager& gm, Vector3 from, Vector3& corner) {
    auto* draw = gm.navPathDraw.get();
    engine::Transform* dest = draw ? draw->destination.get() : nullptr;
    std::vector<Vector3> path;
    // The drawn path is trusted while it runs from here to the goal; when its ends sit on another storey (a floor
    // whose own origin is not at its height throws the snap off), the bot asks the mesh itself, as a player
    // would go by the minimap instead.
    auto joins = [](const std::vector<Vector3>& p, Vector3 a, Vector3 b) {
        return p.size() >= 2 && std::fabs(p.front().y - a.y) < 1.0f && std::fabs(p.back().y - b.y) < 1.0f &&
               Flat(p.back() - b).magnitude() < 1.0f;
    };
    if (dest && dest->gameObject().activeInHierarchy()) {
        path = draw->corners;
        if (!joins(path, from, dest->position())) path = platform::CalculatePath(from, dest->position());
        if (path.empty()) path = {from, dest->position()};
    } else {
        // the drawn path is not up yet (or leads to a finished step): head for the marker the minimap shows
        GameObject* marker = nullptr;
        for (auto* go : platform::ActiveMarkerObjects()) marker = go;
        if (!marker) return false;
        path = platform::CalculatePath(from, marker->transform().position());
        if (path.empty()) path = {from, marker->transform().position()};
    }
    for (size_t i = 1; i < path.size(); ++i) {
        if (Flat(path[i] - from).magnitude() > kCornerReach) {
            corner = path[i];
            return true;
        }
    }
    return false;
}

bool StoryBot::FindDetour(Vector3 from, Vector3 corner, Vector3& detour) const {
    const int playerLayer = engine::LayerMask::NameToLayer("Player");
    const int mask = engine::Physics::DefaultRaycastLayers & ~(playerLayer >= 0 ? 1 << playerLayer : 0);
    // a body-wide straight walk: rays at knee and chest height down the middle and along both shoulders
    auto clear = [&](Vector3 a, Vector3 b) {
        Vector3 d = Flat(b - a);
        const float len = d.magnitude();
        if (len < 1e-3f) return true;
        d = d / len;
        const Vector3 side = Vector3::Cross(Vector3::up(), d) * 0.32f;
        for (float h : {0.4f, 1.2f})
            for (float s : {-1.0f, 0.0f, 1.0f}) {
                const Vector3 o = Vector3{a.x, from.y + h, a.z} + side * s;
                engine::RaycastHit hit;
                if (engine::Physics::Raycast(o, d, len, mask, false, hit)) return false;
            }
        return true;
    };
    const Vector3 ahead = Flat(corner - from).normalized();
    for (float turn : {35.0f, -35.0f, 70.0f, -70.0f, 105.0f, -105.0f, 140.0f, -140.0f, 180.0f})
        for (float dist : {1.0f, 1.6f, 2.2f}) {
            const Vector3 dir = engine::Quaternion::Euler(0, turn, 0) * ahead;
            const Vector3 c = from + dir * dist;
            if (clear(from, c) && clear(c, corner)) {
                detour = c;
                return true;
            }
        }
    return false;
}

void StoryBot::Drive(packages::vehicle::VehicleEntry& entry) {
    GameObject* marker = nullptr;
    for (auto* go : platform::ActiveMarkerObjects()) marker = go;
    auto& car = entry.transform();
    if (!marker) {
        ReleaseKeys();
        SetKey(engine::KeyCode::S, true);  // hold still until there is somewhere to go
        return;
    }
    const Vector3 to = Flat(marker->transform().position() - car.position());
    const float turn = engine::Mathf::DeltaAngle(car.eulerAngles().y, std::atan2(to.x, to.z) * engine::Mathf::Rad2Deg);
    SetKey(engine::KeyCode::D, turn > 4);
    SetKey(engine::KeyCode::A, turn < -4);
    // gently: the volumes at the end of a drive are a few metres across
    auto* driver = entry.GetComponent<packages::vehicle::CarDriver>();
    const float speed = driver ? driver->speed() : 0;
    const bool go = to.magnitude() > 1.5f && speed < 4.0f;
    SetKey(engine::KeyCode::W, go);
    SetKey(engine::KeyCode::S, !go && speed > 0.5f);
}

StoryBot::Status StoryBot::Tick() {
    auto* gm = GameManager::Instance();
    if (!gm) return Status::Waiting;
    // a tap lasts one frame; its finger lifts before anything else happens
    if (finger_ == Finger::Tap) {
        engine::Touch t;
        t.fingerId = fingerId_;
        t.position = fingerAt_;
        t.phase = engine::TouchPhase::Ended;
        if (hands_.touches) hands_.touches({t});
        finger_ = Finger::None;
        return Status::Playing;
    }
    if (Shown(gm->youWinPanel) || Shown(gm->youLosePanel)) {
        LiftStick();
        ReleaseKeys();
        return Shown(gm->youWinPanel) ? Status::Won : Status::Lost;
    }
    const float now = engine::Time::unscaledTime();
    if (lastPressed_ && !lastPressed_->activeInHierarchy()) lastPressedHidden_ = true;
    auto mayPress = [&](GameObject* b) {
        if (!b || !b->activeInHierarchy()) return false;
        if (b != lastPressed_.get() || lastPressedHidden_) return true;
        // An objective done since the last press means the button now up is the next step's offer, even when it
        // went down and up again between two looks.
        if (gm->textCount != lastPressText_) return true;
        return now - lastPressTime_ > kRepressAfter;
    };
    // Buttons are pressed with the stick let go, as a thumb leaves the stick to press one.
    auto pressWhenFree = [&](GameObject* b, const std::string& what) {
        if (finger_ == Finger::Stick) {
            LiftStick();
            return true;
        }
        return Press(b, what);
    };

    if (Shown(gm->ObjectivePanel)) {
        if (auto* b = FirstButtonIn(gm->ObjectivePanel.get());
            b && mayPress(&b->gameObject()) && pressWhenFree(&b->gameObject(), "the task panel's button"))
            return Status::Playing;
        return Status::Waiting;
    }
    for (const auto& cover : {gm->pausePanel, gm->adLoadingPanel, gm->adLoadingPanelForPause,
                              gm->adLoadingPanelForNavigation, gm->adLoadingPanelForReward, gm->rewardPanel})
        if (Shown(cover)) {
            LiftStick();
            return Status::Waiting;
        }
    // A scene that holds the game still (the film) goes on when its button is pressed.
    for (auto* b : engine::FindObjectsOfType<engine::Button>())
        if (b->gameObject().name == "ContinueButton" && mayPress(&b->gameObject()) &&
            pressWhenFree(&b->gameObject(), "the continue button"))
            return Status::Playing;
    if (CarButton()) hadCarButton_ = true;
    packages::vehicle::VehicleEntry* car = nullptr;
    bool driving = false;
    for (auto* v : engine::FindObjectsOfType<packages::vehicle::VehicleEntry>()) {
        if (!car) car = v;
        if (v->inside()) {
            car = v;
            driving = true;
        }
    }
    SetKey(engine::KeyCode::F, false);
    GameObject* player = gm->Player.get();
    if (!driving && (!player || !player->activeInHierarchy() || !Shown(gm->playerControls))) {
        // a cutscene has the player: hands off until it gives the controls back
        LiftStick();
        ReleaseKeys();
        return Status::Waiting;
    }
    if (GameObject* hand = gm->handIcon.get(); mayPress(hand)) {
        ReleaseKeys();  // at the wheel: off the pedals first
        if (pressWhenFree(hand, "the hand button")) return Status::Playing;
    }
    // The car only for a step that plays from it: a drive, or getting in (their steps play from the car, not the
    // hand button). The car button gets in; at the wheel it would get out again, which is the level's business.
    auto needsCar = [&] {
        auto* draw = gm->navPathDraw.get();
        for (auto* t = draw ? draw->destination.get() : nullptr; t; t = t->parent())
            if (auto* step = t->gameObject().GetComponent<TriggerScene>()) return !step->enabled();
        return false;
    };
    if (GameObject* button = CarButton(); !driving && mayPress(button) && needsCar()) {
        if (pressWhenFree(button, "the car button")) return Status::Playing;
    }
    if (driving) {
        Drive(*car);
        return Status::Playing;
    }
    ReleaseKeys();  // out of the car
    // Getting in on a keyboard (no car button on screen): beside the car with the key, when the way leads there.
    if (car && !CarButton() && gm->keyInHand && car->playerInRange() && !hadCarButton_) {
        GameObject* marker = nullptr;
        for (auto* go : platform::ActiveMarkerObjects()) marker = go;
        if (marker && Flat(marker->transform().position() - car->transform().position()).magnitude() <
                          car->entryDistance + 3.0f) {
            LiftStick();
            SetKey(engine::KeyCode::F, true);  // let go on the next tick
            Say("got into the car");
            return Status::Playing;
        }
    }
    auto* script = player->GetComponent<PlayerScript>();
    if (GameObject* door = script ? script->doorIcon.get() : nullptr; mayPress(door)) {
        GameObject* seen = script->rayDetectObject();
        auto* opener = seen ? seen->GetComponentInParent<DoorOpener>() : nullptr;
        if (opener && !opener->opendoor && pressWhenFree(door, "the door button")) {
            swinging_ = &opener->gameObject();
            swingUntil_ = now + 4.0f;
            return Status::Playing;
        }
    }
    if (auto* d = swinging_.get(); d && now < swingUntil_) {
        // out of the door's way while it swings, as a player waits for a door to open
        auto* opener = d->GetComponent<DoorOpener>();
        const float left = opener ? engine::Mathf::DeltaAngle(opener->currentAngle.y, opener->targetAngle.y) : 0;
        if (std::fabs(left) > 10) {
            LiftStick();
            return Status::Waiting;
        }
        swinging_ = nullptr;
    }

    const Vector3 at = player->transform().position();
    if (now < dodgeUntil_) {
        if (!detouring_) {
            Push(dodge_);
            return Status::Playing;
        }
        if (Flat(detour_ - at).magnitude() > kCornerReach) {
            Push(detour_ - at);
            return Status::Playing;
        }
        dodgeUntil_ = -1;
    }
    detouring_ = false;
    Vector3 corner;
    if (!NextCorner(*gm, at, corner)) {
        LiftStick();
        checkTime_ = now;
        checkFrom_ = at;
        return Status::Waiting;
    }
    if (finger_ != Finger::Stick) {
        checkTime_ = now;
        checkFrom_ = at;
    } else if (now - checkTime_ > kProgressCheck) {
        if (Flat(at - checkFrom_).magnitude() < kProgressMin) {
            // walked into something the path does not know (a closed door, a chair): back off to one side
            if (++dodges_ > kMaxDodges) {
                LiftStick();
                Say("stuck at " + std::to_string(at.x) + ", " + std::to_string(at.z));
                return Status::Stuck;
            }
            if (FindDetour(at, corner, detour_)) {
                detouring_ = true;
                dodgeUntil_ = now + 3.0f;
                Say("walked into something; going round it");
            } else {
                // nothing seen in the way (a low step, a corner of the mesh): back off to either side in turn
                const Vector3 ahead = Flat(corner - at).normalized();
                const Vector3 side = Vector3::Cross(Vector3::up(), ahead) * ((dodges_ % 2) ? 1.0f : -1.0f);
                dodge_ = side * 0.6f - ahead;
                dodgeUntil_ = now + std::min(0.4f + 0.3f * static_cast<float>(dodges_), 2.0f);
                Say("walked into something; stepping aside");
            }
        }
        checkTime_ = now;
        checkFrom_ = at;
    }
    Push(corner - at);
    return Status::Playing;
}

}  // namespace game
