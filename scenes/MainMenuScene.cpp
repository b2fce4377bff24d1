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
#include "engine/graphics/Texture.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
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
#include "scenes/FlowScenes.h"
#include "scenes/SceneData.h"
#include "scenes/StoreLinks.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Json;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kShopFile = "shop.json";
constexpr int kLevels = 20;

// The other games of ours on the cross-promotion panel. The fifth slot is kept free for a game still to come.
const char* const kCrossPromoUrls[] = {
    "https://store.example/apps/dovrelle-puzzle-house", "https://store.example/apps/pocket-garden",
    "https://store.example/apps/harbour-tiles", "https://store.example/apps/attic-sorter", ""};

// ------------------------------------------------------------------------------------------------------------
// The data file

std::string Place(const std::string& list, size_t i, const std::string& key = "") {
    std::string p = list + "[" + std::to_string(i) + "]";
    return key.empty() ? p : p + "." + key;
}

bool Fail(std::string& error, const std::string& file, const std::string& place, const std::string& expected) {
    error = file + ": at " + place + ": expected " + expected;
    return false;
}

bool ReadItems(const Json& root, const char* list, size_t count, bool firstFree, const std::string& file,
               std::vector<ShopItem>& out, std::string& error) {
    if (!root.contains(list)) return Fail(error, file, list, "a list of " + std::to_string(count) + " items");
    const Json& items = root[list];
    if (!items.is_array() || items.size() != count)
        return Fail(error, file, list, "a list of exactly " + std::to_string(count) + " items");
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& it = items[i];
        if (!it.is_object()) return Fail(error, file, Place(list, i), "an object with name, price and color");
        ShopItem item;
        if (!it.contains("name") || !it["name"].is_string() || it["name"].get<std::string>().empty())
            return Fail(error, file, Place(list, i, "name"), "a name (a non-empty text)");
        item.name = it["name"].get<std::string>();
        if (!it.contains("price") || !it["price"].is_number_integer() || it["price"].get<int64_t>() < 0 ||
            it["price"].get<int64_t>() > 1000000000)
            return Fail(error, file, Place(list, i, "price"), "a whole number of coins from 0 to 1000000000");
        item.price = static_cast<int>(it["price"].get<int64_t>());
        if (firstFree && i == 0 && item.price != 0)
            return Fail(error, file, Place(list, i, "price"), "0, the first item is free");
        if (!it.contains("color") || !it["color"].is_array() || it["color"].size() != 3)
            return Fail(error, file, Place(list, i, "color"), "three numbers from 0 to 1 (red, green, blue)");
        float c[3];
        for (size_t k = 0; k < 3; ++k) {
            const Json& v = it["color"][k];
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
                return Fail(error, file, Place(list, i, "color") + "[" + std::to_string(k) + "]",
                            "a number from 0 to 1");
            c[k] = v.get<float>();
        }
        item.color = {c[0], c[1], c[2], 1};
        out.push_back(std::move(item));
    }
    return true;
}

// ------------------------------------------------------------------------------------------------------------
// Building blocks

using ObjectRef = engine::Ref<GameObject>;

struct Ui {
    GameObject* go;
    engine::RectTransform* rect;
};

Ui Element(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
           Vector2 size, bool active = true) {
    GameObject* go = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    go->SetActive(active);
    return {go, rt};
}

// A full-screen panel with a tinted background that catches the pointer.
GameObject* Panel(const std::string& name, GameObject* parent, Color tint, bool active) {
    Ui ui = Element(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0}, active);
    ui.go->AddComponent<engine::Image>()->color = tint;
    return ui.go;
}

engine::Text* Label(const std::string& name, GameObject* parent, const std::string& text, Vector2 position,
                    Vector2 size = {300, 60}, int fontSize = 32) {
    Ui ui = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* t = ui.go->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
}

engine::Button* ButtonObj(const std::string& name, GameObject* parent, const std::string& caption, Vector2 position,
                          Vector2 size = {240, 80}, Color tint = {0.98f, 0.78f, 0.25f, 1}) {
    Ui ui = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    ui.go->AddComponent<engine::Image>()->color = tint;
    auto* b = ui.go->AddComponent<engine::Button>();
    if (!caption.empty()) Label("Text", ui.go, caption, {0, 0}, size, 28);
    return b;
}

// Wires an event list to a registered operation of a component, as the scene's wiring does everywhere: the
// operation is looked up now, so a misspelt name is caught while building, and the target is reached through a
// weak reference, so a click after the target has gone does nothing.
void Wire(engine::Event<>& ev, engine::Component* target, const std::string& op, Json args = Json::array()) {
    const engine::MethodInfo* m = target ? target->type().Method(op) : nullptr;
    if (!m) {
        engine::Debug::LogError("MainMenu scene: no operation \"" + op + "\" to wire.");
        return;
    }
    engine::Ref<engine::Component> ref(target);
    ev.AddListener([ref, m, args] {
        if (ref) m->invoke(*ref, args);
    });
}

void WireShow(engine::Event<>& ev, GameObject* target, bool on) {
    ObjectRef ref(target);
    ev.AddListener([ref, on] {
        if (ref) ref->SetActive(on);
    });
}

// An ad-loading panel: shown, it asks for an interstitial and goes on when that closes (or at once).
game::OnEnableScript* AdLoadingPanel(const std::string& name, GameObject* parent) {
    GameObject* panel = Panel(name, parent, {0, 0, 0, 0.85f}, false);
    Label("Text", panel, "Loading ad...", {0, 0}, {600, 80}, 40);
    auto* script = panel->AddComponent<game::OnEnableScript>();
    Wire(script->onEnableUE, script, "adShow");
    WireShow(script->intAdClosed, panel, false);
    return script;
}

// A panel that calls a show handler as soon as it is up, then leaves by itself.
game::OnEnableScript* HandOverPanel(const std::string& name, GameObject* parent, engine::Component* target,
                                    const std::string& op) {
    GameObject* panel = Panel(name, parent, {0, 0, 0, 0.85f}, false);
    Label("Text", panel, "Loading ad...", {0, 0}, {600, 80}, 40);
    auto* script = panel->AddComponent<game::OnEnableScript>();
    script->disableWaitTime = 0.1f;
    Wire(script->onEnableUE, target, op);
    Wire(script->onEnableUE, script, "callDisableFunc");
    return script;
}

GameObject* Notice(const std::string& name, GameObject* parent, const std::string& text) {
    Ui ui = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -250}, {700, 90}, false);
    ui.go->AddComponent<engine::Image>()->color = {0, 0, 0, 0.8f};
    Label("Text", ui.go, text, {0, 0}, {700, 90});
    auto* script = ui.go->AddComponent<game::OnEnableScript>();
    script->disableWaitTime = 1.5f;
    Wire(script->onEnableUE, script, "callDisableFunc");
    return ui.go;
}

// A small cloth pattern in the item's colour: a lighter band keeps the swatches apart from flat materials.
std::shared_ptr<engine::Texture> ClothTexture(const std::string& name, Color c) {
    auto t = engine::Texture::Create(16, 16);
    t->name = name;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float k = (y / 4) % 2 ? 1.0f : 0.82f;
            t->SetPixel(x, y, {c.r * k, c.g * k, c.b * k, 1});
        }
    t->Apply();
    return t;
}

}  // namespace

// The player character: one body skinned to the rig (shirt, trousers and skin), the hair and the two hats (hidden)
// as meshes bound to the same bones.
CharacterModel BuildCharacterModel(GameObject& root, const ShopData& shop, engine::Transform* rig) {
    using packages::character::HumanoidBody;
    CharacterModel m;
    m.clothes = engine::Material::Create("PlayerClothes");
    m.hair = engine::Material::Create("PlayerHair");
    auto skin = engine::Material::Create("PlayerSkin", {0.96f, 0.8f, 0.66f, 1});
    auto trousers = engine::Material::Create("PlayerTrousers", {0.2f, 0.25f, 0.4f, 1});
    if (!rig) {
        // the menu's preview: a rig of its own, posed by its own animator
        if (!root.GetComponent<engine::Animator>()) root.AddComponent<engine::Animator>();
        engine::HumanoidRig::Build(root);
        rig = &root.transform();
    }
    auto part = [&](const std::string& name, bool active) {
        GameObject* go = GameObject::Create(name, &root.transform());
        go->layer = root.layer;
        go->SetActive(active);
        return go;
    };
    // one body, its submeshes in HumanoidBody's part order: shirt, trousers, skin (the shirt first, as the
    // shop's checks look at a renderer's first material)
    GameObject* body = part("Body", true);
    HumanoidBody::Attach(*body, *rig, HumanoidBody::BodyMesh(*rig, body->transform()), {m.clothes, trousers, skin});
    GameObject* hair = part("Hair", true);
    HumanoidBody::Attach(*hair, *rig, HumanoidBody::HairMesh(*rig, hair->transform()), {m.hair});
    const HumanoidBody::Hat shapes[] = {HumanoidBody::Hat::Cap, HumanoidBody::Hat::SunHat};
    for (size_t i = 0; i < shop.hats.size() && i < 2; ++i) {
        GameObject* hat = part("Hat" + std::to_string(i), false);
        HumanoidBody::Attach(*hat, *rig, HumanoidBody::HatMesh(shapes[i], *rig, hat->transform()),
                             {engine::Material::Create("Hat" + std::to_string(i), shop.hats[i].color)});
        m.hats.push_back(hat);
    }
    for (size_t i = 0; i < shop.shirts.size(); ++i)
        m.shirtTextures.push_back(ClothTexture("Shirt" + std::to_string(i), shop.shirts[i].color));
    for (size_t i = 0; i < shop.hair.size(); ++i)
        m.hairTextures.push_back(ClothTexture("Hair" + std::to_string(i), shop.hair[i].color));
    return m;
}

namespace {

std::string Coins(int price) {
    return price == 0 ? "Free" : std::to_string(price);
}

// ------------------------------------------------------------------------------------------------------------
// The scene

void Build(const ShopData& shop, const StoreLinks& links) {
    GameObject* cameraObj = GameObject::Create("Main Camera");
    cameraObj->tag = "MainCamera";
    cameraObj->transform().SetPosition({0, 1.2f, -4});
    auto* camera = cameraObj->AddComponent<engine::Camera>();
    camera->backgroundColor = {0.55f, 0.75f, 0.95f, 1};

    // The preview character, shown with the dress-up panel.
    GameObject* character = GameObject::Create("Character");
    character->transform().SetPosition({1.3f, 0, 0});
    character->transform().SetLocalEulerAngles({0, 180, 0});
    const CharacterModel model = BuildCharacterModel(*character, shop);
    auto clothes = model.clothes;
    auto hairMat = model.hair;
    std::vector<ObjectRef> hatModels = model.hats;
    character->SetActive(false);

    GameObject* canvasObj = GameObject::Create("Canvas");
    canvasObj->AddComponent<engine::RectTransform>()->Stretch();
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {1920, 1080};

    GameObject* managerObj = GameObject::Create("MenuManager");
    auto* menu = managerObj->AddComponent<game::MainMenuManager>();
    managerObj->AddComponent<game::AdShowingScript>();
    auto* rectangle = managerObj->AddComponent<game::AdRectangle>();
    rectangle->adRectangleBool = false;
    auto* coinSound = managerObj->AddComponent<engine::AudioSource>();
    coinSound->clip = engine::AudioClip::Create("coin", 0.5f);
    menu->cashCollectSound = coinSound;
    menu->adRectangle = rectangle;
    menu->character = character;
    menu->rateUsUrl = links.storePage;
    menu->moreGamesUrl = links.publisherPage;
    menu->crossPromoUrls.assign(std::begin(kCrossPromoUrls), std::end(kCrossPromoUrls));

    // --- main panel ---
    GameObject* mainPanel = Panel("MainMenu", canvasObj, {0.1f, 0.2f, 0.35f, 0.6f}, true);
    menu->mainMenu = mainPanel;
    Label("Title", mainPanel, "Dovrelle", {0, 330}, {900, 140}, 96);
    {
        Ui coins = Element("Coins", mainPanel, {1, 1}, {1, 1}, {-220, -70}, {300, 70});
        coins.go->AddComponent<engine::Image>()->color = {0, 0, 0, 0.4f};
        menu->cashText.push_back(Label("CashText", coins.go, "0", {0, 0}));
    }
    Wire(ButtonObj("PlayButton", mainPanel, "Play", {0, 60}, {360, 120})->onClick, menu, "showAdPanelMenuToCustomize");
    engine::Button* coinOffer = ButtonObj("RewardButton", mainPanel, "+300 coins", {0, -90});
    Wire(ButtonObj("RateUsButton", mainPanel, "Rate us", {-560, -380})->onClick, menu, "rateUS");
    Wire(ButtonObj("MoreGamesButton", mainPanel, "More games", {-290, -380})->onClick, menu, "moreGames");
    engine::Button* privacy = ButtonObj("PrivacyButton", mainPanel, "Privacy", {290, -380});
    privacy->gameObject().SetActive(false);
    Wire(privacy->onClick, menu, "privacyPolicy");
    menu->privacyButton = &privacy->gameObject();
    Wire(ButtonObj("ExitButton", mainPanel, "Exit", {560, -380})->onClick, menu, "showAdPaneExit");
    {
        engine::Button* on = ButtonObj("SoundOnButton", mainPanel, "Sound on", {-130, -230}, {220, 70});
        engine::Button* off = ButtonObj("SoundOffButton", mainPanel, "Sound off", {130, -230}, {220, 70});
        Wire(on->onClick, menu, "audioOnFunc");
        Wire(off->onClick, menu, "audioOffFunc");
        Ui onTick = Element("SoundOnTick", &on->gameObject(), {1, 1}, {1, 1}, {-10, -10}, {36, 36}, false);
        onTick.go->AddComponent<engine::Image>()->color = {0.2f, 0.8f, 0.3f, 1};
        Ui offTick = Element("SoundOffTick", &off->gameObject(), {1, 1}, {1, 1}, {-10, -10}, {36, 36}, false);
        offTick.go->AddComponent<engine::Image>()->color = {0.2f, 0.8f, 0.3f, 1};
        menu->soundOnTick = onTick.go;
        menu->soundOffTick = offTick.go;
    }

    // --- coin reward of the menu ---
    GameObject* rewardPanel = Panel("RewardPanel", canvasObj, {0, 0, 0, 0.6f}, false);
    Label("Text", rewardPanel, "Watch a video for 300 coins?", {0, 120}, {1000, 90}, 44);
    Wire(ButtonObj("WatchButton", rewardPanel, "Watch", {-150, -60})->onClick, menu, "watchRewardedVideo");
    WireShow(ButtonObj("CloseButton", rewardPanel, "No thanks", {150, -60})->onClick, rewardPanel, false);
    menu->rewardPanel = rewardPanel;
    WireShow(coinOffer->onClick, rewardPanel, true);
    menu->adNotAvailableReward = Notice("AdNotAvailable", canvasObj, "No video right now, try again later");
    menu->adLoadingPanelReward = &HandOverPanel("AdLoadingPanelReward", canvasObj, menu, "showRewardAd")->gameObject();
    menu->backFromPuzzlePanel = Panel("BackFromPuzzlePanel", canvasObj, {0, 0, 0, 0.6f}, false);

    // --- dress-up panel ---
    GameObject* dressUp = Panel("CharacterCustomizePanel", canvasObj, {0.95f, 0.9f, 0.85f, 0.25f}, false);
    auto* shopScript = dressUp->AddComponent<game::PlayerCustomizationScript>();
    menu->characterCustomizePanel = dressUp;
    shopScript->menuManager = menu;
    shopScript->character = character;
    shopScript->characterModel = character;
    shopScript->playerCustomizePanel = dressUp;
    shopScript->playerMat = clothes;
    shopScript->playerMatHair = hairMat;
    shopScript->hats = hatModels;
    shopScript->cashCollectSound = coinSound;
    shopScript->playerClothesTexture = model.shirtTextures;
    shopScript->playerHairTexture = model.hairTextures;
    for (const auto& shirt : shop.shirts) shopScript->shirtPrices.push_back(shirt.price);
    for (const auto& style : shop.hair) shopScript->hairPrices.push_back(style.price);
    for (const auto& hat : shop.hats) shopScript->hatPrices.push_back(hat.price);
    {
        Ui coins = Element("Coins", dressUp, {1, 1}, {1, 1}, {-220, -70}, {300, 70});
        coins.go->AddComponent<engine::Image>()->color = {0, 0, 0, 0.4f};
        shopScript->Cash = Label("CashText", coins.go, "0", {0, 0});
    }
    GameObject* shirtItems = Element("ShirtItems", dressUp, {0, 0.5f}, {0, 0.5f}, {420, 0}, {700, 600}).go;
    GameObject* hairItems = Element("HairItems", dressUp, {0, 0.5f}, {0, 0.5f}, {420, 0}, {700, 600}, false).go;
    GameObject* hatItems = Element("HatItems", dressUp, {0, 0.5f}, {0, 0.5f}, {420, 0}, {700, 600}, false).go;
    GameObject* groups[] = {shirtItems, hairItems, hatItems};
    const char* tabOps[] = {"shirtPartSelected", "hairPartSelected", "hatPartSelected"};
    const char* tabNames[] = {"ShirtsTab", "HairTab", "HatsTab"};
    const char* tabCaptions[] = {"Shirts", "Hair", "Hats"};
    for (int t = 0; t < 3; ++t) {
        engine::Button* tab = ButtonObj(tabNames[t], dressUp, tabCaptions[t], {-760.0f + 230 * t, 400}, {210, 70});
        Wire(tab->onClick, shopScript, tabOps[t]);
        for (int g = 0; g < 3; ++g) WireShow(tab->onClick, groups[g], g == t);
    }
    // The buy button with its price badge; the badge holds one price label per item, one shown at a time.
    engine::Button* buy = ButtonObj("BuyButton", dressUp, "Buy", {480, -380}, {260, 90});
    Wire(buy->onClick, shopScript, "buyButton");
    buy->gameObject().SetActive(false);
    shopScript->itemPriceButton = &buy->gameObject();
    Ui badge = Element("PriceImage", dressUp, {0.5f, 0.5f}, {0.5f, 0.5f}, {480, -280}, {260, 70}, false);
    badge.go->AddComponent<engine::Image>()->color = {0.98f, 0.9f, 0.4f, 1};
    shopScript->priceImage = badge.go;
    struct Category {
        const char* word;
        const std::vector<ShopItem>* items;
        GameObject* group;
        const char* assignOp;
        const char* priceOp;
        std::vector<ObjectRef>* priceLabels;
    } categories[] = {
        {"Shirt", &shop.shirts, shirtItems, "clothsAssign", "checkIfItemBought", &shopScript->shirtPricesText},
        {"Hair", &shop.hair, hairItems, "hairAssign", "checkIfItemBoughtHair", &shopScript->hairPricesText},
        {"Hat", &shop.hats, hatItems, "hatAssign", "checkIfItemBoughtHat", &shopScript->hatPricesText},
    };
    for (auto& cat : categories) {
        for (size_t i = 0; i < cat.items->size(); ++i) {
            const ShopItem& item = (*cat.items)[i];
            const std::string id = cat.word + std::to_string(i);
            const float x = -220.0f + 220 * static_cast<float>(i % 3), y = 150.0f - 220 * static_cast<float>(i / 3);
            engine::Button* b = ButtonObj(id, cat.group, item.name, {x, y}, {200, 200}, item.color);
            Wire(b->onClick, shopScript, cat.assignOp, Json::array({static_cast<int>(i)}));
            Wire(b->onClick, shopScript, cat.priceOp, Json::array({static_cast<int>(i)}));
            engine::Text* price = Label(id + "Price", badge.go, Coins(item.price), {0, 0}, {260, 70});
            price->gameObject().SetActive(false);
            cat.priceLabels->push_back(&price->gameObject());
        }
    }
    // Play: the saved outfit goes back on, then the mode choice.
    GameObject* modePanel = Panel("ModeSelection", canvasObj, {0.1f, 0.3f, 0.2f, 0.85f}, false);
    menu->modeSelection = modePanel;
    {
        engine::Button* play = ButtonObj("PlayButton", dressUp, "Play", {800, -380}, {220, 90});
        Wire(play->onClick, shopScript, "originalClothesAssign");
        Wire(play->onClick, menu, "characterCustomizeEvent");
        Wire(play->onClick, menu, "showModeSelection");
        WireShow(play->onClick, dressUp, false);
        WireShow(play->onClick, character, false);
        engine::Button* back = ButtonObj("BackButton", dressUp, "Back", {-800, -380}, {220, 90});
        Wire(back->onClick, shopScript, "originalClothesAssign");
        WireShow(back->onClick, dressUp, false);
        WireShow(back->onClick, character, false);
        WireShow(back->onClick, mainPanel, true);
    }
    // Not enough coins: the shop's own reward offer.
    GameObject* shopReward = Panel("ShopRewardPanel", dressUp, {0, 0, 0, 0.6f}, false);
    Label("Text", shopReward, "Not enough coins. Watch a video for 500 coins?", {0, 120}, {1200, 90}, 44);
    Wire(ButtonObj("WatchButton", shopReward, "Watch", {-150, -60})->onClick, shopScript, "watchRewardedVideo");
    WireShow(ButtonObj("CloseButton", shopReward, "No thanks", {150, -60})->onClick, shopReward, false);
    // The preview character steps aside for the offer and comes back when it goes, however it goes.
    WireShow(shopReward->AddComponent<game::OnEnableScript>()->onDisableUE, character, true);
    shopScript->rewardPanel = shopReward;
    shopScript->adNotAvailableReward = Notice("AdNotAvailable", dressUp, "No video right now, try again later");
    shopScript->AdLoadingPanelReward =
        &HandOverPanel("AdLoadingPanelReward", dressUp, shopScript, "showAdForReward")->gameObject();
    {
        auto* toLoading = AdLoadingPanel("AdLoadingPanel", dressUp);
        toLoading->intAdClosed.AddListener([] { engine::SceneManager::LoadScene("Loading"); });
        shopScript->AdLoadingPanel = &toLoading->gameObject();
    }

    // The ad-loading panel between the play button and the dress-up panel.
    {
        auto* toDressUp = AdLoadingPanel("AdLoadingPanel", canvasObj);
        Wire(toDressUp->intAdClosed, shopScript, "openCustomizePanel");
        Wire(toDressUp->intAdClosed, menu, "checkIfCharacter");
        menu->adLoadingPanel = &toDressUp->gameObject();
    }

    // --- mode choice ---
    auto* modes = modePanel->AddComponent<game::ModeSelectionScript>();
    Label("Title", modePanel, "Choose a mode", {0, 300}, {900, 120}, 72);
    Wire(ButtonObj("StoryButton", modePanel, "Story", {-250, 0}, {400, 160})->onClick, modes, "storyModeSelect");
    Wire(ButtonObj("PuzzleButton", modePanel, "Puzzle", {250, 0}, {400, 160})->onClick, modes, "puzzleModeSelect");
    {
        engine::Button* back = ButtonObj("BackButton", modePanel, "Back", {-800, -380}, {220, 90});
        WireShow(back->onClick, modePanel, false);
        Wire(back->onClick, shopScript, "openCustomizePanel");
    }

    // --- level selection ---
    GameObject* levelPanel = Panel("LevelSelection", canvasObj, {0.15f, 0.2f, 0.3f, 0.9f}, false);
    auto* levels = levelPanel->AddComponent<game::LevelManager>();
    menu->levelSelectionPanel = levelPanel;
    {
        Ui coins = Element("Coins", levelPanel, {1, 1}, {1, 1}, {-220, -70}, {300, 70});
        coins.go->AddComponent<engine::Image>()->color = {0, 0, 0, 0.4f};
        menu->cashText.push_back(Label("CashText", coins.go, "0", {0, 0}));
    }
    modes->modeSelection = modePanel;
    modes->levelSelection = levelPanel;
    {
        auto* modeAd = AdLoadingPanel("AdLoadingPanel", modePanel);
        Wire(modeAd->intAdClosed, modes, "ModeClosedFunc");
        modes->adLoadingPanel = &modeAd->gameObject();
    }
    levels->storyModeDescription =
        &Label("StoryDescription", levelPanel, "Story: help the family through the day", {0, 420}, {1400, 80}, 44)
             ->gameObject();
    levels->puzzleModeDescription =
        &Label("PuzzleDescription", levelPanel, "Puzzle: put the pictures back together", {0, 420}, {1400, 80}, 44)
             ->gameObject();
    levels->storyModeDescription->SetActive(false);
    levels->puzzleModeDescription->SetActive(false);
    GameObject* storyLevels =
        Element("StoryLevels", levelPanel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {1500, 700}, false).go;
    GameObject* puzzleLevels =
        Element("PuzzleLevels", levelPanel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -20}, {1500, 700}, false).go;
    levels->storyModeLevels = modes->storyModeLevels = storyLevels;
    levels->puzzleModeLevels = modes->puzzleModeLevels = puzzleLevels;
    for (int mode = 0; mode < 2; ++mode) {
        GameObject* group = mode == 0 ? storyLevels : puzzleLevels;
        auto& locks = mode == 0 ? levels->gameLocks : levels->gameLocksPuzzle;
        for (int i = 0; i < kLevels; ++i) {
            const float x = -600.0f + 300 * static_cast<float>(i % 5), y = 270.0f - 180 * static_cast<float>(i / 5);
            engine::Button* b =
                ButtonObj("Level" + std::to_string(i + 1), group, std::to_string(i + 1), {x, y}, {240, 150});
            Wire(b->onClick, levels, mode == 0 ? "levelLoad" : "levelLoadPuzzle", Json::array({i}));
            // The overlay sits over its level button and takes its clicks while the level is locked.
            Ui lock = Element("Lock", &b->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
            lock.go->AddComponent<engine::Image>()->color = {0.1f, 0.1f, 0.1f, 0.8f};
            Label("Text", lock.go, "Locked", {0, 0}, {240, 60}, 28);
            Wire(lock.go->AddComponent<engine::Button>()->onClick, levels, "lockFunctionPanel", Json::array({i}));
            locks.push_back(lock.go);
        }
    }
    {
        engine::Button* back = ButtonObj("BackButton", levelPanel, "Back", {-800, -440}, {220, 90});
        WireShow(back->onClick, levelPanel, false);
        WireShow(back->onClick, modePanel, true);
    }
    GameObject* lockPanel = Panel("LockPanelReward", levelPanel, {0, 0, 0, 0.6f}, false);
    Label("Text", lockPanel, "Watch a video to open this level?", {0, 120}, {1100, 90}, 44);
    Wire(ButtonObj("WatchButton", lockPanel, "Watch", {-150, -60})->onClick, levels, "lockUnlockRewardFunc");
    WireShow(ButtonObj("CloseButton", lockPanel, "No thanks", {150, -60})->onClick, lockPanel, false);
    levels->lockPanelReward = lockPanel;
    levels->adNotAvailableReward = Notice("AdNotAvailable", levelPanel, "No video right now, try again later");
    levels->adLoadingPanelRewardLevel =
        &HandOverPanel("AdLoadingPanelRewardLevel", levelPanel, levels, "lockUnlockRewardFuncChild")->gameObject();
    levels->adLoadingPanel = &AdLoadingPanel("AdLoadingPanel", levelPanel)->gameObject();

    // --- the way out: ad, cross-promotion, exit confirmation ---
    GameObject* promo = Panel("CrossPromoPanel", canvasObj, {0.1f, 0.1f, 0.15f, 0.9f}, false);
    Label("Title", promo, "More from us", {0, 400}, {900, 100}, 60);
    {
        Ui view = Element("ScrollView", promo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1400, 560});
        auto* scroll = view.go->AddComponent<engine::ScrollRect>();
        GameObject* content = Element("Content", view.go, {0, 1}, {1, 1}, {0, 0}, {0, 1200}).go;
        scroll->content = content;
        for (int i = 0; i < 5; ++i) {
            engine::Button* b =
                ButtonObj("PromoButton" + std::to_string(i + 1), content, "Game " + std::to_string(i + 1),
                          {0, 480.0f - 240 * i}, {1200, 200}, {0.3f, 0.5f, 0.8f, 1});
            Wire(b->onClick, menu, "crossPromo" + std::to_string(i + 1));
        }
        Ui bar = Element("Scrollbar", promo, {0.5f, 0.5f}, {0.5f, 0.5f}, {730, 0}, {30, 560});
        auto* scrollbar = bar.go->AddComponent<engine::Scrollbar>();
        scrollbar->SetValue(1.0f);
        scroll->verticalScrollbar = scrollbar;
        promo->AddComponent<game::CrossPromoPanelScript>()->scrollBar = scrollbar;
    }
    {
        engine::Button* close = ButtonObj("CloseButton", promo, "Close", {0, -420});
        Wire(close->onClick, menu, "closePromoFunc");
        WireShow(close->onClick, promo, false);
    }
    {
        auto* exitAd = AdLoadingPanel("AdLoadingPanelExit", canvasObj);
        WireShow(exitAd->intAdClosed, promo, true);
        menu->adLoadingPanelExit = &exitAd->gameObject();
    }
    GameObject* exitPanel = Panel("ExitPanel", canvasObj, {0, 0, 0, 0.7f}, false);
    Label("Text", exitPanel, "Leave the game?", {0, 120}, {900, 90}, 52);
    Wire(ButtonObj("YesButton", exitPanel, "Yes", {-150, -60})->onClick, menu, "exitFunc");
    WireShow(ButtonObj("NoButton", exitPanel, "No", {150, -60})->onClick, exitPanel, false);
    menu->exitPanel = exitPanel;
    {
        // The exit confirmation carries the menu's medium rectangle while it is up.
        auto* onShow = exitPanel->AddComponent<game::OnEnableScript>();
        Wire(onShow->onEnableUE, menu, "showRectangleBanner");
        Wire(onShow->onDisableUE, rectangle, "DestroyBannerView");
    }
}

void BuildNotice(const std::string& error) {
    GameObject* canvasObj = GameObject::Create("Canvas");
    canvasObj->AddComponent<engine::RectTransform>()->Stretch();
    canvasObj->AddComponent<engine::Canvas>()->referenceResolution = {1920, 1080};
    Label("Error", canvasObj, "The menu could not be built: " + error, {0, 0}, {1800, 200}, 32);
}

}  // namespace

std::optional<ShopData> ParseShopData(const Json& doc, const std::string& fileLabel, std::string& error) {
    if (!doc.is_object()) {
        Fail(error, fileLabel, "the top level", "an object with \"shirts\", \"hair\" and \"hats\"");
        return std::nullopt;
    }
    ShopData data;
    if (!ReadItems(doc, "shirts", 5, true, fileLabel, data.shirts, error)) return std::nullopt;
    if (!ReadItems(doc, "hair", 5, true, fileLabel, data.hair, error)) return std::nullopt;
    if (!ReadItems(doc, "hats", 2, false, fileLabel, data.hats, error)) return std::nullopt;
    return data;
}

std::optional<ShopData> LoadShopData(std::string& error) {
    auto doc = ReadDataFile(kShopFile, error);
    if (!doc) return std::nullopt;
    return ParseShopData(*doc, DataFileLabel(kShopFile), error);
}

void BuildMainMenuScene() {
    // Everything that can fail is read before the first object is made.
    std::string error;
    auto shop = LoadShopData(error);
    std::optional<StoreLinks> links;
    if (shop) links = LoadStoreLinks(error);
    if (!shop || !links) {
        engine::Debug::LogError("MainMenu scene: " + error);
        BuildNotice(error);
        return;
    }
    EnsureRunObjects();
    Build(*shop, *links);
}

game::ClothsAssign* AddDressedPlayerModel(GameObject& player) {
    std::string error;
    auto shop = LoadShopData(error);
    if (!shop) {
        // The level plays on; only the outfit is missing.
        engine::Debug::LogError("The player's outfit: " + error);
        return nullptr;
    }
    GameObject* model = GameObject::Create("PlayerModel", &player.transform());
    const CharacterModel parts = BuildCharacterModel(*model, *shop, &player.transform());
    auto* dresser = player.AddComponent<game::ClothsAssign>();
    dresser->playerShirts = parts.shirtTextures;
    dresser->playerHair = parts.hairTextures;
    dresser->playerMat = parts.clothes;
    dresser->playerMatHair = parts.hair;
    dresser->hats = parts.hats;
    return dresser;
}

void RegisterMainMenuScene(engine::Engine& engine, int buildIndex) {
    engine.RegisterScene("MainMenu", buildIndex, [] { BuildMainMenuScene(); });
}

}  // namespace scenes
