// "JigsawPuzzle": the puzzle mode. Twenty level objects, each a puzzle cut from its own picture by the generator
// when the level is first shown, with its game controller; one shared HUD; the level manager that shows the chosen
// level. Levels (picture, grid, time limit, hint limit) come from scenes/data/puzzle_levels.json, and so do the bundled
// pictures offered by the HUD's "create your own" panel.
#include "scenes/JigsawPuzzleScene.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/io/app/Assets.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/app/SimpleLoadingScript.h"
#include "game/puzzle/game/CameraController.h"
#include "game/puzzle/game/ChoosePuzzleFromList.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/LoadGeneratedPuzzles.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "game/services/AdRectangle.h"
#include "game/services/AdShowingScript.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/OnEnableScript.h"
#include "scenes/CreatePuzzlePanel.h"
#include "scenes/FlowScenes.h"
#include "scenes/GenerationProgressBar.h"
#include "scenes/LevelPuzzle.h"
#include "scenes/PictureDrop.h"
#include "scenes/PlayerPictures.h"
#include "scenes/PuzzleLevels.h"
#include "scenes/SceneData.h"
#include "scenes/StripHint.h"
#include "scenes/TurnHint.h"
#include "scenes/ui/MirrorText.h"
#include "scenes/ui/TutorialHand.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kLevelCount = kPuzzleLevelCount;
constexpr int kMainMenuIndex = 2;
// Pictures are shown this many pixels to a world unit; the camera is fitted to whatever size results.
constexpr int kPixelsPerUnit = 100;
// HUD sizes in reference pixels (720 x 1280): the two bars, and the strip kept free for the top banner ad.
constexpr float kBarHeight = 120;
constexpr float kBannerReserve = 60;
// The row of table tools (gather, edge pieces, the picture) over the bottom bar.
constexpr float kToolsHeight = 64;
// The strip that holds a large puzzle's loose pieces, along the bottom of the table.
constexpr float kTrayHeight = 120;
// How long the Picture button shows the whole picture.
constexpr float kPeekSeconds = 2.5f;

// The start event of each level, "level_start1" to "level_start20".
using LevelStartEvent = void (game::AnalyticsEvents::*)();
constexpr LevelStartEvent kLevelStartEvents[] = {
    &game::AnalyticsEvents::levelEvent1,  &game::AnalyticsEvents::levelEvent2,  &game::AnalyticsEvents::levelEvent3,
    &game::AnalyticsEvents::levelEvent4,  &game::AnalyticsEvents::levelEvent5,  &game::AnalyticsEvents::levelEvent6,
    &game::AnalyticsEvents::levelEvent7,  &game::AnalyticsEvents::levelEvent8,  &game::AnalyticsEvents::levelEvent9,
    &game::AnalyticsEvents::levelEventX,  &game::AnalyticsEvents::levelEvent11, &game::AnalyticsEvents::levelEvent12,
    &game::AnalyticsEvents::levelEvent13, &game::AnalyticsEvents::levelEvent14, &game::AnalyticsEvents::levelEvent15,
    &game::AnalyticsEvents::levelEvent16, &game::AnalyticsEvents::levelEvent17, &game::AnalyticsEvents::levelEvent18,
    &game::AnalyticsEvents::levelEvent19, &game::AnalyticsEvents::levelEvent20};
static_assert(std::size(kLevelStartEvents) == kLevelCount);

// A level's puzzle is named after the level, never "Puzzle_" + picture + grid as a cut of the player's own is
// (those always end in "_<columns>x<rows>"), so the two never share saved keys.
std::string LevelPuzzleName(int index) {
    return "Puzzle_Level_" + std::to_string(index + 1);
}

// Progress saved before levels had names of their own sits under the picture-and-grid name; it moves to the level
// once, and the old keys go, so the saved list no longer offers it as a puzzle of the player's.
void MoveOldLevelProgress(int index, const PuzzleLevel& d) {
    using engine::PlayerPrefs;
    const std::string now = LevelPuzzleName(index);
    const std::string old =
        game::PuzzleGenerator_Runtime::PuzzleName(std::filesystem::path(d.picture).stem().string(), d.columns, d.rows);
    if (PlayerPrefs::HasKey(now) || !PlayerPrefs::HasKey(old)) return;
    for (const char* suffix : {"", "_Positions"})
        if (PlayerPrefs::HasKey(old + suffix))
            PlayerPrefs::SetString(now + suffix, PlayerPrefs::GetString(old + suffix));
    for (const char* suffix : {"_timer", "_elapsedTime"})
        if (PlayerPrefs::HasKey(old + suffix)) PlayerPrefs::SetFloat(now + suffix, PlayerPrefs::GetFloat(old + suffix));
    if (PlayerPrefs::HasKey(old + "_hints")) PlayerPrefs::SetInt(now + "_hints", PlayerPrefs::GetInt(old + "_hints"));
    for (const char* suffix : {"", "_Positions", "_timer", "_elapsedTime", "_hints", "_X", "_Y"})
        PlayerPrefs::DeleteKey(old + suffix);
}

std::shared_ptr<engine::Texture> LoadPicture(const std::string& relative, std::string& error) {
    auto bytes = engine::Assets::Read(relative, error);
    if (!bytes) return nullptr;
    auto decoded = engine::ImageCodec::DecodeAny(
        *bytes, engine::DecodeOptions{game::PuzzleGenerator_Runtime::kLargestPictureSide});
    if (!decoded) {
        error = "assets/" + relative + ": " + decoded.error;
        return nullptr;
    }
    // The picture's name is the stem of the puzzle's name, and so of its saved progress.
    std::string stem = std::filesystem::path(relative).stem().string();
    decoded.texture->name = stem;
    return decoded.texture;
}

template <typename F>
void OnClick(engine::Button* b, F&& f) {
    b->onClick.AddListener(std::forward<F>(f));
}

// The level manager as the HUD reaches it: the HUD is built before the manager, so its buttons hold this slot, which
// the scene fills once the manager exists; it is a weak reference like every other target of the scene's wiring.
using ManagerSlot = std::shared_ptr<engine::Ref<game::GameManagerPuzzle>>;

// Calls an operation of the level being played: the controller the manager chose for this start.
template <typename F>
std::function<void()> OnCurrent(const ManagerSlot& manager, F f) {
    return [manager, f] {
        auto* m = manager->get();
        if (!m || m->currentLevel < 0 || m->currentLevel >= static_cast<int>(m->gameControllerScripts.size())) return;
        if (auto* gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get()) f(*gc);
    };
}

// Calls an operation of the level manager.
std::function<void()> OnManager(const ManagerSlot& manager, void (game::GameManagerPuzzle::*call)()) {
    return [manager, call] {
        if (auto* m = manager->get()) (m->*call)();
    };
}

std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float length) {
    return engine::AudioClip::Create(name, length);
}

struct PuzzleHud {
    engine::Button* hint = nullptr;
    engine::Text* hintCounter = nullptr;
    engine::Text* timer = nullptr;
    engine::Text* piecesLeft = nullptr;
    engine::Text* elapsed = nullptr;
    engine::Toggle* music = nullptr;
    engine::Toggle* sound = nullptr;
    GameObject* pausePanel = nullptr;
    GameObject* winPanel = nullptr;
    GameObject* nextButton = nullptr;
    GameObject* allDone = nullptr;
    GameObject* losePanel = nullptr;
    GameObject* rewardPanel = nullptr;
    GameObject* adPanel = nullptr;
    GameObject* adPanelPause = nullptr;
    GameObject* handPointer = nullptr;
    TutorialHand* tutorialHand = nullptr;
    engine::Text* cashText = nullptr;
    engine::Transform* canvas = nullptr;
    engine::Button* create = nullptr;
    GenerationProgressBar* progressBar = nullptr;
    engine::RectTransform* tableArea = nullptr;
    engine::RectTransform* trayStrip = nullptr;
    ManagerSlot manager = std::make_shared<engine::Ref<game::GameManagerPuzzle>>();
};

// The moving bar of an ad-loading panel: it runs from empty each time the panel shows, while the ad is fetched.
void AddAdLoadingBar(const UiKit& kit, game::OnEnableScript& panel) {
    auto bar = kit.MakeLoadingBar(panel.transform(), {0.5f, 0.5f}, {0, -120}, 56);
    if (auto* rt = bar.back->GetComponent<engine::RectTransform>()) rt->sizeDelta = {460, 36};
    auto* loading = panel.gameObject().AddComponent<game::SimpleLoadingScript>();
    loading->loadingText = bar.text;
    loading->loadingSliderImage = bar.fill;
    engine::Ref<game::SimpleLoadingScript> ref(loading);
    panel.onEnableUE.AddListener([ref] {
        if (auto* l = ref.get()) l->loadingBoolOn();
    });
    panel.onDisableUE.AddListener([ref] {
        if (auto* l = ref.get()) l->loadingShutDown();
    });
}

// Gather the loose pieces, show the edge pieces only (or all again), and a look at the whole picture.
void BuildTableTools(UiKit& kit, engine::Transform& root, const ManagerSlot& manager) {
    using Style = UiKit::Style;
    auto* row = UiKit::Fill("ToolBar", root, {0, 0}, {1, 0}, {0, kBarHeight + kToolsHeight / 2}, {0, kToolsHeight},
                            Palette::kBar);
    row->raycastTarget = false;
    auto& tools = row->transform();
    // three buttons within 600 pixels: they fit the narrowest phone's canvas (about 630 wide at 9:21)
    OnClick(kit.Button("GatherButton", tools, "Gather", {0.5f, 0.5f}, {-205, 0}, {190, 52}, Style::Neutral),
            OnCurrent(manager, [](game::GameController& gc) { gc.GatherLoosePieces(); }));
    auto* edges = kit.Button("EdgesButton", tools, "Edges", {0.5f, 0.5f}, {0, 0}, {190, 52}, Style::Neutral);
    OnClick(edges, [manager, button = engine::Ref<engine::Button>(edges)] {
        OnCurrent(manager, [button](game::GameController& gc) {
            gc.ShowEdgePiecesOnly(!gc.edgePiecesOnly());
            auto* b = button.get();
            auto* label = b ? b->gameObject().GetComponentInChildren<engine::Text>() : nullptr;
            if (label) label->text = gc.edgePiecesOnly() ? "All" : "Edges";
        })();
    });
    OnClick(kit.Button("PictureButton", tools, "Picture", {0.5f, 0.5f}, {205, 0}, {190, 52}, Style::Neutral),
            OnCurrent(manager, [](game::GameController& gc) { gc.PeekPicture(kPeekSeconds); }));
}

using Style = UiKit::Style;
using Icon = UiSprites::Icon;

// The top bar below the banner's strip: home, pause, restart, the countdown, the play time and the pieces left.
void BuildTopBar(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    // The top banner ad takes the first strip of the screen (a short banner is 50 reference pixels high at most):
    // the bar sits below it, so that Pause, Restart and the countdown are never under the ad.
    auto* bar = UiKit::Fill("TopBar", root, {0, 1}, {1, 1}, {0, -kBannerReserve - kBarHeight / 2}, {0, kBarHeight},
                            Palette::kBar);
    bar->raycastTarget = false;  // only its buttons catch the pointer; pieces under the bar stay in reach
    auto& top = bar->transform();
    // Sized for the narrowest phone's canvas (about 630 wide at 9:21): the buttons end at 292, the counts begin
    // after 338.
    OnClick(kit.Button("HomeButton", top, "", {0, 0.5f}, {56, 0}, {88, 84}, Style::Primary, Icon::Home),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.LoadLevel(kMainMenuIndex); }));
    OnClick(kit.Button("PauseButton", top, "", {0, 0.5f}, {152, 0}, {88, 84}, Style::Primary, Icon::Pause),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.Pause(); }));
    OnClick(kit.Button("RestartButton", top, "", {0, 0.5f}, {248, 0}, {88, 84}, Style::Primary, Icon::Restart),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.Restart(); }));
    hud.timer = UiKit::Label("Countdown", top, "", 34, {1, 0.5f}, {1, 0.5f}, {-220, 20}, {140, 50});
    hud.elapsed = UiKit::Label("PlayTime", top, "0:0:00", 28, {1, 0.5f}, {1, 0.5f}, {-220, -25}, {140, 40});
    hud.piecesLeft = UiKit::Label("PiecesLeft", top, "", 30, {1, 0.5f}, {1, 0.5f}, {-80, 0}, {140, 60});
}

// The bottom bar: the hint button with its count, create, and the music and sound toggles.
void BuildBottomBar(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    auto* bottom = UiKit::Fill("BottomBar", root, {0, 0}, {1, 0}, {0, kBarHeight / 2}, {0, kBarHeight}, Palette::kBar);
    bottom->raycastTarget = false;
    auto& bot = bottom->transform();
    hud.hint = kit.Button("HintButton", bot, "Hint", {0.5f, 0.5f}, {0, 0}, {150, 90}, Style::Accent, Icon::Hint);
    // The hints left, on a dark badge at the button's corner. Badge and number are one object under the button:
    // the game controller hides the counter for endless hints and shows or hides its parent, so a badge of its own
    // would be left showing empty.
    auto* counterBadge = kit.Box("HintCounter", hud.hint->transform(), {1, 1}, {1, 1}, {-8, -8}, {48, 40},
                                 Palette::kSurface, UiSprites::Box::Flat);
    counterBadge->raycastTarget = false;
    hud.hintCounter = counterBadge->gameObject().AddComponent<engine::Text>();
    hud.hintCounter->fontSize = Palette::kCaption;
    hud.hintCounter->color = Palette::kPaper;
    hud.create = kit.Button("CreateButton", bot, "Create", {1, 0.5f}, {-96, 0}, {168, 90}, Style::Primary, Icon::Star);
    // A toggle shows its state by its icon and colour: on green, off grey and crossed out.
    auto toggle = [&](const std::string& name, Icon on, Icon off, float x) {
        auto* img = kit.Box(name, bot, {0, 0.5f}, {0, 0.5f}, {x, 0}, {100, 84}, Palette::kSuccess);
        auto* icon =
            kit.IconImage("Icon", img->transform(), on, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {46, 46}, Palette::kPaper);
        auto* t = img->gameObject().AddComponent<engine::Toggle>();
        t->SetIsOnWithoutNotify(true);
        const auto& sprites = kit.sprites();
        t->onValueChanged.AddListener([face = engine::Ref<engine::Image>(img), mark = engine::Ref<engine::Image>(icon),
                                       onSprite = sprites.icon(on), offSprite = sprites.icon(off)](bool isOn) {
            if (auto* f = face.get()) f->color = isOn ? Palette::kSuccess : Palette::kNeutral;
            if (auto* m = mark.get()) m->sprite = isOn ? onSprite : offSprite;
        });
        return t;
    };
    // left of the hint button, which sits in the middle (285..435 of the 720-pixel bar, 239..389 of the narrowest
    // phone's 628)
    hud.music = toggle("MusicToggle", Icon::Music, Icon::Close, 66);
    hud.sound = toggle("SoundToggle", Icon::SoundOn, Icon::SoundOff, 176);
    hud.music->onValueChanged.AddListener(
        [m = hud.manager](bool on) { OnCurrent(m, [on](game::GameController& gc) { gc.SetMusicActive(on); })(); });
    hud.sound->onValueChanged.AddListener(
        [m = hud.manager](bool on) { OnCurrent(m, [on](game::GameController& gc) { gc.SetSoundActive(on); })(); });
}

void BuildTableArea(engine::Transform& root, PuzzleHud& hud) {
    // Where the puzzle and its loose pieces lie: everything between the bars (and the banner's strip).
    const float reservedTop = kBannerReserve + kBarHeight, reservedBottom = kBarHeight + kToolsHeight;
    hud.tableArea = UiKit::Element("TableArea", root, {0, 0}, {1, 1}, {0, (reservedBottom - reservedTop) / 2},
                                   {0, -(reservedTop + reservedBottom)})
                        ->GetComponent<engine::RectTransform>();
    // The strip of a large puzzle's loose pieces along the bottom of the table: the canvas draws over the pieces,
    // so it is only a faint wash with a line along its top.
    auto* strip = UiKit::Fill("PieceTray", hud.tableArea->transform(), {0, 0}, {1, 0}, {0, kTrayHeight / 2},
                              {0, kTrayHeight}, {0, 0, 0, 0.08f});
    strip->raycastTarget = false;
    UiKit::Fill("Edge", strip->transform(), {0, 1}, {1, 1}, {0, -2}, {0, 4}, Palette::kBar)->raycastTarget = false;
    hud.trayStrip = strip->GetComponent<engine::RectTransform>();
    strip->gameObject().SetActive(false);
}

void BuildTutorialHand(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    // The tutorial hand lies under the panels, so that none of them is ever drawn over by it.
    auto* hand = kit.IconImage("HandPointer", root, Icon::Hand, {0, 0}, {0, 0}, {0, 0}, {96, 96}, Palette::kPaper);
    auto* handShadow =
        kit.IconImage("Shadow", hand->transform(), Icon::Hand, {0, 0}, {1, 1}, {4, -4}, {0, 0}, {0, 0, 0, 0.45f});
    handShadow->transform().SetAsFirstSibling();
    kit.Box("Tip", hand->transform(), {0.5f, 0}, {0.5f, 0}, {0, -24}, {230, 44}, Palette::kSurface,
            UiSprites::Box::Flat)
        ->raycastTarget = false;
    UiKit::Label("Label", *hand->transform().Find("Tip"), "Drag a piece", Palette::kCaption, {0, 0}, {1, 1}, {0, 0},
                 {0, 0});
    hud.tutorialHand = hand->gameObject().AddComponent<TutorialHand>();
    hud.handPointer = &hand->gameObject();
    hud.handPointer->SetActive(false);
}

// The pause card.
void BuildPausePanel(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    const Color shade = Palette::kBackdrop;
    hud.pausePanel = kit.Panel("PausePanel", root, shade);
    kit.DialogCard(*hud.pausePanel, {0, 0}, {520, 340}, "Paused", Palette::kTitle);
    OnClick(kit.Button("ResumeButton", hud.pausePanel->transform(), "Resume", {0.5f, 0.5f}, {0, -50}, {300, 96},
                       Style::Success, Icon::Play),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.PauseMiniFunc(); }));
}

void BuildWinPanel(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    const Color shade = Palette::kBackdrop;
    // The win card: the time, the balance, the reward on the collect button, and four ways on in two rows, small
    // enough for a landscape screen's height and a portrait one's width.
    hud.winPanel = kit.Panel("WinPanel", root, shade);
    auto& win = hud.winPanel->transform();
    kit.DialogCard(*hud.winPanel, {0, 40}, {700, 420}, "Well done!", Palette::kTitle);
    auto* time = UiKit::Label("TimeText", win, "", Palette::kBody, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 120}, {300, 56},
                              Palette::kMuted);
    time->gameObject().AddComponent<MirrorText>()->source = hud.elapsed;
    time->gameObject().GetComponent<MirrorText>()->prefix = "Time ";
    hud.cashText = kit.CoinBadge("Coins", win, {0.5f, 0.5f}, {150, 120}, {220, 60});
    auto* collect = kit.Button("CollectButton", win, "Collect +500", {0.5f, 0.5f}, {-170, 10}, {320, 92}, Style::Accent,
                               Icon::Coin);
    auto* next =
        kit.Button("NextButton", win, "Next puzzle", {0.5f, 0.5f}, {170, 10}, {320, 92}, Style::Success, Icon::Play);
    OnClick(collect, [manager = hud.manager, collectRef = engine::Ref<engine::Button>(collect)] {
        if (auto* m = manager->get()) m->coinAddition();
        if (auto* b = collectRef.get()) b->interactable = false;  // the reward is paid once a win
    });
    OnClick(next, OnManager(hud.manager, &game::GameManagerPuzzle::nextFunc));
    hud.nextButton = &next->gameObject();
    // in the Next button's place
    hud.allDone = &UiKit::Label("AllDoneLabel", win, "Every puzzle done!", Palette::kBody, {0.5f, 0.5f}, {0.5f, 0.5f},
                                {170, 10}, {320, 92})
                       ->gameObject();
    hud.allDone->SetActive(false);
    // Not a dead end: the same picture again (its saved pieces cleared first), or back to the menu.
    OnClick(kit.Button("ReplayButton", win, "Play again", {0.5f, 0.5f}, {-170, -100}, {320, 92}, Style::Primary,
                       Icon::Restart),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.RestartPuzzle(); }));
    OnClick(kit.Button("HomeButton", win, "Home", {0.5f, 0.5f}, {170, -100}, {320, 92}, Style::Primary, Icon::Home),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.LoadLevel(kMainMenuIndex); }));
}

// The card of a countdown that ran out.
void BuildLosePanel(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    const Color shade = Palette::kBackdrop;
    hud.losePanel = kit.Panel("LosePanel", root, shade);
    auto& lose = hud.losePanel->transform();
    kit.DialogCard(*hud.losePanel, {0, -10}, {520, 420}, "Time is up", Palette::kTitle);
    OnClick(
        kit.Button("RetryButton", lose, "Try again", {0.5f, 0.5f}, {0, -10}, {320, 92}, Style::Success, Icon::Restart),
        OnCurrent(hud.manager, [](game::GameController& gc) { gc.Restart(); }));
    OnClick(kit.Button("HomeButton", lose, "Home", {0.5f, 0.5f}, {0, -120}, {320, 92}, Style::Primary, Icon::Home),
            OnCurrent(hud.manager, [](game::GameController& gc) { gc.LoadLevel(kMainMenuIndex); }));
}

// The offer of more hints for a video.
void BuildRewardPanel(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    const Color shade = Palette::kBackdrop;
    hud.rewardPanel = kit.Panel("RewardPanelForHint", root, shade);
    auto& reward = hud.rewardPanel->transform();
    kit.DialogCard(*hud.rewardPanel, {0, 0}, {640, 360});
    UiKit::Label("Title", reward, "Watch a video for 2 more hints?", Palette::kHeading, {0.5f, 0.5f}, {0.5f, 0.5f},
                 {0, 70}, {580, 120});
    OnClick(kit.Button("WatchButton", reward, "Watch", {0.5f, 0.5f}, {-140, -90}, {260, 92}, Style::Accent, Icon::Play),
            OnManager(hud.manager, &game::GameManagerPuzzle::gameHintRewardFunc));
    OnClick(kit.Button("CloseButton", reward, "No thanks", {0.5f, 0.5f}, {140, -90}, {260, 92}, Style::Neutral),
            [panel = engine::Ref<GameObject>(hud.rewardPanel)] {
                if (auto* p = panel.get()) p->SetActive(false);
            });
}

void BuildAdPanels(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    // Ad-loading panels: shown, they run an interstitial and hide themselves when it closes.
    auto adPanel = [&](const std::string& name) {
        auto* script = kit.InterstitialPanel(name, root);
        AddAdLoadingBar(kit, *script);
        return &script->gameObject();
    };
    hud.adPanel = adPanel("AdLoadingPanel");
    hud.adPanelPause = adPanel("AdLoadingPanelPause");
    // The pause ad is the pause itself: once it closes the game pauses as the button asked.
    hud.adPanelPause->GetComponent<game::OnEnableScript>()->intAdClosed.AddListener(
        OnCurrent(hud.manager, [](game::GameController& gc) { gc.PauseMiniFunc(); }));
}

void BuildProgressPanel(UiKit& kit, engine::Transform& root, PuzzleHud& hud) {
    const Color shade = Palette::kBackdrop;
    // The bar of a puzzle cut over several frames: its holder stays active so that its component can show the panel.
    GameObject* progressHolder = UiKit::Element("GenerationProgress", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* progressBar = progressHolder->AddComponent<GenerationProgressBar>();
    GameObject* progress = kit.Panel("ProgressPanel", progressHolder->transform(), shade);
    kit.DialogCard(*progress, {0, 30}, {640, 220});
    kit.Box("Track", progress->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {572, 56}, Palette::kBar,
            UiSprites::Box::Flat);
    auto* fill =
        UiKit::Fill("Fill", progress->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 44}, Palette::kAccent);
    fill->imageType = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    progressBar->panel = progress;
    progressBar->fill = fill;
    progressBar->label = UiKit::Label("Label", progress->transform(), "", Palette::kBody, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      {0, 80}, {600, 60});
    hud.progressBar = progressBar;
}

// The HUD over the table: the bars, the table's area, the tutorial hand under the panels, then the panels.
PuzzleHud BuildHud(UiKit& kit) {
    PuzzleHud hud;
    auto* canvas = kit.Canvas("Canvas");
    auto& root = canvas->transform();
    BuildTopBar(kit, root, hud);
    BuildBottomBar(kit, root, hud);
    BuildTableTools(kit, root, hud.manager);
    BuildTableArea(root, hud);
    BuildTutorialHand(kit, root, hud);
    BuildPausePanel(kit, root, hud);
    BuildWinPanel(kit, root, hud);
    BuildLosePanel(kit, root, hud);
    BuildRewardPanel(kit, root, hud);
    BuildAdPanels(kit, root, hud);
    BuildProgressPanel(kit, root, hud);
    hud.canvas = &root;
    return hud;
}

// The "create your own" panel behind the HUD's Create button: bundled pictures, a location typed in its field,
// rows and columns sliders, Generate, and the list of generated puzzles with saved progress.
void BuildCreatePanel(UiKit& kit, const PuzzleHud& hud, const std::vector<std::shared_ptr<engine::Texture>>& pictures) {
    using Style = UiKit::Style;
    const Color grey = Palette::kNeutral;
    GameObject* panelGo = kit.Panel("CreatePanel", *hud.canvas, {0.05f, 0.07f, 0.12f, 0.97f});
    auto& panel = panelGo->transform();
    auto* create = panelGo->AddComponent<CreatePuzzlePanel>();
    create->pictures = pictures;
    // One column that fits a landscape screen's height and a portrait one's width, below the banner's strip: 600
    // pixels wide, within the narrowest phone's canvas (about 630 at 9:21).
    UiKit::Label("Title", panel, "Create your own", Palette::kHeading, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 250}, {600, 50});

    const float step = 150;
    const float left = -step * (static_cast<float>(pictures.size()) - 1) / 2;
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto* b = kit.Button("Picture_" + pictures[i]->name, panel, "", {0.5f, 0.5f},
                             {left + step * static_cast<float>(i), 165}, {140, 90}, Style::Neutral);
        const auto& t = *pictures[i];
        auto* face = b->GetComponent<engine::Image>();
        face->sprite =
            engine::Sprite::Create(pictures[i], {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())});
        face->imageType = engine::ImageType::Simple;
        face->color = engine::Color::white();
        // the name on a dark strip, readable over any picture
        auto* strip = UiKit::Fill("NameStrip", b->transform(), {0, 0}, {1, 0}, {0, 15}, {0, 30}, Palette::kBar);
        strip->raycastTarget = false;
        UiKit::Label("Label", strip->transform(), pictures[i]->name, Palette::kCaption - 4, {0, 0}, {1, 1}, {0, 0},
                     {-6, 0});
        OnClick(b, [c = engine::Ref<CreatePuzzlePanel>(create), i] {
            if (c) c->ChoosePicture(static_cast<int>(i));
        });
    }
    {
        // the address field: what is typed is the location; while it is empty its placeholder names the chosen
        // picture
        auto* back =
            UiKit::Fill("AddressField", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 97}, {600, 40}, {0, 0, 0, 0.45f});
        auto* field = back->gameObject().AddComponent<engine::TextField>();
        field->characterLimit = 2048;
        auto* typed = UiKit::Label("Text", back->transform(), "", Palette::kCaption, {0, 0}, {0, 1}, {0, 0}, {0, 0});
        typed->alignment = engine::TextAnchor::MiddleLeft;
        field->textComponent = typed;
        auto* hint = UiKit::Label("Source", back->transform(), "", Palette::kCaption, {0, 0}, {1, 1}, {0, 0},
                                  {-2 * field->padding, 0});
        hint->alignment = engine::TextAnchor::MiddleLeft;
        hint->color.a *= 0.6f;
        field->placeholder = hint;
        create->sourceLabel = hint;
        create->addressField = field;
        field->onValueChanged.AddListener([c = engine::Ref<CreatePuzzlePanel>(create)](std::string text) {
            if (c) c->SetAddress(text);
        });
        field->onSubmit.AddListener([c = engine::Ref<CreatePuzzlePanel>(create)](std::string text) {
            if (!c) return;
            c->SetAddress(text);
            c->Generate();
        });
    }

    // Front end and saved list live outside the panel: they must run while it is hidden.
    auto* frontGo = engine::GameObject::Create("PuzzleCreation");
    auto* generation = frontGo->AddComponent<game::RuntimeGeneration>();
    create->generation = generation;
    auto slider = [&](const std::string& name, const std::string& caption, float y, engine::Ref<engine::Text>& label) {
        UiKit::Label(name + "Caption", panel, caption, Palette::kCaption + 4, {0.5f, 0.5f}, {0.5f, 0.5f}, {-232, y},
                     {136, 40});
        auto* bar = UiKit::Fill(name + "Slider", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, y}, {340, 30}, grey);
        auto* s = bar->gameObject().AddComponent<engine::Slider>();
        s->minValue = 2;
        s->maxValue = 35;
        s->wholeNumbers = true;
        s->SetValueWithoutNotify(4);
        label = UiKit::Label(name + "Value", panel, "4", Palette::kCaption + 4, {0.5f, 0.5f}, {0.5f, 0.5f}, {242, y},
                             {80, 40});
        return s;
    };
    auto* rows = slider("Rows", "Rows", 55, generation->rows);
    auto* cols = slider("Columns", "Columns", 15, generation->cols);
    // The huge puzzle's side: past the sliders' 35, up to 100 x 100 pieces.
    engine::Ref<engine::Text> hugeLabel;
    auto* huge = slider("Huge", "Huge", -55, hugeLabel);
    huge->minValue = 36;
    huge->maxValue = static_cast<float>(game::PuzzleGenerator_Runtime::kHugeGrid);
    huge->SetValueWithoutNotify(huge->maxValue);
    hugeLabel->text = std::to_string(game::PuzzleGenerator_Runtime::kHugeGrid);
    huge->onValueChanged.AddListener([hugeLabel](float v) {
        if (auto* t = hugeLabel.get()) t->text = std::to_string(static_cast<int>(v));
    });
    create->hugeSlider = huge;
    create->progressBar = hud.progressBar;
    create->rowsSlider = rows;
    create->colsSlider = cols;
    // Under the sliders: how far they go when the screen is too small for the generator's 35 (a little wider than
    // the column: the longest note, two-digit counts, just fits the narrowest phone in one line).
    create->gridLimitLabel = UiKit::Label("GridLimitNote", panel, "", Palette::kCaption - 4, {0.5f, 0.5f}, {0.5f, 0.5f},
                                          {0, -20}, {620, 26});
    create->gridLimitLabel->gameObject().SetActive(false);
    // Each slider's limit follows the other's value (the fit of the table reads both).
    rows->onValueChanged.AddListener(
        [g = engine::Ref<game::RuntimeGeneration>(generation), c = engine::Ref<CreatePuzzlePanel>(create)](float v) {
            if (g) g->SetRows(v);
            if (c) c->ApplyGridLimits();
        });
    cols->onValueChanged.AddListener(
        [g = engine::Ref<game::RuntimeGeneration>(generation), c = engine::Ref<CreatePuzzlePanel>(create)](float v) {
            if (g) g->SetCols(v);
            if (c) c->ApplyGridLimits();
        });
    OnClick(kit.Button("GenerateButton", panel, "Generate", {0.5f, 0.5f}, {-205, -115}, {190, 64}, Style::Success),
            [c = engine::Ref<CreatePuzzlePanel>(create)] {
                if (c) c->Generate();
            });
    OnClick(kit.Button("HugeButton", panel, "Huge puzzle", {0.5f, 0.5f}, {0, -115}, {190, 64}, Style::Success),
            [c = engine::Ref<CreatePuzzlePanel>(create)] {
                if (c) c->GenerateHuge();
            });
    OnClick(kit.Button("CloseButton", panel, "Close", {0.5f, 0.5f}, {205, -115}, {190, 64}, Style::Neutral,
                       UiSprites::Icon::Close),
            [c = engine::Ref<CreatePuzzlePanel>(create)] {
                if (c) c->Close();
            });

    UiKit::Label("SavedCaption", panel, "Saved puzzles", Palette::kCaption + 4, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -165},
                 {600, 26});
    // The list takes the rest of the panel's height below its caption, down to the screen's foot: a landscape
    // screen leaves it about 170 pixels, three entries; a portrait one room for eight.
    constexpr float kListTop = -180, kListFoot = 10;
    const Color listBack{0, 0, 0, 0.3f};
    auto* scrollImg = UiKit::Fill("SavedList", panel, {0.5f, 0}, {0.5f, 0.5f}, {0, (kListFoot + kListTop) / 2},
                                  {600, kListTop - kListFoot}, listBack);
    auto* scroll = scrollImg->gameObject().AddComponent<engine::ScrollRect>();
    scroll->content = UiKit::Element("Content", scrollImg->transform(), {0, 1}, {1, 1}, {0, 0}, {0, 0});
    // An active template under a hidden holder: its copies are shown as soon as they join the list.
    GameObject* holder = UiKit::Element("Templates", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    holder->SetActive(false);
    // The list stacks its entries one height apart from 1.1 heights below its top: with the pivot at the foot
    // the first starts a tenth of a height down and the rest follow without a gap.
    constexpr float kEntryHeight = 52, kEntryWidth = 564;
    auto* entry = kit.Button("SavedEntry", holder->transform(), "", {0.5f, 1}, {0, 0}, {kEntryWidth, kEntryHeight},
                             Style::Primary);
    {
        entry->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0};
        // each entry shows its picture at the left, about as wide as a picture of 4:3 at the entry's height (the
        // whole picture is squeezed into it), and its name on a dark strip beside it
        auto* face = entry->GetComponent<engine::Image>();
        face->imageType = engine::ImageType::Simple;
        face->color = engine::Color::white();
        const float pictureShare = kEntryHeight * 4 / 3 / kEntryWidth;
        auto* strip =
            UiKit::Fill("NameStrip", entry->transform(), {pictureShare, 0}, {1, 1}, {0, 0}, {0, 0}, Palette::kBar);
        strip->raycastTarget = false;
        strip->transform().SetAsFirstSibling();
        // a line of the list's own dark along each entry's foot keeps neighbours apart
        UiKit::Fill("Divider", entry->transform(), {0, 0}, {1, 0}, {0, 2}, {0, 4}, {0.035f, 0.05f, 0.085f, 1})
            ->raycastTarget = false;
        auto* label = entry->transform().Find("Label")->gameObject().GetComponent<engine::RectTransform>();
        label->SetAnchors({pictureShare, 0}, {1, 1});
        label->anchoredPosition = {0, 0};
        label->sizeDelta = {-12, 0};
    }

    auto* saved = frontGo->AddComponent<game::LoadGeneratedPuzzles>();
    // Huge puzzles are listed as well (the limits are exclusive).
    saved->maxPuzzleSize = {game::PuzzleGenerator_Runtime::kHugeGrid + 1, game::PuzzleGenerator_Runtime::kHugeGrid + 1};
    saved->generationUI = panelGo;
    saved->generationProcessor = generation;
    saved->buttonTemplate = &entry->gameObject();
    saved->scroll = scroll;
    for (const auto& p : pictures) {
        auto sprite =
            engine::Sprite::Create(p, {0, 0, static_cast<float>(p->width()), static_cast<float>(p->height())});
        sprite->name = p->name;
        saved->sourceImages.push_back(sprite);
    }
    // The player's own pictures after the bundled ones, each shown by its small copy until it is cut again.
    for (const auto& kept : PlayerPictures::Entries())
        if (auto small = PlayerPictures::Thumbnail(kept)) {
            auto sprite = engine::Sprite::Create(
                small, {0, 0, static_cast<float>(small->width()), static_cast<float>(small->height())});
            sprite->name = kept.name;
            saved->sourceImages.push_back(sprite);
        }
    create->savedPuzzles = saved;
    // Switched to by the list's entries, not at the scene's start: it waits switched off.
    auto* chooser = frontGo->AddComponent<game::ChoosePuzzleFromList>();
    chooser->SetEnabled(false);
    create->chooser = chooser;
    // Outside the panel, which closes when a cut starts: the notice must outlive it.
    create->badPictureNotice = kit.Notice("BadPictureNotice", *hud.canvas, "That is not a picture the game can open");
    frontGo->AddComponent<PictureDrop>()->panel = create;

    OnClick(hud.create, [c = engine::Ref<CreatePuzzlePanel>(create)] {
        if (c) c->Open();
    });
}

// How to turn a piece, in one line under the top bar, on the first level whose pieces come turned.
void BuildTurnHint(const PuzzleHud& hud, const std::vector<PuzzleLevel>& levels) {
    GameObject* holder = UiKit::Element("TurnHint", *hud.canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* hint = holder->AddComponent<TurnHint>();
    // a dark strip across the top of the table, so the line reads over the pieces
    auto* strip = UiKit::Fill("Line", holder->transform(), {0, 1}, {1, 1}, {0, -kBannerReserve - kBarHeight - 24},
                              {0, 48}, Palette::kBar);
    strip->raycastTarget = false;
    UiKit::Label("Text", strip->transform(), "Turn a piece: double tap, right click or R", Palette::kCaption, {0, 0},
                 {1, 1}, {0, 0}, {0, 0}, Palette::kPaper)
        ->raycastTarget = false;
    auto* line = strip;
    line->gameObject().SetActive(false);
    hint->line = &line->gameObject();
    holder->transform().SetSiblingIndex(hud.tableArea->transform().GetSiblingIndex() + 1);
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].turnedPieces) {
            hint->firstTurnedLevel = static_cast<int>(i);
            break;
        }
}

// How to take a piece out of the strip and put one back, in one line just above the strip, the first time it shows:
// in a row of its own that the picture is fitted clear of until the player has used the strip.
GameObject* BuildStripHint(const PuzzleHud& hud) {
    GameObject* holder = UiKit::Element("StripHint", *hud.canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* hint = holder->AddComponent<StripHint>();
    constexpr float kRow = 40;
    const Vector2 at{0, kBarHeight + kToolsHeight + kTrayHeight + kRow / 2};
    GameObject* room = UiKit::Element("Room", holder->transform(), {0, 0}, {1, 0}, at, {0, kRow});
    room->SetActive(engine::PlayerPrefs::GetInt(StripHint::kKey) == 0);
    hint->room = room;
    auto* strip = UiKit::Fill("Line", holder->transform(), {0, 0}, {1, 0}, at, {0, kRow}, Palette::kBar);
    strip->raycastTarget = false;
    auto* text =
        UiKit::Label("Text", strip->transform(), "Swipe a piece up out of the strip; drop one on it to put it back",
                     Palette::kCaption, {0, 0}, {1, 1}, {0, 0}, {-16, 0}, Palette::kPaper);
    text->raycastTarget = false;
    // the narrowest phones take it a step down the type scale rather than cut it off
    hint->label = text;
    hint->fontSizes = {Palette::kCaption, Palette::kCaption - 4};
    strip->gameObject().SetActive(false);
    hint->line = &strip->gameObject();
    // Over the table, under every panel: a pause or the create panel covers it.
    holder->transform().SetSiblingIndex(hud.tableArea->transform().GetSiblingIndex() + 1);
    return room;
}

// Lays out level i's objects; its picture is cut when the level is first shown (LevelPuzzle).
game::GameController* BuildLevel(int index, const PuzzleLevel& d, const std::shared_ptr<engine::Texture>& picture,
                                 const std::shared_ptr<engine::Texture>& tab, engine::Camera* camera,
                                 const PuzzleHud& hud, GameObject* trayNote) {
    GameObject* level = engine::GameObject::Create("Level_" + std::to_string(index));
    level->SetActive(false);  // the level manager shows the chosen one

    auto* generator = level->AddComponent<game::PuzzleGenerator_Runtime>();
    generator->subElement = tab;
    generator->cols = d.columns;
    generator->rows = d.rows;
    generator->anchoring = game::PuzzleAnchor::Center;
    generator->pixelsPerUnit = kPixelsPerUnit;
    generator->useShadows = true;
    // Where the loose pieces wait (above and below the picture, or beside it) is fitted to the screen when the level
    // starts (GameController::FitTable).
    // The same shapes at every start, so that saved pieces come back as they were left; the level's own name keeps
    // its progress apart from the puzzles a player cuts from the same picture.
    generator->seedFromName = true;
    generator->rememberGridSize = false;
    // Cut when the level is first shown; before the controller, which wants its puzzle when it is switched on.
    auto* cut = level->AddComponent<LevelPuzzle>();
    cut->picture = picture;
    cut->pictureFile = d.picture;
    cut->puzzleName = LevelPuzzleName(index);
    cut->generator = generator;
    cut->turnedPieces = d.turnedPieces;
    auto* tray = level->AddComponent<game::PieceTray>();
    tray->strip = hud.trayStrip;
    auto* gc = level->AddComponent<game::GameController>();
    cut->gameController = gc;
    gc->tray = tray;
    gc->trayNote = trayNote->GetComponent<engine::RectTransform>();

    gc->gameCamera = camera;
    gc->tableArea = hud.tableArea;
    gc->pauseUI = hud.pausePanel;
    gc->winUI = hud.winPanel;
    gc->loseUI = hud.losePanel;
    gc->hintCounterUI = hud.hintCounter;
    gc->timerCounterUI = hud.timer;
    gc->piecesLeftUI = hud.piecesLeft;
    gc->elapsedTimeUI = hud.elapsed;
    gc->musicToggleUI = hud.music;
    gc->soundToggleUI = hud.sound;
    gc->musicMain = Clip("music_loop", 8.0f);
    gc->musicWin = Clip("win", 2.0f);
    gc->musicLose = Clip("lose", 2.0f);
    gc->soundGrab = Clip("pickup", 0.2f);
    gc->soundDrop = Clip("tick", 0.2f);
    gc->soundAssemble = Clip("snap", 0.3f);
    gc->timer = d.timeLimit;
    gc->hintLimit = d.hintLimit;
    return gc;
}

}  // namespace

void BuildJigsawPuzzleScene() {
    std::string error;
    auto levels = LoadPuzzleLevels(error);
    auto tab = levels ? LoadPicture("puzzle/tab.png", error) : nullptr;
    // Every picture before any object, so that a bad file leaves no half-built scene.
    std::vector<std::shared_ptr<engine::Texture>> pictures;
    for (size_t i = 0; tab && i < levels->size(); ++i) {
        auto picture = LoadPicture((*levels)[i].picture, error);
        if (!picture) break;
        pictures.push_back(std::move(picture));
    }
    if (!levels || !tab || pictures.size() != levels->size()) {
        engine::Debug::LogError(error + " (the \"JigsawPuzzle\" scene was not built)");
        return;
    }
    EnsureRunObjects();
    engine::GameObject::Create("AdShowing")->AddComponent<game::AdShowingScript>();

    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    // Loose pieces stack toward the viewer a thousandth apart by id, and the strip and a carried piece lie nearer
    // still: 10 units at 10,000 pieces. An orthographic view looks the same from any distance, so the camera
    // stands far enough back to keep the largest puzzle the create panel makes in front of it.
    camGo->transform().SetPosition({0, 0, -100});
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 6;
    camera->backgroundColor = {0.93f, 0.9f, 0.84f, 1};
    camGo->AddComponent<game::CameraController>()->controlledCamera = camera;

    UiKit kit;
    PuzzleHud hud = BuildHud(kit);
    // The create panel is optional: a bad list or picture is reported and the panel offers what it could load.
    std::vector<std::shared_ptr<engine::Texture>> createPictures;
    std::string createError;
    for (const auto& name : LoadCreatePictures(createError)) {
        auto picture = LoadPicture(name, createError);
        if (!picture) break;
        createPictures.push_back(std::move(picture));
    }
    if (!createError.empty()) {
        engine::Debug::LogError(createError + " (the create panel offers locations only)");
        createPictures.clear();
    }
    BuildCreatePanel(kit, hud, createPictures);

    BuildTurnHint(hud, *levels);
    GameObject* stripHintRoom = BuildStripHint(hud);

    auto* managerGo = engine::GameObject::Create("GameManagerPuzzle");
    auto* adGo = engine::GameObject::Create("RectangleAd");
    auto* rectangle = adGo->AddComponent<game::AdRectangle>();
    auto* cashSound = managerGo->AddComponent<engine::AudioSource>();
    cashSound->clip = Clip("coin", 0.5f);

    auto* analytics = managerGo->AddComponent<game::AnalyticsEvents>();
    std::vector<game::GameController*> controllers;
    for (int i = 0; i < kLevelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        MoveOldLevelProgress(i, (*levels)[k]);
        controllers.push_back(BuildLevel(i, (*levels)[k], pictures[k], tab, camera, hud, stripHintRoom));
        controllers.back()->GetComponent<LevelPuzzle>()->shown.AddListener(
            [a = engine::Ref<game::AnalyticsEvents>(analytics), start = kLevelStartEvents[k]] {
                if (auto* events = a.get()) (events->*start)();
            });
    }

    auto* manager = managerGo->AddComponent<game::GameManagerPuzzle>();
    *hud.manager = manager;
    for (auto* gc : controllers) {
        manager->levels.emplace_back(&gc->gameObject());
        manager->gameControllerScripts.emplace_back(gc);
    }
    manager->cashCollectSound = cashSound;
    manager->adLoadingPanel = hud.adPanel;
    manager->adLoadingPanelPause = hud.adPanelPause;
    manager->cashText = hud.cashText;
    manager->adRectangle = rectangle;
    manager->hintButton = hud.hint;
    manager->rewardPanelForHint = hud.rewardPanel;
    manager->handPointer = hud.handPointer;
    manager->winPanel = hud.winPanel;
    manager->nextButton = hud.nextButton;
    manager->allDoneLabel = hud.allDone;
    for (const char* name : {"ParticlesLeft", "ParticlesRight"}) {
        auto* p = engine::GameObject::Create(name);
        p->transform().SetPosition({name[9] == 'L' ? -3.0f : 3.0f, -4, -1});
        auto* ps = p->AddComponent<engine::ParticleSystem>();
        ps->startColor = {1, 0.8f, 0.2f, 1};
        manager->startingParticles.emplace_back(ps);
    }
}

}  // namespace scenes
