/*
 * Switches the player between walking and driving. F, or a direct call, leads to TryEnter or Exit,
 * which flip the inside flag, hide or show the player object, set up the CarDriver on the same
 * object if there is one, and then raise the matching event. Entry needs a player, a canEnter
 * callback that agrees and a short enough distance.
 */
#include "packages/vehicle/VehicleEntry.h"

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflection.h"
#include "packages/vehicle/CarDriver.h"

namespace packages::vehicle {

using namespace engine;

void VehicleEntry::Reflect(Reflector<VehicleEntry>& r) {
    r.field("player", &VehicleEntry::player)
        .field("entryDistance", &VehicleEntry::entryDistance)
        .field("exitOffset", &VehicleEntry::exitOffset)
        .method("TryEnter", &VehicleEntry::TryEnter)
        .method("Exit", &VehicleEntry::Exit);
}

bool VehicleEntry::playerInRange() const {
    GameObject* p = player.get();
    if (!p || !p->activeInHierarchy()) return false;
    Vector3 d = p->transform().position() - transform().position();
    // Measures on the ground plane only, so a height difference does not keep the player out.
    d.y = 0;
    return d.magnitude() <= entryDistance;
}

bool VehicleEntry::TryEnter() {
    if (inside_) return true;
    if (!player) {
        Debug::LogWarning("Car: no player is set, nobody can get in");
        return false;
    }
    if (!canEnter || !canEnter()) {
        Debug::Log("Car: locked, the key is needed to get in");
        return false;
    }
    if (!playerInRange()) {
        Debug::Log("Car: too far away to get in");
        return false;
    }
    // The state changes before the event is raised, so a handler that calls TryEnter again just
    // gets true.
    inside_ = true;
    player->SetActive(false);
    if (auto* d = GetComponent<CarDriver>()) {
        d->useKeyboard = true;
        d->brake = 0;
    }
    onEnter.Invoke();
    return true;
}

void VehicleEntry::Exit() {
    if (!inside_) return;
    inside_ = false;
    if (auto* d = GetComponent<CarDriver>()) {
        d->useKeyboard = false;
        d->throttle = d->steer = 0;
        // Holds the car after the player leaves; TryEnter releases it.
        d->brake = 1;
    }
    if (GameObject* p = player.get()) {
        p->transform().SetPosition(transform().TransformPoint(exitOffset));
        p->transform().SetRotation(Quaternion::Euler(0, transform().eulerAngles().y, 0));
        p->SetActive(true);
    }
    onExit.Invoke();
}

void VehicleEntry::Update() {
    if (!Input::GetKeyDown(KeyCode::F)) return;
    if (inside_)
        Exit();
    else if (playerInRange())
        TryEnter();
}

}  // namespace packages::vehicle
