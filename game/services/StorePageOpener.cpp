/*
 * Requests the page and acts on the answer: an opened page needs nothing more, a failure shows the
 * notice at once, and a pending answer is watched by a sequence on the owner until it changes or
 * the deadline passes.
 */
#include "game/services/StorePageOpener.h"

#include <memory>

#include "engine/core/Debug.h"
#include "engine/io/app/AppServices.h"
#include "engine/scene/Time.h"

namespace game {

namespace {

using Answer = engine::UrlOpenAnswer;

void ShowNotice(const engine::Ref<engine::GameObject>& notice, const engine::Component& owner) {
    if (notice) {
        notice->SetActive(false);  // shown again, so that its own timer starts over
        notice->SetActive(true);
    } else {
        engine::Debug::LogWarning("No browser could open the store page, and there is no notice to say so.", &owner);
    }
}

// The parameters are taken by value because the sequence outlives the call to Open; references
// would dangle after the first wait.
engine::Sequence WaitForAnswer(std::shared_ptr<const engine::UrlOpening> opening,
                               engine::Ref<engine::GameObject> notice, engine::Ref<engine::Component> owner) {
    // Unscaled time runs on while the game is paused, so a wait begun at 12 s ends by 17 s even
    // then.
    const float deadline = engine::Time::unscaledTime() + StorePageOpener::kAnswerWait;
    auto answered = [opening, deadline] {
        return opening->answer() != Answer::Pending || engine::Time::unscaledTime() >= deadline;
    };
    co_await engine::until(answered);
    // The owner may have gone during the wait, so its Ref is tested before it is used.
    if (opening->answer() == Answer::Failed && owner) ShowNotice(notice, *owner);
}

}  // namespace

void StorePageOpener::Open(engine::Component& owner, const std::string& url,
                           const engine::Ref<engine::GameObject>& notice) {
    auto opening = engine::AppServices::OpenURLWatched(url);
    switch (opening->answer()) {
        case Answer::Opened:
            return;
        case Answer::Failed:
            ShowNotice(notice, owner);
            return;
        case Answer::Pending:
            owner.StartSequence(WaitForAnswer(opening, notice, engine::Ref<engine::Component>(&owner)));
    }
}

}  // namespace game
