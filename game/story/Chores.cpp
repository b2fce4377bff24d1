/*
 * Runs the vacuuming, laundry and grocery chores, each offering the hand button when a matching
 * object enters its volume and working when the button is pressed. Cleaning a spot is timed and
 * ends in finishCleaning, which counts the spot down on the vacuum. Laundry and groceries finish
 * at once and count up through Deliver. The last count of each chore advances the level text and
 * lights the next trigger. The button handlers hold a Ref, so a press after the chore is gone does
 * nothing.
 */
#include "game/story/Chores.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "game/story/GameManager.h"
#include "game/story/Interaction.h"
#include "game/story/Platform.h"
#include "engine/scene/Reflection.h"

namespace game {

namespace {
// An unwired or destroyed object is skipped, so callers pass optional references without testing
// them.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* go = o.get()) go->SetActive(on);
}

// The delivery shared by the laundry container and the grocery place; returns the new delivery count.
int Deliver(engine::GameObject* item, const std::string& tag, const std::vector<engine::Ref<engine::GameObject>>& shown,
            int delivered, const engine::Ref<engine::GameObject>& nextTrigger) {
    // May be null: the first three deliveries then go through without the sound, and the fourth
    // logs an error in place of its report.
    auto* gm = GameManager::Instance();
    if (gm)
        if (auto* s = gm->TaskCompleteSound.get()) s->Play();
    if (item) {
        platform::HideMarkerIcon(item, false);
        item->SetActive(false);
    }
    // Every placed copy with the item's tag appears, not just the first match.
    for (auto& o : shown)
        if (auto* go = o.get())
            if (go->tag == tag) go->SetActive(true);
    ++delivered;
    // Equality makes the report happen once, on the step from 3 to 4; the step to 5 passes by.
    if (delivered == 4) {
        if (!gm) {
            engine::Debug::LogError("The fourth delivery has no level manager to report to");
            return delivered;
        }
        gm->IncreaseLevelText();
        // Lit before findDestination runs, so that the path can lead to it.
        Show(nextTrigger, true);
        gm->findDestination();
    }
    return delivered;
}
}  // namespace

// --- vacuuming ---

void DirtScript::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}
void DirtScript::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void DirtScript::Entered(engine::GameObject& other) {
    // It is the vacuum that counts here, not the player: walking in without it offers nothing.
    if (other.tag != "Vacuum") return;
    engine::Ref<DirtScript> self(this);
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
    // Tested before cleaning_ is set, so a failed start leaves the spot open to another press.
    if (!gm) {
        engine::Debug::LogError("DirtScript: no level manager in this scene; the cleaning does not start");
        return;
    }
    // Not set back in this code, so each spot is cleaned once.
    cleaning_ = true;
    interaction::HideAndClear();
    // Controls go off before the player is moved and stay off until finishCleaning turns them on
    // again.
    Show(gm->playerControls, false);
    gm->changePositionPlayer(playerPosition.get());
    Show(VCam, true);
    if (auto* s = VacuumSound.get()) s->Play();
    Show(gm->navigationPath, false);
    // With a duration above 2 s this timer has to outlast the hiding of its own object: at 5 s,
    // the dirt has been out of sight for 3 s when finishCleaning runs.
    Invoke(duration, [this] { finishCleaning(); });
    // The dirt itself vanishes at 2 s whatever the cleaning's length.
    Invoke(2.0f, [this] { setFalse(); });
}

void DirtScript::setFalse() {
    gameObject().SetActive(false);
}

void DirtScript::finishCleaning() {
    // Looked up afresh, since the manager seen at the start may have gone during the cleaning; the
    // camera, sound and counter are still dealt with when it is null.
    auto* gm = GameManager::Instance();
    if (gm) Show(gm->playerControls, true);
    platform::HideMarkerIcon(&gameObject(), true);
    Show(VCam, false);
    if (auto* s = VacuumSound.get()) s->Stop();
    // Counting comes before findDestination below: the last spot lights the vacuum's next trigger,
    // and the path search should already see it.
    if (auto* v = vacuumScript.get())
        v->DecreaseCounter();
    else
        engine::Debug::LogWarning("DirtScript " + gameObject().name + ": no vacuum to count this spot");
    // Hides the parent too, and with it everything else placed under it.
    if (auto* parent = transform().parent()) parent->gameObject().SetActive(false);
    // Raised before the path is searched, so that objects shown by its listeners are in place by
    // then.
    endFunc.Invoke();
    if (gm) gm->findDestination();
}

void VaccumCleanerScript::DecreaseCounter() {
    --DirtCounter;
    if (auto* s = DirtCleanSound.get()) s->Play();
    // Only the step to exactly 0 reports. Starting from 2, the first spot leaves 1 and returns,
    // and the second leaves 0 and goes on.
    if (DirtCounter != 0) return;
    auto* gm = GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("VaccumCleanerScript: no level manager to report the clean house to");
        return;
    }
    gm->IncreaseLevelText();
    Show(nextTrigger, true);
}

// --- laundry ---

bool LaundryContrainerScript::Accepts(const engine::GameObject& item) {
    return item.tag == "DirtyClothGreen" || item.tag == "DirtyClothWhite";
}

void LaundryContrainerScript::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}
void LaundryContrainerScript::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void LaundryContrainerScript::Entered(engine::GameObject& other) {
    if (!Accepts(other)) return;
    engine::Ref<LaundryContrainerScript> self(this);
    interaction::Offer(this, [self] {
        if (auto* l = self.get()) l->handFunc();
    });
    // Remembered for handFunc, which gets no arguments from the button. A later accepted item
    // replaces both values, so a press delivers the newest arrival.
    storeObject_ = &other;
    storeObjectString_ = other.tag;
}

void LaundryContrainerScript::Exited(engine::GameObject& other) {
    if (Accepts(other)) interaction::HideAndClear();
}

void LaundryContrainerScript::handFunc() {
    // The returned count must be stored, as Deliver works on a copy and finds the fourth item only
    // from what is passed in.
    i = Deliver(storeObject_.get(), storeObjectString_, laundryContainerClothes, i, nextTrigger);
}

// --- groceries ---

bool GroceryCollector::Accepts(const engine::GameObject& item) {
    // The layer decides what is accepted, which leaves the tag free to pair an item with its
    // placed copy.
    return item.layer == platform::NameToLayer("Grocery");
}

void GroceryCollector::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}
void GroceryCollector::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void GroceryCollector::Entered(engine::GameObject& other) {
    if (!Accepts(other)) return;
    engine::Ref<GroceryCollector> self(this);
    interaction::Offer(this, [self] {
        if (auto* g = self.get()) g->handFunc();
    });
    // Item and tag are kept together, as in the laundry, so that the copy shown belongs to the
    // item hidden.
    storeObject_ = &other;
    storeObjectTag = other.tag;
}

void GroceryCollector::Exited(engine::GameObject& other) {
    if (Accepts(other)) interaction::HideAndClear();
}

void GroceryCollector::handFunc() {
    // Keeps its own count, so deliveries to the laundry do not bring this chore nearer to four.
    i_ = Deliver(storeObject_.get(), storeObjectTag, groceries, i_, nextTrigger);
}

}  // namespace game

namespace game {

// The strings are separate from the C++ names: renaming a member leaves its registered name
// unchanged unless it is edited here as well.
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

void VaccumCleanerScript::Reflect(engine::Reflector<VaccumCleanerScript>& r) {
    r.field("DirtCounter", &VaccumCleanerScript::DirtCounter)
        .field("nextTrigger", &VaccumCleanerScript::nextTrigger)
        .field("DirtCleanSound", &VaccumCleanerScript::DirtCleanSound)
        .method("DecreaseCounter", &VaccumCleanerScript::DecreaseCounter);
}

void LaundryContrainerScript::Reflect(engine::Reflector<LaundryContrainerScript>& r) {
    r.field("laundryContainerClothes", &LaundryContrainerScript::laundryContainerClothes)
        .field("i", &LaundryContrainerScript::i)
        .field("nextTrigger", &LaundryContrainerScript::nextTrigger)
        .method("handFunc", &LaundryContrainerScript::handFunc);
}

void GroceryCollector::Reflect(engine::Reflector<GroceryCollector>& r) {
    r.field("groceries", &GroceryCollector::groceries)
        .field("nextTrigger", &GroceryCollector::nextTrigger)
        .field("storeObjectTag", &GroceryCollector::storeObjectTag)
        .method("handFunc", &GroceryCollector::handFunc);
}

}  // namespace game
