// The "MainMenu" scene: the main panel, the dress-up shop with its preview character, the mode choice, the level
// grids with their locks, the reward, cross-promotion and exit panels, and the ad-loading panels between them.
#include "scenes/MainMenuScene.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/menus/ClothsAssign.h"
#include "game/menus/LevelManager.h"
#include "game/menus/MainMenuManager.h"
#include "game/menus/ModeSelectionScript.h"
#include "game/menus/PlayerCustomizationScript.h"
#include "game/services/AdRectangle.h"
#include "game/services/AdShowingScript.h"
#include "game/services/CrossPromoPanelScript.h"
#include "game/services/OnEnableScript.h"
#include "packages/character/HumanoidBody.h"
#include "scenes/CharacterModel.h"
#include "scenes/FlowScenes.h"
#include "scenes/PuzzleLevels.h"
#include "scenes/SceneData.h"
#include "scenes/StoreLinks.h"
#include "scenes/Wiring.h"
#include "scenes/ui/CoinCountdown.h"
#include "scenes/ui/PanelTransition.h"
#include "scenes/ui/PortraitLayout.h"
#include "scenes/ui/TileMarks.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Json;
using engine::Vector2;
using engine::Vector3;

namespace {

// Both level grids use this count, the story one too. BuildLevelSelection reads the thumbnail list
// at indices below it without a bounds check, so the list from LoadLevelThumbnails must hold at
// least this many entries.
constexpr int kLevels = kPuzzleLevelCount;
// Thumbnails are made 200 x 150; a larger file is cut down to this while it is read.
constexpr int kThumbnailSide = 256;

// The other games of ours on the cross-promotion panel. The fifth slot is kept free for a game still to come.
const char* const kCrossPromoUrls[] = {
    "https://store.example/apps/dovrelle-puzzle-house", "https://store.example/apps/pocket-garden",
    "https://store.example/apps/harbour-tiles", "https://store.example/apps/attic-sorter", ""};

// ------------------------------------------------------------------------------------------------------------
// Wiring

using ObjectRef = engine::Ref<GameObject>;
using Style = UiKit::Style;
using Icon = UiSprites::Icon;
using engine::Transform;

}  // namespace

namespace {

// The menu's screens come in from the right as the player goes on through them; dialogs only fade.
void SlideIn(GameObject& panel) {
    // The transition must already sit on the panel, so callers run this right after kit.Panel has
    // made it. A panel without one is left as it was and simply doesn't slide.
    if (auto* t = panel.GetComponent<PanelTransition>()) {
        t->slide = {240, 0};
        t->duration = 0.25f;
    }
}

// The tile's price tag and the label over the buy button both take their words from here, so they
// can't disagree: a price of 0 reads "Free" and 300 reads "300".
std::string Coins(int price) {
    return price == 0 ? "Free" : std::to_string(price);
}

// ------------------------------------------------------------------------------------------------------------
// The scene, one builder a panel. Layout is in canvas pixels of the kit's 1280 x 720; what sits at the screen's
// edges is anchored there, so that wider and narrower screens keep it in view, clear of the banner's strip at the
// top and of the medium rectangle the exit confirmation puts at the lower left.

struct Menu {
    // Menu keeps a reference to the shop data, not a copy, so the data must outlive it.
    // BuildMainMenuScene holds the data in a local for the whole of Build, which is long enough.
    explicit Menu(const ShopData& s) : shop(s) {}
    UiKit kit;
    const ShopData& shop;
    // From here down the pointers are filled in by the builders as they run, and each is null
    // until its builder has done so. The Menu itself is gone when Build returns, so a listener
    // that runs later must hold the object it needs, never a reference to the Menu.
    GameObject* canvas = nullptr;
    GameObject* character = nullptr;
    game::MainMenuManager* menu = nullptr;
    game::AdRectangle* rectangle = nullptr;
    engine::AudioSource* coinSound = nullptr;
    CharacterModel model;
    GameObject* mainPanel = nullptr;
    GameObject* dressUp = nullptr;
    game::PlayerCustomizationScript* shopScript = nullptr;
    GameObject* modePanel = nullptr;
    game::ModeSelectionScript* modes = nullptr;
    // Dereferences canvas, so it may be called only once BuildManager has made the canvas.
    Transform& root() const { return canvas->transform(); }
};

// A dialog over a dimmed screen: the card, its question, and two buttons below it.
struct Dialog {
    // The full-screen backdrop that parents the card, the question and both buttons; showing or
    // hiding this one object shows or hides the whole dialog.
    GameObject* panel;
    engine::Button* yes;
    engine::Button* no;
};
// Builds the dialog's look and its upright layout but gives the buttons no action: the caller
// wires yes and no, and usually has no hide the panel. The text and the buttons are children of
// the panel, not of the card, so moving or resizing the card doesn't carry them along.
Dialog MakeDialog(Menu& m, const std::string& name, Transform& parent, const std::string& question,
                  const std::string& yesName, const std::string& yesCaption, const std::string& noName,
                  const std::string& noCaption, std::optional<Icon> yesIcon = Icon::Play) {
    GameObject* panel = m.kit.Panel(name, parent, Palette::kBackdrop);
    auto* card = m.kit.DialogCard(*panel, {0, 0}, {700, 320});
    auto* text = UiKit::Caption("Text", panel->transform(), question, {0, 60}, {620, 120}, Palette::kHeading);
    // Positions are button centres measured from the panel's middle. At 260 wide, the pair covers
    // -280 to -20 and 20 to 280, which leaves a gap of 40 between them and fits the card's 700.
    auto* yes = m.kit.Button(yesName, panel->transform(), yesCaption, {0.5f, 0.5f}, {-150, -70}, {260, 84},
                             Style::Accent, yesIcon);
    auto* no = m.kit.Button(noName, panel->transform(), noCaption, {0.5f, 0.5f}, {150, -70}, {260, 84}, Style::Neutral);
    // upright: a narrower card, the question on more lines
    PortraitLayout::Move(card->gameObject(), {0, 0}, {600, 360});
    PortraitLayout::Move(text->gameObject(), {0, 70}, {540, 150});
    // The narrower pair covers -258 to -18 and 18 to 258, inside the upright card's 600.
    PortraitLayout::Move(yes->gameObject(), {-138, -90}, {240, 84});
    PortraitLayout::Move(no->gameObject(), {138, -90}, {240, 84});
    return {panel, yes, no};
}

// Runs before the other builders because they copy from it: BuildManager hands the character to
// the menu manager, and SetUpShop takes the materials, textures and hats out of m.model.
void BuildCameraAndCharacter(Menu& m) {
    GameObject* cameraObj = GameObject::Create("Main Camera");
    cameraObj->tag = "MainCamera";
    cameraObj->transform().SetPosition({0, 1.2f, -4});
    auto* camera = cameraObj->AddComponent<engine::Camera>();
    camera->backgroundColor = Palette::kSky;

    // The preview character, shown with the dress-up panel.
    m.character = GameObject::Create("Character");
    // Moved off the centre line to leave the left of the screen to the shop's items card. The half
    // turn below goes with the camera's place on the negative z side, at z = -4.
    m.character->transform().SetPosition({1.3f, 0, 0});
    m.character->transform().SetLocalEulerAngles({0, 180, 0});
    m.model = BuildCharacterModel(*m.character, m.shop);
    // upright, smaller and higher, above the shop's items
    PortraitLayout::Add(*m.character, PortraitLayout::Pose{{0, 1.15f, 0}, {0.62f, 0.62f, 0.62f}});
    // Hidden last, once the model and its upright pose are in place. The character is a scene
    // object outside the canvas, so panels don't hide it along with themselves: each way in or out
    // of the shop has to switch it separately.
    m.character->SetActive(false);
}

// Makes the objects the later builders lean on: the canvas that root() needs, the menu manager
// their buttons call, the medium rectangle and the coin sound. It needs the character to exist,
// since it stores the pointer here.
void BuildManager(Menu& m, const StoreLinks& links) {
    m.canvas = m.kit.Canvas("Canvas");
    GameObject* managerObj = GameObject::Create("MenuManager");
    m.menu = managerObj->AddComponent<game::MainMenuManager>();
    managerObj->AddComponent<game::AdShowingScript>();
    m.rectangle = managerObj->AddComponent<game::AdRectangle>();
    m.rectangle->adRectangleBool = false;
    // One audio source serves two scripts: the menu manager gets it below and the shop script gets
    // it in SetUpShop.
    m.coinSound = managerObj->AddComponent<engine::AudioSource>();
    m.coinSound->clip = engine::AudioClip::Create("coin", 0.5f);
    auto* menu = m.menu;
    menu->cashCollectSound = m.coinSound;
    menu->adRectangle = m.rectangle;
    menu->character = m.character;
    menu->rateUsUrl = links.storePage;
    menu->moreGamesUrl = links.publisherPage;
    // Copies the slots in order, as many as the cross-promotion panel has buttons. Another entry
    // in the list would also need its own crossPromo method, a place in the promos table of
    // BuildWayOut and a larger loop count there.
    menu->crossPromoUrls.assign(std::begin(kCrossPromoUrls), std::end(kCrossPromoUrls));
}

// The sound switch: two halves, the one in force ringed and ticked.
void BuildSoundSwitch(Menu& m, Transform& parent) {
    auto* on = m.kit.Button("SoundOnButton", parent, "On", {0.5f, 0.5f}, {-90, -175}, {170, 68}, Style::Primary,
                            Icon::SoundOn);
    auto* off = m.kit.Button("SoundOffButton", parent, "Off", {0.5f, 0.5f}, {90, -175}, {170, 68}, Style::Neutral,
                             Icon::SoundOff);
    // The two halves call separate methods rather than one toggle, so pressing the half already in
    // force asks for the same state again and can't flip it.
    Wire(on->onClick, m.menu, &game::MainMenuManager::audioOnFunc);
    Wire(off->onClick, m.menu, &game::MainMenuManager::audioOffFunc);
    UiKit::Caption("SoundCaption", parent, "Sound", {0, -125}, {300, 36}, Palette::kCaption + 2);
    // Builds the marks for one half and returns the ring, which is the parent of the badge and,
    // through it, of the tick. Switching the ring therefore switches all three. Both rings start
    // hidden, and the menu manager receives them as soundOnTick and soundOffTick.
    auto tick = [&](const char* name, engine::Button* b) {
        auto* ring = m.kit.Box(name, b->transform(), {0, 0}, {1, 1}, {0, 0}, {10, 10}, Palette::kHighlight,
                               UiSprites::Box::Outline);
        // The ring is stretched over the whole button and lies above it; as a raycast target it
        // would swallow the clicks meant for the button. The other decorations laid over buttons
        // in this scene are switched off for the same reason.
        ring->raycastTarget = false;
        auto* badge = m.kit.Box("Badge", ring->transform(), {1, 1}, {1, 1}, {-6, -6}, {32, 32}, Palette::kHighlight,
                                UiSprites::Box::Flat);
        badge->raycastTarget = false;
        // Stretched to the badge with 6 taken off each dimension, so the tick is 32 - 6 = 26
        // pixels square.
        m.kit.IconImage("Tick", badge->transform(), Icon::Tick, {0, 0}, {1, 1}, {0, 0}, {-6, -6}, Palette::kInk);
        ring->gameObject().SetActive(false);
        return &ring->gameObject();
    };
    m.menu->soundOnTick = tick("SoundOnTick", on);
    m.menu->soundOffTick = tick("SoundOffTick", off);
}

// The main panel is both the start of the menu and the place the dress-up panel's Back returns to.
// Several of its buttons lead to panels that later builders make, so those calls go through the
// menu manager, whose fields are filled in as the panels appear.
void BuildMainPanel(Menu& m) {
    auto* menu = m.menu;
    m.mainPanel = m.kit.Panel("MainMenu", m.root(), {0.05f, 0.09f, 0.2f, 0.55f}, true);
    menu->mainMenu = m.mainPanel;
    auto& panel = m.mainPanel->transform();
    auto* title = UiKit::Label("Title", panel, "Dovrelle", Palette::kDisplay, {0.5f, 1}, {0.5f, 1},
                               {0, -UiKit::kBannerReserve - 90}, {800, 120});
    PortraitLayout::Move(title->gameObject(), {0, -UiKit::kBannerReserve - 150}, {600, 120});
    // cashText is a list because the balance shows in more than one place: this badge is its first
    // entry and BuildLevelSelection adds the level panel's. The shop's badge isn't in it; the shop
    // script holds that one as Cash.
    menu->cashText.push_back(m.kit.CoinBadge("Coins", panel, {1, 1}, {-130, -UiKit::kBannerReserve - 44}));
    // Play doesn't open the dress-up panel directly. The ad-loading panel that stands between them
    // is made in BuildDressUpWays, and the closing of that panel is what opens the shop.
    Wire(m.kit
             .Button("PlayButton", panel, "Play", {0.5f, 0.5f}, {0, 50}, {320, 100}, Style::Success, Icon::Play,
                     Palette::kHeading)
             ->onClick,
         menu, &game::MainMenuManager::showAdPanelMenuToCustomize);
    // Left without an action here because its dialog doesn't exist yet. BuildCoinReward looks the
    // button up by this exact name and wires it, so the two names must change together.
    m.kit.Button("RewardButton", panel, "+300 coins", {0.5f, 0.5f}, {0, -55}, {320, 76}, Style::Accent, Icon::Coin);
    BuildSoundSwitch(m, panel);
    // the way out and the links, in a column at the lower right
    Wire(m.kit.Button("RateUsButton", panel, "Rate us", {1, 0}, {-130, 300}, {220, 64}, Style::Primary, Icon::Star)
             ->onClick,
         menu, &game::MainMenuManager::rateUS);
    // The column's centres sit at 300, 220, 140 and 60 above the bottom edge. Buttons 64 high at
    // steps of 80 leave 16 between neighbours, and a centre 130 from the right edge with a width
    // of 220 leaves 20 at the screen's side.
    Wire(m.kit
             .Button("MoreGamesButton", panel, "More games", {1, 0}, {-130, 220}, {220, 64}, Style::Primary, Icon::Play)
             ->onClick,
         menu, &game::MainMenuManager::moreGames);
    engine::Button* privacy =
        m.kit.Button("PrivacyButton", panel, "Privacy", {1, 0}, {-130, 140}, {220, 64}, Style::Neutral, Icon::Share);
    // Starts hidden, but is wired and handed to the menu manager all the same, so that showing it
    // later is a single switch. The column has fixed positions, so its place stays empty while it
    // is hidden.
    privacy->gameObject().SetActive(false);
    Wire(privacy->onClick, menu, &game::MainMenuManager::privacyPolicy);
    menu->privacyButton = &privacy->gameObject();
    // First step of the way out; the panels that follow are made and linked in BuildWayOut.
    Wire(m.kit.Button("ExitButton", panel, "Exit", {1, 0}, {-130, 60}, {220, 64}, Style::Danger, Icon::Close)->onClick,
         menu, &game::MainMenuManager::showAdPaneExit);
}

// Needs the main panel to be complete, because it fetches that panel's reward button. The offer
// lies on the canvas root beside the main panel, not inside it.
void BuildCoinReward(Menu& m) {
    auto* menu = m.menu;
    Dialog d = MakeDialog(m, "RewardPanel", m.root(), "Watch a video for 300 coins?", "WatchButton", "Watch",
                          "CloseButton", "No thanks");
    Wire(d.yes->onClick, menu, &game::MainMenuManager::watchRewardedVideo);
    WireShow(d.no->onClick, d.panel, false);
    menu->rewardPanel = d.panel;
    // The result of Find is used without a check, so a missing or renamed RewardButton would fail
    // right here while the scene is being built.
    auto* coinOffer = m.mainPanel->transform().Find("RewardButton")->gameObject().GetComponent<engine::Button>();
    WireShow(coinOffer->onClick, d.panel, true);
    menu->adNotAvailableReward = m.kit.Notice("AdNotAvailable", m.root(), "No video right now, try again later");
    menu->noBrowserNotice = m.kit.Notice("NoBrowserNotice", m.root(), "No browser could be opened for the store page");
    menu->adLoadingPanelReward =
        &m.kit.HandOverPanel("AdLoadingPanelReward", m.root(), 0.1f, Call(menu, &game::MainMenuManager::showRewardAd))
             ->gameObject();
    menu->backFromPuzzlePanel = m.kit.Panel("BackFromPuzzlePanel", m.root(), Palette::kBackdrop);
}

// A shop tile: the item's swatch and name on a light card, its price and lock until it is owned, a tick once it
// is, a ring while it is worn.
engine::Button* ShopTile(Menu& m, const std::string& id, Transform& group, const ShopItem& item, const char* category,
                         const char* wornKey, int index, Vector2 position, GameObject* bought) {
    // Starts from an ordinary button and reworks it into a light card: the background is
    // recoloured, the caption goes to the bottom in dark ink, and swatch, price tag and marks are
    // laid on top. The tile sets up no click action; BuildShopTiles adds that. Which marks show is
    // left to the TileMarks component, which gets the objects and the saved keys.
    auto* b = m.kit.Button(id, group, item.name, {0.5f, 0.5f}, position, {150, 150}, Style::Neutral, std::nullopt,
                           Palette::kCaption);
    b->GetComponent<engine::Image>()->color = Palette::kCream;
    auto* label = b->transform().Find("Label")->gameObject().GetComponent<engine::Text>();
    label->color = Palette::kInk;
    auto* labelRect = label->GetComponent<engine::RectTransform>();
    // Anchored along the bottom edge, so the width follows the tile: 150 - 12 = 138 pixels, 36
    // high, with its centre 26 above the edge. That frees the upper part for the swatch.
    labelRect->SetAnchors({0, 0}, {1, 0});
    labelRect->anchoredPosition = {0, 26};
    labelRect->sizeDelta = {-12, 36};
    m.kit.Box("Swatch", b->transform(), {0.5f, 1}, {0.5f, 1}, {0, -52}, {90, 70}, item.color, UiSprites::Box::Flat)
        ->raycastTarget = false;
    auto* marks = b->gameObject().AddComponent<TileMarks>();
    marks->index = index;
    // The key is built from the category and the position in the list: the third shirt has index 2
    // and gets "Shirt2". It belongs to the position, not to the item, so reordering or inserting
    // items in the shop data makes an existing key speak of a different item.
    marks->ownedKey = category + std::to_string(index);
    marks->wornKey = wornKey;
    marks->free = item.price == 0;
    // All the tiles share the one notice object made by BuildItemGroups.
    marks->boughtNotice = bought;
    auto* tag = m.kit.Box("PriceTag", b->transform(), {1, 1}, {1, 1}, {-8, 8}, {86, 34}, Palette::kAccent,
                          UiSprites::Box::Flat);
    tag->raycastTarget = false;
    m.kit.IconImage("Coin", tag->transform(), Icon::Coin, {0, 0.5f}, {0, 0.5f}, {15, 0}, {22, 22}, Palette::kInk);
    // The label is 86 - 26 = 60 pixels wide and shifted 12 to the right, which keeps the left end
    // of the tag for the coin.
    UiKit::Label("Price", tag->transform(), Coins(item.price), Palette::kCaption - 2, {0, 0}, {1, 1}, {12, 0}, {-26, 0},
                 Palette::kInk);
    marks->priceTag = &tag->gameObject();
    marks->lockMark =
        &m.kit.IconImage("LockMark", b->transform(), Icon::Lock, {0, 1}, {0, 1}, {22, -22}, {28, 28}, Palette::kInk)
             ->gameObject();
    marks->ownedMark = &m.kit
                            .IconImage("OwnedMark", b->transform(), Icon::Tick, {1, 1}, {1, 1}, {-20, -20}, {28, 28},
                                       Palette::kSuccess)
                            ->gameObject();
    auto* worn = m.kit.Box("WornMark", b->transform(), {0, 0}, {1, 1}, {0, 0}, {10, 10}, Palette::kPrimary,
                           UiSprites::Box::Outline);
    worn->raycastTarget = false;
    marks->wornMark = &worn->gameObject();
    return b;
}

// The shop's script on the dress-up panel: the outfit's parts, the prices and the balance it shows.
void SetUpShop(Menu& m) {
    // Must run before the buy button, the tabs and the tiles are built, because they all wire
    // their clicks to the script created here and fill its fields. The panel itself must exist
    // already.
    GameObject* dressUp = m.dressUp;
    auto* shopScript = m.shopScript = dressUp->AddComponent<game::PlayerCustomizationScript>();
    m.menu->characterCustomizePanel = dressUp;
    shopScript->menuManager = m.menu;
    shopScript->character = m.character;
    shopScript->characterModel = m.character;
    shopScript->playerCustomizePanel = dressUp;
    shopScript->playerMat = m.model.clothes;
    shopScript->playerMatHair = m.model.hair;
    shopScript->hats = m.model.hats;
    shopScript->cashCollectSound = m.coinSound;
    shopScript->playerClothesTexture = m.model.shirtTextures;
    shopScript->playerHairTexture = m.model.hairTextures;
    // Prices are copied in the order of the shop data. A tile passes its index in the same lists
    // to the script, so entry i here, tile i and price label i must stay the same item.
    for (const auto& shirt : m.shop.shirts) shopScript->shirtPrices.push_back(shirt.price);
    for (const auto& style : m.shop.hair) shopScript->hairPrices.push_back(style.price);
    for (const auto& hat : m.shop.hats) shopScript->hatPrices.push_back(hat.price);
    // The badge is made on the dress-up panel and kept as the shop script's own balance text; the
    // countdown component is then added to that same text object.
    shopScript->Cash = m.kit.CoinBadge("Coins", dressUp->transform(), {1, 1}, {-130, -UiKit::kBannerReserve - 44});
    // a purchase counts the balance down while the bought moment shows
    shopScript->Cash->gameObject().AddComponent<CoinCountdown>();
}

// What the dress-up panel's tabs, buy button and item tiles share.
struct DressUpParts {
    // The index is the category: 0 shirts, 1 hair, 2 hats. The tab tables and the category table
    // further down follow the same order, and a change in one must be made in all.
    GameObject* groups[3] = {};  // the shirts', hair styles' and hats' tiles: one group shown at a time
    GameObject* bought = nullptr;
    engine::Button* buy = nullptr;
    engine::Image* badge = nullptr;  // the price badge over the buy button
};

// The items on a card at the left (the preview character stands at the right), and the notice of a purchase.
void BuildItemGroups(Menu& m, DressUpParts& parts) {
    // The card is only a backdrop: the three groups are its siblings, not its children. At 540 x
    // 420 behind groups of 500 x 380 it shows a margin of 20 on each side, and its left edge
    // stands 290 - 270 = 20 from the screen's edge.
    auto& panel = m.dressUp->transform();
    auto* itemsCard = m.kit.Box("ItemsCard", panel, {0, 0.5f}, {0, 0.5f}, {290, -10}, {540, 420}, Palette::kSurface);
    itemsCard->raycastTarget = false;
    // The shirts' group is the one that starts shown. This must agree with BuildDressUpTabs, which
    // marks tab 0 as selected at the start.
    parts.groups[0] = UiKit::Element("ShirtItems", panel, {0, 0.5f}, {0, 0.5f}, {290, -10}, {500, 380});
    parts.groups[1] = UiKit::Element("HairItems", panel, {0, 0.5f}, {0, 0.5f}, {290, -10}, {500, 380}, false);
    parts.groups[2] = UiKit::Element("HatItems", panel, {0, 0.5f}, {0, 0.5f}, {290, -10}, {500, 380}, false);
    // upright, the items go below the preview character, in the middle
    PortraitLayout::Add(itemsCard->gameObject(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -170}, {540, 420}});
    // The groups have to be moved one by one, to the same spot as the card, since the card doesn't
    // carry them. Their tiles are children of the groups and come along without a layout of their
    // own.
    for (GameObject* g : parts.groups) PortraitLayout::Add(*g, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -170}, {500, 380}});
    parts.bought = m.kit.Notice("BoughtNotice", panel, "Bought! It is yours to wear.");
}

// The buy button with its price badge; the badge holds one price label per item, one shown at a time.
void BuildBuyButton(Menu& m, DressUpParts& parts) {
    // The button and the badge are siblings, so hiding one leaves the other on screen. Both start
    // hidden, both are given to the shop script, and the tabs hide both.
    auto& panel = m.dressUp->transform();
    engine::Button* buy =
        m.kit.Button("BuyButton", panel, "Buy", {1, 0}, {-380, 60}, {220, 80}, Style::Accent, Icon::Coin);
    Wire(buy->onClick, m.shopScript, &game::PlayerCustomizationScript::buyButton);
    PortraitLayout::Add(buy->gameObject(), {{0.5f, 0}, {0.5f, 0}, {0, 60}, {190, 80}});
    buy->gameObject().SetActive(false);
    m.shopScript->itemPriceButton = &buy->gameObject();
    // Centred at 140 with a height of 56, the badge covers 112 to 168 above the bottom edge, while
    // the button covers 20 to 100, so 12 pixels stay free between them.
    auto* badge =
        m.kit.Box("PriceImage", panel, {1, 0}, {1, 0}, {-380, 140}, {220, 56}, Palette::kAccent, UiSprites::Box::Flat);
    badge->gameObject().SetActive(false);
    PortraitLayout::Add(badge->gameObject(), {{0.5f, 0}, {0.5f, 0}, {0, 140}, {190, 56}});
    m.shopScript->priceImage = &badge->gameObject();
    parts.buy = buy;
    parts.badge = badge;
}

// Tabs: the open one is ringed; changing tab puts the saved outfit back on the preview and hides the price.
void BuildDressUpTabs(Menu& m, const DressUpParts& parts) {
    auto& panel = m.dressUp->transform();
    auto* shopScript = m.shopScript;
    using Shop = game::PlayerCustomizationScript;
    // Pointers to the three selecting methods, in the order of the names and captions below and of
    // parts.groups, so that one t picks matching entries from all of them.
    void (Shop::*const tabOps[])() = {&Shop::shirtPartSelected, &Shop::hairPartSelected, &Shop::hatPartSelected};
    const char* tabNames[] = {"ShirtsTab", "HairTab", "HatsTab"};
    const char* tabCaptions[] = {"Shirts", "Hair", "Hats"};
    engine::Button* tabs[3];
    // All three tabs are made before any is wired, because each tab's listener needs to reach the
    // other two. The centres fall at 110, 290 and 470, which leaves 16 between tabs 164 wide.
    for (int t = 0; t < 3; ++t)
        tabs[t] = m.kit.Button(tabNames[t], panel, tabCaptions[t], {0, 1},
                               {110.0f + 180 * t, -UiKit::kBannerReserve - 50}, {164, 60}, Style::Primary, Icon::Shop);
    for (int t = 0; t < 3; ++t) {
        engine::Button* tab = tabs[t];
        // Added ahead of the part selection, so that whatever was only being tried on is dealt
        // with before the script moves on to another part.
        Wire(tab->onClick, shopScript, &game::PlayerCustomizationScript::originalClothesAssign);
        Wire(tab->onClick, shopScript, tabOps[t]);
        // Each tab sets the state of all three groups and not just its own, so it needn't know
        // which was open before. For tab 1, group 1 is shown and groups 0 and 2 are hidden.
        for (int g = 0; g < 3; ++g) WireShow(tab->onClick, parts.groups[g], g == t);
        WireShow(tab->onClick, &parts.buy->gameObject(), false);
        WireShow(tab->onClick, &parts.badge->gameObject(), false);
        // A copy of the row for the listener to own: tabs is a local array that is gone when this
        // method returns, long before the first click.
        std::vector<engine::Ref<engine::Button>> all(std::begin(tabs), std::end(tabs));
        // Captures the references and the index by value. A button that no longer exists gives
        // null and is passed over. A fresh UiKit does the marking because m.kit goes away with the
        // Menu once the scene is built.
        tab->onClick.AddListener([all, t] {
            for (size_t k = 0; k < all.size(); ++k)
                if (auto* b = all[k].get()) UiKit().SetSelected(*b, static_cast<int>(k) == t);
        });
        // Sets the starting state by hand, since no click has run yet.
        m.kit.SetSelected(*tab, t == 0);
        // upright, the row goes below the balance, which takes the top right corner
        PortraitLayout::Move(tab->gameObject(), {110.0f + 180 * static_cast<float>(t), -UiKit::kBannerReserve - 130},
                             {164, 60});
    }
}

// A tile for every shirt, hair style and hat, in rows of three, each with its price label on the badge.
void BuildShopTiles(Menu& m, const DressUpParts& parts) {
    auto* shopScript = m.shopScript;
    using Shop = game::PlayerCustomizationScript;
    // One row holds all that differs between the categories, so the loop below treats them alike.
    // The word names the tiles and also begins their ownership key, so changing it changes which
    // saved entry a tile looks at.
    struct Category {
        const char* word;
        const char* wornKey;
        const std::vector<ShopItem>* items;
        GameObject* group;
        void (game::PlayerCustomizationScript::*assignOp)(int);
        void (game::PlayerCustomizationScript::*priceOp)(int);
        std::vector<ObjectRef>* priceLabels;
    } categories[] = {
        {"Shirt", "ShirtSelected", &m.shop.shirts, parts.groups[0], &Shop::clothsAssign, &Shop::checkIfItemBought,
         &shopScript->shirtPricesText},
        {"Hair", "HairSelected", &m.shop.hair, parts.groups[1], &Shop::hairAssign, &Shop::checkIfItemBoughtHair,
         &shopScript->hairPricesText},
        {"Hat", "HatSelected", &m.shop.hats, parts.groups[2], &Shop::hatAssign, &Shop::checkIfItemBoughtHat,
         &shopScript->hatPricesText},
    };
    for (auto& cat : categories) {
        for (size_t i = 0; i < cat.items->size(); ++i) {
            const ShopItem& item = (*cat.items)[i];
            const std::string id = cat.word + std::to_string(i);
            // The division and remainder are done on whole numbers before the conversion. Item 4
            // is in column 1 of row 1 and lands at x = 0, y = -85. Two rows of tiles 150 high span
            // 160 down to -160, which is what the group's height of 380 has room for.
            const float x = -165.0f + 165 * static_cast<float>(i % 3), y = 85.0f - 170 * static_cast<float>(i / 3);
            engine::Button* b = ShopTile(m, id, cat.group->transform(), item, cat.word, cat.wornKey,
                                         static_cast<int>(i), {x, y}, parts.bought);
            // A click makes two calls with the same index, through the category's own pair of
            // methods: the assigning one is added first, the price check second.
            Wire(b->onClick, shopScript, cat.assignOp, static_cast<int>(i));
            Wire(b->onClick, shopScript, cat.priceOp, static_cast<int>(i));
            // The labels all lie on top of each other, stretched over the badge, and start hidden,
            // so at most one may be switched on at a time. They are appended in item order, which
            // makes the position in the list the item's index.
            engine::Text* price = UiKit::Label(id + "Price", parts.badge->transform(), Coins(item.price),
                                               Palette::kBody, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Palette::kInk);
            price->gameObject().SetActive(false);
            cat.priceLabels->push_back(&price->gameObject());
        }
    }
}

// The dress-up shop: the balance, the items by tab, and the buy button with its price.
void BuildDressUp(Menu& m) {
    // The steps depend on each other: the script comes first because the rest wires to it, then
    // the groups and the buy button fill in parts, and finally the tabs and tiles read parts. The
    // tabs would dereference null pointers if they were built before the buy button.
    m.dressUp = m.kit.Panel("CharacterCustomizePanel", m.root(), {0.95f, 0.9f, 0.85f, 0.25f});
    SlideIn(*m.dressUp);
    SetUpShop(m);
    DressUpParts parts;
    BuildItemGroups(m, parts);
    BuildBuyButton(m, parts);
    BuildDressUpTabs(m, parts);
    BuildShopTiles(m, parts);
}

// Adds the ways into and out of the shop: Play, Back, the offer when the coins don't suffice, and
// the ad panels. It needs the finished shop script and main panel, and wires to the menu manager
// for what lies beyond the shop.
void BuildDressUpWays(Menu& m) {
    auto* menu = m.menu;
    auto* shopScript = m.shopScript;
    GameObject* dressUp = m.dressUp;
    auto& panel = dressUp->transform();
    // Play: the saved outfit goes back on, then the mode choice.
    {
        engine::Button* play =
            m.kit.Button("PlayButton", panel, "Play", {1, 0}, {-130, 60}, {200, 80}, Style::Success, Icon::Play);
        PortraitLayout::Move(play->gameObject(), {-120, 60}, {190, 80});
        Wire(play->onClick, shopScript, &game::PlayerCustomizationScript::originalClothesAssign);
        Wire(play->onClick, menu, &game::MainMenuManager::characterCustomizeEvent);
        Wire(play->onClick, menu, &game::MainMenuManager::showModeSelection);
        WireShow(play->onClick, dressUp, false);
        // Hiding the dress-up panel doesn't touch the character, which isn't part of the canvas;
        // without this call it would stay visible behind the next screen. Back needs the same
        // call.
        WireShow(play->onClick, m.character, false);
        engine::Button* back =
            m.kit.Button("BackButton", panel, "Back", {0, 0}, {110, 60}, {180, 72}, Style::Neutral, Icon::Back);
        // Leaving by Back also goes through originalClothesAssign, as Play and the tabs do, so
        // that no way out of the shop's current tab skips it.
        Wire(back->onClick, shopScript, &game::PlayerCustomizationScript::originalClothesAssign);
        WireShow(back->onClick, dressUp, false);
        WireShow(back->onClick, m.character, false);
        WireShow(back->onClick, m.mainPanel, true);
    }
    // Not enough coins: the shop's own reward offer.
    Dialog d = MakeDialog(m, "ShopRewardPanel", panel, "Not enough coins. Watch a video for 500 coins?", "WatchButton",
                          "Watch", "CloseButton", "No thanks");
    Wire(d.yes->onClick, shopScript, &game::PlayerCustomizationScript::watchRewardedVideo);
    // Closing the offer needs nothing more than hiding its panel: the panel's own onDisableUE,
    // wired below, brings the character back.
    WireShow(d.no->onClick, d.panel, false);
    // The preview character steps aside for the offer and comes back when it goes, however it goes.
    WireShow(d.panel->AddComponent<game::OnEnableScript>()->onDisableUE, m.character, true);
    shopScript->rewardPanel = d.panel;
    shopScript->adNotAvailableReward = m.kit.Notice("AdNotAvailable", panel, "No video right now, try again later");
    shopScript->AdLoadingPanelReward =
        &m.kit
             .HandOverPanel("AdLoadingPanelReward", panel, 0.1f,
                            Call(shopScript, &game::PlayerCustomizationScript::showAdForReward))
             ->gameObject();
    {
        auto* toLoading = m.kit.InterstitialPanel("AdLoadingPanel", panel);
        // The next scene is loaded when this panel reports its ad closed, not when the panel
        // opens. The listener captures nothing, so it doesn't depend on any object of the menu.
        toLoading->intAdClosed.AddListener([] { engine::SceneManager::LoadScene("Loading"); });
        shopScript->AdLoadingPanel = &toLoading->gameObject();
    }
    // The ad-loading panel between the play button and the dress-up panel.
    {
        // Made on the root and not inside the dress-up panel, because it has to show while that
        // panel is still hidden. Other panels bear the same name under other parents; each is
        // reached through the field it is stored in, not by its name.
        auto* toDressUp = m.kit.InterstitialPanel("AdLoadingPanel", m.root());
        Wire(toDressUp->intAdClosed, shopScript, &game::PlayerCustomizationScript::openCustomizePanel);
        Wire(toDressUp->intAdClosed, menu, &game::MainMenuManager::checkIfCharacter);
        menu->adLoadingPanel = &toDressUp->gameObject();
    }
}

// A mode's big button: its picture above, its name below.
engine::Button* ModeButton(Menu& m, const std::string& name, const std::string& caption, float x, Color sky,
                           std::initializer_list<std::pair<Icon, Color>> art) {
    // Like ShopTile, it reworks a standard button and finds the caption through the child called
    // "Label". The caller gets the button without an action and wires the mode itself.
    auto* b = m.kit.Button(name, m.modePanel->transform(), caption, {0.5f, 0.5f}, {x, -20}, {380, 320}, Style::Primary,
                           std::nullopt, Palette::kTitle);
    auto* labelRect = b->transform().Find("Label")->gameObject().GetComponent<engine::RectTransform>();
    labelRect->SetAnchors({0, 0}, {1, 0});
    labelRect->anchoredPosition = {0, 44};
    labelRect->sizeDelta = {-20, 70};
    // Hung from the top edge: 380 - 36 = 344 wide and 190 high, covering 17 to 207 below the top.
    // The caption takes 241 to 311, so the two don't meet.
    auto* picture =
        m.kit.Box("Picture", b->transform(), {0, 1}, {1, 1}, {0, -112}, {-36, 190}, sky, UiSprites::Box::Flat);
    picture->raycastTarget = false;
    // Centres the row of icons whatever their number: one icon starts at 0, two at -35 and 35,
    // three at -70, 0 and 70. The icons are 120 wide but only 70 apart, so neighbours overlap by
    // 50 and form one picture.
    float offset = -70.0f * (static_cast<float>(art.size()) - 1) * 0.5f;
    for (const auto& [icon, colour] : art) {
        m.kit.IconImage("Art", picture->transform(), icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {offset, 0}, {120, 120}, colour);
        offset += 70;
    }
    return b;
}

// Makes the mode panel and its script, but leaves the script incomplete: the level panel, the two
// grids and the ad panel it works with are filled in by BuildLevelSelection. The shop must be
// built already, since Back calls its script.
void BuildModeChoice(Menu& m) {
    m.modePanel = m.kit.Panel("ModeSelection", m.root(), {0.05f, 0.18f, 0.12f, 0.92f});
    SlideIn(*m.modePanel);
    m.menu->modeSelection = m.modePanel;
    m.modes = m.modePanel->AddComponent<game::ModeSelectionScript>();
    auto* modeTitle = UiKit::Label("Title", m.modePanel->transform(), "Choose a mode", Palette::kTitle, {0.5f, 1},
                                   {0.5f, 1}, {0, -UiKit::kBannerReserve - 60}, {800, 80});
    PortraitLayout::Move(modeTitle->gameObject(), {0, -UiKit::kBannerReserve - 60}, {600, 80});
    // At 380 wide, the two buttons cover -410 to -30 and 30 to 410, leaving 60 between them.
    auto* story = ModeButton(m, "StoryButton", "Story", -220, Palette::kSky,
                             {{Icon::Home, {0.85f, 0.36f, 0.3f, 1}}, {Icon::Car, Palette::kPrimary}});
    Wire(story->onClick, m.modes, &game::ModeSelectionScript::storyModeSelect);
    auto* puzzle = ModeButton(m, "PuzzleButton", "Puzzle", 220, Palette::kCream,
                              {{Icon::Star, Palette::kAccent}, {Icon::Hint, Palette::kSuccess}});
    Wire(puzzle->onClick, m.modes, &game::ModeSelectionScript::puzzleModeSelect);
    // upright, one above the other
    PortraitLayout::Move(story->gameObject(), {0, 170}, {380, 320});
    PortraitLayout::Move(puzzle->gameObject(), {0, -190}, {380, 320});
    engine::Button* back = m.kit.Button("BackButton", m.modePanel->transform(), "Back", {0, 0}, {110, 60}, {180, 72},
                                        Style::Neutral, Icon::Back);
    WireShow(back->onClick, m.modePanel, false);
    // Back reopens the shop through its script rather than by just showing the panel, with the
    // same call the ad panel in front of the shop makes when it closes.
    Wire(back->onClick, m.shopScript, &game::PlayerCustomizationScript::openCustomizePanel);
}

// The puzzle levels' thumbnails for the puzzle grid, one a level, null where there is none. A levels file or a
// thumbnail that cannot be read costs those tiles their pictures, never the menu; the log says which and why.
std::vector<std::shared_ptr<engine::Sprite>> LevelThumbnails() {
    auto warn = [](const std::string& why) {
        engine::Debug::LogWarning("MainMenu scene: " + why + " (the level's tile shows no picture)");
    };
    std::vector<std::string> errors;
    const std::vector<std::string> names = LoadLevelThumbnails(errors);
    for (const auto& e : errors) warn(e);
    // Sized like the names, so entry i stays with level i even when pictures are missing. Entries
    // that are skipped or fail remain null, and LevelTile then gives the number the whole tile.
    std::vector<std::shared_ptr<engine::Sprite>> out(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        std::string error;
        out[i] = UiKit::Picture(names[i], error, kThumbnailSide);
        if (!out[i]) warn(error);
    }
    return out;
}

// A level's tile: its number, a tick once finished, a ring on the next one, and the lock overlay that takes the
// clicks while it is locked.
engine::Button* LevelTile(Menu& m, game::LevelManager* levels, Transform& group, int mode, int i,
                          const std::shared_ptr<engine::Sprite>& thumbnail) {
    // Five tiles a row, counted from the top left: level index 7 is in column 2 of row 1 and lands
    // at x = 0, y = 54. Mode 0 is story and 1 is puzzle throughout this method.
    const float x = -400.0f + 200 * static_cast<float>(i % 5), y = 162.0f - 108 * static_cast<float>(i / 5);
    engine::Button* b = m.kit.Button("Level" + std::to_string(i + 1), group, std::to_string(i + 1), {0.5f, 0.5f},
                                     {x, y}, {176, 96}, mode == 0 ? Style::Primary : Style::Success, std::nullopt,
                                     thumbnail ? Palette::kHeading : Palette::kTitle);
    // The click passes the index counted from zero, while the tile shows i + 1: the tile marked 8
    // loads with 7. The lock overlay passes the same index.
    Wire(b->onClick, levels, mode == 0 ? &game::LevelManager::levelLoad : &game::LevelManager::levelLoadPuzzle, i);
    // upright, three columns of seven rows
    PortraitLayout::Move(b->gameObject(),
                         {-210.0f + 210 * static_cast<float>(i % 3), 378.0f - 108 * static_cast<float>(i / 3)},
                         {190, 96});
    if (thumbnail) {
        // the number at the left, the level's picture at the right in its own shape
        auto* labelRect = b->transform().Find("Label")->gameObject().GetComponent<engine::RectTransform>();
        // The caption becomes a strip 58 wide at the left edge, about 3 to 61 of the tile's 176
        // pixels, and the picture's box covers 58 to 170. Keeping the aspect means a picture of
        // another shape is fitted into the box, not stretched.
        labelRect->SetAnchors({0, 0}, {0, 1});
        labelRect->anchoredPosition = {32, 0};
        labelRect->sizeDelta = {58, -8};
        auto* picture = UiKit::Fill("Picture", b->transform(), {1, 0.5f}, {1, 0.5f}, {-62, 1}, {112, 84});
        picture->sprite = thumbnail;
        picture->preserveAspect = true;
        picture->raycastTarget = false;
    }
    auto* marks = b->gameObject().AddComponent<TileMarks>();
    marks->index = i;
    // Each mode has a key of its own, so progress in one grid doesn't tick tiles in the other.
    marks->progressKey = mode == 0 ? "LevelCompleted" : "LevelCompletedPuzzle";
    auto* done =
        m.kit.Box("Done", b->transform(), {1, 1}, {1, 1}, {-14, -14}, {34, 34}, Palette::kCream, UiSprites::Box::Flat);
    done->raycastTarget = false;
    m.kit.IconImage("Tick", done->transform(), Icon::Tick, {0, 0}, {1, 1}, {0, 0}, {-6, -6}, Palette::kSuccess);
    marks->doneMark = &done->gameObject();
    auto* next = m.kit.Box("Next", b->transform(), {0, 0}, {1, 1}, {0, 0}, {12, 12}, Palette::kHighlight,
                           UiSprites::Box::Outline);
    next->raycastTarget = false;
    marks->nextMark = &next->gameObject();
    // The overlay sits over its level button and takes its clicks while the level is locked.
    auto* lock = m.kit.Box("Lock", b->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.1f, 0.12f, 0.18f, 1},
                           UiSprites::Box::Flat);
    m.kit.IconImage("Icon", lock->transform(), Icon::Lock, {0.5f, 0.5f}, {0.5f, 0.5f}, {16, 0}, {40, 40},
                    Palette::kMuted);
    // The overlay is fully opaque and covers the button's own caption, so the number is repeated
    // on it; otherwise a locked tile wouldn't say which level it is.
    UiKit::Label("Number", lock->transform(), std::to_string(i + 1), Palette::kHeading, {0.5f, 0.5f}, {0.5f, 0.5f},
                 {-30, 0}, {70, 60}, Palette::kMuted);
    // Unlike the ring and the badge, the overlay isn't taken out of raycasting, and it has a
    // button of its own: that is how a click on a locked level reaches lockFunctionPanel instead
    // of loading the level. Hiding the overlay gives the click back to the tile beneath.
    Wire(lock->gameObject().AddComponent<engine::Button>()->onClick, levels, &game::LevelManager::lockFunctionPanel, i);
    (mode == 0 ? levels->gameLocks : levels->gameLocksPuzzle).push_back(&lock->gameObject());
    return b;
}

// Builds one panel that serves both modes: two descriptions and two grids lie at the same places,
// and only the pair of the chosen mode is meant to show. It also completes the mode script, which
// has waited for these objects since BuildModeChoice.
void BuildLevelSelection(Menu& m) {
    auto* menu = m.menu;
    auto* modes = m.modes;
    GameObject* levelPanel = m.kit.Panel("LevelSelection", m.root(), {0.07f, 0.1f, 0.2f, 0.95f});
    SlideIn(*levelPanel);
    auto& panel = levelPanel->transform();
    auto* levels = levelPanel->AddComponent<game::LevelManager>();
    menu->levelSelectionPanel = levelPanel;
    menu->cashText.push_back(m.kit.CoinBadge("Coins", panel, {1, 1}, {-130, -UiKit::kBannerReserve - 44}));
    modes->modeSelection = m.modePanel;
    modes->levelSelection = levelPanel;
    {
        auto* modeAd = m.kit.InterstitialPanel("AdLoadingPanel", m.modePanel->transform());
        Wire(modeAd->intAdClosed, modes, &game::ModeSelectionScript::ModeClosedFunc);
        modes->adLoadingPanel = &modeAd->gameObject();
    }
    const Vector2 descriptionAt{0, -UiKit::kBannerReserve - 85};
    levels->storyModeDescription = &UiKit::Label("StoryDescription", panel, "Story: help the family through the day",
                                                 Palette::kHeading, {0.5f, 1}, {0.5f, 1}, descriptionAt, {900, 60})
                                        ->gameObject();
    levels->puzzleModeDescription = &UiKit::Label("PuzzleDescription", panel, "Puzzle: put the pictures back together",
                                                  Palette::kHeading, {0.5f, 1}, {0.5f, 1}, descriptionAt, {900, 60})
                                         ->gameObject();
    for (auto* d : {levels->storyModeDescription.get(), levels->puzzleModeDescription.get()})
        PortraitLayout::Move(*d, descriptionAt, {600, 100});
    // Both descriptions start hidden, like both grids, because no mode has been chosen when the
    // scene opens.
    levels->storyModeDescription->SetActive(false);
    levels->puzzleModeDescription->SetActive(false);
    GameObject* storyLevels =
        UiKit::Element("StoryLevels", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -55}, {1000, 460}, false);
    GameObject* puzzleLevels =
        UiKit::Element("PuzzleLevels", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -55}, {1000, 460}, false);
    for (auto* g : {storyLevels, puzzleLevels}) PortraitLayout::Move(*g, {0, -40}, {640, 780});
    // The level manager and the mode script point at the same two grids, so a grid switched by one
    // is seen switched by the other.
    levels->storyModeLevels = modes->storyModeLevels = storyLevels;
    levels->puzzleModeLevels = modes->puzzleModeLevels = puzzleLevels;
    // Read once, ahead of the loops; the story grid is given none.
    const auto thumbnails = LevelThumbnails();
    // The tiles must be built in rising order of i within a mode: LevelTile appends each overlay
    // to its mode's lock list, so the place in that list is the level's index.
    for (int mode = 0; mode < 2; ++mode)
        for (int i = 0; i < kLevels; ++i)
            LevelTile(m, levels, (mode == 0 ? storyLevels : puzzleLevels)->transform(), mode, i,
                      mode == 1 ? thumbnails[static_cast<size_t>(i)] : nullptr);
    {
        engine::Button* back =
            m.kit.Button("BackButton", panel, "Back", {0, 0}, {110, 50}, {180, 64}, Style::Neutral, Icon::Back);
        WireShow(back->onClick, levelPanel, false);
        WireShow(back->onClick, m.modePanel, true);
    }
    // One dialog serves all the locked levels. The Watch button passes no index, so the level is
    // known only from the earlier lockFunctionPanel call made by the overlay that was clicked.
    Dialog d = MakeDialog(m, "LockPanelReward", panel, "Watch a video to open this level?", "WatchButton", "Watch",
                          "CloseButton", "No thanks");
    Wire(d.yes->onClick, levels, &game::LevelManager::lockUnlockRewardFunc);
    WireShow(d.no->onClick, d.panel, false);
    levels->lockPanelReward = d.panel;
    levels->adNotAvailableReward = m.kit.Notice("AdNotAvailable", panel, "No video right now, try again later");
    levels->adLoadingPanelRewardLevel =
        &m.kit
             .HandOverPanel("AdLoadingPanelRewardLevel", panel, 0.1f,
                            Call(levels, &game::LevelManager::lockUnlockRewardFuncChild))
             ->gameObject();
    levels->adLoadingPanel = &m.kit.InterstitialPanel("AdLoadingPanel", panel)->gameObject();
}

// The way out: ad, cross-promotion, exit confirmation.
void BuildWayOut(Menu& m) {
    // Links the way out in stages: the exit ad panel shows the cross-promotion panel when it
    // closes, that panel's Close button calls closePromoFunc and hides it, and the exit
    // confirmation asks last. Its Yes runs exitFunc, while No hides the dialog and leaves the
    // player in the menu.
    auto* menu = m.menu;
    GameObject* promo = m.kit.Panel("CrossPromoPanel", m.root(), {0.06f, 0.07f, 0.12f, 0.95f});
    SlideIn(*promo);
    auto& panel = promo->transform();
    UiKit::Label("Title", panel, "More from us", Palette::kTitle, {0.5f, 1}, {0.5f, 1},
                 {0, -UiKit::kBannerReserve - 50}, {800, 70});
    {
        auto* view = UiKit::Element("ScrollView", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {900, 400});
        PortraitLayout::Move(*view, {-10, -10}, {580, 760});
        auto* scroll = view->AddComponent<engine::ScrollRect>();
        // Five entries at steps of 170 need 5 x 170 = 850 in height, with centres from 340 down to
        // -340. The view is 400 high, or 760 upright, so the list scrolls in both layouts. Another
        // entry needs a taller content and new positions.
        GameObject* content = UiKit::Element("Content", view->transform(), {0, 1}, {1, 1}, {0, 0}, {0, 850});
        // hung from the view's top, where the scroll's first position puts it: the list opens at its first entry
        content->GetComponent<engine::RectTransform>()->pivot = {0.5f, 1};
        scroll->content = content;
        using Manager = game::MainMenuManager;
        // The promo methods take no argument, so each button needs a different one; entry i
        // belongs to the button named i + 1.
        void (Manager::*const promos[])() = {&Manager::crossPromo1, &Manager::crossPromo2, &Manager::crossPromo3,
                                             &Manager::crossPromo4, &Manager::crossPromo5};
        for (int i = 0; i < 5; ++i) {
            engine::Button* b = m.kit.Button("PromoButton" + std::to_string(i + 1), content->transform(),
                                             "Game " + std::to_string(i + 1), {0.5f, 0.5f}, {0, 340.0f - 170 * i},
                                             {820, 150}, Style::Primary, Icon::Play, Palette::kHeading);
            Wire(b->onClick, menu, promos[i]);
            PortraitLayout::Move(b->gameObject(), {0, 340.0f - 170 * static_cast<float>(i)}, {560, 150});
        }
        auto* bar = UiKit::Element("Scrollbar", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {470, -10}, {24, 400});
        PortraitLayout::Move(*bar, {296, -10}, {24, 760});
        auto* scrollbar = bar->AddComponent<engine::Scrollbar>();
        scrollbar->SetValue(1.0f);
        scroll->verticalScrollbar = scrollbar;
        promo->AddComponent<game::CrossPromoPanelScript>()->scrollBar = scrollbar;
    }
    {
        engine::Button* close =
            m.kit.Button("CloseButton", panel, "Close", {0.5f, 0}, {0, 60}, {220, 72}, Style::Neutral, Icon::Close);
        Wire(close->onClick, menu, &game::MainMenuManager::closePromoFunc);
        WireShow(close->onClick, promo, false);
    }
    {
        // Sits on the root, apart from the promotion panel, which is still hidden while this one
        // is up.
        auto* exitAd = m.kit.InterstitialPanel("AdLoadingPanelExit", m.root());
        WireShow(exitAd->intAdClosed, promo, true);
        menu->adLoadingPanelExit = &exitAd->gameObject();
    }
    Dialog d =
        MakeDialog(m, "ExitPanel", m.root(), "Leave the game?", "YesButton", "Yes", "NoButton", "No", Icon::Door);
    Wire(d.yes->onClick, menu, &game::MainMenuManager::exitFunc);
    WireShow(d.no->onClick, d.panel, false);
    menu->exitPanel = d.panel;
    {
        // The exit confirmation carries the menu's medium rectangle while it is up.
        auto* onShow = d.panel->AddComponent<game::OnEnableScript>();
        // Tied to the dialog's being shown and hidden rather than to its buttons, so the rectangle
        // goes away whichever way the dialog closes. Showing goes through the menu manager; taking
        // it down goes straight to the same rectangle that the manager holds.
        Wire(onShow->onEnableUE, menu, &game::MainMenuManager::showRectangleBanner);
        Wire(onShow->onDisableUE, m.rectangle, &game::AdRectangle::DestroyBannerView);
    }
}

// The order is a chain of needs: the manager stores the character, the reward offer looks for a
// button on the main panel, the shop takes the model and the coin sound, the mode choice's Back
// calls the shop script, and the level selection completes the mode script. Moving a builder up
// can leave it with null pointers.
void Build(const ShopData& shop, const StoreLinks& links) {
    Menu m(shop);
    BuildCameraAndCharacter(m);
    BuildManager(m, links);
    BuildMainPanel(m);
    BuildCoinReward(m);
    BuildDressUp(m);
    BuildDressUpWays(m);
    BuildModeChoice(m);
    BuildLevelSelection(m);
    BuildWayOut(m);
}

// Makes its own kit and canvas, because on this path Build hasn't run and there is no Menu. It
// uses none of the data that may have failed to load.
void BuildNotice(const std::string& error) {
    UiKit kit;
    GameObject* canvasObj = kit.Canvas("Canvas");
    UiKit::Caption("Error", canvasObj->transform(), "The menu could not be built: " + error, {0, 0}, {1200, 200},
                   Palette::kBody, Palette::kInk);
}

}  // namespace

// Loads the shop data and the store links, then builds either the whole menu or, if one of the two
// can't be had, a single screen with the reason. The menu is therefore never left half-built.
void BuildMainMenuScene() {
    // Everything that can fail is read before the first object is made.
    std::string error;
    auto shop = LoadShopData(error);
    std::optional<StoreLinks> links;
    // Skipped when the shop data has already failed, so the message in error stays that of the
    // first failure.
    if (shop) links = LoadStoreLinks(error);
    if (!shop || !links) {
        engine::Debug::LogError("MainMenu scene: " + error);
        BuildNotice(error);
        return;
    }
    // Comes after the checks, so a failed load leaves with just the notice, and before Build, so
    // these objects are in place when the menu's own are made.
    EnsureRunObjects();
    Build(*shop, *links);
}

}  // namespace scenes
