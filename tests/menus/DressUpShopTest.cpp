/*
 * Runs the dress-up shop and the levels' dresser against one set of stored preferences, checking
 * that what the player buys or merely tries on ends up in the right place. Build() makes a shop
 * scene out of bare objects, a frame starts it, and a test then calls the shop's methods as the
 * screen's buttons would. LevelDresser() replaces that scene with a level's, so the preferences
 * are what carries the outfit across. Ownership is stored per item ("Shirt1"), the worn choice per
 * kind ("ShirtSelected").
 */
#include "game/menus/ClothsAssign.h"
#include "game/menus/MainMenuManager.h"
#include "game/menus/PlayerCustomizationScript.h"
#include "tests/menus/MenuTestSupport.h"

namespace menustest {
namespace {

using game::ClothsAssign;
using game::PlayerCustomizationScript;
using game::ShopRef;
using TextureList = std::vector<std::shared_ptr<engine::Texture>>;

// Names each texture by stem and index ("shirt0" to "shirt4" for n = 5), so a test can tell by
// name which item a material wears.
TextureList Textures(const std::string& stem, int n) {
    TextureList list;
    for (int i = 0; i < n; ++i) {
        auto t = engine::Texture::Create(2, 2);
        t->name = stem + std::to_string(i);
        list.push_back(t);
    }
    return list;
}

class ShopTest : public MenuTest {
protected:
    // The textures are made once and handed to both the shop and the level dresser, so an index
    // means the same item in both. "Loading" needs no content: the leaving test looks at the
    // active scene's name.
    ShopTest() {
        shirts = Textures("shirt", 5);
        hair = Textures("hair", 5);
        engine.RegisterScene("Loading", 3, [] {});
    }

    // Each call overwrites menu and shop, so pointers taken from an earlier build must not be used
    // afterwards. Preferences set before the call are what the shop finds when it starts.
    PlayerCustomizationScript* Build() {
        ClearScene();
        engine::Engine::BuildScope scope(engine);
        auto* menuObj = Obj("Menu");
        menu = menuObj->AddComponent<game::MainMenuManager>();
        menu->cashText.push_back(Obj("menuCash")->AddComponent<engine::Text>());
        shop = Obj("Shop")->AddComponent<PlayerCustomizationScript>();
        shop->playerMat = engine::Material::Create("clothes");
        shop->playerMatHair = engine::Material::Create("hair");
        shop->playerClothesTexture = shirts;
        shop->playerHairTexture = hair;
        shop->itemPriceButton = Obj("buy", false);
        shop->priceImage = Obj("badge", false);
        for (int i = 0; i < 5; ++i) shop->shirtPricesText.push_back(Obj("shirtPrice" + std::to_string(i), false));
        for (int i = 0; i < 5; ++i) shop->hairPricesText.push_back(Obj("hairPrice" + std::to_string(i), false));
        for (int i = 0; i < 2; ++i) shop->hatPricesText.push_back(Obj("hatPrice" + std::to_string(i), false));
        // A price's position is its item's index. Shirt 0 and hair 0 cost nothing, while both hats
        // have a price; the balances in the tests are chosen around these numbers.
        shop->shirtPrices = {0, 100, 200, 300, 400};
        shop->hairPrices = {0, 150, 250, 400, 500};
        shop->hatPrices = {600, 800};
        for (int i = 0; i < 2; ++i) shop->hats.push_back(Obj("hat" + std::to_string(i), false));
        shop->Cash = Obj("shopCash")->AddComponent<engine::Text>();
        shop->AdLoadingPanel = Obj("AdLoadingPanel", false);
        shop->AdLoadingPanelReward = Obj("AdLoadingPanelReward", false);
        shop->rewardPanel = Obj("rewardPanel", false);
        shop->adNotAvailableReward = Obj("adNotAvailableReward", false);
        shop->menuManager = menu;
        shop->character = Obj("character");
        shop->playerCustomizePanel = Obj("panel", false);
        shop->characterModel = Obj("model", false);
        return shop;
    }
    // Preferences the shop should read at start must be set before this call, since the frame here
    // is its first.
    void Started() {
        Build();
        engine.Frame(kFrame);
    }
    // A level scene's dresser, started in a fresh scene.
    ClothsAssign* LevelDresser() {
        // The shop's scene is cleared first, so checks on shop and menu belong before this call.
        ClearScene();
        ClothsAssign* d = nullptr;
        {
            // The inner block closes the build scope with the lists and materials already filled
            // in, before the frame below runs the dresser.
            engine::Engine::BuildScope scope(engine);
            d = Obj("Player")->AddComponent<ClothsAssign>();
            d->playerShirts = shirts;
            d->playerHair = hair;
            d->playerMat = engine::Material::Create("levelClothes");
            d->playerMatHair = engine::Material::Create("levelHair");
            for (int i = 0; i < 2; ++i) d->hats.push_back(Obj("levelHat" + std::to_string(i), false));
        }
        engine.Frame(kFrame);
        return d;
    }
    // Both texture slots must hold the same picture, or the name of one would hide a stale other.
    // The result is text, so a failed check prints what was worn; "nothing" means neither slot was
    // set.
    static std::string Worn(const std::shared_ptr<engine::Material>& m) {
        auto main = m->mainTexture, detail = m->GetTexture("_DetailAlbedoMap");
        if (main != detail) return "main and detail differ";
        return main ? main->name : "nothing";
    }
    // The whole store is listed, so comparing two snapshots catches a key added or removed as well
    // as a changed value.
    std::vector<std::pair<std::string, engine::PrefValue>> Keys() { return engine.prefs().List(); }

    TextureList shirts, hair;
    game::MainMenuManager* menu = nullptr;
    PlayerCustomizationScript* shop = nullptr;
};

TEST_F(ShopTest, FreshInstallWearsTheFreeItemsAndNoHatInShopAndLevels) {
    Started();
    EXPECT_EQ(PlayerPrefs::GetInt("Shirt0"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Hair0"), 1);
    EXPECT_EQ(Worn(shop->playerMat), "shirt0");
    EXPECT_EQ(Worn(shop->playerMatHair), "hair0");
    EXPECT_FALSE(shop->hats[0]->activeSelf());
    EXPECT_FALSE(shop->hats[1]->activeSelf());
    EXPECT_EQ(shop->Cash->text, "0");
    EXPECT_EQ(shop->shopRef, ShopRef::Shirts);
    auto* d = LevelDresser();
    EXPECT_EQ(Worn(d->playerMat), "shirt0");
    EXPECT_EQ(Worn(d->playerMatHair), "hair0");
    EXPECT_FALSE(d->hats[0]->activeSelf());
}

// Hair 3 costs 400 and the balance is 400, so the purchase must pass on equality and leave 0.
TEST_F(ShopTest, BuyingAtExactlyTheBalanceLeavesNoCoins) {
    PlayerPrefs::SetInt("Cash", 400);
    Started();
    shop->hairPartSelected();
    shop->hairAssign(3);
    shop->checkIfItemBoughtHair(3);
    EXPECT_TRUE(shop->itemPriceButton->activeSelf());
    shop->buyButton();
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Hair3"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("HairSelected"), 3);
    EXPECT_EQ(shop->Cash->text, "0");
    EXPECT_EQ(menu->cashText[0]->text, "0");
    EXPECT_FALSE(shop->itemPriceButton->activeSelf());
    EXPECT_FALSE(shop->priceImage->activeSelf());
    // Read from a new scene with a new material, so the hair can have come from the stored choice
    // and not from the shop's preview.
    EXPECT_EQ(Worn(LevelDresser()->playerMatHair), "hair3");
}

// With 399 coins, shirt 4 (400) is missed by one coin, hair 4 costs 500 and hat 1 costs 800.
TEST_F(ShopTest, APriceAboveTheBalanceChangesNoKey) {
    struct Case {
        const char* name;
        ShopRef tab;
        int item;
    } cases[] = {{"shirt", ShopRef::Shirts, 4}, {"hair", ShopRef::Hair, 4}, {"hat", ShopRef::Hat, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt("Cash", 399);
        Started();
        shop->shopRef = c.tab;
        // The three selections share one index. In the hat case shirt 1 (100) and hair 1 (150)
        // would be affordable, so a refusal shows that the hat's price was used.
        shop->shirtSelected = shop->hairSelected = shop->hatSelected = c.item;
        // Taken after the start, because starting the shop itself writes keys such as "Shirt0".
        const auto before = Keys();
        shop->buyButton();
        EXPECT_EQ(Keys(), before);
        EXPECT_TRUE(shop->rewardPanel->activeSelf());
        EXPECT_FALSE(shop->character->activeSelf());
    }
}

TEST_F(ShopTest, TheOpenTabDecidesByItsOwnItemsPriceOnly) {
    // With 350 coins, the first case has hair 4 at 500 and shirt 1 at 100: a check against the
    // shirt's price would wrongly let the purchase through. The second turns it round, with hair 1
    // at 150 and shirt 4 at 400.
    struct Case {
        const char* name;
        ShopRef tab;
        int shirt, hair, hat;
        const char* boughtKey;  // null: nothing bought
    } cases[] = {
        {"hair tab, dear hair, cheap shirt", ShopRef::Hair, 1, 4, 0, nullptr},
        {"hair tab, cheap hair, dear shirt", ShopRef::Hair, 4, 1, 1, "Hair1"},
        {"shirt tab, cheap shirt, dear hair", ShopRef::Shirts, 1, 4, 1, "Shirt1"},
        {"hat tab, dear hat, cheap shirt and hair", ShopRef::Hat, 1, 1, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An item bought in one case would still count as owned in the next.
        engine.prefs().DeleteAll();
        PlayerPrefs::SetInt("Cash", 350);
        Started();
        shop->clothsAssign(c.shirt);
        shop->hairAssign(c.hair);
        shop->hatAssign(c.hat);
        // Set after the three previews, so the tab under test is the one in force when the
        // purchase is made.
        shop->shopRef = c.tab;
        shop->buyButton();
        for (const char* key : {"Shirt1", "Shirt4", "Hair1", "Hair4", "Hat0", "Hat1"})
            EXPECT_EQ(PlayerPrefs::GetInt(key), c.boughtKey && std::string(key) == c.boughtKey ? 1 : 0) << key;
        EXPECT_EQ(shop->rewardPanel->activeSelf(), c.boughtKey == nullptr);
    }
}

TEST_F(ShopTest, AnUnownedPreviewNeverReachesTheLevel) {
    PlayerPrefs::SetInt("Shirt1", 1);
    PlayerPrefs::SetInt("ShirtSelected", 1);
    Started();
    shop->clothsAssign(3);
    shop->hairAssign(2);
    shop->hatAssign(1);
    EXPECT_EQ(Worn(shop->playerMat), "shirt3");
    EXPECT_EQ(Worn(shop->playerMatHair), "hair2");
    EXPECT_TRUE(shop->hats[1]->activeSelf());
    // The shop's own selection follows the preview while the stored one stays at 1; buying is what
    // joins the two.
    EXPECT_EQ(shop->shirtSelected, 3);
    EXPECT_EQ(PlayerPrefs::GetInt("ShirtSelected"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("HairSelected"), 0);
    // The key's absence is checked, since reading a missing key as 0 would look the same as hat 0
    // being chosen.
    EXPECT_FALSE(PlayerPrefs::HasKey("HatSelected"));

    // Puts the stored outfit back: shirt 1 returns, and the hat comes off as none was ever stored.
    shop->originalClothesAssign();
    EXPECT_EQ(Worn(shop->playerMat), "shirt1");
    EXPECT_FALSE(shop->hats[1]->activeSelf());

    shop->clothsAssign(3);  // previewed again, then the player leaves for a level
    auto* d = LevelDresser();
    EXPECT_EQ(Worn(d->playerMat), "shirt1");
    EXPECT_EQ(Worn(d->playerMatHair), "hair0");
    EXPECT_FALSE(d->hats[0]->activeSelf());
    EXPECT_FALSE(d->hats[1]->activeSelf());
}

TEST_F(ShopTest, ABoughtHatIsWornInTheLevels) {
    PlayerPrefs::SetInt("Cash", 800);
    Started();
    shop->hatPartSelected();
    shop->hatAssign(1);
    // Hat 1 costs 800, the full balance. Buying also stores it as the chosen hat, which the level
    // then reads.
    shop->buyButton();
    EXPECT_EQ(PlayerPrefs::GetInt("HatSelected"), 1);
    auto* d = LevelDresser();
    EXPECT_FALSE(d->hats[0]->activeSelf());
    EXPECT_TRUE(d->hats[1]->activeSelf());
}

TEST_F(ShopTest, PriceBadgeShowsOnlyForAnUnownedItem) {
    Started();
    shop->checkIfItemBought(2);
    EXPECT_TRUE(shop->itemPriceButton->activeSelf());
    EXPECT_TRUE(shop->priceImage->activeSelf());
    EXPECT_TRUE(shop->shirtPricesText[2]->activeSelf());
    // Moving to another kind of item must hide the previous price label, or two prices would show
    // at once.
    shop->checkIfItemBoughtHat(0);
    EXPECT_FALSE(shop->shirtPricesText[2]->activeSelf());
    EXPECT_TRUE(shop->hatPricesText[0]->activeSelf());
    shop->checkIfItemBoughtHair(0);  // owned: the free hair style
    EXPECT_FALSE(shop->itemPriceButton->activeSelf());
    EXPECT_FALSE(shop->priceImage->activeSelf());
}

// A finished video or a closed interstitial pays 500 coins; a skipped video or no ad pays nothing.
// The interstitial is the fallback when no rewarded video is ready.
TEST_F(ShopTest, CoinRewardOfTheShop) {
    struct Case {
        const char* name;
        bool rewarded, interstitial;
        std::optional<AdOutcome> outcome;  // how the shown ad ends; none when no ad is shown
        int cashAfter;
        bool noticeShown, loadingPanelShown, noReward;
    } cases[] = {
        {"video watched", true, true, AdOutcome::Complete, 500, false, false, false},
        {"video skipped", true, true, AdOutcome::Skip, 0, false, false, true},
        {"interstitial fallback", false, true, AdOutcome::Close, 500, false, true, false},
        {"no inventory", false, false, std::nullopt, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt("Cash", 0);
        Started();
        shop->rewardPanel->SetActive(true);
        SetReady(c.rewarded, c.interstitial);
        // Started before the video is asked for, so a "No reward" message from any later step is
        // caught.
        auto cap = engine::LogCapture::Start();
        shop->watchRewardedVideo();
        EXPECT_EQ(shop->adNotAvailableReward->activeSelf(), c.noticeShown);
        EXPECT_EQ(shop->AdLoadingPanelReward->activeSelf(), c.loadingPanelShown);
        // The fallback has two stages: the loading panel comes up first, and the ad is shown by
        // this second call. It must come before EndAd(), which needs an ad on show.
        if (c.loadingPanelShown) shop->showAdForReward();
        if (c.outcome) EndAd(*c.outcome);
        // Gives the reward time to arrive before the balance and the labels are read.
        engine.Frames(70, kFrame);
        cap->Stop();
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), c.cashAfter);
        EXPECT_EQ(shop->Cash->text, std::to_string(c.cashAfter));
        if (c.cashAfter) {
            EXPECT_EQ(shop->cashAmount, c.cashAfter);
        }
        EXPECT_EQ(cap->Contains("No reward"), c.noReward);
        EXPECT_EQ(menu->cashText[0]->text, "0");  // the menu's labels are not touched by the shop's reward
    }
}

TEST_F(ShopTest, LeavingTheShopGoesThroughTheAdPanelOnlyWhenAnInterstitialIsReady) {
    Started();
    // A rewarded video is ready in both halves, so the interstitial alone makes the difference.
    SetReady(true, true);
    shop->nextSceneLoad();
    EXPECT_TRUE(shop->AdLoadingPanel->activeSelf());
    EXPECT_FALSE(engine.sceneLoadPending());
    SetReady(true, false);
    shop->nextSceneLoad();
    // The load is merely pending here; the scene changes during the next frame.
    EXPECT_TRUE(engine.sceneLoadPending());
    engine.Frame(kFrame);
    EXPECT_EQ(engine.activeScene().name, "Loading");
}

// Five shirts make 0 to 4 the valid indexes and two hats make 0 and 1, so 9 and 5 both lie
// outside.
TEST_F(ShopTest, AStoredIndexOutsideTheListsIsReportedAndTheOutfitKept) {
    PlayerPrefs::SetInt("ShirtSelected", 9);
    PlayerPrefs::SetInt("HatSelected", 5);
    PlayerPrefs::SetInt("Hat5", 1);
    // The capture has to surround the start, as that is when the stored choice is read and
    // reported.
    auto cap = engine::LogCapture::Start();
    Started();
    cap->Stop();
    EXPECT_TRUE(
        cap->Contains("PlayerCustomizationScript: there is no shirt number 9; the character keeps what it wears."));
    // The new material never received a texture, so keeping the outfit means "nothing" here. Hair
    // 0 is still put on: a bad shirt index does not stop the rest of the outfit.
    EXPECT_EQ(Worn(shop->playerMat), "nothing");
    EXPECT_EQ(Worn(shop->playerMatHair), "hair0");
}

}  // namespace
}  // namespace menustest
