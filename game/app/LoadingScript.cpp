/*
 * Animates a loading bar for a fixed wait, then opens the level scene that matches the mode read
 * in Start. Update only moves the bar; the scene change belongs to loadLevel, which Start queues.
 * openPromotedGamePage stands apart from that path and does not affect the wait.
 */
#include "game/app/LoadingScript.h"

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/app/LoadingBar.h"
#include "game/services/StorePageOpener.h"

namespace game {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&LoadingScript::ResetForTests);

void LoadingScript::Start() {
    // loadLevel compares this copy, so a change to the stored key during the wait does not alter
    // the destination. An absent key gives "", which matches neither mode.
    Mode = engine::PlayerPrefs::GetString("Mode");
    // At the default speeds both displays finish after about 6.7 s (1 / 0.15 and 100 / 15), a
    // little before the scene changes.
    Invoke(kWaitSeconds, [this] { loadLevel(); });
}

void LoadingScript::Update() {
    AdvanceLoadingBar(engine::Time::deltaTime(), time, loadingSliderImage.get(), loadingSpeed, loadingText.get(),
                      loadingTextNumber, loadingTextSpeed);
}

void LoadingScript::loadLevel() {
    // Comes before the mode check, so the banner is removed even when no scene is opened. A
    // missing adRectangle costs a warning, not the level.
    if (adRectangle)
        adRectangle->DestroyBannerView();
    else
        engine::Debug::LogWarning("Loading screen has no rectangle ad to hide.", this);
    if (Mode == "Story") {
        engine::SceneManager::LoadScene("MainScene");
    } else if (Mode == "Puzzle") {
        engine::SceneManager::LoadScene("JigsawPuzzle");
    } else {
        // The menus always choose a mode before a level can be picked; anything else keeps this screen.
        engine::Debug::LogWarning("Loading screen: no level scene for mode \"" + Mode + "\"; staying here.", this);
    }
}

void LoadingScript::openPromotedGamePage() {
    if (promotedGamePageUrl.empty()) {
        engine::Debug::LogWarning("Loading screen has no store page to open.", this);
        return;
    }
    StorePageOpener::Open(*this, promotedGamePageUrl, noBrowserNotice);
}

}  // namespace game

namespace game {

void LoadingScript::Reflect(engine::Reflector<LoadingScript>& r) {
    r.field("loadingText", &LoadingScript::loadingText)
        .field("loadingSliderImage", &LoadingScript::loadingSliderImage)
        .field("loadingTextNumber", &LoadingScript::loadingTextNumber)
        .field("loadingTextSpeed", &LoadingScript::loadingTextSpeed)
        .field("time", &LoadingScript::time)
        .field("loadingSpeed", &LoadingScript::loadingSpeed)
        .field("adRectangle", &LoadingScript::adRectangle)
        .field("Mode", &LoadingScript::Mode)
        .field("promotedGamePageUrl", &LoadingScript::promotedGamePageUrl)
        .field("noBrowserNotice", &LoadingScript::noBrowserNotice)
        .method("loadLevel", &LoadingScript::loadLevel)
        .method("openPromotedGamePage", &LoadingScript::openPromotedGamePage);
}

}  // namespace game
