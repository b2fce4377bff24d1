/*
 * Lets the player try on, price and buy shirts, hair styles and hats, and earn coins through ads.
 * PlayerPrefs holds the lasting state: ownership under category plus index, the worn item under
 * keys such as "ShirtSelected", and the balance under "Cash". Trying an item on changes the look
 * and the in-memory selection at once, but the worn item is saved only if it is owned. buyButton
 * then combines the open tab in shopRef with that selection, and originalClothesAssign returns to
 * the saved look.
 */
#include "game/menus/PlayerCustomizationScript.h"

#include <optional>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "game/menus/MainMenuManager.h"
#include "game/menus/MenuServices.h"
#include "game/menus/MenuUtil.h"

namespace game {

using engine::PlayerPrefs;
namespace svc = menu_services;

namespace {
constexpr const char* kOwner = "PlayerCustomizationScript";

// The key is the category followed by the index, such as "Shirt3". Only the value 1 means owned.
bool Owned(const char* category, int index) {
    return PlayerPrefs::GetInt(category + std::to_string(index)) == 1;
}

// Returns -1 when the list has no such entry. That cannot be confused with a price of 0, and
// buyButton refuses negative prices.
int PriceOf(const std::vector<int>& prices, int index, const char* what) {
    if (index >= 0 && index < static_cast<int>(prices.size())) return prices[index];
    engine::Debug::LogWarning(std::string(kOwner) + ": there is no price for " + what + " number " +
                              std::to_string(index) + ".");
    return -1;
}
}  // namespace

void PlayerCustomizationScript::Show(const ObjectRef& o, bool on, const char* field) {
    menu_util::SetShown(o, on, kOwner, field);
}

// Switches a hat on but none off, so callers that may have another hat showing hide them all
// first. Start grants no hat, so a saved index of 0 shows nothing until hat 0 is owned.
void PlayerCustomizationScript::ShowSavedHat() {
    const int hat = PlayerPrefs::GetInt("HatSelected");
    if (!Owned("Hat", hat)) return;
    if (auto* model = menu_util::Entry(hats, hat, kOwner, "hat")) model->SetActive(true);
}

void PlayerCustomizationScript::Start() {
    shopRef = ShopRef::Shirts;
    // Shirt 0 and hair style 0 are granted on every Start, so there is something to wear without
    // buying.
    PlayerPrefs::SetInt("Shirt0", 1);
    PlayerPrefs::SetInt("Hair0", 1);
    if (Cash)
        Cash->text = std::to_string(PlayerPrefs::GetInt("Cash"));
    else
        engine::Debug::LogWarning("PlayerCustomizationScript: Cash is not set in the scene.");
    menu_util::Dress(playerMat, playerClothesTexture, PlayerPrefs::GetInt("ShirtSelected"), kOwner, "shirt");
    menu_util::Dress(playerMatHair, playerHairTexture, PlayerPrefs::GetInt("HairSelected"), kOwner, "hair style");
    ShowSavedHat();
}

void PlayerCustomizationScript::openCustomizePanel() {
    Show(characterModel, true, "characterModel");
    Show(playerCustomizePanel, true, "playerCustomizePanel");
}

// The tab methods only record which category buyButton will charge for; the look and the
// selections stay the same.
void PlayerCustomizationScript::shirtPartSelected() {
    shopRef = ShopRef::Shirts;
}
void PlayerCustomizationScript::hairPartSelected() {
    shopRef = ShopRef::Hair;
}
void PlayerCustomizationScript::hatPartSelected() {
    shopRef = ShopRef::Hat;
}

// The index is remembered even for a shirt that is not owned, because buyButton needs to know what
// was tried on. The saved choice changes only for an owned one, so an unpaid shirt is not worn
// after a restart.
void PlayerCustomizationScript::clothsAssign(int clothNum) {
    menu_util::Dress(playerMat, playerClothesTexture, clothNum, kOwner, "shirt");
    shirtSelected = clothNum;
    if (Owned("Shirt", clothNum)) PlayerPrefs::SetInt("ShirtSelected", clothNum);
}

void PlayerCustomizationScript::hairAssign(int shortNum) {
    menu_util::Dress(playerMatHair, playerHairTexture, shortNum, kOwner, "hair style");
    hairSelected = shortNum;
    if (Owned("Hair", shortNum)) PlayerPrefs::SetInt("HairSelected", shortNum);
}

// Hats are separate objects, not textures on one material, so the others must be hidden or several
// would show at once.
void PlayerCustomizationScript::hatAssign(int shortNum) {
    for (auto& h : hats)
        if (h) h->SetActive(false);
    if (auto* model = menu_util::Entry(hats, shortNum, kOwner, "hat")) model->SetActive(true);
    hatSelected = shortNum;
    if (Owned("Hat", shortNum)) PlayerPrefs::SetInt("HatSelected", shortNum);
}

// Only displays the price. The amount charged comes from the separate number lists read by
// buyButton, so a label and its number must agree at the same index.
void PlayerCustomizationScript::ShowPrice(const char* category, int num, const std::vector<ObjectRef>& labels) {
    if (Owned(category, num)) {
        Show(itemPriceButton, false, "itemPriceButton");
        Show(priceImage, false, "priceImage");
        return;
    }
    Show(itemPriceButton, true, "itemPriceButton");
    // Labels of all three categories are hidden, since one left on from another tab would
    // otherwise show beside the new one.
    for (auto* list : {&shirtPricesText, &hairPricesText, &hatPricesText})
        for (auto& label : *list)
            if (label) label->SetActive(false);
    if (auto* label = menu_util::Entry(labels, num, kOwner, "price label")) label->SetActive(true);
    Show(priceImage, true, "priceImage");
}

void PlayerCustomizationScript::checkIfItemBought(int num) {
    ShowPrice("Shirt", num, shirtPricesText);
}
void PlayerCustomizationScript::checkIfItemBoughtHair(int num) {
    ShowPrice("Hair", num, hairPricesText);
}
void PlayerCustomizationScript::checkIfItemBoughtHat(int num) {
    ShowPrice("Hat", num, hatPricesText);
}

// Buys the item last tried on in the open tab and puts it on for good. With 500 coins and shirt 3
// priced at 200, "Shirt3" becomes 1, "Cash" 300 and "ShirtSelected" 3.
void PlayerCustomizationScript::buyButton() {
    struct Choice {
        const char* category;
        const char* selectedKey;
        int index;
        int price;
    };
    std::optional<Choice> item;
    // "Cash" is read afresh for each test; only the open tab's tapped item can be bought.
    if (shopRef == ShopRef::Shirts) {
        const int price = PriceOf(shirtPrices, shirtSelected, "shirt");
        if (price >= 0 && PlayerPrefs::GetInt("Cash") >= price)
            item = Choice{"Shirt", "ShirtSelected", shirtSelected, price};
    }
    if (!item && shopRef == ShopRef::Hair) {
        const int price = PriceOf(hairPrices, hairSelected, "hair style");
        if (price >= 0 && PlayerPrefs::GetInt("Cash") >= price)
            item = Choice{"Hair", "HairSelected", hairSelected, price};
    }
    if (!item && shopRef == ShopRef::Hat) {
        const int price = PriceOf(hatPrices, hatSelected, "hat");
        if (price >= 0 && PlayerPrefs::GetInt("Cash") >= price) item = Choice{"Hat", "HatSelected", hatSelected, price};
    }
    // Too few coins and a missing price both end here: nothing is charged, and the reward panel
    // offers a way to earn coins.
    if (!item) {
        Show(rewardPanel, true, "rewardPanel");
        Show(character, false, "character");
        return;
    }
    PlayerPrefs::SetInt(item->category + std::to_string(item->index), 1);
    Show(itemPriceButton, false, "itemPriceButton");
    Show(priceImage, false, "priceImage");
    // The price was tested against the balance above, so the result does not drop below zero.
    const int balance = PlayerPrefs::GetInt("Cash") - item->price;
    PlayerPrefs::SetInt("Cash", balance);
    PlayerPrefs::SetInt(item->selectedKey, item->index);
    if (Cash) Cash->text = std::to_string(balance);
    // Has to come after "Cash" is saved, because coinUiUpdate reads the new balance from there.
    if (menuManager)
        menuManager->coinUiUpdate();
    else
        engine::Debug::LogWarning("PlayerCustomizationScript: menuManager is not set in the scene.");
}

// Undoes trying on: the look goes back to the saved choices, which unowned items never reach.
void PlayerCustomizationScript::originalClothesAssign() {
    menu_util::Dress(playerMat, playerClothesTexture, PlayerPrefs::GetInt("ShirtSelected"), kOwner, "shirt");
    menu_util::Dress(playerMatHair, playerHairTexture, PlayerPrefs::GetInt("HairSelected"), kOwner, "hair style");
    for (auto& h : hats)
        if (h) h->SetActive(false);
    ShowSavedHat();
}

// With an interstitial ready, only the ad panel is opened and the scene is not loaded here.
// Otherwise the loading scene follows at once.
void PlayerCustomizationScript::nextSceneLoad() {
    if (svc::InterstitialReady())
        Show(AdLoadingPanel, true, "AdLoadingPanel");
    else
        engine::SceneManager::LoadScene("Loading");
}

// A rewarded video starts straight away and pays through CompleteMethod. With just an interstitial
// ready, the loading panel is opened instead and showAdForReward plays the ad; with neither, the
// player is told so.
void PlayerCustomizationScript::watchRewardedVideo() {
    engine::Ref<PlayerCustomizationScript> self(this);
    if (svc::RewardedVideoReady()) {
        svc::ShowRewardedVideo([self](bool watched) {
            if (self) self->CompleteMethod(watched);
        });
        return;
    }
    if (!svc::InterstitialReady()) {
        Show(adNotAvailableReward, true, "adNotAvailableReward");
        return;
    }
    Show(rewardPanel, false, "rewardPanel");
    engine::Time::SetTimeScale(1);
    Show(AdLoadingPanelReward, true, "AdLoadingPanelReward");
}

// The reward is paid when the ad closes. The Ref is tested because this object may be gone by
// then.
void PlayerCustomizationScript::showAdForReward() {
    engine::Ref<PlayerCustomizationScript> self(this);
    svc::ShowInterstitial([self] {
        if (self) self->intAdShowReward();
    });
}

// Payout shared by both kinds of ad. The balance is saved first; the count that follows is only
// display.
void PlayerCustomizationScript::PayReward() {
    Show(rewardPanel, false, "rewardPanel");
    PlayerPrefs::SetInt("Cash", PlayerPrefs::GetInt("Cash") + kReward);
    cashAmount = PlayerPrefs::GetInt("Cash");
    // The target builds on the number the label shows, not on the saved balance, and is worked out
    // before the count begins.
    StartSequence(ChangeText((Cash ? menu_util::ShownNumber(*Cash) : 0) + kReward));
    menu_util::Play(cashCollectSound);
}

void PlayerCustomizationScript::intAdShowReward() {
    PayReward();
    svc::ClearAdShowing();
}

// The flag is cleared whether or not the video was finished, so an aborted one does not leave it
// set.
void PlayerCustomizationScript::CompleteMethod(bool completed) {
    if (completed)
        PayReward();
    else
        engine::Debug::Log("No reward");
    svc::ClearAdShowing();
}

// Counts the Cash label to newValue over one second. Cash is tested at every write because the
// sequence resumes in later frames, and the write after the loop sets the exact final number.
engine::Sequence PlayerCustomizationScript::ChangeText(int newValue) {
    const int start = Cash ? menu_util::ShownNumber(*Cash) : 0;
    const float duration = 1.0f;
    float elapsed = 0;
    while (elapsed < duration) {
        if (Cash) Cash->text = std::to_string(menu_util::CountUpValue(start, newValue, elapsed / duration));
        elapsed += engine::Time::deltaTime();
        co_await engine::nextFrame();
    }
    if (Cash) Cash->text = std::to_string(newValue);
}

// Selections, prices and shopRef are registered next to the scene references, under strings that
// do not follow a C++ rename.
void PlayerCustomizationScript::Reflect(engine::Reflector<PlayerCustomizationScript>& r) {
    using P = PlayerCustomizationScript;
    r.field("playerMat", &P::playerMat)
        .field("playerMatHair", &P::playerMatHair)
        .field("playerClothesTexture", &P::playerClothesTexture)
        .field("playerHairTexture", &P::playerHairTexture)
        .field("itemPriceButton", &P::itemPriceButton)
        .field("priceImage", &P::priceImage)
        .field("shirtPricesText", &P::shirtPricesText)
        .field("hairPricesText", &P::hairPricesText)
        .field("hatPricesText", &P::hatPricesText)
        .field("shirtPrices", &P::shirtPrices)
        .field("hairPrices", &P::hairPrices)
        .field("hatPrices", &P::hatPrices)
        .field("shirtSelected", &P::shirtSelected)
        .field("hairSelected", &P::hairSelected)
        .field("hatSelected", &P::hatSelected)
        .field("glassesPrice", &P::glassesPrice)
        .field("glassesSelected", &P::glassesSelected)
        .field("hats", &P::hats)
        .field("Cash", &P::Cash)
        .field("AdLoadingPanel", &P::AdLoadingPanel)
        .field("AdLoadingPanelReward", &P::AdLoadingPanelReward)
        .field("rewardPanel", &P::rewardPanel)
        .field("adNotAvailableReward", &P::adNotAvailableReward)
        .field("cashCollectSound", &P::cashCollectSound)
        .field("cashAmount", &P::cashAmount)
        .field("shopRef", &P::shopRef)
        .field("menuManager", &P::menuManager)
        .field("character", &P::character)
        .field("playerCustomizePanel", &P::playerCustomizePanel)
        .field("characterModel", &P::characterModel);
    // PayReward is left out, so by name the reward is reached through intAdShowReward or
    // CompleteMethod, which also clear the ad flag.
    r.method("openCustomizePanel", &P::openCustomizePanel)
        .method("shirtPartSelected", &P::shirtPartSelected)
        .method("hairPartSelected", &P::hairPartSelected)
        .method("hatPartSelected", &P::hatPartSelected)
        .method("clothsAssign", &P::clothsAssign)
        .method("hairAssign", &P::hairAssign)
        .method("hatAssign", &P::hatAssign)
        .method("checkIfItemBought", &P::checkIfItemBought)
        .method("checkIfItemBoughtHair", &P::checkIfItemBoughtHair)
        .method("checkIfItemBoughtHat", &P::checkIfItemBoughtHat)
        .method("buyButton", &P::buyButton)
        .method("originalClothesAssign", &P::originalClothesAssign)
        .method("nextSceneLoad", &P::nextSceneLoad)
        .method("watchRewardedVideo", &P::watchRewardedVideo)
        .method("showAdForReward", &P::showAdForReward)
        .method("intAdShowReward", &P::intAdShowReward)
        .method("CompleteMethod", &P::CompleteMethod);
}

}  // namespace game
