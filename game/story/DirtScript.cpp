/*
 * Runs the cleaning of one dirt spot from button press to finish. The vacuum entering the volume
 * offers DirtClean on the hand button; DirtClean takes the controls away, switches to the cleaning
 * camera and sets two timers. setFalse hides the dirt, and finishCleaning gives the controls back,
 * reports the spot to the vacuum and asks the manager for the next destination.
 */
#include "game/story/DirtScript.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflection.h"
#include "game/story/ChoreDelivery.h"
#include "game/story/GameManager.h"
#include "game/story/Interaction.h"
#include "game/story/Platform.h"
#include "game/story/VaccumCleanerScript.h"

namespace game {

using chores::Show;

void DirtScript::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}

void DirtScript::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void DirtScript::Entered(engine::GameObject& other) {
    if (other.tag != "Vacuum") return;
    engine::Ref<DirtScript> self(this);
    // The handler holds a Ref and checks it when pressed, so a press after the spot is gone does
    // nothing.
    interaction::Offer(this, [self] {
        if (auto* d = self.get()) d->DirtClean();
    });
}

void DirtScript::Exited(engine::GameObject& other) {
    if (other.tag == "Vacuum") interaction::HideAndClear();
}

void DirtScript::DirtClean() {
    // One cleaning a spot. The dirt going out of sight tells the vacuum, not this volume, that it left, so the
    // button would stay up with this handler on it and a second press would count the spot again.
    if (cleaning_) return;
    auto* gm = GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("DirtScript: no level manager in this scene; the cleaning does not start");
        return;
    }
    // Set only after the manager is found: a press that fails for want of one can be tried again.
    cleaning_ = true;
    interaction::HideAndClear();
    Show(gm->playerControls, false);
    gm->changePositionPlayer(playerPosition.get());
    Show(VCam, true);
    if (auto* s = VacuumSound.get()) s->Play();
    Show(gm->navigationPath, false);
    // With duration 5 the dirt goes at 2 s and the controls return at 5 s, so this call relies on
    // timers still firing once the object is inactive.
    Invoke(duration, [this] { finishCleaning(); });
    // The dirt itself vanishes at 2 s whatever the cleaning's length.
    Invoke(2.0f, [this] { setFalse(); });
}

void DirtScript::setFalse() {
    gameObject().SetActive(false);
}

void DirtScript::finishCleaning() {
    // The manager is looked up again because time has passed since DirtClean; without one the spot
    // is still counted and hidden.
    auto* gm = GameManager::Instance();
    if (gm) Show(gm->playerControls, true);
    platform::HideMarkerIcon(&gameObject(), true);
    Show(VCam, false);
    if (auto* s = VacuumSound.get()) s->Stop();
    if (auto* v = vacuumScript.get())
        v->DecreaseCounter();
    else
        engine::Debug::LogWarning("DirtScript " + gameObject().name + ": no vacuum to count this spot");
    if (auto* parent = transform().parent()) parent->gameObject().SetActive(false);
    // Listeners run before findDestination, so the path is picked after the count and their
    // changes are in place.
    endFunc.Invoke();
    if (gm) gm->findDestination();
}

void DirtScript::Reflect(engine::Reflector<DirtScript>& r) {
    r.field("VCam", &DirtScript::VCam)
        .field("playerPosition", &DirtScript::playerPosition)
        .field("nextTrigger", &DirtScript::nextTrigger)
        .field("VacuumSound", &DirtScript::VacuumSound)
        .field("duration", &DirtScript::duration)
        .field("DirtCounter", &DirtScript::DirtCounter)
        .field("vacuumScript", &DirtScript::vacuumScript)
        .method("DirtClean", &DirtScript::DirtClean)
        .method("setFalse", &DirtScript::setFalse)
        .method("finishCleaning", &DirtScript::finishCleaning);
}

}  // namespace game
