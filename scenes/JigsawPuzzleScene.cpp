// "JigsawPuzzle": the puzzle mode. Twenty level objects, each a puzzle cut from its own picture by the generator
// when the level is first shown, with its game controller; one shared HUD; the level manager that shows the chosen level.
// Levels (picture, grid, time limit, hint limit) come from scenes/data/puzzle_levels.json, and so do the bundled
// pictures offered by the HUD's "create your own" panel.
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
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/puzzle/game/CameraController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/game/LoadGeneratedPuzzles.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "game/services/AdRectangle.h"
#include "game/services/AdShowingScript.h"
#include "game/services/OnEnableScript.h"
#include "scenes/CreatePuzzlePanel.h"
#include "scenes/FlowScenes.h"
#include "scenes/GenerationProgressBar.h"
#include "scenes/JigsawPuzzleScene.h"
#include "scenes/LevelPuzzle.h"
#include "scenes/SceneData.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kLevelsFile = "puzzle_levels.json";
constexpr int kLevelCount = 20;
constexpr int kMainMenuIndex = 2;
// Pictures are shown this many pixels to a world unit; the camera is fitted to whatever size results.
constexpr int kPixelsPerUnit = 100;
// The panel has room for one row of picture buttons.
constexpr size_t kMaxCreatePictures = 4;
// HUD sizes in reference pixels (720 x 1280): the two bars, and the strip kept free for the top banner ad.
constexpr float kBarHeight = 120;
constexpr float kBannerReserve = 60;

struct LevelData {
    std::string picture;
    int columns = 0, rows = 0;
    float timeLimit = 0;
    int hintLimit = -1;
};

// Every level of the file, or nothing and `error` naming the file, the place and what was expected.
std::optional<std::vector<LevelData>> ReadLevels(std::string& error) {
    auto json = ReadDataFile(kLevelsFile, error);
    if (!json) return std::nullopt;
    const std::string label = DataFileLabel(kLevelsFile);
    if (!json->is_object() || !json->contains("levels") || !(*json)["levels"].is_array()) {
        error = label + ": expected an object with an array \"levels\"";
        return std::nullopt;
    }
    const auto& list = (*json)["levels"];
    if (list.size() != kLevelCount) {
        error = label + ": \"levels\" has " + std::to_string(list.size()) + " entries; expected " +
                std::to_string(kLevelCount);
        return std::nullopt;
    }
    std::vector<LevelData> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string place = label + ": levels[" + std::to_string(i) + "]";
        auto intIn = [&](const char* key, int lo, int hi, int& v) {
            if (!e.contains(key) || !e[key].is_number_integer() || e[key].get<int64_t>() < lo ||
                e[key].get<int64_t>() > hi) {
                error = place + "." + key + ": expected a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi);
                return false;
            }
            v = e[key].get<int>();
            return true;
        };
        if (!e.is_object()) {
            error = place + ": expected an object";
            return std::nullopt;
        }
        LevelData d;
        if (!e.contains("picture") || !e["picture"].is_string() || e["picture"].get<std::string>().empty()) {
            error = place + ".picture: expected the name of a picture under assets/";
            return std::nullopt;
        }
        d.picture = e["picture"].get<std::string>();
        int timeLimit = 0;
        if (!intIn("columns", 2, 35, d.columns) || !intIn("rows", 2, 35, d.rows) ||
            !intIn("timeLimit", 0, 24 * 3600, timeLimit) || !intIn("hintLimit", -1, 1000, d.hintLimit))
            return std::nullopt;
        d.timeLimit = static_cast<float>(timeLimit);
        out.push_back(d);
    }
    return out;
}

// The bundled pictures the create panel offers: "createPictures" of the levels file, names under assets/. Nothing
// and `error` set when the list is missing or malformed; the panel then offers locations only.
std::vector<std::string> ReadCreatePictures(std::string& error) {
    auto json = ReadDataFile(kLevelsFile, error);
    if (!json) return {};
    const std::string place = DataFileLabel(kLevelsFile) + ": createPictures";
    if (!json->is_object() || !json->contains("createPictures") || !(*json)["createPictures"].is_array()) {
        error = place + ": expected an array of picture names under assets/";
        return {};
    }
    const auto& list = (*json)["createPictures"];
    if (list.size() > kMaxCreatePictures) {
        error = place + ": has " + std::to_string(list.size()) + " entries; expected at most " +
                std::to_string(kMaxCreatePictures);
        return {};
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            error = place + "[" + std::to_string(i) + "]: expected the name of a picture under assets/";
            return {};
        }
        out.push_back(list[i].get<std::string>());
    }
    return out;
}

// A level's puzzle is named after the level, never "Puzzle_" + picture + grid as a cut of the player's own is
// (those always end in "_<columns>x<rows>"), so the two never share saved keys.
std::string LevelPuzzleName(int index) {
    return "Puzzle_Level_" + std::to_string(index + 1);
}

// Progress saved before levels had names of their own sits under the picture-and-grid name; it moves to the level
// once, and the old keys go, so the saved list no longer offers it as a puzzle of the player's.
void MoveOldLevelProgress(int index, const LevelData& d) {
    using engine::PlayerPrefs;
    const std::string now = LevelPuzzleName(index);
    const std::string old = game::PuzzleGenerator_Runtime::PuzzleName(
        std::filesystem::path(d.picture).stem().string(), d.columns, d.rows);
    if (PlayerPrefs::HasKey(now) || !PlayerPrefs::HasKey(old)) return;
    for (const char* suffix : {"", "_Positions"})
        if (PlayerPrefs::HasKey(old + suffix)) PlayerPrefs::SetString(now + suffix, PlayerPrefs::GetString(old + suffix));
    for (const char* suffix : {"_timer", "_elapsedTime"})
        if (PlayerPrefs::HasKey(old + suffix)) PlayerPrefs::SetFloat(now + suffix, PlayerPrefs::GetFloat(old + suffix));
    if (PlayerPrefs::HasKey(old + "_hints")) PlayerPrefs::SetInt(now + "_hints", PlayerPrefs::GetInt(old + "_hints"));
    for (const char* suffix : {"", "_Positions", "_timer", "_elapsedTime", "_hints", "_X", "_Y"})
        PlayerPrefs::DeleteKey(old + suffix);
}

std::shared_ptr<engine::Texture> LoadPicture(const std::string& relative, std::string& error) {
    auto bytes = engine::Assets::Read(relative, error);
    if (!bytes) return nullptr;
    auto decoded =
        engine::ImageCodec::DecodeAny(*bytes, engine::DecodeOptions{game::PuzzleGenerator_Runtime::kLargestPictureSide});
    if (!decoded) {
        error = "assets/" + relative + ": " + decoded.error;
        return nullptr;
    }
    // The picture's name is the stem of the puzzle's name, and so of its saved progress.
    std::string stem = std::filesystem::path(relative).stem().string();
    decoded.texture->name = stem;
    return decoded.texture;
}

engine::Button* UiButton(const std::string& name, engine::Transform& parent, const std::string& label, Vector2 anchor,
                         Vector2 position, Vector2 size, Color color) {
    auto* img = UiImage(name, parent, anchor, anchor, position, size);
    img->color = color;
    auto* button = img->gameObject().AddComponent<engine::Button>();
    UiText("Label", img->transform(), label, 30, {0, 0}, {1, 1}, {0, 0}, {0, 0})->raycastTarget = false;
    return button;
}

GameObject* UiPanel(const std::string& name, engine::Transform& parent, Color color) {
    auto* img = UiImage(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    img->color = color;
    img->gameObject().SetActive(false);
    return &img->gameObject();
}

template <typename F>
void OnClick(engine::Button* b, F&& f) {
    b->onClick.AddListener(std::forward<F>(f));
}

// Calls an operation of the level being played: the controller the manager chose for this start.
template <typename F>
std::function<void()> OnCurrent(F f) {
    return [f] {
        auto* m = game::GameManagerPuzzle::Instance();
        if (!m || m->currentLevel < 0 || m->currentLevel >= static_cast<int>(m->gameControllerScripts.size())) return;
        if (auto* gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get()) f(*gc);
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
    engine::Text* cashText = nullptr;
    engine::Transform* canvas = nullptr;
    engine::Button* create = nullptr;
    GenerationProgressBar* progressBar = nullptr;
    engine::RectTransform* tableArea = nullptr;
};

PuzzleHud BuildHud() {
    PuzzleHud hud;
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>()->Stretch();
    canvas->AddComponent<engine::Canvas>()->referenceResolution = {720, 1280};
    auto& root = canvas->transform();
    const Color blue{0.25f, 0.45f, 0.85f, 1}, green{0.3f, 0.7f, 0.35f, 1}, orange{0.95f, 0.6f, 0.2f, 1},
        shade{0, 0, 0, 0.75f};

    // The top banner ad takes the first strip of the screen (a short banner is 50 reference pixels high at most):
    // the bar sits below it, so that Pause, Restart and the countdown are never under the ad.
    auto* bar = UiImage("TopBar", root, {0, 1}, {1, 1}, {0, -kBannerReserve - kBarHeight / 2}, {0, kBarHeight});
    bar->color = {0.1f, 0.12f, 0.2f, 0.85f};
    bar->raycastTarget = false;  // only its buttons catch the pointer; pieces under the bar stay in reach
    auto& top = bar->transform();
    OnClick(UiButton("HomeButton", top, "Home", {0, 0.5f}, {70, 0}, {120, 80}, blue),
            OnCurrent([](game::GameController& gc) { gc.LoadLevel(kMainMenuIndex); }));
    OnClick(UiButton("PauseButton", top, "Pause", {0, 0.5f}, {200, 0}, {120, 80}, blue),
            OnCurrent([](game::GameController& gc) { gc.Pause(); }));
    OnClick(UiButton("RestartButton", top, "Restart", {0, 0.5f}, {330, 0}, {120, 80}, blue),
            OnCurrent([](game::GameController& gc) { gc.Restart(); }));
    hud.timer = UiText("Countdown", top, "", 34, {1, 0.5f}, {1, 0.5f}, {-250, 20}, {160, 50});
    hud.elapsed = UiText("PlayTime", top, "0:0:00", 28, {1, 0.5f}, {1, 0.5f}, {-250, -25}, {160, 40});
    hud.piecesLeft = UiText("PiecesLeft", top, "", 30, {1, 0.5f}, {1, 0.5f}, {-90, 0}, {160, 60});

    auto* bottom = UiImage("BottomBar", root, {0, 0}, {1, 0}, {0, kBarHeight / 2}, {0, kBarHeight});
    bottom->color = {0.1f, 0.12f, 0.2f, 0.85f};
    bottom->raycastTarget = false;
    auto& bot = bottom->transform();
    hud.hint = UiButton("HintButton", bot, "Hint", {0.5f, 0.5f}, {0, 0}, {160, 90}, orange);
    hud.hintCounter = UiText("HintCounter", hud.hint->transform(), "", 28, {1, 1}, {1, 1}, {-5, -5}, {50, 40});
    hud.create = UiButton("CreateButton", bot, "Create", {1, 0.5f}, {-100, 0}, {160, 90}, blue);
    auto toggle = [&](const std::string& name, const std::string& label, float x) {
        auto* img = UiImage(name, bot, {0, 0.5f}, {0, 0.5f}, {x, 0}, {120, 80});
        img->color = green;
        UiText("Label", img->transform(), label, 28, {0, 0}, {1, 1}, {0, 0}, {0, 0})->raycastTarget = false;
        auto* t = img->gameObject().AddComponent<engine::Toggle>();
        t->SetIsOnWithoutNotify(true);
        return t;
    };
    // left of the hint button, which sits in the middle (280..440 of the 720-pixel bar)
    hud.music = toggle("MusicToggle", "Music", 80);
    hud.sound = toggle("SoundToggle", "Sound", 210);
    hud.music->onValueChanged.AddListener(
        [](bool on) { OnCurrent([on](game::GameController& gc) { gc.SetMusicActive(on); })(); });
    hud.sound->onValueChanged.AddListener(
        [](bool on) { OnCurrent([on](game::GameController& gc) { gc.SetSoundActive(on); })(); });

    // Where the puzzle and its loose pieces lie: everything between the bars (and the banner's strip).
    const float reservedTop = kBannerReserve + kBarHeight, reservedBottom = kBarHeight;
    hud.tableArea = UiElement("TableArea", root, {0, 0}, {1, 1}, {0, (reservedBottom - reservedTop) / 2},
                              {0, -(reservedTop + reservedBottom)})
                        ->GetComponent<engine::RectTransform>();

    hud.pausePanel = UiPanel("PausePanel", root, shade);
    UiText("Title", hud.pausePanel->transform(), "Paused", 64, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {600, 100});
    OnClick(UiButton("ResumeButton", hud.pausePanel->transform(), "Resume", {0.5f, 0.5f}, {0, 0}, {300, 100}, green),
            OnCurrent([](game::GameController& gc) { gc.PauseMiniFunc(); }));

    hud.winPanel = UiPanel("WinPanel", root, shade);
    auto& win = hud.winPanel->transform();
    UiText("Title", win, "Well done!", 72, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {600, 120});
    hud.cashText = UiText("CashText", win, "0", 56, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 150}, {400, 90});
    auto* collect = UiButton("CollectButton", win, "Collect +500", {0.5f, 0.5f}, {0, 0}, {360, 100}, orange);
    auto* next = UiButton("NextButton", win, "Next puzzle", {0.5f, 0.5f}, {0, -140}, {360, 100}, green);
    OnClick(collect, [collectRef = engine::Ref<engine::Button>(collect)] {
        if (auto* m = game::GameManagerPuzzle::Instance()) m->coinAddition();
        if (auto* b = collectRef.get()) b->interactable = false;  // the reward is paid once a win
    });
    OnClick(next, [] {
        if (auto* m = game::GameManagerPuzzle::Instance()) m->nextFunc();
    });
    hud.nextButton = &next->gameObject();
    hud.allDone = &UiText("AllDoneLabel", win, "Every puzzle done!", 40, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -140},
                          {600, 100})
                       ->gameObject();
    hud.allDone->SetActive(false);
    // Not a dead end: the same picture again (its saved pieces cleared first), or back to the menu.
    OnClick(UiButton("ReplayButton", win, "Play again", {0.5f, 0.5f}, {0, -280}, {360, 100}, blue),
            OnCurrent([](game::GameController& gc) { gc.RestartPuzzle(); }));
    OnClick(UiButton("HomeButton", win, "Home", {0.5f, 0.5f}, {0, -420}, {360, 100}, blue),
            OnCurrent([](game::GameController& gc) { gc.LoadLevel(kMainMenuIndex); }));

    hud.losePanel = UiPanel("LosePanel", root, shade);
    auto& lose = hud.losePanel->transform();
    UiText("Title", lose, "Time is up", 64, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {600, 100});
    OnClick(UiButton("RetryButton", lose, "Try again", {0.5f, 0.5f}, {0, 0}, {320, 100}, green),
            OnCurrent([](game::GameController& gc) { gc.Restart(); }));
    OnClick(UiButton("HomeButton", lose, "Home", {0.5f, 0.5f}, {0, -140}, {320, 100}, blue),
            OnCurrent([](game::GameController& gc) { gc.LoadLevel(kMainMenuIndex); }));

    hud.rewardPanel = UiPanel("RewardPanelForHint", root, shade);
    auto& reward = hud.rewardPanel->transform();
    UiText("Title", reward, "Watch a video for 2 more hints?", 40, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {680, 100});
    OnClick(UiButton("WatchButton", reward, "Watch", {0.5f, 0.5f}, {0, 0}, {300, 100}, orange), [] {
        if (auto* m = game::GameManagerPuzzle::Instance()) m->gameHintRewardFunc();
    });
    OnClick(UiButton("CloseButton", reward, "No thanks", {0.5f, 0.5f}, {0, -140}, {300, 100}, blue),
            [panel = engine::Ref<GameObject>(hud.rewardPanel)] {
                if (auto* p = panel.get()) p->SetActive(false);
            });

    // Ad-loading panels: shown, they run an interstitial and hide themselves when it closes.
    auto adPanel = [&](const std::string& name) {
        GameObject* p = UiPanel(name, root, shade);
        UiText("Text", p->transform(), "Loading ad...", 40, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 80});
        auto* script = p->AddComponent<game::OnEnableScript>();
        engine::Ref<game::OnEnableScript> ref(script);
        script->onEnableUE.AddListener([ref] {
            if (ref) ref->adShow();
        });
        script->intAdClosed.AddListener([panel = engine::Ref<GameObject>(p)] {
            if (auto* g = panel.get()) g->SetActive(false);
        });
        return p;
    };
    hud.adPanel = adPanel("AdLoadingPanel");
    hud.adPanelPause = adPanel("AdLoadingPanelPause");
    // The pause ad is the pause itself: once it closes the game pauses as the button asked.
    hud.adPanelPause->GetComponent<game::OnEnableScript>()->intAdClosed.AddListener(
        OnCurrent([](game::GameController& gc) { gc.PauseMiniFunc(); }));

    auto* hand = UiImage("HandPointer", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -250}, {90, 90});
    hand->color = {1, 0.85f, 0.7f, 0.9f};
    hand->raycastTarget = false;
    UiText("Label", hand->transform(), "Drag a piece", 26, {0.5f, 0}, {0.5f, 0}, {0, -30}, {260, 40});
    hud.handPointer = &hand->gameObject();
    hud.handPointer->SetActive(false);
    // The bar of a puzzle cut over several frames: its holder stays active so that its component can show the panel.
    GameObject* progressHolder = UiElement("GenerationProgress", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* progressBar = progressHolder->AddComponent<GenerationProgressBar>();
    GameObject* progress = UiPanel("ProgressPanel", progressHolder->transform(), shade);
    auto* track = UiImage("Track", progress->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 44});
    track->color = {0.35f, 0.37f, 0.45f, 1};
    auto* fill = UiImage("Fill", progress->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 44});
    fill->color = green;
    fill->imageType = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    progressBar->panel = progress;
    progressBar->fill = fill;
    progressBar->label = UiText("Label", progress->transform(), "", 36, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {640, 60});
    hud.progressBar = progressBar;
    hud.canvas = &root;
    return hud;
}

// The "create your own" panel behind the HUD's Create button: bundled pictures, a location set through SetAddress,
// rows and columns sliders, Generate, and the list of generated puzzles with saved progress.
void BuildCreatePanel(const PuzzleHud& hud, const std::vector<std::shared_ptr<engine::Texture>>& pictures) {
    const Color blue{0.25f, 0.45f, 0.85f, 1}, green{0.3f, 0.7f, 0.35f, 1}, grey{0.35f, 0.37f, 0.45f, 1};
    GameObject* panelGo = UiPanel("CreatePanel", *hud.canvas, {0.05f, 0.07f, 0.12f, 0.95f});
    auto& panel = panelGo->transform();
    auto* create = panelGo->AddComponent<CreatePuzzlePanel>();
    create->pictures = pictures;
    UiText("Title", panel, "Create your own", 56, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 560}, {640, 90});

    const float step = 170;
    const float left = -step * (static_cast<float>(pictures.size()) - 1) / 2;
    for (size_t i = 0; i < pictures.size(); ++i) {
        auto* b = UiButton("Picture_" + pictures[i]->name, panel, pictures[i]->name, {0.5f, 0.5f},
                           {left + step * static_cast<float>(i), 420}, {150, 120}, {1, 1, 1, 1});
        const auto& t = *pictures[i];
        b->GetComponent<engine::Image>()->sprite =
            engine::Sprite::Create(pictures[i], {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())});
        OnClick(b, [c = engine::Ref<CreatePuzzlePanel>(create), i] {
            if (c) c->ChoosePicture(static_cast<int>(i));
        });
    }
    create->sourceLabel = UiText("Source", panel, "", 30, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 310}, {660, 50});

    // Front end and saved list live outside the panel: they must run while it is hidden.
    auto* frontGo = engine::GameObject::Create("PuzzleCreation");
    auto* generation = frontGo->AddComponent<game::RuntimeGeneration>();
    create->generation = generation;
    auto slider = [&](const std::string& name, const std::string& caption, float y, engine::Ref<engine::Text>& label) {
        UiText(name + "Caption", panel, caption, 32, {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, y}, {160, 50});
        auto* bar = UiImage(name + "Slider", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, y}, {360, 30});
        bar->color = grey;
        auto* s = bar->gameObject().AddComponent<engine::Slider>();
        s->minValue = 2;
        s->maxValue = 35;
        s->wholeNumbers = true;
        s->SetValueWithoutNotify(4);
        label = UiText(name + "Value", panel, "4", 32, {0.5f, 0.5f}, {0.5f, 0.5f}, {260, y}, {80, 50});
        return s;
    };
    auto* rows = slider("Rows", "Rows", 230, generation->rows);
    auto* cols = slider("Columns", "Columns", 150, generation->cols);
    // The huge puzzle's side: past the sliders' 35, up to 100 x 100 pieces.
    engine::Ref<engine::Text> hugeLabel;
    auto* huge = slider("Huge", "Huge", 70, hugeLabel);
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
    rows->onValueChanged.AddListener([g = engine::Ref<game::RuntimeGeneration>(generation)](float v) {
        if (g) g->SetRows(v);
    });
    cols->onValueChanged.AddListener([g = engine::Ref<game::RuntimeGeneration>(generation)](float v) {
        if (g) g->SetCols(v);
    });
    OnClick(UiButton("GenerateButton", panel, "Generate", {0.5f, 0.5f}, {-220, -30}, {200, 80}, green),
            [c = engine::Ref<CreatePuzzlePanel>(create)] {
                if (c) c->Generate();
            });
    OnClick(UiButton("HugeButton", panel, "Huge puzzle", {0.5f, 0.5f}, {0, -30}, {200, 80}, green),
            [c = engine::Ref<CreatePuzzlePanel>(create)] {
                if (c) c->GenerateHuge();
            });
    OnClick(UiButton("CloseButton", panel, "Close", {0.5f, 0.5f}, {220, -30}, {200, 80}, blue),
            [c = engine::Ref<CreatePuzzlePanel>(create)] {
                if (c) c->Close();
            });

    UiText("SavedCaption", panel, "Saved puzzles", 34, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -110}, {600, 50});
    auto* scrollImg = UiImage("SavedList", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -350}, {620, 400});
    scrollImg->color = {0, 0, 0, 0.3f};
    auto* scroll = scrollImg->gameObject().AddComponent<engine::ScrollRect>();
    scroll->content = UiElement("Content", scrollImg->transform(), {0, 1}, {1, 1}, {0, 0}, {0, 0});
    // An active template under a hidden holder: its copies are shown as soon as they join the list.
    GameObject* holder = UiElement("Templates", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    holder->SetActive(false);
    auto* entry = UiButton("SavedEntry", holder->transform(), "", {0.5f, 1}, {0, 0}, {580, 70}, blue);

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
    create->savedPuzzles = saved;

    OnClick(hud.create, [c = engine::Ref<CreatePuzzlePanel>(create)] {
        if (c) c->Open();
    });
}

// Lays out level i's objects; its picture is cut when the level is first shown (LevelPuzzle).
game::GameController* BuildLevel(int index, const LevelData& d, const std::shared_ptr<engine::Texture>& picture,
                                 const std::shared_ptr<engine::Texture>& tab, engine::Camera* camera,
                                 const PuzzleHud& hud) {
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
    auto* gc = level->AddComponent<game::GameController>();
    cut->gameController = gc;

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

void BuildJigsawPuzzleScene() {
    std::string error;
    auto levels = ReadLevels(error);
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
    camGo->transform().SetPosition({0, 0, -10});
    auto* camera = camGo->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 6;
    camera->backgroundColor = {0.93f, 0.9f, 0.84f, 1};
    camGo->AddComponent<game::CameraController>()->controlledCamera = camera;

    PuzzleHud hud = BuildHud();
    // The create panel is optional: a bad list or picture is reported and the panel offers what it could load.
    std::vector<std::shared_ptr<engine::Texture>> createPictures;
    std::string createError;
    for (const auto& name : ReadCreatePictures(createError)) {
        auto picture = LoadPicture(name, createError);
        if (!picture) break;
        createPictures.push_back(std::move(picture));
    }
    if (!createError.empty()) {
        engine::Debug::LogError(createError + " (the create panel offers locations only)");
        createPictures.clear();
    }
    BuildCreatePanel(hud, createPictures);

    auto* managerGo = engine::GameObject::Create("GameManagerPuzzle");
    auto* adGo = engine::GameObject::Create("RectangleAd");
    auto* rectangle = adGo->AddComponent<game::AdRectangle>();
    auto* cashSound = managerGo->AddComponent<engine::AudioSource>();
    cashSound->clip = Clip("coin", 0.5f);

    std::vector<game::GameController*> controllers;
    for (int i = 0; i < kLevelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        MoveOldLevelProgress(i, (*levels)[k]);
        controllers.push_back(BuildLevel(i, (*levels)[k], pictures[k], tab, camera, hud));
    }

    auto* manager = managerGo->AddComponent<game::GameManagerPuzzle>();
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

}  // namespace

void RegisterJigsawPuzzleScene(engine::Engine& engine, int buildIndex) {
    engine.RegisterScene("JigsawPuzzle", buildIndex, BuildJigsawPuzzleScene);
}

}  // namespace scenes
