/*
 * Supplies the scene and the test base class that the story tests share. StoryScene::Build creates
 * the object tree, wires it into a GameManager and returns pointers to the parts that tests touch
 * most. StoryTest owns the engine and resets the global services around each test. A test normally
 * calls NoAds, stores any level number, builds the scene, adds its own objects in another build
 * scope and then runs a frame. Tests that follow scene changes register the scenes instead and
 * read the result from `loaded`.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/story/GameManager.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/Timer.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace story_test {

using engine::GameObject;

// A level scene built in code: the manager with 20 level roots, their objective texts, the panels, the hand
// button, a countdown and a player. Objective counts per level are `texts[level]` (default 3).
struct StoryScene {
    // These are plain pointers into the built scene and own nothing. They are null until Build
    // fills them, and loading a scene again calls for a fresh set.
    game::GameManager* gm = nullptr;
    game::Timer* timer = nullptr;
    GameObject* player = nullptr;
    GameObject* handIcon = nullptr;
    engine::Text* cashText = nullptr;
    game::NavmeshPathDraw* pathDraw = nullptr;

    GameObject* Panel(const std::string& name) const { return GameObject::Find(name); }
    // Needs a built scene, since handIcon is dereferenced without a check.
    engine::Button* hand() const { return handIcon->GetComponent<engine::Button>(); }

    static std::vector<int> DefaultTimes() {
        std::vector<int> t;
        for (int i = 0; i < game::GameManager::kLevelCount; ++i) t.push_back(i + 1);  // level L: L + 1 minutes
        return t;
    }

    // Builds inside the caller's build scope (or the scene load's).
    static StoryScene Build(int textsPerLevel = 3, GameObject* player = nullptr) {
        StoryScene s;
        auto* root = GameObject::Create("StoryRoot");
        auto* ui = GameObject::Create("UI");
        // Sets the active flag right after creation, before the caller adds any component, so
        // hidden objects are already hidden when their scripts arrive.
        auto makeObj = [](const std::string& name, engine::Transform* parent, bool active) {
            auto* go = GameObject::Create(name, parent);
            go->SetActive(active);
            return go;
        };
        auto* timerObj = makeObj("Timer", &ui->transform(), true);
        timerObj->AddComponent<engine::Text>();
        s.timer = timerObj->AddComponent<game::Timer>();
        s.timer->startAtRuntime = false;

        // A caller can bring its own player, otherwise a bare one is made. Either way its tag is
        // overwritten with "Player" and PlayerItems is hung below it later.
        s.player = player ? player : GameObject::Create("Player");
        s.player->tag = "Player";

        // Hidden at the start, so a test that finds it active knows that something offered an
        // action.
        s.handIcon = makeObj("HandIcon", &ui->transform(), false);
        s.handIcon->AddComponent<engine::Button>();
        auto* cash = makeObj("Cash", &ui->transform(), true);
        s.cashText = cash->AddComponent<engine::Text>();

        auto* pathObj = GameObject::Create("NavigationPath");
        // The renderer goes on before the path script that draws with it. Tests reach it through
        // pathDraw->lr.
        pathObj->AddComponent<engine::LineRenderer>();
        s.pathDraw = pathObj->AddComponent<game::NavmeshPathDraw>();

        auto* gmObj = GameObject::Create("GameManager", &root->transform());
        auto* gm = gmObj->AddComponent<game::GameManager>();
        s.gm = gm;
        gm->timerScript = s.timer;
        gm->Player = s.player;
        gm->handIcon = s.handIcon;
        gm->cashText = s.cashText;
        gm->navigationPath = pathObj;
        gm->navPathDraw = s.pathDraw;
        gm->playerControls = makeObj("PlayerControls", &ui->transform(), true);
        gm->miniMap = makeObj("MiniMap", &ui->transform(), true);
        gm->TaskText = makeObj("TaskText", &ui->transform(), true);
        gm->youWinPanel = makeObj("YouWinPanel", &ui->transform(), false);
        gm->youLosePanel = makeObj("YouLosePanel", &ui->transform(), false);
        gm->ObjectivePanel = makeObj("ObjectivePanel", &ui->transform(), false);
        gm->pausePanel = makeObj("PausePanel", &ui->transform(), false);
        gm->playerItems = makeObj("PlayerItems", &s.player->transform(), true);
        gm->adLoadingPanel = makeObj("AdLoadingPanel", &ui->transform(), false);
        gm->adLoadingPanelForPause = makeObj("AdLoadingPanelForPause", &ui->transform(), false);
        gm->adLoadingPanelForNavigation = makeObj("AdLoadingPanelForNavigation", &ui->transform(), false);
        gm->adLoadingPanelForReward = makeObj("AdLoadingPanelForReward", &ui->transform(), false);
        gm->adRewardButton = makeObj("AdRewardButton", &ui->transform(), true);
        gm->adNotAvailable = makeObj("AdNotAvailable", &ui->transform(), false);
        gm->rewardPanel = makeObj("RewardPanel", &ui->transform(), false);
        gm->soundOnTick = makeObj("SoundOnTick", &ui->transform(), false);
        gm->soundOffTick = makeObj("SoundOffTick", &ui->transform(), false);
        gm->baby1 = makeObj("Baby1", &root->transform(), true);
        gm->baby2 = makeObj("Baby2", &root->transform(), true);
        gm->timeLevels = DefaultTimes();
        // Level roots, text parents and text lists are filled in step, so one level number indexes
        // all three. Each root and text parent starts inactive.
        for (int level = 0; level < game::GameManager::kLevelCount; ++level) {
            const std::string n = std::to_string(level);
            gm->levels.push_back(makeObj("Level" + n, &root->transform(), false));
            auto* parent = makeObj("Texts" + n, &ui->transform(), false);
            gm->textLevelParent.push_back(parent);
            auto* list = gm->LevelTexts(level);
            // Only the first text of a level is switched on. With the default of three, level 4
            // gets Text4_0 active and Text4_1 and Text4_2 inactive. A count of 0 leaves the list
            // empty.
            for (int k = 0; k < textsPerLevel; ++k)
                list->push_back(makeObj("Text" + n + "_" + std::to_string(k), &parent->transform(), k == 0));
        }
        return s;
    }
};

// An engine with a fresh store, ad network and analytics for each test.
struct StoryTest : ::testing::Test {
    // As a member it is constructed before the constructor body runs and destroyed after the
    // destructor body, so both resets happen while the engine exists.
    engine::Engine engine{engine::EngineOptions{nullptr, 7}};
    StoryTest() {
        // The reset has to come first, because the ad service, the log setting and the time scale
        // are set up on top of the cleared state.
        engine::ResetAllForTests();
        packages::ads::AdService::Instance().Initialize();
        engine::Debug::SetStderrEnabled(false);
        engine::Time::SetTimeScale(1);
    }
    ~StoryTest() override { engine::ResetAllForTests(); }
    // Marks both kinds of ad as not ready. It works on the shared ad service, so a test that
    // resets and initializes that service again midway has to call this again too.
    void NoAds() {
        auto& ads = packages::ads::AdService::Instance();
        ads.SetReady(packages::ads::AdKind::Interstitial, false);
        ads.SetReady(packages::ads::AdKind::Rewarded, false);
    }
    // The build scope closes on return, before the caller runs its first frame. Objects added
    // afterwards go into a scope of their own.
    StoryScene BuildScene(int textsPerLevel = 3) {
        engine::Engine::BuildScope scope(engine);
        return StoryScene::Build(textsPerLevel);
    }
    // Registers a "MainScene" that builds the fixture, so the level manager's scene changes can be followed.
    StoryScene* RegisterMainScene(int textsPerLevel = 3) {
        // The lambda keeps `this` and a copy of the text count, and each load of the scene
        // overwrites `loaded` with the new pointers.
        engine.RegisterScene("MainScene", 1, [this, textsPerLevel] { loaded = StoryScene::Build(textsPerLevel); });
        engine.RegisterScene("MainMenu", 2, [] { GameObject::Create("MenuRoot"); });
        engine.RegisterScene("JigsawPuzzle", 3, [] { GameObject::Create("PuzzleRoot"); });
        // The address stays the same for the life of the test, but the pointers behind it are null
        // until MainScene is first loaded. Read them again after each load instead of keeping
        // copies.
        return &loaded;
    }
    StoryScene loaded;
};

}  // namespace story_test
