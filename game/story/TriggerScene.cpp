/*
 * Runs one step of a level, from the player stepping into the volume to the hand-over to the next
 * step. Entering offers an interaction whose callback is triggerFunc; that sets up the cutscene,
 * hides the controls and schedules disableScene. disableScene gives the player back, advances the
 * objective, checks for the win and shows nextObject. Both ends work on the player and panels held
 * by GameManager, and do nothing but log an error without it. The car step takes a shorter route
 * through triggerFuncForCar, with no cutscene.
 */
#include "game/story/TriggerScene.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflection.h"
#include "game/story/GameManager.h"
#include "game/story/Interaction.h"
#include "game/story/InverseKinematics.h"
#include "game/story/Platform.h"

namespace game {

namespace {

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& list, bool on) {
    for (auto& o : list)
        if (auto* go = o.get()) go->SetActive(on);
}

void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* go = o.get()) go->SetActive(on);
}

// Looks on the player itself before its children; a null player or a missing component gives null,
// which callers test.
InverseKinematics* HandBinding(engine::GameObject* player) {
    if (!player) return nullptr;
    if (auto* ik = player->GetComponent<InverseKinematics>()) return ik;
    return player->GetComponentInChildren<InverseKinematics>(true);
}

}  // namespace

void TriggerScene::OnTriggerEnter(engine::Collider& other) {
    Entered(other.gameObject());
}

void TriggerScene::OnTriggerExit(engine::Collider& other) {
    Exited(other.gameObject());
}

void TriggerScene::Entered(engine::GameObject& other) {
    if (other.tag != "Player") return;
    // The callback may run after this step is gone, so it holds a Ref and checks it instead of
    // capturing this.
    engine::Ref<TriggerScene> self(this);
    interaction::Offer(this, [self] {
        if (auto* t = self.get()) t->triggerFunc();
    });
}

void TriggerScene::Exited(engine::GameObject& other) {
    if (other.tag == "Player") interaction::Hide();
}

void TriggerScene::triggerFunc() {
    auto* gm = GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("TriggerScene: no level manager in this scene; the cutscene does not start");
        return;
    }
    engine::GameObject* player = gm->Player.get();
    interaction::Hide();
    Show(gm->navigationPath, false);
    engine::Debug::Log("Trigger Func");

    if (handObjectBool) ShowAll(handObject, true);
    // Runs after the line above, so if both flags are set the hand objects end up hidden.
    if (handObjectSetFalse) ShowAll(handObject, false);

    if (animPlay) {
        platform::SetBodyFrozen(player, true);
        platform::SetAnimFlag(player, animationParameter, true);
    }
    auto* ik = HandBinding(player);
    // Has to come before the hand set-up below, which switches ikActive on again for a step that
    // binds a hand.
    if (disableIK && ik) ik->ikActive = false;

    Show(cineCamera, true);
    if (!SceneObject.empty()) {
        engine::Debug::Log("Scene Object On");
        ShowAll(SceneObject, true);
        // With this flag the objects are activated and hidden again within the same call, so they
        // do not stay up for the cutscene.
        if (SceneObjectEarlyDisable) ShowAll(SceneObject, false);
    }
    Show(gm->playerControls, false);
    Show(gm->miniMap, false);
    Show(gm->TaskText, false);

    // Freezes the body for steps that play no animation; animPlay has already frozen it otherwise.
    if (canbeKinematic) platform::SetBodyFrozen(player, true);

    if (player) {
        if (auto* mark = playerPos.get())
            player->transform().SetPositionAndRotation(mark->transform().position(), mark->transform().rotation());
        else
            engine::Debug::LogWarning("TriggerScene " + gameObject().name + ": no player mark; the player stays");
    }

    if (rightHandBool || leftHandBool) {
        if (!ik) {
            engine::Debug::LogWarning("TriggerScene " + gameObject().name + ": the player has no hand binding");
        } else {
            if (rightHandBool) {
                ik->rightHandBool = true;
                // A hand with no object set gets a null target, which also drops the target left
                // by an earlier step.
                ik->rightHandObj = IKObjectRight ? &IKObjectRight->transform() : nullptr;
                ik->ikActive = true;
            }
            if (leftHandBool) {
                ik->leftHandBool = true;
                ik->leftHandObj = IKObjectLeft ? &IKObjectLeft->transform() : nullptr;
                ik->ikActive = true;
            }
        }
    }

    // Both delays count from this moment: with callFunctionTime 2 and disableTime 5, the event is
    // due 3 before the end. The event has to be due first if it belongs to the cutscene.
    if (functionCall) Invoke(callFunctionTime, [this] { sceneEventCall(); });
    Invoke(disableTime, [this] { disableScene(); });
}

void TriggerScene::sceneEventCall() {
    callFunction.Invoke();
}

void TriggerScene::disableScene() {
    auto* gm = GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("TriggerScene: no level manager in this scene; the cutscene cannot end");
        return;
    }
    engine::GameObject* player = gm->Player.get();
    gm->IncreaseLevelText();

    // Undone without looking at animPlay or canbeKinematic, so the player is released whichever of
    // them froze the body.
    platform::SetAnimFlag(player, animationParameter, false);
    platform::SetBodyFrozen(player, false);
    if (player) {
        // Takes only the yaw of this trigger, so the player ends upright, without pitch or roll,
        // facing the way the trigger does.
        const float yaw = transform().eulerAngles().y;
        player->transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    }
    interaction::Hide();
    // Without sceneObjectAvailable the scene objects stay as the cutscene left them.
    if (sceneObjectAvailable) ShowAll(SceneObject, false);
    Show(cineCamera, false);
    Show(gm->playerControls, true);
    Show(gm->miniMap, true);
    Show(gm->TaskText, true);
    // Without canikbeFalse the hand binding stays as it is after the step ends, for example to
    // keep holding an object.
    if (canikbeFalse)
        if (auto* ik = HandBinding(player)) ik->ikActive = false;

    // Compared after the IncreaseLevelText call above, so it sees the count as that call left it.
    if (gm->textCount == gm->maximumTextCount) gm->youWinFunc();

    if (auto* n = nextObject.get()) {
        n->SetActive(true);
        engine::Debug::Log("Next Path");
    }
    gameObject().SetActive(false);
    Show(gm->navigationPath, true);
    // Comes last, when the next step is already active and this one is not, so the search runs on
    // the new state of the chain.
    gm->findDestination();
}

// Acts once, and only on level 7. car_ is set after a successful pass, so repeated calls cannot
// advance the objective twice, while a call refused for the level can still succeed later.
void TriggerScene::triggerFuncForCar() {
    auto* gm = GameManager::Instance();
    if (car_ || !gm || gm->currentLevel != 7) return;
    gm->IncreaseLevelText();
    Show(nextObject, true);
    gameObject().SetActive(false);
    car_ = true;
}

// Turns the player upright without moving it. The yaw is the local one, which matches the world
// yaw used in disableScene as long as no parent is rotated.
void TriggerScene::resetPos() {
    auto* gm = GameManager::Instance();
    auto* player = gm ? gm->Player.get() : nullptr;
    if (!player) {
        engine::Debug::LogWarning("TriggerScene: no player to turn upright");
        return;
    }
    player->transform().SetRotation(engine::Quaternion::Euler(0, transform().localEulerAngles().y, 0));
}

// Wins the level directly, without the textCount comparison that disableScene makes.
void TriggerScene::youWinFunc() {
    if (auto* gm = GameManager::Instance())
        gm->youWinFunc();
    else
        engine::Debug::LogError("TriggerScene: no level manager in this scene; the level cannot be won");
}

void TriggerScene::Reflect(engine::Reflector<TriggerScene>& r) {
    r.field("cineCamera", &TriggerScene::cineCamera)
        .field("SceneObject", &TriggerScene::SceneObject)
        .field("playerPos", &TriggerScene::playerPos)
        .field("IKObjectRight", &TriggerScene::IKObjectRight)
        .field("IKObjectLeft", &TriggerScene::IKObjectLeft)
        .field("handObject", &TriggerScene::handObject)
        .field("nextObject", &TriggerScene::nextObject)
        .field("disableTime", &TriggerScene::disableTime)
        .field("animationParameter", &TriggerScene::animationParameter)
        .field("rightHandBool", &TriggerScene::rightHandBool)
        .field("leftHandBool", &TriggerScene::leftHandBool)
        .field("sceneObjectAvailable", &TriggerScene::sceneObjectAvailable)
        .field("handObjectBool", &TriggerScene::handObjectBool)
        .field("handObjectSetFalse", &TriggerScene::handObjectSetFalse)
        .field("canikbeFalse", &TriggerScene::canikbeFalse)
        .field("animPlay", &TriggerScene::animPlay)
        .field("disableIK", &TriggerScene::disableIK)
        .field("SceneObjectEarlyDisable", &TriggerScene::SceneObjectEarlyDisable)
        .field("functionCall", &TriggerScene::functionCall)
        .field("canbeKinematic", &TriggerScene::canbeKinematic)
        .field("callFunctionTime", &TriggerScene::callFunctionTime)
        .method("triggerFunc", &TriggerScene::triggerFunc)
        .method("sceneEventCall", &TriggerScene::sceneEventCall)
        .method("disableScene", &TriggerScene::disableScene)
        .method("triggerFuncForCar", &TriggerScene::triggerFuncForCar)
        .method("resetPos", &TriggerScene::resetPos)
        .method("youWinFunc", &TriggerScene::youWinFunc);
}

}  // namespace game
