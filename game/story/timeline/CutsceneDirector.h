#pragma once
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Event.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"
#include "game/story/TimeManager.h"
#include "game/story/timeline/Timeline.h"
#include "game/ui/SimpleDialog.h"
#include "game/ui/TypewriterSimple.h"

namespace game {

// Plays one timeline each time its object is shown: moves the cutscene camera through the shots, applies the
// cues in time order, shows the lines through the dialog and types them. On the unscaled clock its characters (the
// objects its cues name and the player) animate on real time too, so a film under frozen game time still shows
// them sitting down and moving. What it did that must not outlive the cutscene (hands bound, lines on screen,
// frozen game time, the characters' clock) it undoes when the timeline ends or its object is hidden. The end of
// the step itself belongs to the trigger that plays it.
class CutsceneDirector : public engine::Component {
    DV_COMPONENT(CutsceneDirector)
public:
    Timeline timeline;
    engine::Ref<engine::Camera> cineCamera;      // the cutscene camera it moves; switched off at the end
    engine::Ref<engine::Camera> gameplayCamera;  // where it starts and returns; the "MainCamera" when unset
    // The dialog on this object, kept disabled: the timeline says when each line shows, so the dialog's own
    // tap-to-advance and its end (which hands the time scale back) never run.
    engine::Ref<SimpleDialog> dialog;
    engine::Ref<TypewriterSimple> typewriter;  // on the dialog's text label
    engine::Ref<engine::Text> speakerText;     // optional
    engine::Ref<TimeManager> timeManager;      // freezes game time for a film
    engine::Event<> finished;

    void OnEnable() override { Play(); }
    void Update() override;
    void OnDisable() override;

    // From the start: state at second 0 at once.
    void Play();
    bool playing() const { return playing_; }
    float time() const { return static_cast<float>(time_); }
    int shownLine() const { return shownLine_; }

    static void Reflect(engine::Reflector<CutsceneDirector>& r);

private:
    struct Step {
        float time;
        size_t cue;
        bool undo;
    };
    void Advance(double dt);
    void Apply(float t);
    void Run(const Step& e);
    void ShowLine(int index);
    void OnLineShown(size_t index);
    void TypeAt(float t);
    void HideLine();
    void ReleaseHands();
    void ResumeGameTime();
    void TakeActors();
    void ActorsOnRealTime(bool real);
    void ReleaseActors();
    void Finish();
    CameraPose GameplayPose() const;
    bool PlayerPaused() const;

    std::vector<Step> steps_;
    size_t next_ = 0;
    double time_ = 0;
    bool playing_ = false;
    bool froze_ = false;  // this film froze game time and owes it back
    int shownLine_ = -1;
    bool dialogReady_ = false;
    bool dialogStarted_ = false;
    CameraPose start_;
    std::vector<size_t> heldHands_;  // hand cues bound and not yet released
    struct Actor {
        engine::Ref<engine::Animator> animator;
        engine::AnimatorUpdateMode mode;  // its own, given back at the end
    };
    std::vector<Actor> actors_;
};

}  // namespace game
