/*
 * Runs one puzzle on screen: it starts or restores it, feeds it input each frame, and reacts to
 * the state it reports with sounds, panels and the end of the game. OnEnable sets everything up in
 * a fixed order, with saved values loaded before the clock and the table fitted before the pieces
 * are laid out. Update then drives the puzzle, the strip, the countdown and the labels, while Save
 * and Load keep progress in PlayerPrefs under keys built from the puzzle's name. The clock is kept
 * as timerTime, the moment the countdown ends, and play time is derived from it. The flag
 * gameFinished stands for both a win and a loss.
 */
#include "game/puzzle/game/GameController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/input/Input.h"
#include "engine/io/app/AppServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Application.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/EventSystem.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "packages/ads/AdService.h"

namespace game {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&GameController::ResetForTests);

using engine::Debug;
using engine::Input;
using engine::PlayerPrefs;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

// Static, so all controllers share it: the last world position of the pointer, which
// GetPointerPosition returns again when it is given no camera.
engine::Vector3 GameController::oldPointerPosition{};
bool GameController::puzzleModeExitBool = false;

// The names "GetElapsedTime" and "StartPuzzle" are bound to GetElapsedTimeValue and
// StartPuzzleOwn, not to the methods of this file that carry those names. Renaming one side does
// not rename the other.
void GameController::Reflect(engine::Reflector<GameController>& r) {
    r.field("gameCamera", &GameController::gameCamera)
        .field("puzzle", &GameController::puzzle)
        .field("findByTag", &GameController::findByTag)
        .field("fitToScreenAnchor", &GameController::fitToScreenAnchor)
        .field("alignWithCamera", &GameController::alignWithCamera)
        .field("background", &GameController::background)
        .field("backgroundTransparency", &GameController::backgroundTransparency)
        .field("pauseUI", &GameController::pauseUI)
        .field("winUI", &GameController::winUI)
        .field("loseUI", &GameController::loseUI)
        .field("hintCounterUI", &GameController::hintCounterUI)
        .field("timerCounterUI", &GameController::timerCounterUI)
        .field("piecesLeftUI", &GameController::piecesLeftUI)
        .field("elapsedTimeUI", &GameController::elapsedTimeUI)
        .field("musicToggleUI", &GameController::musicToggleUI)
        .field("soundToggleUI", &GameController::soundToggleUI)
        .field("musicPlayer", &GameController::musicPlayer)
        .field("soundPlayer", &GameController::soundPlayer)
        .field("timer", &GameController::timer)
        .field("hintLimit", &GameController::hintLimit)
        .field("invertRules", &GameController::invertRules)
        .field("cameraScript", &GameController::cameraScript)
        .field("tableArea", &GameController::tableArea)
        .field("tray", &GameController::tray)
        .field("trayNote", &GameController::trayNote)
        .field("timerTime", &GameController::timerTime)
        .field("remainingTime", &GameController::remainingTime)
        .field("elapsedTime", &GameController::elapsedTime)
        .field("gameFinished", &GameController::gameFinished)
        .field("remainingHints", &GameController::remainingHints)
        .field("backgroundColor", &GameController::backgroundColor)
        .field("particleBool", &GameController::particleBool)
        .method("youWinfunc", &GameController::youWinfunc)
        .method("GetElapsedTime", &GameController::GetElapsedTimeValue)
        .method("GetRotationDirection", &GameController::GetRotationDirection)
        .method("StartPuzzle", &GameController::StartPuzzleOwn)
        .method("ShowBackground", &GameController::ShowBackground)
        .method("AlignCameraWithBackground", &GameController::AlignCameraWithBackground)
        .method("AdjustBackground", &GameController::AdjustBackground)
        .method("ShowHint", &GameController::ShowHint)
        .method("updateHintText", &GameController::updateHintText)
        .method("ProcessTimer", &GameController::ProcessTimer)
        .method("Pause", &GameController::Pause)
        .method("PauseMiniFunc", &GameController::PauseMiniFunc)
        .method("ResetPuzzle", &GameController::ResetPuzzle)
        .method("RestartPuzzle", &GameController::RestartPuzzle)
        .method("Restart", &GameController::Restart)
        .method("LoadLevel", &GameController::LoadLevel)
        .method("QuitApplication", &GameController::QuitApplication)
        .method("LoadAudioActivity", &GameController::LoadAudioActivity)
        .method("SetMusicActive", &GameController::SetMusicActive)
        .method("SetSoundActive", &GameController::SetSoundActive)
        .method("Save", &GameController::Save)
        .method("Load", &GameController::Load)
        .method("FitTable", &GameController::FitTable)
        .method("GatherLoosePieces", &GameController::GatherLoosePieces)
        .method("ShowEdgePiecesOnly", &GameController::ShowEdgePiecesOnly)
        .method("PeekPicture", &GameController::PeekPicture);
}

namespace {
// The level manager is optional in a test or a bare scene: its calls are skipped, and the log says so.
GameManagerPuzzle* Manager(const char* what) {
    // The result may be null, so callers test it before use; `what` completes the warning.
    GameManagerPuzzle* m = GameManagerPuzzle::Instance();
    if (!m) Debug::LogWarning(std::string("No GameManagerPuzzle in the scene; skipped ") + what + ".");
    return m;
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* g = go.get()) g->SetActive(on);
}
}  // namespace

// The stem of the keys for saved progress, such as "_Positions", "_timer" and "_elapsedTime".
// Without a puzzle it is empty, so the methods that write or delete under it check for a puzzle
// first.
std::string GameController::saveKey() const {
    return puzzle ? puzzle->puzzleName() : std::string();
}

// ---------------------------------------------------------------- activation

void GameController::OnEnable() {
    // The camera comes first, because fitting, aligning and the tray below all take it from
    // gameCamera.
    if (!gameCamera) gameCamera = engine::Camera::main();
    if (auto* cam = gameCamera.get()) {
        cam->orthographic = true;
        cameraScript = cam->gameObject().GetComponent<CameraController>();
    }
    // A player is added only when there is a clip for it. This has to come before
    // LoadAudioActivity, which applies the saved switches to the players.
    if (!soundPlayer && (soundGrab || soundDrop || soundAssemble))
        soundPlayer = gameObject().AddComponent<engine::AudioSource>();
    if (!musicPlayer && (musicMain || musicWin || musicLose))
        musicPlayer = gameObject().AddComponent<engine::AudioSource>();
    // The tagged puzzle must be found before Load, which reads the progress stored under that
    // puzzle's name.
    if (findByTag) {
        if (auto* go = engine::GameObject::FindWithTag("Puzzle_Main")) puzzle = go->GetComponent<PuzzleController>();
        if (auto* go = engine::GameObject::FindWithTag("Puzzle_Background"))
            background = go->GetComponent<engine::SpriteRenderer>();
    }

    Load();
    // The saved switch is applied before the music starts, because PlayMusic does nothing on a
    // player that is switched off.
    LoadAudioActivity();
    PlayMusic(musicMain, true);

    Show(winUI, false);
    Show(loseUI, false);
    Show(pauseUI, false);
    if (auto* t = timerCounterUI.get()) t->gameObject().SetActive(timer > 0);
    ShowHintCounter();

    // Load has just set remainingTime, and here it becomes a fixed end moment. With a timer of
    // 300, 120 left and the clock at 10, timerTime is 130, and the play time comes out as 300 -
    // (130 - 10) = 180.
    timerTime = Time::time() + remainingTime;
    Time::SetTimeScale(1);
    if (auto* t = elapsedTimeUI.get()) t->text = SecondsToTimeString(0);
    // The countdown reads its full value from the first shown frame, before the clock has moved on.
    if (auto* t = timerCounterUI.get(); t && timer > 0) t->text = CountdownText(std::fabs(Time::time() - timerTime));
    engine::AppServices::SetCursorConfined(true);

    // Without a puzzle there is nothing to drive, so the component switches itself off; the panels
    // and labels above are set by then.
    if (!puzzle) {
        SetEnabled(false);
        return;
    }
    // The fit goes first: it sets the puzzle's scatter areas and limits before StartPuzzle may
    // scatter the pieces, and records the free area that StartTray hands to the strip.
    FitTable();
    // The same test StartPuzzle makes to choose between fresh and saved positions. The strip gets
    // the scatter delay only when pieces are really scattered, and -1 otherwise.
    const bool scatters = !PlayerPrefs::HasKey(puzzle->puzzleName() + "_Positions") || !puzzle->enablePositionSaving;
    if (StartPuzzle(puzzle.get())) {
        puzzle->SetPiecesActive(true);
        PrepareBackground(background.get());
        StartTray(scatters && !invertRules ? puzzle->scatterDelay : -1);
    }
    if (!puzzle) return;
    if (alignWithCamera)
        puzzle->AlignWithCameraCenter(gameCamera.get(), puzzle->anchoring == PuzzleAnchor::Center, true, 0);
    if (fitToScreenAnchor != ScreenAnchor::None) {
        puzzle->FitToScreen(gameCamera.get(), fitToScreenAnchor);
        // The camera script takes its home view again, or its limits would still be measured from
        // the view before the fit.
        if (auto* cs = cameraScript.get()) cs->ReInit();
    }
}

// Three cases: 0 hides the parent and the number, a positive count shows both, and a negative
// count, which means endless hints, shows the parent without a number.
void GameController::ShowHintCounter() {
    auto* counter = hintCounterUI.get();
    if (!counter) return;
    if (auto* parent = counter->transform().parent()) parent->gameObject().SetActive(remainingHints != 0);
    counter->gameObject().SetActive(remainingHints > 0);
    counter->text = std::to_string(remainingHints);
}

// ---------------------------------------------------------------- the frame

void GameController::Update() {
    // The order matters: pointer and strip first, then ProcessPuzzle with what they decided, then
    // the reaction to its result, and the clock last. This part is skipped while paused or
    // finished.
    PuzzleController* p = puzzle.get();
    bool trayPress = false;
    if (p && Time::timeScale() > 0 && !gameFinished) {
        Vector3 P = GetPointerPosition(gameCamera.get());
        float R = GetRotationDirection();
        bool pressed = Input::GetMouseButton(0) || Input::touchCount() > 0;
        bool cameraMoving = cameraScript && cameraScript->inMovement;
        // A new press over the interface picks nothing up, but a piece already held goes on being
        // dragged across it. The camera flag is the one its script set last, so a press that
        // became a pan does not turn into a grab.
        bool drag = pressed && !cameraMoving &&
                    (p->GetCurrentPiece() != nullptr || !engine::EventSystem::IsPointerOverGameObject());
        // A press on the strip is the strip's until it shows a swipe (scroll) or a pull (the piece to the puzzle).
        bool pull = false;
        Vector3 pickAt{};
        trayPress = tray && tray->active() && tray->HandlePointer(pull, pickAt);
        if (pull) {
            // A pull out of the strip starts a drag from the place the strip names, even though
            // the press itself was over the interface.
            P = pickAt;
            drag = true;
        } else if (trayPress) {
            drag = false;
        }
        // Noted before ProcessPuzzle, which may change currentPiece: the strip has to know which
        // piece was dropped, and a negative value means none was held.
        const int held = p->currentPiece;
        PuzzleState result = p->ProcessPuzzle(P, drag, R);
        // a drop may also have joined a piece of the strip to a group: it looks again
        if (result == PuzzleState::DropPiece && tray && tray->active()) tray->Refresh();
        if (result == PuzzleState::DropPiece && held >= 0 && tray && tray->active())
            tray->TakeIfDroppedOn(held, engine::Input::touchCount() > 0
                                            ? Vector3{Input::GetTouch(0).position.x, Input::GetTouch(0).position.y, 0}
                                            : Input::mousePosition());
        // a drop may have joined a set-aside piece to a group in view: the group shows whole
        if (edgePiecesOnly_ && (result == PuzzleState::DropPiece || result == PuzzleState::ReturnPiece))
            ApplyEdgeFilter();
        // The end of a peek. With a backgroundTransparency of 1 the picture is opaque anyway and
        // there is nothing to put back.
        if (peekUntil_ > 0 && Time::time() >= peekUntil_) {
            peekUntil_ = 0;
            if (backgroundTransparency < 1) SetBackgroundAlpha(backgroundTransparency);
        }
        switch (result) {
            case PuzzleState::DragPiece:
                PlaySound(soundGrab);
                break;
            case PuzzleState::ReturnPiece:
                PlaySound(soundAssemble);
                break;
            case PuzzleState::DropPiece:
                PlaySound(soundDrop);
                break;
            case PuzzleState::PuzzleAssembled:
                // The pieces make way for the picture, which ShowBackground fades in from the next
                // frame on. With inverted rules the pieces stay and the picture is not faded in.
                if (background && !invertRules) p->SetPiecesActive(false);
                if (!particleBool) {
                    particleBool = true;
                    if (auto* m = Manager("the celebration effect")) m->startParticle();
                }
                // Set before the delayed call, so later frames skip the play branch and the win is
                // not announced twice.
                gameFinished = true;
                Invoke(2.5f, [this] { youWinfunc(); });
                break;
            default:
                break;
        }
        // In the frame of the win gameFinished is already set, so a countdown ending at the same
        // moment cannot bring up the lose panel too.
        ProcessTimer();
        // Kept current even without a play-time label: the save on quit stores the countdown from it.
        RecomputeElapsedTime();
        if (auto* t = elapsedTimeUI.get()) t->text = SecondsToTimeString(0);
    } else if (gameFinished && (!loseUI || !loseUI->activeSelf()) && !invertRules) {
        // Reached after a win, or after a loss once the lose panel is closed; each frame adds a
        // little to the picture's opacity.
        ShowBackground();
    }
    // The camera rests while a piece is held or the strip has the press, or one drag would move
    // the view as well.
    if (auto* cs = cameraScript.get(); cs && p) cs->SetEnabled(p->GetCurrentPiece() == nullptr && !trayPress);
    if (auto* t = piecesLeftUI.get(); t && p)
        t->text = std::to_string(p->remainingPieces()) + " / " + std::to_string(p->pieces.size());
}

void GameController::OnApplicationQuit() {
    SaveAndFlush();
}

void GameController::OnApplicationFocus(bool hasFocus) {
    // A system may end an app in the background without a quit call, so losing focus saves too.
    if (!hasFocus) SaveAndFlush();
}

void GameController::SaveAndFlush() {
    // Save puts the values into PlayerPrefs first, and the second call then writes them out.
    Save();
    PlayerPrefs::Save();
}

void GameController::youWinfunc() {
    if (auto* m = Manager("the win")) m->youWinFunc();
    Show(winUI, true);
    PlayMusic(musicWin, false);
}

// ---------------------------------------------------------------- input

Vector3 GameController::GetPointerPosition(engine::Camera* _camera) {
    Vector3 screen = Input::touchCount() == 0
                         ? Input::mousePosition()
                         : Vector3{Input::GetTouch(0).position.x, Input::GetTouch(0).position.y, 0};
    // The last known position is better than a zero, which would make a held piece jump.
    if (!_camera) return oldPointerPosition;
    oldPointerPosition = _camera->ScreenToWorldPoint(screen);
    return oldPointerPosition;
}

namespace {
// The angle from a to b in degrees, positive counter-clockwise: from (1, 0) to (0, 1) gives 90,
// and the other way round -90. If either vector has next to no length, the answer is 0.
float SignedAngle(Vector2 a, Vector2 b) {
    float m = a.magnitude() * b.magnitude();
    if (m < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1, where acos would give NaN.
    float cosine = engine::Mathf::Clamp(Vector2::Dot(a, b) / m, -1.0f, 1.0f);
    float angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
    return a.x * b.y - a.y * b.x < 0 ? -angle : angle;
}
}  // namespace

namespace {
// The turn of the line between the first two touches in this frame, in degrees (0 with fewer than two touches).
float TwistOfTwoTouches() {
    if (Input::touchCount() < 2) return 0;
    engine::Touch t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
    Vector2 q0 = t0.position - t0.deltaPosition, q1 = t1.position - t1.deltaPosition;
    return SignedAngle(t0.position, t1.position) - SignedAngle(q0, q1);
}
}  // namespace

// With gradualRotation set, the answer is 0 or 1, a request for one step. Otherwise it is the raw
// value of this frame, with no threshold or adding up.
float GameController::GetRotationDirection() {
    if (puzzle && puzzle->gradualRotation) return QuarterTurnAsked();
    return TwistOfTwoTouches();
}

float GameController::QuarterTurnAsked() {
    // The puzzle turns by one step whichever way is asked: a double tap, a right click or the R key; a notch of the
    // wheel or a twist of two fingers past 45 degrees while a piece is held.
    for (const auto& t : engine::Engine::current().input().touches())
        if (t.tapCount == 2 && t.phase == engine::TouchPhase::Began) return 1;
    if (Input::GetMouseButtonDown(1) || Input::GetKeyDown(engine::KeyCode::R)) return 1;
    const bool holding = puzzle && puzzle->GetCurrentPiece() != nullptr;
    // Letting go of the piece or lifting a finger drops the twist gathered so far, so it cannot
    // count towards a later gesture.
    if (!holding || Input::touchCount() < 2) twist_ = 0;
    if (!holding) return 0;
    if (Input::mouseScrollDelta().y != 0) return 1;
    // The twist adds up over frames: four frames of 12 make 48, which passes 45, returns one step
    // and starts again from 0.
    twist_ += TwistOfTwoTouches();
    if (std::fabs(twist_) < 45) return 0;
    twist_ = 0;
    return 1;
}

// ---------------------------------------------------------------- times

void GameController::RecomputeElapsedTime() {
    // timerTime minus the present time is what is left, and the rest of `timer` has been played.
    // Without a countdown it works too: with a timer of 0 and 40 seconds gone, timerTime lies 40
    // in the past and the absolute value gives 40.
    elapsedTime = std::fabs(timer - (timerTime - Time::time()));
}

// Whole seconds, with the fraction cut off: 3725 gives 62 minutes, so 1 hour, 2 minutes and 5
// seconds, written "1:2:05". Only the seconds are padded.
std::string GameController::PlayTimeText(float E) {
    int m = static_cast<int>(E / 60);
    int hours = m / 60;
    int minutes = m % 60;
    int seconds = static_cast<int>(std::fmod(E, 60.0f));
    if (seconds == 60) seconds = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d:%d:%02d", hours, minutes, seconds);
    return buf;
}

// Minutes are not split into hours: 125.9 gives "2:05" and 3725 gives "62:05".
std::string GameController::CountdownText(float D) {
    int minutes = static_cast<int>(D / 60);
    int seconds = static_cast<int>(std::fmod(D, 60.0f));
    if (seconds == 60) seconds = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes, seconds);
    return buf;
}

std::string GameController::GetElapsedTime() {
    RecomputeElapsedTime();
    return SecondsToTimeString(elapsedTime);
}

// The argument is ignored and the text is for the current play time, which is why callers can pass
// 0.
std::string GameController::SecondsToTimeString(float /*_seconds*/) {
    RecomputeElapsedTime();
    return PlayTimeText(elapsedTime);
}

// A timer of 0 or less means no countdown. Setting gameFinished on a loss ends the play branch of
// Update, so the music, the ad and the panel come once.
void GameController::ProcessTimer() {
    if (!(timer > 0) || gameFinished) return;
    float now = Time::time();
    if (timerTime < now) {
        PlayMusic(musicLose, false);
        if (auto* m = Manager("the ad when time ran out")) m->showAD();
        Show(loseUI, true);
        gameFinished = true;
    } else if (auto* t = timerCounterUI.get()) {
        t->text = CountdownText(std::fabs(now - timerTime));
    }
}

// ---------------------------------------------------------------- puzzle and background

void GameController::SwitchPuzzle(PuzzleController* _puzzle, engine::SpriteRenderer* _background) {
    // A null or unchanged puzzle or background is left alone, each on its own. Progress is not
    // loaded and the table is not fitted here; OnEnable does both, so a controller that stays
    // enabled through the call gets neither.
    if (_puzzle && _puzzle != puzzle.get()) {
        const bool scatters =
            !PlayerPrefs::HasKey(_puzzle->puzzleName() + "_Positions") || !_puzzle->enablePositionSaving;
        if (StartPuzzle(_puzzle)) StartTray(scatters && !invertRules ? _puzzle->scatterDelay : -1);
    }
    if (_background && _background != background.get()) PrepareBackground(_background);
}

// Null stands for the PuzzleController on this object. False means that none was found and nothing
// changed; otherwise `puzzle` is set, active and ready for play.
bool GameController::StartPuzzle(PuzzleController* _puzzle) {
    if (!_puzzle) _puzzle = GetComponent<PuzzleController>();
    if (!_puzzle) {
        Debug::LogWarning("A PuzzleController must be assigned to the <i>puzzle</i> field of " + gameObject().name,
                          &gameObject());
        return false;
    }
    if (_puzzle->pieces.empty()) _puzzle->Prepare();
    // The old puzzle is hidden before the field is overwritten, while it can still be reached.
    if (puzzle && puzzle.get() != _puzzle) puzzle->gameObject().SetActive(false);
    puzzle = _puzzle;
    _puzzle->gameObject().SetActive(true);
    // Saved positions are kept as they are. Without them, or with position saving off, the pieces
    // are laid out anew, in a way that depends on invertRules.
    if (!PlayerPrefs::HasKey(_puzzle->puzzleName() + "_Positions") || !_puzzle->enablePositionSaving) {
        if (invertRules) {
            _puzzle->NonrandomPuzzle();
            Debug::Log("That one");
        } else {
            _puzzle->DecomposePuzzle(false, nullptr);
            Debug::Log("This one");
        }
    }
    _puzzle->invertedRules = invertRules;
    gameFinished = false;
    return true;
}

// backgroundColor is the working copy of the tint, and ShowBackground reads its alpha to go on
// fading. Change the alpha through here so that copy and picture agree.
void GameController::SetBackgroundAlpha(float a) {
    backgroundColor.a = a;
    if (auto* b = background.get()) b->color = backgroundColor;
}

void GameController::PrepareBackground(engine::SpriteRenderer* _background) {
    // With no picture given, the puzzle's first child serves if it carries the background tag;
    // AdjustBackground puts the picture in that first place.
    if (!_background && puzzle) {
        engine::Transform& root = puzzle->transform();
        if (root.childCount() > 0 && root.GetChild(0)->gameObject().CompareTag("Puzzle_Background"))
            _background = root.GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
    }
    if (!_background) {
        background = nullptr;
        return;
    }
    // Off before on: OnEnable passes the current background itself, and in the other order it
    // would end up hidden.
    if (auto* old = background.get()) old->gameObject().SetActive(false);
    background = _background;
    _background->gameObject().SetActive(true);
    // The tint of this display, not the material: pieces may share a material with the picture.
    backgroundColor = _background->color;
    // Despite its name, backgroundTransparency is used as an alpha: 0.3 is faint, and 1 leaves the
    // picture's own tint alone.
    if (backgroundTransparency < 1) SetBackgroundAlpha(backgroundTransparency);
}

void GameController::ShowBackground() {
    if (!background || !(backgroundColor.a < 1)) return;
    // Each frame closes a share of the gap to full opacity: from 0.2 with a frame of 0.02 seconds
    // it goes to 0.216. The steps shrink as the picture fills in.
    float a = backgroundColor.a + (1 - backgroundColor.a) * engine::Mathf::Clamp01(Time::deltaTime());
    SetBackgroundAlpha(a);
}

void GameController::AdjustBackground() {
    auto* bg = background.get();
    if (!bg || !puzzle) return;
    engine::Transform& root = puzzle->transform();
    engine::Transform& bt = bg->transform();
    bt.SetParent(&root, true);
    // First place among the children is where PrepareBackground looks for the picture.
    bt.SetAsFirstSibling();
    bt.SetLocalPosition({0, 0, 0.2f});
    engine::Quaternion rootRotation = root.rotation();
    // Bounds are boxes along the axes, so a turned picture would measure too large; it is measured
    // upright.
    root.SetLocalRotation(engine::Quaternion::identity());
    bt.SetLocalRotation(engine::Quaternion::identity());
    // The scale goes back to 1 first, so that the bounds give the picture's own size and a second
    // call does not build on the first.
    bt.SetLocalScale({1, 1, 1});
    engine::Bounds b = bg->bounds();
    engine::Vector3 e = puzzle->puzzleBounds.extents;
    float bw = b.extents.x * 2, bh = b.extents.y * 2;
    // The scale is the puzzle's size over the picture's: a puzzle 12 wide and a picture 8 wide
    // give 1.5. The check above avoids dividing by zero.
    if (bw > 0 && bh > 0) bt.SetLocalScale({2 * e.x / bw, 2 * e.y / bh, bt.localScale().z});
    b = bg->bounds();
    engine::Bounds box = puzzle->puzzleBounds;
    // Measured again after scaling. If the left or top edge is still more than 1 away from the
    // puzzle's, the picture moves left and up by half its own size.
    if (std::fabs(b.min().x - box.min().x) > 1 || std::fabs(b.max().y - box.max().y) > 1) {
        Vector3 lp = bt.localPosition();
        bt.SetLocalPosition({lp.x - b.extents.x, lp.y + b.extents.y, lp.z});
    }
    root.SetLocalRotation(rootRotation);
}

void GameController::AlignCameraWithBackground(float _sizeTuner) {
    auto* cs = cameraScript.get();
    if (!cs) return;
    cs->SetEnabled(false);
    float a = gameCamera ? gameCamera->aspect() : 1.0f;
    float w = background ? background->bounds().extents.x * 2 : 0.0f;
    float half = a > 1 ? w / (2 * a) + _sizeTuner : w - a + _sizeTuner;
    cs->ReturnCamera(false);
    // Only the home zoom is set here; the camera script brings the camera's size within the limits
    // around it when it next handles zooming.
    cs->initialZoom = half;
    cs->SetEnabled(true);
}

// ---------------------------------------------------------------- hints, pause, restart

void GameController::ShowHint() {
    // Only a count of exactly 0 is used up; a negative one passes and gives a hint. Otherwise the
    // manager's hint panel opens instead.
    if (gameFinished || remainingHints == 0) {
        if (auto* m = Manager("the hint offer")) m->rewardPanelHintFunc();
        return;
    }
    if (puzzle) puzzle->ReturnPiece(-1, -1);
    remainingHints -= 1;  // a negative count keeps falling and never reaches 0: endless hints
    if (auto* t = hintCounterUI.get()) t->text = std::to_string(remainingHints);
    PlaySound(soundAssemble);
}

// Changes the number only; whether the counter is visible is decided in ShowHintCounter and
// ResetPuzzle.
void GameController::updateHintText() {
    if (auto* t = hintCounterUI.get()) t->text = std::to_string(remainingHints);
}

void GameController::Pause() {
    // An ad that is ready takes over and nothing is paused here. Resuming does not come this way,
    // because the time scale is then 0.
    if (packages::ads::AdService::Instance().IsInterstitialReady() && Time::timeScale() > 0) {
        if (auto* m = Manager("the pause ad")) m->showAdPause();
        return;
    }
    PauseMiniFunc();
}

// The time scale itself is the pause state, so each call switches between the two. Update plays on
// only while it is above 0, and the cursor is freed for the menu.
void GameController::PauseMiniFunc() {
    if (Time::timeScale() > 0) {
        Time::SetTimeScale(0);
        engine::AppServices::SetCursorConfined(false);
        Show(pauseUI, true);
    } else {
        Time::SetTimeScale(1);
        engine::AppServices::SetCursorConfined(true);
        Show(pauseUI, false);
    }
}

// Since gameFinished is also set by a win, the pieces left over and the end moment in the past are
// what mark a loss.
bool GameController::TimeRanOut() const {
    return timer > 0 && gameFinished && puzzle && puzzle->remainingPieces() > 0 && timerTime < Time::time();
}

void GameController::ClearSavedPieces() {
    if (!puzzle) return;
    PlayerPrefs::SetString(saveKey(), "");
    // The key has to go, not just its value: StartPuzzle asks HasKey, and a key left behind would
    // keep the pieces from being scattered.
    PlayerPrefs::DeleteKey(saveKey() + "_Positions");
}

void GameController::ResetPuzzle() {
    if (!puzzle) return;
    // The filter goes first, so that pieces it had hidden are shown again before they are laid out
    // anew.
    ShowEdgePiecesOnly(false);
    Time::SetTimeScale(0);
    if (auto* t = tray.get()) t->End();  // every piece full size before it goes home
    puzzle->ResetProgress(saveKey());
    remainingHints = hintLimit;
    // The full time again, from now; the stored timer below is set to match, so a start from the
    // save does not bring back the old countdown.
    timerTime = Time::time() + timer;
    PlayerPrefs::SetFloat(saveKey() + "_timer", timer);
    if (auto* t = hintCounterUI.get()) {
        t->gameObject().SetActive(remainingHints > 0);
        t->text = std::to_string(remainingHints);
    }
    puzzle->DecomposePuzzle(false, nullptr);
    // The pieces were just scattered without any check for saved positions, so the delay is passed
    // on as it is.
    StartTray(puzzle->scatterDelay);
    Time::SetTimeScale(1);
}

void GameController::RestartPuzzle() {
    if (auto* m = Manager("hiding the rectangle ad")) m->destroyBannerView();
    ClearSavedPieces();
    if (background && !invertRules) {
        // Undoes what the win did in Update, where the pieces were hidden and the picture began to
        // fade in.
        if (puzzle) puzzle->SetPiecesActive(true);
        if (backgroundTransparency < 1) SetBackgroundAlpha(backgroundTransparency);
    }
    Show(winUI, false);
    PlayMusic(musicMain, true);
    // The end state is cleared before the puzzle is laid out again, as Update stays out of play
    // while it is set.
    gameFinished = false;
    ResetPuzzle();
}

// Loads the scene again with the progress cleared. Unlike LoadLevel it does not call Save first,
// which would write back what was just removed.
void GameController::Restart() {
    Time::SetTimeScale(1);
    if (puzzle) {
        ClearSavedPieces();
        PlayerPrefs::SetFloat(saveKey() + "_timer", timer);
    }
    auto& e = engine::Engine::current();
    e.LoadScene(e.activeScene().name);
}

void GameController::LoadLevel(int _levelId) {
    // Progress is saved while this scene's puzzle and strip are still there.
    SaveAndFlush();
    if (auto* m = Manager("hiding the rectangle ad")) m->destroyBannerView();
    // The scale may be 0 when this is called from the pause menu, and the next scene would start
    // frozen.
    Time::SetTimeScale(1);
    puzzleModeExitBool = true;
    engine::SceneManager::LoadScene(_levelId);
}

void GameController::QuitApplication() {
    engine::Application::Quit();
}

void GameController::GatherLoosePieces() {
    PuzzleController* p = puzzle.get();
    // A held piece is not taken out of the player's hand.
    if (!p || gameFinished || p->GetCurrentPiece()) return;
    if (tray && tray->active()) {
        tray->TakeAllLoose();
        return;
    }
    const float delay = p->scatterDelay;
    // The delay is set to 0 for this one shuffle and then put back, so later starts keep their
    // setting.
    p->scatterDelay = 0;
    p->ShufflePuzzle();
    p->scatterDelay = delay;
}

// False for an id out of range. With homes at x 0, 1, 2 and 3 and pieces 1.2 wide and high, the
// slack is a quarter of that, 0.3: the columns at 0 and 3 count as border, while those at 1 and 2
// lie too far in unless their row is on the border.
bool GameController::IsEdgePiece(int id) const {
    const PuzzleController* p = puzzle.get();
    if (!p || id < 0 || id >= static_cast<int>(p->pieces.size())) return false;
    // The border of the picture is where the homes reach furthest; half a piece of slack absorbs the tabs.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, slack = 1e30f;
    for (const auto& piece : p->pieces) {
        minX = std::min(minX, piece->startPosition.x);
        maxX = std::max(maxX, piece->startPosition.x);
        minY = std::min(minY, piece->startPosition.y);
        maxY = std::max(maxY, piece->startPosition.y);
        slack = std::min({slack, piece->size.x * 0.25f, piece->size.y * 0.25f});
    }
    const Vector3 s = p->pieces[static_cast<size_t>(id)]->startPosition;
    return s.x - minX < slack || maxX - s.x < slack || s.y - minY < slack || maxY - s.y < slack;
}

void GameController::ApplyEdgeFilter() {
    PuzzleController* p = puzzle.get();
    if (!p) return;
    if (auto* t = tray.get(); t && t->active()) t->Refresh();  // the strip shows and hides its own
    // Only pieces listed in movedPieces are touched, and those held by the strip are left to it.
    for (int id : p->movedPieces) {
        if (id < 0 || id >= static_cast<int>(p->pieces.size())) continue;
        if (tray && tray->Holds(id)) continue;
        engine::GameObject* go = p->pieces[static_cast<size_t>(id)]->gameObject();
        if (!go) continue;
        // A piece that is not on the border still shows when a member of its group is, so a joined
        // group is not shown with holes.
        bool show = !edgePiecesOnly_ || IsEdgePiece(id);
        if (!show)
            if (auto* parent = go->transform().parent())
                if (auto* group = parent->gameObject().GetComponent<PuzzlePieceGroup>())
                    for (const auto& m : group->puzzlePieces)
                        if (IsEdgePiece(p->GetPieceId(m))) show = true;
        if (go->activeSelf() != show) go->SetActive(show);
    }
}

void GameController::ShowEdgePiecesOnly(bool _only) {
    PuzzleController* p = puzzle.get();
    // Refused while a piece is held, since the filter could hide it in the player's hand.
    if (!p || p->GetCurrentPiece()) return;
    edgePiecesOnly_ = _only;
    ApplyEdgeFilter();
}

void GameController::PeekPicture(float _seconds) {
    // The test is written so that NaN is refused along with zero and negative times.
    if (!background || gameFinished || !(_seconds > 0)) return;
    SetBackgroundAlpha(1);
    // Update ends the peek; another call during one starts the time again from now.
    peekUntil_ = Time::time() + _seconds;
}

// FitTable and StartTray both ask here, so the room kept free for the strip and the strip itself
// agree.
bool GameController::TrayWanted() const {
    const PuzzleController* p = puzzle.get();
    const PieceTray* t = tray.get();
    return p && t && t->strip && !invertRules && t->WantedFor(*p);
}

void GameController::StartTray(float _scatterDelay) {
    PieceTray* t = tray.get();
    if (!t) return;
    const bool wanted = TrayWanted();
    if (auto* s = t->strip.get()) s->gameObject().SetActive(wanted);
    if (!wanted) {
        // The rule set for the strip is taken off the puzzle, so that one from an earlier start
        // does not linger.
        if (auto* p = puzzle.get()) p->joinable = nullptr;
        t->End();
        return;
    }
    // The strip's pieces are in the box, not on the table: a piece let go on one goes back in beside it.
    puzzle->joinable = [strip = engine::Ref<PieceTray>(t)](int id) {
        // The reference is looked up at each call; if the strip is gone or not active, every piece
        // may be joined.
        const PieceTray* s = strip.get();
        return !s || !s->active() || !s->Holds(id);
    };
    engine::Ref<GameController> self(this);
    // Reads the filter at the time of the call, so switching it needs only a Refresh of the strip,
    // not a new start.
    t->shows = [self](int id) {
        const GameController* gc = self.get();
        return !gc || !gc->edgePiecesOnly() || gc->IsEdgePiece(id);
    };
    // Comes last, when both callbacks are in place, and relies on the free area from the latest
    // FitTable.
    t->Begin(puzzle.get(), gameCamera.get(), fittedTable_, _scatterDelay);
}

// World units per pixel for the picture with loose pieces either above and below it or at its
// sides; the smaller scale wins, as it shows the picture larger. An 8 by 6 picture with 1 by 1
// pieces on 1000 by 1000 pixels needs 6 + 2 * 3.25 + 0.2 = 12.7 units of height, or 8 + 2 * 4.25 +
// 0.2 = 16.7 of width, so it gets 0.0127 and the vertical layout. A tie also goes to vertical.
GameController::TableFit GameController::FitTableScale(Vector2 _picture, Vector2 _largestPiece, Vector2 _freePixels) {
    const float w = _picture.x, h = _picture.y, pw = _largestPiece.x, ph = _largestPiece.y;
    if (!(_freePixels.x >= 1 && _freePixels.y >= 1)) return {0, true};
    const float gap = 0.25f * std::min(pw, ph), margin = 0.1f * std::min(pw, ph);
    // Each area is about half the picture, enough that the pieces do not pile up, and never thinner than a piece.
    const float bandV = std::max(h / 2, ph * 1.2f), bandH = std::max(w / 2, pw * 1.2f);
    const float sV = std::max((std::max(w, 2 * pw) + 2 * margin) / _freePixels.x,
                              (h + 2 * (gap + bandV) + 2 * margin) / _freePixels.y);
    const float sH = std::max((w + 2 * (gap + bandH) + 2 * margin) / _freePixels.x,
                              (std::max(h, 2 * ph) + 2 * margin) / _freePixels.y);
    return sV <= sH ? TableFit{sV, true} : TableFit{sH, false};
}

// No areas are counted here, only the margin: the same 8 by 6 picture on 1000 by 1000 pixels gets
// 0.0082 instead of 0.0127 and so looks larger.
GameController::TableFit GameController::FitPictureScale(Vector2 _picture, Vector2 _largestPiece, Vector2 _freePixels) {
    if (!(_freePixels.x >= 1 && _freePixels.y >= 1)) return {0, true};
    const float margin = 0.1f * std::min(_largestPiece.x, _largestPiece.y);
    return {std::max((_picture.x + 2 * margin) / _freePixels.x, (_picture.y + 2 * margin) / _freePixels.y), true};
}

void GameController::FitTable() {
    PuzzleController* p = puzzle.get();
    engine::Camera* cam = gameCamera.get();
    engine::RectTransform* area = tableArea.get();
    if (!p || !cam || !area) return;
    // The records are needed for the piece sizes below.
    if (p->pieces.empty()) p->Prepare();
    if (p->pieces.empty()) return;
    auto& e = engine::Engine::current();
    const float W = static_cast<float>(e.screenWidth), H = static_cast<float>(e.screenHeight);
    engine::Rect free = area->screenRect();
    free = {std::max(free.x, 0.0f), std::max(free.y, 0.0f), std::min(free.width, W), std::min(free.height, H)};
    const bool strip = TrayWanted();
    if (strip) {
        // The strip takes the bottom of the table; the picture fits above it, and above the note over it.
        float foot = tray->strip->screenRect().yMax();
        if (auto* note = trayNote.get(); note && note->gameObject().activeInHierarchy())
            foot = std::max(foot, note->screenRect().yMax());
        // The top edge is kept and the bottom raised: an area from 0 to 1000 with the foot at 220
        // becomes 780 high from 220. Limiting the foot to the top keeps the height from going
        // negative.
        const float top = free.yMax();
        free.y = std::max(free.y, std::min(foot, top));
        free.height = top - free.y;
    }
    if (free.width < 1 || free.height < 1 || W < 1 || H < 1) return;
    // Kept for StartTray, which places the strip's pieces by the same area.
    fittedTable_ = free;

    const engine::Bounds pb = p->puzzleBounds;
    const float w = pb.extents.x * 2, h = pb.extents.y * 2;
    float pw = 0, ph = 0;  // the largest piece, tabs and all
    for (const auto& piece : p->pieces) {
        pw = std::max(pw, piece->size.x);
        ph = std::max(ph, piece->size.y);
    }
    if (p->randomizeRotation) pw = ph = std::max(pw, ph);  // a turned piece may stand either way
    const float gap = 0.25f * std::min(pw, ph), margin = 0.1f * std::min(pw, ph);
    // With the strip the loose pieces wait there, not beside the picture: the room of their areas goes to the picture.
    const TableFit fit = strip ? FitPictureScale({w, h}, {pw, ph}, {free.width, free.height})
                               : FitTableScale({w, h}, {pw, ph}, {free.width, free.height});
    const bool vertical = fit.vertical;
    const float s = fit.unitsPerPixel;

    cam->orthographic = true;
    // An orthographic size is half the visible height, and that is the height of the whole screen,
    // not of the free area: 0.0127 on 1000 pixels gives 6.35.
    cam->orthographicSize = s * H / 2;
    // How far the free area's centre lies from the screen's, in world units. The camera moves the
    // opposite way, which puts the picture in the middle of the free area: a centre 110 pixels
    // above the screen's moves the camera down by 110 * s.
    const engine::Vector2 shift{(free.center().x - W / 2) * s, (free.center().y - H / 2) * s};
    const Vector3 camPos = cam->transform().position();
    cam->transform().SetPosition({pb.center.x - shift.x, pb.center.y - shift.y, camPos.z});

    const float visW = free.width * s, visH = free.height * s;
    p->scatterLimits = {pb.center.x - visW / 2 + margin, pb.center.y - visH / 2 + margin, visW - 2 * margin,
                        visH - 2 * margin};
    // Loose pieces go on one pair of sides only, the pair the scale was worked out for.
    p->decomposeToLeft = p->decomposeToRight = !vertical;
    p->decomposeToTop = p->decomposeToBottom = vertical;
    if (vertical) {
        p->autoVerticalAreaOffset = false;
        p->verticalAreaOffset = {0, gap, p->verticalAreaOffset.z};
        // In the example of FitTableScale this gives (12.7 - 6) / 2 - 0.25 - 0.1 = 3, the band
        // planned there. With the strip no band was planned, so the result can fall below zero and
        // is held at 0.
        p->verticalAreasSize = {visW - 2 * margin, std::max(0.0f, (visH - h) / 2 - gap - margin),
                                p->verticalAreasSize.z};
    } else {
        p->autoHorizontalAreaOffset = false;
        p->horizontalAreaOffset = {gap, 0, p->horizontalAreaOffset.z};
        // This layout comes only from FitTableScale, which has already counted the side bands, so
        // no lower bound is needed.
        p->horizontalAreasSize = {(visW - w) / 2 - gap - margin, visH - 2 * margin, p->horizontalAreasSize.z};
    }
    // The fitted view becomes the camera script's home, from which its pan and zoom limits are
    // measured.
    if (auto* cs = cameraScript.get()) cs->ReInit();
}

// ---------------------------------------------------------------- audio

void GameController::LoadAudioActivity() {
    // A switch that was never saved leaves the player as the scene has it. The toggles are set
    // without notifying, so showing the saved state does not act like a tap on them.
    if (PlayerPrefs::HasKey("MusicPlayer") && musicPlayer) {
        bool on = PlayerPrefs::GetInt("MusicPlayer") > 0;
        musicPlayer->SetEnabled(on);
        if (auto* t = musicToggleUI.get()) t->SetIsOnWithoutNotify(on);
    }
    if (PlayerPrefs::HasKey("SoundPlayer") && soundPlayer) {
        bool on = PlayerPrefs::GetInt("SoundPlayer") > 0;
        soundPlayer->SetEnabled(on);
        if (auto* t = soundToggleUI.get()) t->SetIsOnWithoutNotify(on);
    }
}

void GameController::SetMusicActive(bool _enabled) {
    if (!musicPlayer) return;
    musicPlayer->SetEnabled(_enabled);
    if (auto* t = musicToggleUI.get()) t->SetIsOnWithoutNotify(_enabled);
    PlayerPrefs::SetInt("MusicPlayer", _enabled ? 1 : 0);
    // Starts the main music from here when it was switched on; when it was switched off, PlayMusic
    // returns at once.
    PlayMusic(musicMain, true);
}

void GameController::SetSoundActive(bool _enabled) {
    if (!soundPlayer) return;
    soundPlayer->SetEnabled(_enabled);
    if (auto* t = soundToggleUI.get()) t->SetIsOnWithoutNotify(_enabled);
    PlayerPrefs::SetInt("SoundPlayer", _enabled ? 1 : 0);
}

// A missing or switched-off player and a missing clip all end in silence, so callers need no
// checks of their own.
void GameController::PlayMusic(const std::shared_ptr<engine::AudioClip>& _music, bool _loop) {
    auto* m = musicPlayer.get();
    if (!m || !m->enabled() || !_music) return;
    m->loop = _loop;
    m->clip = _music;
    m->Play();
}

// Leaves the loop setting as the last call with one made it.
void GameController::PlayMusic(const std::shared_ptr<engine::AudioClip>& _music) {
    auto* m = musicPlayer.get();
    if (!m || !m->enabled() || !_music) return;
    m->clip = _music;
    m->Play();
}

void GameController::PlaySound(const std::shared_ptr<engine::AudioClip>& _sound) {
    auto* s = soundPlayer.get();
    if (!s || !s->enabled() || !_sound) return;
    s->PlayOneShot(_sound);
}

// ---------------------------------------------------------------- saved progress

void GameController::Save() {
    if (!puzzle) return;
    const std::string k = saveKey();
    if (TimeRanOut()) {
        // A countdown that ran out would end the next start at once, with no way to play but Restart: a lost
        // puzzle is kept as a fresh start instead.
        ClearSavedPieces();
        PlayerPrefs::SetFloat(k + "_timer", timer);
        PlayerPrefs::SetFloat(k + "_elapsedTime", 0);
        return;
    }
    // Pieces in the strip are saved where the next start takes them back in, at full size.
    if (auto* t = tray.get(); t && t->active()) t->ParkForSave();
    // Has to follow ParkForSave, so that the positions written are the parked ones.
    puzzle->SaveProgress(k);
    // What is left of the countdown: 300 - 180 stores 120. Without a countdown it goes negative, 0
    // - 40 stores -40, and from that the next start works out 40 seconds of play again.
    PlayerPrefs::SetFloat(k + "_timer", timer - elapsedTime);
    PlayerPrefs::SetFloat(k + "_elapsedTime", elapsedTime);
}

void GameController::Load() {
    if (!puzzle) return;
    const std::string k = saveKey();
    // A puzzle built in code may come without records; loading needs them.
    if (puzzle->pieces.empty()) puzzle->Prepare();
    puzzle->LoadProgress(k);
    if (PlayerPrefs::HasKey(k + "_hints")) {
        remainingHints = PlayerPrefs::GetInt(k + "_hints");
        updateHintText();
    } else {
        Debug::Log("No saved data found for: " + k + "_hints", &gameObject());
        remainingHints = hintLimit;
    }
    if (PlayerPrefs::HasKey(k + "_timer")) {
        // Only stored here; the countdown moves when OnEnable turns it into timerTime, so calling
        // Load alone does not change a running clock.
        remainingTime = PlayerPrefs::GetFloat(k + "_timer");
    } else {
        Debug::Log("No saved data found for: " + k + "_timer", &gameObject());
        remainingTime = timer;
    }
    // A first value only: once timerTime is set, RecomputeElapsedTime works the play time out from
    // the clock.
    if (PlayerPrefs::HasKey(k + "_elapsedTime")) elapsedTime = PlayerPrefs::GetFloat(k + "_elapsedTime");
}

}  // namespace game
