#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Color.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/CameraController.h"
#include "game/puzzle/game/PieceTray.h"

namespace game {

// Runs one puzzle as a game: restores its progress, feeds the pointer to the puzzle every frame, plays the
// grab/drop/place sounds, counts the time limit down and the play time up, announces the win or the loss, and
// carries the puzzle screen's button handlers (hint, pause, restart, leave, music and sound).
class GameController : public engine::Component {
    DV_COMPONENT(GameController)
public:
    engine::Ref<engine::Camera> gameCamera;
    engine::Ref<PuzzleController> puzzle;
    bool findByTag = false;
    ScreenAnchor fitToScreenAnchor = ScreenAnchor::None;
    bool alignWithCamera = false;
    engine::Ref<engine::SpriteRenderer> background;
    float backgroundTransparency = 0.1f;
    engine::Ref<engine::GameObject> pauseUI, winUI, loseUI;
    engine::Ref<engine::Text> hintCounterUI, timerCounterUI, piecesLeftUI, elapsedTimeUI;
    engine::Ref<engine::Toggle> musicToggleUI, soundToggleUI;
    engine::Ref<engine::AudioSource> musicPlayer;
    std::shared_ptr<engine::AudioClip> musicMain, musicWin, musicLose;
    engine::Ref<engine::AudioSource> soundPlayer;
    std::shared_ptr<engine::AudioClip> soundGrab, soundDrop, soundAssemble;
    float timer = 0;
    int hintLimit = -1;
    bool invertRules = false;
    engine::Ref<CameraController> cameraScript;
    // The part of the screen between the HUD's bars: when set, the picture and the places where the loose pieces
    // wait are fitted into it at activation, whatever the screen's shape, and no loose piece starts outside it.
    engine::Ref<engine::RectTransform> tableArea;
    // The strip along the bottom of the table that holds the loose pieces of a large puzzle; the picture is then
    // fitted to the table above it. Unused (and its strip hidden) for puzzles it is not wanted for.
    engine::Ref<PieceTray> tray;
    // A row just over the strip that the picture is fitted clear of while the row is active (a line of help the
    // first time the strip shows, say); ignored without the strip.
    engine::Ref<engine::RectTransform> trayNote;
    float timerTime = 20;
    float remainingTime = 0;
    float elapsedTime = 0;
    bool gameFinished = false;
    int remainingHints = 0;
    engine::Color backgroundColor{};
    static engine::Vector3 oldPointerPosition;
    bool particleBool = false;
    static bool puzzleModeExitBool;

    void OnEnable() override;
    void Update() override;
    void OnApplicationQuit() override;
    // A phone may end an app in the background without a quit: losing focus saves as quitting does.
    void OnApplicationFocus(bool hasFocus) override;

    void youWinfunc();
    std::string GetElapsedTime();
    std::string SecondsToTimeString(float _seconds);
    static engine::Vector3 GetPointerPosition(engine::Camera* _camera);
    float GetRotationDirection();
    void SwitchPuzzle(PuzzleController* _puzzle, engine::SpriteRenderer* _background);
    bool StartPuzzle(PuzzleController* _puzzle);
    void ShowBackground();
    void PrepareBackground(engine::SpriteRenderer* _background);
    void AlignCameraWithBackground(float _sizeTuner);
    void AdjustBackground();
    void ShowHint();
    void updateHintText();
    void ProcessTimer();
    void Pause();
    void PauseMiniFunc();
    void ResetPuzzle();
    void RestartPuzzle();
    void Restart();
    void LoadLevel(int _levelId);
    void QuitApplication();
    void LoadAudioActivity();
    void SetMusicActive(bool _enabled);
    void SetSoundActive(bool _enabled);
    void PlayMusic(const std::shared_ptr<engine::AudioClip>& _music, bool _loop);
    void PlayMusic(const std::shared_ptr<engine::AudioClip>& _music);
    void PlaySound(const std::shared_ptr<engine::AudioClip>& _sound);
    void Save();
    void Load();
    // Places the camera and the scatter areas so that the picture and every loose piece lie inside `tableArea`:
    // the areas go above and below the picture or beside it, whichever shows the picture larger.
    void FitTable();
    // The scale FitTable chooses for a picture of `_picture` world units whose largest piece (tabs and all, either
    // way up when pieces turn) is `_largestPiece`, in `_freePixels` of screen: world units per pixel, and whether the
    // loose pieces wait above and below the picture (else beside it). Zero scale for an empty screen.
    struct TableFit {
        float unitsPerPixel = 0;
        bool vertical = true;
    };
    static TableFit FitTableScale(engine::Vector2 _picture, engine::Vector2 _largestPiece, engine::Vector2 _freePixels);
    // The same when the strip holds the loose pieces: the table needs room for the picture only (and a margin), so
    // the picture is shown as large as `_freePixels` allow.
    static TableFit FitPictureScale(engine::Vector2 _picture, engine::Vector2 _largestPiece,
                                    engine::Vector2 _freePixels);
    // The loose pieces outside any group scattered afresh over the table at once: back in view after panning and
    // piling up.
    void GatherLoosePieces();
    // Only the loose pieces of the picture's border in view (with every group that holds one), or all again.
    void ShowEdgePiecesOnly(bool _only);
    bool edgePiecesOnly() const { return edgePiecesOnly_; }
    // Whether the piece's home is on the picture's border.
    bool IsEdgePiece(int id) const;
    // The whole picture at full strength under the pieces for `_seconds`, then faint again.
    void PeekPicture(float _seconds);
    bool peeking() const { return peekUntil_ > 0; }
    // Save() and the store flushed to disk: before the level is left and whenever the app may be ended.
    void SaveAndFlush();

    // The countdown text "m:ss" for a number of seconds left (minutes not capped at 59).
    static std::string CountdownText(float secondsLeft);
    // The play-time text "h:m:ss".
    static std::string PlayTimeText(float seconds);

    static void Reflect(engine::Reflector<GameController>& r);
    // Back to launch values (tests only).
    static void ResetForTests() {
        oldPointerPosition = {};
        puzzleModeExitBool = false;
    }

private:
    // 1 when a turn of the piece is asked for in this frame, with turning in steps; else 0.
    float QuarterTurnAsked();
    float twist_ = 0;
    bool edgePiecesOnly_ = false;
    float peekUntil_ = 0;  // game time the peek at the picture ends; 0: none
    // The part of the screen FitTable fitted the puzzle to (above the strip when it is used).
    engine::Rect fittedTable_{};
    bool TrayWanted() const;
    // Starts the strip on the puzzle (or ends it when the puzzle has no need of it); `_scatterDelay` below 0: the
    // pieces are not being scattered now.
    void StartTray(float _scatterDelay);
    void ApplyEdgeFilter();  // degrees two fingers have turned since the last quarter turn they gave
    std::string saveKey() const;
    void RecomputeElapsedTime();
    void ClearSavedPieces();
    bool TimeRanOut() const;
    void ShowHintCounter();
    void SetBackgroundAlpha(float a);
    std::string GetElapsedTimeValue() { return GetElapsedTime(); }
    void StartPuzzleOwn() { StartPuzzle(puzzle.get()); }
};

}  // namespace game
