// "MainScene": the story levels. Every level lives in the scene at once as a hidden root; the level manager shows
// the one being played. Objective texts, time limits and the chains of cutscene steps come from
// scenes/data/story_levels.json; the family home and what stands in it from scenes/data/house.json.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/AdShowingScript.h"
#include "game/services/OnEnableScript.h"
#include "game/story/GameManager.h"
#include "game/story/Motion.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/Props.h"
#include "game/story/Timer.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "packages/character/OnScreenStick.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/minimap/Minimap.h"
#include "packages/vehicle/Vehicle.h"
#include "scenes/CutsceneReader.h"
#include "scenes/CutsceneStage.h"
#include "scenes/DataReader.h"
#include "scenes/FlowScenes.h"
#include "scenes/House.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SceneData.h"
#include "scenes/ui/PanelTransition.h"
#include "scenes/ui/UiKit.h"
#include "scenes/StoryHud.h"

namespace scenes {

inline constexpr const char* kStoryLevelsFile = "story_levels.json";
inline constexpr int kMainSceneIndex = 4;

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Json = nlohmann::json;

struct StepData {
    std::string name;
    Vector3 position{};
    float yaw = 0;
    Vector3 size{1.5f, 2.0f, 1.5f};
    float disableTime = 0;
    std::string animationParameter;
    std::optional<game::Timeline> cutscene;  // its length is the step's time
};

struct LevelData {
    int timeMinutes = 0;
    std::vector<std::string> objectives;
    std::vector<StepData> steps;
};

// Reads and checks the whole file before anything is built, so a bad file never leaves a half-built scene.
std::optional<std::vector<LevelData>> ReadLevels(const Json& top, std::string& error) {
    DataReader in(kStoryLevelsFile);
    const DataNode root = in.Root(top);
    in.Object(root, "an object with \"levels\"");
    const DataNode list = in.Field(root, "levels");
    size_t count = 0;
    in.List(list, count, game::GameManager::kLevelCount, game::GameManager::kLevelCount,
            "a list of exactly 20 levels");
    std::vector<LevelData> out;
    for (size_t i = 0; i < count && in.ok(); ++i) {
        const DataNode j = in.Item(list, i);
        LevelData level;
        in.Object(j);
        in.Integer(in.Field(j, "timeMinutes"), level.timeMinutes, 0, 600, "a whole number of minutes from 0 to 600");
        const DataNode objectives = in.Field(j, "objectives");
        size_t n = 0;
        in.List(objectives, n, 1, SIZE_MAX, "a list of at least one objective text");
        for (size_t k = 0; k < n && in.ok(); ++k)
            in.Text(in.Item(objectives, k), level.objectives.emplace_back());
        // The level is won when the last step's cutscene ends on the last objective: one step per objective.
        const DataNode steps = in.Field(j, "triggers");
        size_t m = 0;
        in.List(steps, m, n, n, "a list of " + std::to_string(n) + " steps, one per objective");
        for (size_t k = 0; k < m && in.ok(); ++k) {
            const DataNode s = in.Item(steps, k);
            StepData& step = level.steps.emplace_back();
            in.Object(s);
            in.Text(in.Field(s, "name"), step.name, "a non-empty name");
            in.Vec3(in.Field(s, "position"), step.position);
            if (const DataNode size = in.Field(s, "size")) {
                in.Vec3(size, step.size);
                if (in.ok() && (step.size.x <= 0 || step.size.y <= 0 || step.size.z <= 0))
                    in.Fail(size, "three sizes above 0");
            }
            if (const DataNode yaw = in.Field(s, "yaw")) in.Number(yaw, step.yaw, -360, 360, "an angle in degrees");
            if (const DataNode c = in.Field(s, "cutscene"))
                step.cutscene = CutsceneReader::Read(in, c);
            else
                in.Number(in.Field(s, "disableTime"), step.disableTime, 0, 3600, "a number of seconds, 0 or more");
            if (const DataNode a = in.Field(s, "animationParameter"))
                in.Text(a, step.animationParameter, "the name of an animation flag");
        }
        out.push_back(std::move(level));
    }
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return out;
}

engine::Button* UiButton(const std::string& name, engine::Transform& parent, const std::string& label, Vector2 anchor,
                         Vector2 position, Vector2 size, std::function<void()> onClick) {
    auto* button = UiKit().Button(name, parent, label, anchor, position, size);
    button->onClick.AddListener(std::move(onClick));
    return button;
}

GameObject* Panel(const std::string& name, engine::Transform& canvas, const std::string& title) {
    UiKit kit;
    auto* panel = kit.Box(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 420}, Palette::kSurface);
    panel->gameObject().AddComponent<PanelTransition>();
    UiKit::Label(name + "Title", panel->transform(), title, Palette::kHeading, {0.5f, 1}, {0.5f, 1}, {0, -60},
                 {600, 80});
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

// An ad-loading panel: showing it runs `show` (which puts the interstitial up) and hides the panel shortly after.
GameObject* AdLoadingPanel(const std::string& name, engine::Transform& canvas, std::function<void()> show) {
    auto* panel = UiKit().HandOverPanel(name, canvas, 0.5f, std::move(show));
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

void BuildMainScene() {
    std::string error;
    auto json = ReadDataFile(kStoryLevelsFile, error);
    std::optional<std::vector<LevelData>> levels;
    if (json) levels = ReadLevels(*json, error);
    if (!levels) {
        engine::Debug::LogError("The story levels cannot be built: " + error);
        return;
    }
    auto layout = HouseLayout::Read(error);
    std::optional<BuiltHouse> house;
    if (layout) house = BuildHouse(*layout, error);
    if (!house) {
        engine::Debug::LogError("The family home cannot be built: " + error);
        return;
    }
    EnsureSaveNotice();

    const int playerLayer = engine::LayerMask::NameToLayer("Player");

    // --- the player ---
    auto* player = GameObject::Create("Player");
    player->tag = "Player";
    player->layer = playerLayer;
    auto* body = player->AddComponent<engine::Rigidbody>();
    body->constraints = engine::RigidbodyConstraints::FreezeRotation;
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    auto* animator = player->AddComponent<engine::Animator>();
    engine::HumanoidRig::Build(*player);
    player->AddComponent<game::InverseKinematics>()->animator = animator;
    auto* feet = player->AddComponent<game::FeetIKPlacementHandler>();
    feet->anim = animator;
    feet->IKTerrain = engine::LayerMask::GetMask({"Default", "Ground"});
    feet->IKSpeed = 10;
    feet->pelvisAdjustmentSpeed = 10;
    auto* controller = player->AddComponent<packages::character::ThirdPersonController>();
    auto* items = GameObject::Create("PlayerItems", &player->transform());
    auto* playerScript = player->AddComponent<game::PlayerScript>();
    playerScript->anim = animator;
    AddDressedPlayerModel(*player);  // the outfit saved in the shop

    auto* cameraObj = GameObject::Create("PlayerCamera");
    cameraObj->tag = "MainCamera";  // the camera code asks for (screen rays, the minimap)
    auto* cam = cameraObj->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    cam->nearClipPlane = 0.1f;  // close to a wall the near plane must not reach through it
    cameraObj->transform().SetPosition({0, 2.2f, -3.5f});
    auto* follow = cameraObj->AddComponent<packages::character::ThirdPersonCamera>();
    follow->target = &player->transform();
    follow->obstacleMask = engine::LayerMask::GetMask({"Default", "Ground"});
    controller->cameraTransform = &cameraObj->transform();
    // The door look-ahead goes from the player's eyes along its facing: the follow camera keeps its own heading
    // (and may stand behind a wall), so a ray from it misses the door the player walks up to.
    auto* eyes = GameObject::Create("PlayerEyes", &player->transform());
    eyes->transform().SetLocalPosition({0, 1.6f, 0});
    playerScript->Cam = eyes;
    playerScript->detectLayer = engine::LayerMask::GetMask("Default");

    // the sun over the house, low enough that the walls throw shadows across the floor
    auto* sun = GameObject::Create("Sun")->AddComponent<engine::Light>();
    sun->lightType = engine::LightType::Directional;
    sun->intensity = 0.75f;
    sun->color = {1.0f, 0.96f, 0.9f, 1};
    sun->castsShadows = true;
    sun->transform().SetEulerAngles({50, -30, 0});

    // --- the interface ---
    auto* canvasObj = UiKit().Canvas("StoryCanvas");
    auto& canvas = canvasObj->transform();
    GameObject::Create("AdShowing")->AddComponent<game::AdShowingScript>();

    auto* gmObj = GameObject::Create("GameManager");
    auto* gm = gmObj->AddComponent<game::GameManager>();
    engine::Ref<game::GameManager> gmRef(gm);
    auto call = [gmRef](void (game::GameManager::*op)()) {
        return [gmRef, op] {
            if (auto* g = gmRef.get()) (g->*op)();
        };
    };

    // The HUD's readings sit on dark pills, readable over any room.
    UiKit kit;
    kit.Box("TimerBack", canvas, {0.5f, 1}, {0.5f, 1}, {0, -UiKit::kBannerReserve - 40}, {200, 60}, Palette::kSurface,
            UiSprites::Box::Flat)
        ->raycastTarget = false;
    auto* timerText = UiKit::Label("TimerText", canvas, "00:00", 40, {0.5f, 1}, {0.5f, 1},
                                   {0, -UiKit::kBannerReserve - 40}, {240, 60});
    auto* timer = timerText->gameObject().AddComponent<game::Timer>();
    timer->startAtRuntime = false;  // the level manager starts it
    timer->onTimerEnd.AddListener(call(&game::GameManager::youLoseFunc));

    auto* cashText = kit.CoinBadge("Coins", canvas, {1, 1}, {-120, -UiKit::kBannerReserve - 40}, {200, 60});
    auto* taskText = UiKit::Element("TaskText", canvas, {0, 1}, {0, 1}, {330, -UiKit::kBannerReserve - 50}, {360, 80});
    {
        auto* back = taskText->AddComponent<engine::Image>();
        back->sprite = kit.sprites().box(UiSprites::Box::Flat);
        back->imageType = engine::ImageType::Sliced;
        back->color = Palette::kSurface;
        back->raycastTarget = false;
    }
    auto* controls = UiKit::Element("PlayerControls", canvas, {0, 0}, {0, 0}, {160, 160}, {260, 260});
    auto* stickBase = UiKit::Fill("Stick", controls->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200},
                                  {0.08f, 0.1f, 0.14f, 0.45f});
    auto* knob = UiKit::Fill("StickKnob", stickBase->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 96},
                             {0.96f, 0.97f, 1.0f, 0.9f});
    auto* stick = stickBase->gameObject().AddComponent<packages::character::OnScreenStick>();
    stick->controller = controller;
    stick->knob = knob->rectTransform();
    controller->onScreenStick = stick;
    auto* miniMap = UiKit::Fill("MiniMap", canvas, {1, 1}, {1, 1}, {-130, -240}, {220, 220}, kHudPlate);
    auto* mapView = miniMap->gameObject().AddComponent<packages::minimap::MinimapView>();
    mapView->target = &player->transform();
    mapView->floors = MinimapFloorPlans(*layout);
    if (!mapView->floors.empty()) {
        // the whole storey in view, north up; the player's arrow turns instead of the map
        const engine::Rect a = mapView->floors.front().area;
        mapView->followTarget = false;
        mapView->rotateWithTarget = false;
        mapView->centre = {a.x + a.width / 2, a.y + a.height / 2};
        mapView->range = std::max(a.width, a.height) / 2;
        mapView->mapRadius = 104;
    }
    controller->playerControls = controls;

    auto* hand = HudButton("HandIcon", canvas, "Use", UiKit::Icon::Hand, {1, 0}, {-140, 160}, {160, 160}, {});
    hand->gameObject().SetActive(false);
    auto* door = HudButton("DoorIcon", canvas, "Door", UiKit::Icon::Door, {1, 0}, {-320, 160}, {160, 160},
                          [playerScript = engine::Ref<game::PlayerScript>(playerScript)] {
                              if (auto* p = playerScript.get()) p->handFunction();
                          });
    door->gameObject().SetActive(false);
    playerScript->doorIcon = &door->gameObject();

    HudButton("PauseButton", canvas, "Pause", UiKit::Icon::Pause, {0, 1}, {80, -162}, {120, 100},
              call(&game::GameManager::pauseFunc));
    auto* rewardButton = HudButton("AdRewardButton", canvas, "+500", UiKit::Icon::Coin, {1, 1}, {-310, -90}, {120, 100},
                                   call(&game::GameManager::watchRewardedVideo));

    auto* win = Panel("YouWinPanel", canvas, "Level complete!");
    UiButton("NextButton", win->transform(), "Next", {0.5f, 0}, {160, 80}, {200, 80},
             call(&game::GameManager::nextLevelFunc));
    UiButton("RestartButton", win->transform(), "Again", {0.5f, 0}, {-160, 80}, {200, 80},
             call(&game::GameManager::restartFunc));
    UiButton("MenuButton", win->transform(), "Menu", {0.5f, 0}, {0, 80}, {100, 80},
             call(&game::GameManager::mainMenuFunc));

    auto* lose = Panel("YouLosePanel", canvas, "Time is up");
    UiButton("RestartButton", lose->transform(), "Again", {0.5f, 0}, {-120, 80}, {200, 80},
             call(&game::GameManager::restartFunc));
    UiButton("MenuButton", lose->transform(), "Menu", {0.5f, 0}, {120, 80}, {200, 80},
             call(&game::GameManager::mainMenuFunc));

    auto* pause = Panel("PausePanel", canvas, "Paused");
    UiButton("ResumeButton", pause->transform(), "Resume", {0.5f, 0.5f}, {0, 40}, {240, 70},
             call(&game::GameManager::resumeFunc));
    UiButton("RestartButton", pause->transform(), "Restart", {0.5f, 0}, {-160, 70}, {200, 70},
             call(&game::GameManager::restartFunc));
    UiButton("MenuButton", pause->transform(), "Menu", {0.5f, 0}, {160, 70}, {200, 70},
             call(&game::GameManager::mainMenuFunc));
    auto* soundOn = UiButton("SoundOnButton", pause->transform(), "Sound on", {0.5f, 0.5f}, {-120, -60}, {200, 60},
                             call(&game::GameManager::audioOnFunc));
    auto* soundOff = UiButton("SoundOffButton", pause->transform(), "Sound off", {0.5f, 0.5f}, {120, -60}, {200, 60},
                              call(&game::GameManager::audioOffFunc));
    auto* soundOnTick = UiKit::Fill("SoundOnTick", soundOn->transform(), {1, 1}, {1, 1}, {0, 0}, {30, 30});
    auto* soundOffTick = UiKit::Fill("SoundOffTick", soundOff->transform(), {1, 1}, {1, 1}, {0, 0}, {30, 30});

    auto* objective = Panel("ObjectivePanel", canvas, "Your tasks");
    engine::Ref<game::Timer> timerRef(timer);
    engine::Ref<GameObject> objectiveRef(objective);
    // Level 0 starts its countdown once the player has read the tasks.
    UiButton("StartButton", objective->transform(), "Start", {0.5f, 0}, {0, 80}, {240, 80}, [objectiveRef, timerRef] {
        if (auto* o = objectiveRef.get()) o->SetActive(false);
        if (auto* t = timerRef.get()) t->StartTimer();
    });

    auto* notAvailable = Panel("AdNotAvailable", canvas, "No video right now");
    engine::Ref<GameObject> notAvailableRef(notAvailable);
    UiButton("OkButton", notAvailable->transform(), "OK", {0.5f, 0}, {0, 80}, {200, 80}, [notAvailableRef] {
        if (auto* o = notAvailableRef.get()) o->SetActive(false);
    });

    auto* rewardPanel = Panel("RewardPanel", canvas, "Show the way?");
    engine::Ref<GameObject> rewardPanelRef(rewardPanel);
    UiButton("WatchButton", rewardPanel->transform(), "Watch", {0.5f, 0}, {-120, 80}, {200, 80},
             call(&game::GameManager::watchRewardedVideoForNavigation));
    UiButton("CloseButton", rewardPanel->transform(), "Close", {0.5f, 0}, {120, 80}, {200, 80}, [rewardPanelRef] {
        if (auto* o = rewardPanelRef.get()) o->SetActive(false);
    });
    HudButton("ShowPathButton", canvas, "Path", UiKit::Icon::Path, {0, 1}, {80, -274}, {120, 100}, [rewardPanelRef] {
        if (auto* o = rewardPanelRef.get()) o->SetActive(true);
    });

    // --- the path to the next step ---
    auto* pathObj = GameObject::Create("NavigationPath", &player->transform());
    auto* line = pathObj->AddComponent<engine::LineRenderer>();
    line->startWidth = line->endWidth = 0.22f;
    auto* pathDraw = pathObj->AddComponent<game::NavmeshPathDraw>();
    pathDraw->groundLayers = engine::LayerMask::GetMask("Ground");
    auto* arrow = MakeGuidanceArrow(pathObj->transform());

    // --- the levels ---
    // Cutscenes are wired once every level stands, so that they can name what any level holds.
    struct PendingCutscene {
        game::TriggerScene* trigger;
        GameObject* level;
        const game::Timeline* timeline;
        std::string place;
    };
    std::vector<PendingCutscene> cutscenes;
    auto* levelsRoot = GameObject::Create("Levels");
    auto* textsRoot = UiKit::Element("LevelTexts", taskText->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    StyleObjectiveArea(*taskText, *textsRoot);
    for (size_t L = 0; L < levels->size(); ++L) {
        const LevelData& data = (*levels)[L];
        const std::string n = std::to_string(L + 1);
        auto* root = GameObject::Create("Level" + n, &levelsRoot->transform());
        root->SetActive(false);
        auto* textParent = UiKit::Element("Level" + n + "Texts", textsRoot->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        textParent->SetActive(false);
        gm->levels.push_back(root);
        gm->textLevelParent.push_back(textParent);
        gm->timeLevels.push_back(data.timeMinutes);
        auto* texts = gm->LevelTexts(static_cast<int>(L));
        for (size_t k = 0; k < data.objectives.size(); ++k) {
            auto* t = UiKit::Label("Objective" + std::to_string(k + 1), textParent->transform(), data.objectives[k], 30,
                             {0, 0}, {1, 1}, {0, 0}, {0, 0});
            t->alignment = engine::TextAnchor::MiddleLeft;
            t->gameObject().SetActive(k == 0);
            texts->push_back(&t->gameObject());
        }
        game::TriggerScene* previous = nullptr;
        for (size_t k = 0; k < data.steps.size(); ++k) {
            const StepData& step = data.steps[k];
            auto* go = GameObject::Create(step.name, &root->transform());
            go->transform().SetPosition(step.position);
            go->transform().SetRotation(engine::Quaternion::Euler(0, step.yaw, 0));
            auto* volume = go->AddComponent<engine::BoxCollider>();
            volume->isTrigger = true;
            volume->size = step.size;
            volume->center = {0, step.size.y * 0.5f, 0};
            go->AddComponent<packages::minimap::MinimapMarker>();
            auto* mark = GameObject::Create(step.name + "Mark", &go->transform());
            auto* t = go->AddComponent<game::TriggerScene>();
            t->playerPos = mark;
            t->disableTime = step.disableTime;
            t->animationParameter = step.animationParameter;
            t->animPlay = !step.animationParameter.empty();
            if (step.cutscene)
                cutscenes.push_back({t, root, &*step.cutscene,
                                     "levels[" + std::to_string(L) + "].triggers[" + std::to_string(k) + "].cutscene"});
            if (previous) {
                previous->nextObject = go;
                go->SetActive(false);  // each step appears when the one before is done
            }
            previous = t;
        }
    }

    const CutsceneStage stage = CutsceneStage::Build(canvas);
    for (const auto& c : cutscenes) {
        auto find = [&](const std::string& name) {
            return CutsceneStage::FindUnder({c.level, house->root, player, cameraObj}, name);
        };
        if (auto* director = stage.Wire(*c.trigger, *c.timeline, find, DataFileLabel(kStoryLevelsFile) + ": " + c.place,
                                        error))
            director->gameplayCamera = cameraObj->GetComponent<engine::Camera>();
        else {  // the step still plays, as a plain one of the cutscene's length
            engine::Debug::LogError("A story cutscene is left out: " + error);
            c.trigger->disableTime = c.timeline->length;
        }
    }

    // --- the family car: the key lets the player in ---
    auto* car = GameObject::Create("FamilyCar");
    car->transform().SetPosition(layout->car.position + Vector3{0, 0.6f, 0});
    car->transform().SetRotation(engine::Quaternion::Euler(0, layout->car.yaw, 0));
    if (auto* model = house->carModel) {
        model->transform().SetParent(&car->transform(), false);
        model->transform().SetLocalPosition({0, -0.6f, 0});
        model->transform().SetLocalRotation(engine::Quaternion::identity());
    }
    car->AddComponent<engine::BoxCollider>()->size = {1.8f, 1.2f, 4.2f};
    car->AddComponent<engine::Rigidbody>()->mass = 1200;
    car->AddComponent<packages::vehicle::CarDriver>();
    auto* entry = car->AddComponent<packages::vehicle::VehicleEntry>();
    entry->player = player;
    entry->canEnter = [gmRef] { return gmRef && gmRef->keyInHand; };
    entry->onEnter.AddListener(call(&game::GameManager::carFunc));
    entry->onExit.AddListener(call(&game::GameManager::carFuncOut));

    // --- guidance and the car's button ---
    auto* hud = gmObj->AddComponent<StoryHud>();
    auto* carButton = HudButton("CarIcon", canvas, "Drive", UiKit::Icon::Car, {1, 0}, {-500, 160}, {160, 160},
                                [hudRef = engine::Ref<StoryHud>(hud)] {
                                    if (auto* h = hudRef.get()) h->carButtonFunc();
                                });
    carButton->gameObject().SetActive(false);
    hud->manager = gm;
    hud->path = pathDraw;
    hud->arrow = arrow;
    hud->car = entry;
    hud->carButton = &carButton->gameObject();
    hud->player = &player->transform();
    hud->camera = follow;
    hud->minimap = mapView;

    // --- the manager's wiring ---
    gm->timerScript = timer;
    gm->Player = player;
    gm->handIcon = &hand->gameObject();
    gm->playerControls = controls;
    gm->miniMap = &miniMap->gameObject();
    gm->TaskText = taskText;
    gm->youWinPanel = win;
    gm->youLosePanel = lose;
    gm->ObjectivePanel = objective;
    gm->pausePanel = pause;
    gm->playerItems = items;
    gm->adLoadingPanel = AdLoadingPanel("AdLoadingPanel", canvas, call(&game::GameManager::adshow));
    gm->adLoadingPanelForPause =
        AdLoadingPanel("AdLoadingPanelForPause", canvas, call(&game::GameManager::adShowForPause));
    gm->adLoadingPanelForNavigation =
        AdLoadingPanel("AdLoadingPanelForNavigation", canvas, call(&game::GameManager::adShowForNavigation));
    gm->adLoadingPanelForReward =
        AdLoadingPanel("AdLoadingPanelForReward", canvas, call(&game::GameManager::adShowForReward));
    gm->baby1 = GameObject::Create("Baby1", &levelsRoot->transform());
    gm->baby2 = GameObject::Create("Baby2", &levelsRoot->transform());
    // Each source is named for its part in the level; its clip is a shipped sound (assets/sounds/<clip>.wav).
    auto sound = [gmObj](const std::string& name, const std::string& clip, float length, bool loop) {
        auto* s = GameObject::Create(name, &gmObj->transform())->AddComponent<engine::AudioSource>();
        s->clip = engine::AudioClip::Create(clip, length);
        s->loop = loop;
        return s;
    };
    gm->TaskCompleteSound = sound("TaskCompleteSound", "task_done", 0.4f, false);
    gm->youWinSound = sound("YouWinSound", "win", 1.3f, false);
    gm->youLoseSound = sound("YouLoseSound", "lose", 1.4f, false);
    gm->bgSound = sound("BackgroundMusic", "story_music", 16.0f, true);
    gm->bgSound->playOnAwake = true;
    gm->cashCollectSound = sound("CashCollectSound", "coin", 0.5f, false);
    gm->rewardPanel = rewardPanel;
    gm->cashText = cashText;
    gm->navigationPath = pathObj;
    gm->adRewardButton = &rewardButton->gameObject();
    gm->adNotAvailable = notAvailable;
    gm->navPathDraw = pathDraw;
    gm->soundOnTick = &soundOnTick->gameObject();
    gm->soundOffTick = &soundOffTick->gameObject();
}

}  // namespace

void RegisterMainScene(engine::Engine& engine) {
    engine.RegisterScene("MainScene", kMainSceneIndex, BuildMainScene);
}

}  // namespace scenes
