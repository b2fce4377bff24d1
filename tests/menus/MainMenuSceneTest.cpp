/*
 * Loads the real menu scene from its data files and drives it as a player would, by clicking
 * buttons found by their path in the scene. The tests follow whole routes through the shop, the
 * mode choice, the level grid, the coin offers and the exit, and check visible panels, saved keys,
 * ads and events. One test loads the story level instead, to see the saved outfit worn there.
 * Others point the scene at a folder of altered data files and read the log for the message. Ads
 * are off unless a test turns them on before loading.
 */
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/scene/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/ClothsAssign.h"
#include "game/menus/LevelManager.h"
#include "game/menus/MainMenuManager.h"
#include "game/menus/PlayerCustomizationScript.h"
#include "game/story/GameManager.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"
#include "tests/menus/MenuTestSupport.h"

namespace menustest {
namespace {

class MainMenuSceneTest : public MenuTest {
protected:
    MainMenuSceneTest() {
        scenes::RegisterAll(engine);
        SetReady(false, false);  // every ad-loading panel goes on at once
    }
    // The data folder is set outside the fixture and would outlive the test, so the default is
    // restored for whichever test runs next.
    ~MainMenuSceneTest() override { scenes::SetDataFolder(std::nullopt); }

    void Load() {
        // A failed ASSERT in this helper leaves only the helper, not the calling test, so tests
        // still check the objects they go on to use.
        ASSERT_TRUE(engine.LoadSceneNow("MainMenu"));
        engine.Frames(2, kFrame);
    }
    void Click(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        // A button under a hidden panel fails here, so each click also proves that the player
        // could have reached it.
        ASSERT_TRUE(go->activeInHierarchy()) << path;
        auto* b = go->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
        // Gives the panels and any loading step behind the button time to settle before the test
        // looks.
        engine.Frames(3, kFrame);
    }
    bool Up(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        // A missing object counts as not up, the same as a hidden one.
        return go && go->activeInHierarchy();
    }
    // A data folder holding a copy of the real files, with shop.json replaced.
    void DataWithShop(const std::string& shopText) {
        // The default is restored first, so the real folder is the source even when an earlier
        // case left its own folder set.
        scenes::SetDataFolder(std::nullopt);
        const auto real = scenes::DataFolder();
        // copy_file throws when the target already exists, so a caller that comes here twice has
        // to empty the folder in between.
        for (const char* f : {"links.json", "shop.json"}) std::filesystem::copy_file(real / f, dir_ / f);
        std::ofstream(dir_ / "shop.json", std::ios::trunc) << shopText;
        scenes::SetDataFolder(dir_);
    }
};

TEST_F(MainMenuSceneTest, EveryFieldIsSetAndTheShopComesFromItsDataFile) {
    PlayerPrefs::SetInt("Cash", 250);
    auto cap = engine::LogCapture::Start();
    Load();
    cap->Stop();
    // The managers log this phrase for a field the scene left empty, so one such line means the
    // scene builder missed a reference.
    for (const auto& line : cap->lines()) EXPECT_EQ(line.text.find("is not set"), std::string::npos) << line.text;
    auto* menu = engine.FindObjectOfType<game::MainMenuManager>();
    ASSERT_NE(menu, nullptr);
    for (auto& label : menu->cashText) EXPECT_EQ(label->text, "250");
    EXPECT_GE(menu->cashText.size(), 2u);
    // The shop sits in a panel that is still hidden, so the search has to include inactive
    // objects.
    auto* shop = engine.FindObjectOfType<game::PlayerCustomizationScript>(true);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->playerClothesTexture.size(), 5u);
    EXPECT_EQ(shop->playerHairTexture.size(), 5u);
    EXPECT_EQ(shop->hats.size(), 2u);
    // The first shirt and the first hair are free, while both hats must cost something.
    EXPECT_EQ(shop->shirtPrices[0], 0);
    EXPECT_EQ(shop->hairPrices[0], 0);
    for (int p : shop->hatPrices) EXPECT_GT(p, 0);
    auto* levels = engine.FindObjectOfType<game::LevelManager>(true);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->gameLocks.size(), 20u);
    EXPECT_EQ(levels->gameLocksPuzzle.size(), 20u);
    // The preview character wears the shop's materials, and is hidden until the dress-up panel opens.
    EXPECT_FALSE(Up("Character"));
    // The character is hidden, so the search runs over inactive renderers too and asks whether at
    // least one uses each of the shop's two materials.
    bool clothed = false, haired = false;
    for (auto* r : engine.FindObjectsOfType<engine::MeshRenderer>(true)) {
        clothed = clothed || r->material() == shop->playerMat;
        haired = haired || r->material() == shop->playerMatHair;
    }
    EXPECT_TRUE(clothed);
    EXPECT_TRUE(haired);
    Click("Canvas/MainMenu/PlayButton");
    // Opening the shop puts the first shirt on. The texture has to go into both the main slot and
    // the detail slot of the material.
    EXPECT_EQ(shop->playerMat->mainTexture, shop->playerClothesTexture[0]);
    EXPECT_EQ(shop->playerMat->GetTexture("_DetailAlbedoMap"), shop->playerClothesTexture[0]);
}

// The preview character is one body skinned to the rig its animator poses, and the hats ride on the same bones.
TEST_F(MainMenuSceneTest, ThePreviewCharacterIsSkinnedToItsRig) {
    Load();
    GameObject* character = engine::GameObject::Find("Character");
    // The character starts hidden, so if the lookup by name fails, it is found through the
    // animators, inactive ones included.
    if (!character)
        for (auto* a : engine.FindObjectsOfType<engine::Animator>(true))
            if (a->gameObject().name == "Character") character = &a->gameObject();
    ASSERT_NE(character, nullptr);
    auto* animator = character->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->isHuman());
    // The head serves as the sample bone for the check that the skins and the animator share one
    // rig.
    engine::Transform* head = animator->GetBoneTransform(engine::HumanBodyBones::Head);
    for (const char* part : {"Body", "Hair", "Hat0", "Hat1"}) {
        SCOPED_TRACE(part);
        engine::Transform* t = character->transform().Find(part);
        ASSERT_NE(t, nullptr);
        auto* skin = t->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        // An empty text means that the skin has nothing to complain about.
        EXPECT_EQ(skin->Validate(), "");
        ASSERT_EQ(skin->bones.size(), static_cast<size_t>(engine::kHumanBoneCount));
        // The bone list is in the order of the HumanBodyBones values. This slot must hold the very
        // same transform the animator poses, not a copy, or the part would stay behind when the
        // body moves.
        EXPECT_EQ(skin->bones[static_cast<int>(engine::HumanBodyBones::Head)].get(), head);
    }
    EXPECT_EQ(character->transform().Find("Body")->gameObject().GetComponent<engine::MeshRenderer>()->materials.size(),
              3u);
}

TEST_F(MainMenuSceneTest, FromPlayThroughTheShopAndTheModeChoiceToALevel) {
    Load();
    Click("Canvas/MainMenu/PlayButton");
    EXPECT_TRUE(Up("Canvas/CharacterCustomizePanel"));
    EXPECT_TRUE(Up("Character"));
    // The shirt is only tried on and never bought, which is why no ShirtSelected key may exist at
    // the end.
    Click("Canvas/CharacterCustomizePanel/ShirtItems/Shirt2");
    EXPECT_TRUE(Up("Canvas/CharacterCustomizePanel/BuyButton"));
    Click("Canvas/CharacterCustomizePanel/PlayButton");
    EXPECT_TRUE(Up("Canvas/ModeSelection"));
    EXPECT_FALSE(Up("Canvas/CharacterCustomizePanel"));
    Click("Canvas/ModeSelection/PuzzleButton");
    EXPECT_TRUE(Up("Canvas/LevelSelection/PuzzleLevels"));
    EXPECT_FALSE(Up("Canvas/LevelSelection/StoryLevels"));
    // Tiles are numbered from 1 and saved levels from 0. With no progress saved, Level1 is open
    // and Level2 is locked, and clicking Level1 stores 0.
    EXPECT_FALSE(Up("Canvas/LevelSelection/PuzzleLevels/Level1/Lock"));
    EXPECT_TRUE(Up("Canvas/LevelSelection/PuzzleLevels/Level2/Lock"));
    Click("Canvas/LevelSelection/PuzzleLevels/Level1");
    EXPECT_EQ(PlayerPrefs::GetString("Mode"), "Puzzle");
    EXPECT_EQ(PlayerPrefs::GetInt("LevelPuzzle"), 0);
    EXPECT_EQ(engine.activeScene().name, "Loading");
    EXPECT_FALSE(PlayerPrefs::HasKey("ShirtSelected"));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Play Button Clicked Menu ",
                                                      "Character Screen Play Button Clicked", "PuzzleModeSelected"}));
}

TEST_F(MainMenuSceneTest, TheMenusCoinOfferPaysForAWatchedVideo) {
    PlayerPrefs::SetInt("Cash", 1200);
    // Replaces the fixture's setting of no ads, and must come before the button asks for a video.
    SetReady(true, false);
    Load();
    Click("Canvas/MainMenu/RewardButton");
    ASSERT_TRUE(Up("Canvas/RewardPanel"));
    Click("Canvas/RewardPanel/WatchButton");
    ASSERT_EQ(AdService::Instance().screen().fullScreen, AdKind::Rewarded);
    EndAd(AdOutcome::Complete);
    // The menu's offer pays 300 coins: 1200 becomes 1500 as soon as the video ends.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 1500);
    EXPECT_FALSE(Up("Canvas/RewardPanel"));
    // Lets the labels finish counting before they are compared with the saved balance.
    engine.Frames(70, kFrame);
    auto* menu = engine.FindObjectOfType<game::MainMenuManager>();
    for (auto& label : menu->cashText) EXPECT_EQ(label->text, "1500");
}

TEST_F(MainMenuSceneTest, ShortOfCoinsTheShopOffersAVideoAndTheCharacterComesBack) {
    PlayerPrefs::SetInt("Cash", 100);
    SetReady(true, false);
    Load();
    Click("Canvas/MainMenu/PlayButton");
    Click("Canvas/CharacterCustomizePanel/ShirtItems/Shirt4");
    Click("Canvas/CharacterCustomizePanel/BuyButton");
    ASSERT_TRUE(Up("Canvas/CharacterCustomizePanel/ShopRewardPanel"));
    // The character is hidden while the shop's offer is open and has to come back when the offer
    // closes.
    EXPECT_FALSE(Up("Character"));
    // This key holds ownership, so 0 means that the failed purchase gave nothing away.
    EXPECT_EQ(PlayerPrefs::GetInt("Shirt4"), 0);
    Click("Canvas/CharacterCustomizePanel/ShopRewardPanel/WatchButton");
    EndAd(AdOutcome::Complete);
    // The shop's offer pays 500 coins, more than the menu's 300: 100 becomes 600. The shirt itself
    // is not bought along the way.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), 600);
    EXPECT_FALSE(Up("Canvas/CharacterCustomizePanel/ShopRewardPanel"));
    EXPECT_TRUE(Up("Character"));
    engine.Frames(70, kFrame);
    auto* shop = engine.FindObjectOfType<game::PlayerCustomizationScript>();
    EXPECT_EQ(shop->Cash->text, "600");
}

// A thumbnail that cannot be had costs its tile the picture and nothing else: the log names the file and why, and
// the other tiles show theirs.
TEST_F(MainMenuSceneTest, AThumbnailThatCannotBeReadLeavesOnlyItsTileWithoutAPicture) {
    struct Case {
        const char* name;
        // Counts from 0 as in the data file, so level 3 is the tile named Level4.
        int level;
        // Kept as JSON and not as text, because one case stores a number where a name belongs.
        nlohmann::json thumbnail;
        std::string logged;
    };
    const Case cases[] = {
        {"no such file", 3, "pictures/thumbs/nope.jpg", "pictures/thumbs/nope.jpg"},
        {"a folder", 5, "pictures", "assets/pictures: it is a folder, not a file"},
        {"not a name", 7, 42,
         "scenes/data/puzzle_levels.json: levels[7].thumbnail: expected the name of a picture under assets/, found 42"},
        {"not a picture", 9, "LICENSES.md", "assets/LICENSES.md: "},
    };
    scenes::SetDataFolder(std::nullopt);
    const auto real = scenes::DataFolder();
    const auto data = dir_ / "data";
    std::filesystem::create_directories(data);
    // The whole folder is copied, so the scene finds its other data unchanged and only the
    // thumbnails differ.
    for (const auto& f : std::filesystem::directory_iterator(real))
        std::filesystem::copy(f.path(), data / f.path().filename());
    nlohmann::json levels;
    std::ifstream(real / "puzzle_levels.json") >> levels;
    // The bad entries go into one file and are met in one load, so a bad thumbnail that stopped
    // the building would also spoil the cases after it.
    for (const Case& c : cases) levels["levels"][c.level]["thumbnail"] = c.thumbnail;
    std::ofstream(data / "puzzle_levels.json", std::ios::trunc) << levels.dump(2);
    scenes::SetDataFolder(data);
    auto cap = engine::LogCapture::Start();
    Load();
    cap->Stop();
    ASSERT_NE(engine.FindObjectOfType<game::MainMenuManager>(true), nullptr) << "the menu is built";
    auto picture = [](int level) {
        // The level grid is hidden after loading, so the search starts at the visible canvas and
        // goes down through its transforms. It gives null when the tile has no picture object.
        auto* canvas = GameObject::Find("Canvas");
        return canvas ? canvas->transform().Find("LevelSelection/PuzzleLevels/Level" + std::to_string(level + 1) +
                                                 "/Picture")
                      : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture(c.level), nullptr);
        // The reason and its consequence must stand in the same log line; two separate lines would
        // not count.
        bool logged = false;
        for (const auto& line : cap->lines())
            logged |= line.text.find(c.logged) != std::string::npos &&
                      line.text.find("(the level's tile shows no picture)") != std::string::npos;
        EXPECT_TRUE(logged) << c.logged;
    }
    // These levels were not altered. Level 4 lies between the broken 3 and 5, and 0 and 19 are the
    // ends of the grid.
    for (int level : {0, 4, 19}) EXPECT_NE(picture(level), nullptr) << level;
}

// A purchase takes the coins from the saved balance at once; the shop's label counts down to it in a moment, in
// unscaled time (so with the game paused too), never below it or back up, and ends on it exactly.
TEST_F(MainMenuSceneTest, ABuyCountsTheShopsBalanceDownToTheSavedOne) {
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(timeScale));
        PlayerPrefs::SetInt("Cash", 1500);
        // The first pass buys this shirt, so the ownership key has to go before the second can buy
        // it again.
        PlayerPrefs::DeleteKey("Shirt4");
        Load();
        Click("Canvas/MainMenu/PlayButton");
        auto* shop = engine.FindObjectOfType<game::PlayerCustomizationScript>();
        ASSERT_NE(shop, nullptr);
        // Worked out from the loaded price, so a change of prices in the data file does not break
        // the test.
        const int target = 1500 - shop->shirtPrices[4];
        ASSERT_GT(shop->shirtPrices[4], 100) << "a price big enough to see counted";
        // Set only after the shop is open, so the paused case covers the purchase and its count
        // and not the way there.
        engine::Time::SetTimeScale(timeScale);
        Click("Canvas/CharacterCustomizePanel/ShirtItems/Shirt4");
        Click("Canvas/CharacterCustomizePanel/BuyButton");
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), target) << "saved at once";
        // Click has already run three frames, so the label may be part of the way down but must
        // not have arrived.
        int last = std::stoi(shop->Cash->text);
        EXPECT_GT(last, target) << "the label starts from the old balance";
        int frames = 0;
        // Ends as soon as the label reaches the balance, and the limit of 120 keeps a stuck label
        // from looping for ever.
        for (; frames < 120 && last != target; ++frames) {
            engine.Frame(kFrame);
            const int now = std::stoi(shop->Cash->text);
            // Together these two allow the label to stand still or fall, but not to rise again or
            // pass below the balance.
            EXPECT_LE(now, last);
            EXPECT_GE(now, target);
            last = now;
        }
        EXPECT_EQ(last, target);
        // The number leaves out the three frames spent in Click.
        EXPECT_GT(frames, 10) << "a count, not a jump";
        EXPECT_LT(frames, 60) << "a short one";
        // Further frames after the arrival show that the count has really stopped.
        engine.Frames(30, kFrame);
        EXPECT_EQ(shop->Cash->text, std::to_string(target));
        engine::Time::SetTimeScale(1);
    }
}

// Leaving the shop halfway through a count and coming back shows the balance as it is, with no count left over.
TEST_F(MainMenuSceneTest, ACountLeftHalfwayEndsOnTheBalance) {
    PlayerPrefs::SetInt("Cash", 1500);
    Load();
    Click("Canvas/MainMenu/PlayButton");
    auto* shop = engine.FindObjectOfType<game::PlayerCustomizationScript>();
    ASSERT_NE(shop, nullptr);
    const std::string target = std::to_string(1500 - shop->shirtPrices[4]);
    Click("Canvas/CharacterCustomizePanel/ShirtItems/Shirt4");
    Click("Canvas/CharacterCustomizePanel/BuyButton");
    // Makes sure that the count is still running, for otherwise leaving the shop would prove
    // nothing.
    ASSERT_NE(shop->Cash->text, target);
    Click("Canvas/CharacterCustomizePanel/BackButton");
    // The shop is hidden by now, but its label can still be read through the pointer, and it must
    // already stand on the balance.
    EXPECT_EQ(shop->Cash->text, target);
    Click("Canvas/MainMenu/PlayButton");
    EXPECT_EQ(shop->Cash->text, target);
}

TEST_F(MainMenuSceneTest, TheWayOutGoesThroughThePromotionToTheExitPanel) {
    Load();
    Click("Canvas/MainMenu/ExitButton");
    EXPECT_TRUE(Up("Canvas/CrossPromoPanel"));
    Click("Canvas/CrossPromoPanel/ScrollView/Content/PromoButton1");
    // The count is compared again after the empty slot, where it has to stay at 1.
    EXPECT_EQ(engine::AppServices::OpenedUrls().size(), 1u);
    Click("Canvas/CrossPromoPanel/ScrollView/Content/PromoButton5");  // the free slot opens nothing
    EXPECT_EQ(engine::AppServices::OpenedUrls().size(), 1u);
    Click("Canvas/CrossPromoPanel/CloseButton");
    EXPECT_FALSE(Up("Canvas/CrossPromoPanel"));
    ASSERT_TRUE(Up("Canvas/ExitPanel"));
    // The rectangle ad belongs to the exit panel: it comes up with it and has to go when the
    // player answers no.
    EXPECT_TRUE(AdService::Instance().screen().rectangleVisible);
    Click("Canvas/ExitPanel/NoButton");
    EXPECT_FALSE(AdService::Instance().screen().rectangleVisible);
    engine.input().SetKey(engine::KeyCode::Escape, true);  // the back key from the main panel
    engine.Frame(kFrame);
    engine.input().SetKey(engine::KeyCode::Escape, false);
    EXPECT_TRUE(Up("Canvas/ExitPanel"));
    Click("Canvas/ExitPanel/YesButton");
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(MainMenuSceneTest, ALockedLevelOpensByVideoForThisVisit) {
    // The route below goes straight to the grid without a mode choice, so the mode must already be
    // saved.
    PlayerPrefs::SetString("Mode", "Story");
    SetReady(true, false);
    // The video completes by itself here, so no EndAd is needed and the frames after the click
    // carry the unlock through.
    AdService::Instance().SetAutoClose(packages::ads::AutoClose::Complete, 1);
    game::GameManager::next = true;  // back from a next-level run: straight to the grid
    Load();
    EXPECT_TRUE(Up("Canvas/LevelSelection/StoryLevels"));
    // The lock is a button of its own on the tile. Level13 is index 12 in the lock list.
    Click("Canvas/LevelSelection/StoryLevels/Level13/Lock");
    Click("Canvas/LevelSelection/LockPanelReward/WatchButton");
    engine.Frames(10, kFrame);
    EXPECT_FALSE(Up("Canvas/LevelSelection/StoryLevels/Level13/Lock"));
    EXPECT_FALSE(Up("Canvas/LevelSelection/LockPanelReward"));
    Load();
    // The flag was used up by the first load, so this one opens on the main panel and the grid
    // stays hidden.
    EXPECT_FALSE(Up("Canvas/LevelSelection"));
    auto* levels = engine.FindObjectOfType<game::LevelManager>(true);
    // Read from the hidden manager's list, since Up would report false for any lock inside a
    // closed panel.
    EXPECT_TRUE(levels->gameLocks[12]->activeSelf());
}

TEST_F(MainMenuSceneTest, TheStoryLevelsPlayerWearsTheSavedOutfit) {
    struct Case {
        const char* name;
        int shirt, hair, hat;
        bool hatOwned;
    } cases[] = {{"fresh install", 0, 0, 0, false},
                 {"bought shirt, hair and hat", 3, 2, 1, true},
                 {"hat chosen but not owned", 1, 4, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as a new install, so no clothes from the previous one are left over.
        engine.prefs().DeleteAll();
        // Shirt and hair 0 are left unsaved to cover the missing key. The hat is always written,
        // so hat 0 is chosen but not owned in the first case.
        if (c.shirt) PlayerPrefs::SetInt("ShirtSelected", c.shirt);
        if (c.hair) PlayerPrefs::SetInt("HairSelected", c.hair);
        PlayerPrefs::SetInt("HatSelected", c.hat);
        if (c.hatOwned) PlayerPrefs::SetInt("Hat" + std::to_string(c.hat), 1);
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frames(2, kFrame);
        auto* dresser = engine.FindObjectOfType<game::ClothsAssign>();
        ASSERT_NE(dresser, nullptr);
        // The textures are named after their index, so the name shows which item is worn.
        EXPECT_EQ(dresser->playerMat->mainTexture->name, "Shirt" + std::to_string(c.shirt));
        EXPECT_EQ(dresser->playerMat->GetTexture("_DetailAlbedoMap")->name, "Shirt" + std::to_string(c.shirt));
        EXPECT_EQ(dresser->playerMatHair->mainTexture->name, "Hair" + std::to_string(c.hair));
        // A hat shows only when it is both chosen and owned. In the last case hat 1 is chosen
        // without its ownership key, so neither hat may appear.
        for (int h = 0; h < 2; ++h) EXPECT_EQ(dresser->hats[h]->activeSelf(), c.hatOwned && h == c.hat) << h;
    }
}

TEST_F(MainMenuSceneTest, AMalformedShopFileNamesThePlaceAndBuildsNothingOfTheMenu) {
    struct Case {
        const char* name;
        // Left empty in the table for the cases that are built further down by changing a good
        // file.
        std::string text;
        // Empty for the case that is not JSON, where any message naming the shop file will do.
        std::string message;
    } cases[] = {
        {"not JSON", "{\"shirts\": [", ""},
        {"four shirts", R"({"shirts": [{"name":"a","price":0,"color":[0,0,0]},{"name":"b","price":1,"color":[0,0,0]},
            {"name":"c","price":1,"color":[0,0,0]},{"name":"d","price":1,"color":[0,0,0]}]})",
         "scenes/data/shop.json: shirts: expected a list of exactly 5 items, found a list of 4 entries"},
        {"negative price", "",
         "scenes/data/shop.json: hair[3].price: expected a whole number of coins from 0 to 1000000000, found -5"},
        {"dear first shirt", "",
         "scenes/data/shop.json: shirts[0].price: expected 0, the first item is free, found 10"},
        {"colour out of range", "",
         "scenes/data/shop.json: hats[1].color[2]: expected a number from 0 to 1, found 1.5"},
        {"not an object", "[1]",
         "scenes/data/shop.json: the top level: expected an object with \"shirts\", \"hair\" and \"hats\", found [1]"},
        {"no name", "", "scenes/data/shop.json: hair[1].name: expected a name (a non-empty text), found nothing"},
        {"an item that is a text", "",
         "scenes/data/shop.json: hats[0]: expected an object with name, price and color, found \"cap\""},
        {"a price that is a text", "",
         "scenes/data/shop.json: shirts[2].price: expected a whole number of coins from 0 to 1000000000, found \"5\""},
        {"two colour parts", "",
         "scenes/data/shop.json: shirts[4].color: expected three numbers from 0 to 1 (red, green, blue), found "
         "[0.5, 0.5]"},
        {"no hats", "", "scenes/data/shop.json: hats: expected a list of exactly 2 items, found nothing"},
    };
    // Read from the folder in use before the first case replaces it.
    auto good = nlohmann::json::parse(std::ifstream(scenes::DataFolder() / "shop.json"));
    {
        // Each edit starts from a fresh copy of the good file and spoils one place, so the message
        // can be about nothing else. The indexes follow the order of the table above, and a case
        // inserted there shifts them.
        auto j = good;
        j["hair"][3]["price"] = -5;
        cases[2].text = j.dump();
        j = good;
        j["shirts"][0]["price"] = 10;
        cases[3].text = j.dump();
        j = good;
        j["hats"][1]["color"][2] = 1.5;
        cases[4].text = j.dump();
        j = good;
        j["hair"][1].erase("name");
        cases[6].text = j.dump();
        j = good;
        j["hats"][0] = "cap";
        cases[7].text = j.dump();
        j = good;
        j["shirts"][2]["price"] = "5";
        cases[8].text = j.dump();
        j = good;
        j["shirts"][4]["color"] = {0.5, 0.5};
        cases[9].text = j.dump();
        j = good;
        j.erase("hats");
        cases[10].text = j.dump();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the files of the previous case, since copying onto existing ones would throw.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        DataWithShop(c.text);
        auto cap = engine::LogCapture::Start();
        Load();
        cap->Stop();
        // The search includes hidden objects, so a half-built menu that was merely switched off
        // would be found too.
        EXPECT_EQ(engine.FindObjectOfType<game::MainMenuManager>(true), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<game::PlayerCustomizationScript>(true), nullptr);
        bool named = false;
        // A match at position 0 means that the line starts with this prefix, so other log lines
        // are passed over. Where a case gives a message, every line that does match must equal it
        // in full.
        for (const auto& line : cap->lines())
            if (line.text.rfind("MainMenu scene: scenes/data/shop.json: ", 0) == 0) {
                named = true;
                if (!c.message.empty()) {
                    EXPECT_EQ(line.text, "MainMenu scene: " + c.message);
                }
            }
        EXPECT_TRUE(named);
        // In place of the menu the canvas must hold an error object, so the player does not face
        // an empty screen.
        EXPECT_NE(GameObject::Find("Canvas/Error"), nullptr);
    }
}

}  // namespace
}  // namespace menustest
