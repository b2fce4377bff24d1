/*
 * Plays a timeline by flattening its cues into one time-sorted list of do and undo steps and
 * walking it forward with a single index. Play resets the run and applies second 0; after that
 * Update picks the clock, Advance clamps the time, and Apply runs the due steps, poses the camera
 * and switches lines. Lines go out through the dialog and come back through a listener that
 * prepares the typewriter. Finish and OnDisable share most of the cleanup, guarded by playing_, so
 * it happens once per run.
 */
#include "game/story/timeline/CutsceneDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "game/story/GameManager.h"
#include "game/story/InverseKinematics.h"
#include "game/story/Platform.h"

namespace game {

namespace {

using Cue = Timeline::Cue;

// The object's own animator wins over one below it, so a cue may name a character's root while the
// model is a child. Null when neither exists.
engine::Animator* AnimatorOf(engine::GameObject& go) {
    if (auto* a = go.GetComponent<engine::Animator>()) return a;
    return go.GetComponentInChildren<engine::Animator>(true);
}

InverseKinematics* HandsOf(engine::GameObject& go) {
    if (auto* ik = go.GetComponent<InverseKinematics>()) return ik;
    return go.GetComponentInChildren<InverseKinematics>(true);
}

// The first `count` characters of a UTF-8 text, never half a character.
std::string Prefix(const std::string& text, size_t count) {
    // Counts characters by skipping continuation bytes (10xxxxxx). For "né!" and a count of 2, i
    // goes to 1, then to 2 and on to 3 past the second byte of é, so three bytes come back. A
    // count beyond the end gives the whole text.
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

}  // namespace

void CutsceneDirector::Play() {
    // A replay in mid-run first gives back hands, game time and animator modes; clearing the lists
    // below would otherwise lose the record of what is owed.
    if (playing_) OnDisable();
    playing_ = true;
    time_ = 0;
    next_ = 0;
    shownLine_ = -1;
    heldHands_.clear();

    // Undoing before doing at the same second, so a cue that takes over from another at its end wins.
    steps_.clear();
    for (size_t i = 0; i < timeline.cues.size(); ++i)
        if (timeline.cues[i].until >= 0) steps_.push_back({timeline.cues[i].until, i, true});
    for (size_t i = 0; i < timeline.cues.size(); ++i) steps_.push_back({timeline.cues[i].at, i, false});
    // The sort must be stable to keep undo steps first at equal times. With cue A from 2 to 5 and
    // cue B at 5, the order is A on, A off, B on.
    std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.time < b.time; });

    // Built once and kept for replays, since a second pass would only fill the dialog again. The
    // flag is set before the check, so a missing window is reported once.
    if (!dialogReady_ && !timeline.lines.empty()) {
        dialogReady_ = true;
        if (!dialog || !dialog->messageWindow) {
            engine::Debug::LogWarning("Cutscene " + gameObject().name + " has lines but no dialog window to show them",
                                      this);
        } else {
            // Message i must stay line i: ShowLine and OnLineShown use one index for both lists.
            dialog->messages.clear();
            engine::Ref<CutsceneDirector> self(this);
            for (size_t i = 0; i < timeline.lines.size(); ++i) {
                DialogMessage m;
                m.text = timeline.lines[i].text;
                m.delay = -1;  // only the timeline moves on
                m.startAction.AddListener([self, i] {
                    if (auto* d = self.get()) d->OnLineShown(i);
                });
                dialog->messages.push_back(std::move(m));
            }
        }
    }

    // froze_ is set only when time was really stopped here, so ResumeGameTime never gives back a
    // freeze this run did not make.
    if (timeline.pauseGame) {
        if (auto* tm = timeManager.get()) {
            tm->timeStop();
            froze_ = true;
        } else {
            engine::Debug::LogWarning(
                "Cutscene " + gameObject().name + " should freeze game time but has no time manager", this);
        }
    }
    if (!gameplayCamera)
        if (auto* go = engine::GameObject::FindWithTag("MainCamera"))
            gameplayCamera = go->GetComponent<engine::Camera>();
    if (auto* cam = cineCamera.get()) cam->SetEnabled(true);
    // Taken before Apply(0), which passes it to the camera calculation as the fixed starting pose;
    // the current gameplay pose is read anew on each call.
    start_ = GameplayPose();
    TakeActors();
    Apply(0);
}

void CutsceneDirector::Update() {
    if (!playing_) return;
    // Scaled time stands still by itself at time scale 0, so this clock needs no check of the
    // pause panel.
    if (timeline.clock == Timeline::Clock::Game) {
        Advance(engine::Time::deltaTime());
        return;
    }
    // A film holds game time frozen against a resume from the pause panel, and waits while that panel is up.
    if (froze_ && engine::Time::timeScale() != 0)
        if (auto* tm = timeManager.get()) tm->timeStop();
    // The characters hold still with the film while the pause panel is up.
    const bool paused = PlayerPaused();
    ActorsOnRealTime(!paused);
    if (!paused) Advance(engine::Time::unscaledDeltaTime());
}

void CutsceneDirector::Advance(double dt) {
    // A long frame cannot overshoot: at 9.5 of 10 seconds a step of 2 lands on 10. The snap below
    // also turns 9.99995 into 10, ending the run now instead of one frame later.
    time_ = std::min<double>(time_ + dt, timeline.length);
    // The trigger's delayed end is due at the same second on its own sum of the frame steps; never end after it.
    if (time_ >= timeline.length - 1e-4) time_ = timeline.length;
    // Applied before finishing, so steps due exactly at the last second still run.
    Apply(static_cast<float>(time_));
    if (time_ >= timeline.length) Finish();
}

void CutsceneDirector::Apply(float t) {
    while (next_ < steps_.size() && steps_[next_].time <= t) Run(steps_[next_++]);
    if (auto* cam = cineCamera.get()) {
        const CameraPose p = timeline.CameraAt(t, start_, GameplayPose());
        cam->transform().SetPositionAndRotation(p.position, p.rotation);
        cam->fieldOfView = p.fieldOfView;
    }
    const int line = timeline.LineAt(t);
    if (line != shownLine_) {
        if (line >= 0)
            ShowLine(line);
        else
            HideLine();
        // Set before TypeAt, which reads it to find the line's start time. Typing also has to
        // follow ShowLine, because a new line replaces the full text.
        shownLine_ = line;
    }
    if (line >= 0 && timeline.clock == Timeline::Clock::Unscaled) TypeAt(t);
}

void CutsceneDirector::Run(const Step& e) {
    const Cue& cue = timeline.cues[e.cue];
    auto* go = cue.objectRef.get();
    if (!go) {
        engine::Debug::LogWarning(
            "Cutscene " + gameObject().name + ": \"" + cue.object + "\" is gone; its cue is skipped", this);
        return;
    }
    switch (cue.kind) {
        case Cue::Kind::Show:
            // Undo sets the opposite of the cue's value, not whatever state the object had before
            // the cue.
            go->SetActive(e.undo ? !cue.value : cue.value);
            break;
        case Cue::Kind::Flag:
            // Undo clears the flag whatever value the cue had set.
            platform::SetAnimatorBool(AnimatorOf(*go), cue.name, e.undo ? false : cue.value);
            break;
        case Cue::Kind::Clip:
            if (auto* a = AnimatorOf(*go)) {
                if (e.undo)
                    a->Stop();
                else
                    a->Play(cue.name);
            }
            break;
        case Cue::Kind::Trigger:
            // A trigger fires once and has nothing to take back, so its undo step does nothing.
            if (auto* a = AnimatorOf(*go); a && !e.undo) a->SetTrigger(cue.name);
            break;
        case Cue::Kind::Hand: {
            auto* ik = HandsOf(*go);
            if (!ik) {
                engine::Debug::LogWarning(
                    "Cutscene " + gameObject().name + ": \"" + cue.object + "\" has no hand binding", this);
                break;
            }
            const bool right = cue.name == "right";
            auto held = std::find(heldHands_.begin(), heldHands_.end(), e.cue);
            if (e.undo) {
                // A cue that never bound its hand, for example because its target was gone, must
                // not clear a hand at its end.
                if (held == heldHands_.end()) break;
                heldHands_.erase(held);
                (right ? ik->rightHandBool : ik->leftHandBool) = false;
                (right ? ik->rightHandObj : ik->leftHandObj) = nullptr;
                // The solver stays active while the other hand is still bound, so ending a
                // right-hand cue does not drop the left hand.
                if (!ik->rightHandBool && !ik->leftHandBool) ik->ikActive = false;
                break;
            }
            auto* target = cue.targetRef.get();
            if (!target) {
                engine::Debug::LogWarning(
                    "Cutscene " + gameObject().name + ": hand target \"" + cue.target + "\" is gone", this);
                break;
            }
            (right ? ik->rightHandBool : ik->leftHandBool) = true;
            (right ? ik->rightHandObj : ik->leftHandObj) = &target->transform();
            ik->ikActive = true;
            // Remembered by cue index, so a run that stops early can still undo this binding.
            if (held == heldHands_.end()) heldHands_.push_back(e.cue);
            break;
        }
    }
}

void CutsceneDirector::ShowLine(int index) {
    auto* d = dialog.get();
    if (!d || !d->messageWindow) return;
    if (!dialogStarted_) {
        dialogStarted_ = true;
        d->Start();  // prepares the texts once and shows the first line
        if (index != 0) d->GoToMessage(index);
    } else {
        d->GoToMessage(index);
    }
}

void CutsceneDirector::OnLineShown(size_t index) {
    const Timeline::Line& line = timeline.lines[index];
    if (auto* s = speakerText.get()) s->text = line.speaker;
    auto* tw = typewriter.get();
    if (!tw) return;  // the dialog has put the whole text up
    // Ends the typing of the previous line before the label is emptied, so it cannot write into
    // the new one.
    tw->StopAllSequences();
    if (auto* label = tw->displayText ? tw->displayText.get() : tw->GetComponent<engine::Text>()) {
        label->text.clear();
        // Kept for TypeAt, which does nothing without a label.
        tw->displayText = label;
    }
    // Prefers the dialog's copy, since the dialog prepares its texts when it starts; the
    // timeline's raw text is the fallback.
    tw->fullText = dialog ? dialog->messages[index].text : line.text;
    // Game time types through the typewriter's own sequence; a film under frozen game time is typed by the
    // director at the same rate on its own clock (TypeAt).
    if (timeline.clock == Timeline::Clock::Game) tw->StartSequence(tw->TypeText());
}

void CutsceneDirector::TypeAt(float t) {
    auto* tw = typewriter.get();
    if (!tw || shownLine_ < 0 || !tw->displayText) return;
    const float since = t - timeline.lines[static_cast<size_t>(shownLine_)].at;
    const float speed = tw->typingSpeed > 0 ? tw->typingSpeed : 1e-6f;
    // typingSpeed is seconds per character. At 0.05 and 0.12 seconds into the line, floor(2.4) + 1
    // shows 3 characters, and the first one shows at once. Zero or negative speeds became a tiny
    // step above, which avoids dividing by zero and fills the line almost immediately.
    const auto count = static_cast<size_t>(std::floor(std::max(0.0f, since) / speed)) + 1;
    tw->displayText->text = Prefix(tw->fullText, count);
}

void CutsceneDirector::HideLine() {
    if (auto* tw = typewriter.get()) tw->StopAllSequences();
    if (auto* s = speakerText.get()) s->text.clear();
    if (auto* d = dialog.get())
        if (auto* w = d->messageWindow.get()) w->SetActive(false);
}

void CutsceneDirector::ReleaseHands() {
    // Works on a copy because each undo erases its entry from heldHands_. The final clear drops
    // entries whose object is gone, which Run skips.
    const auto held = heldHands_;
    for (size_t cue : held) Run({timeline.length, cue, true});
    heldHands_.clear();
}

void CutsceneDirector::ResumeGameTime() {
    if (!froze_) return;
    // Cleared first, so a second call does nothing even when the pause panel keeps time stopped.
    froze_ = false;
    if (PlayerPaused()) return;  // the pause panel's resume gives time back
    if (auto* gm = GameManager::Instance())
        gm->TimeMove();
    else
        engine::Time::SetTimeScale(1);
}

void CutsceneDirector::TakeActors() {
    // Restores earlier actors first; otherwise a mode already switched to unscaled time could be
    // stored as the character's own.
    ReleaseActors();
    if (timeline.clock != Timeline::Clock::Unscaled) return;
    auto take = [this](engine::GameObject* go) {
        engine::Animator* a = go ? AnimatorOf(*go) : nullptr;
        if (!a) return;
        // Several cues may name the same character, but its animator gets one entry.
        for (const auto& actor : actors_)
            if (actor.animator.get() == a) return;
        actors_.push_back({a, a->updateMode});
    };
    // the player sits or lies through the trigger's flag, on the same clock as the rest of the cast
    take(engine::GameObject::FindWithTag("Player"));
    for (const auto& cue : timeline.cues) take(cue.objectRef.get());
    ActorsOnRealTime(!PlayerPaused());
}

// False returns each animator to its stored mode, not to one fixed mode. Update calls this every
// frame, so opening or closing the pause panel takes effect at once.
void CutsceneDirector::ActorsOnRealTime(bool real) {
    for (const auto& actor : actors_)
        if (auto* a = actor.animator.get())
            a->updateMode = real ? engine::AnimatorUpdateMode::UnscaledTime : actor.mode;
}

void CutsceneDirector::ReleaseActors() {
    // The modes must go back before the list is cleared, as it holds the only record of them.
    ActorsOnRealTime(false);
    actors_.clear();
}

void CutsceneDirector::Finish() {
    // Cleared first, so hiding the object during the cleanup or from a finished listener makes
    // OnDisable return early.
    playing_ = false;
    ReleaseActors();
    // Back to the gameplay camera also where nobody hides the rig (a replay from TimelineTesting).
    if (auto* cam = cineCamera.get()) cam->SetEnabled(false);
    HideLine();
    shownLine_ = -1;
    ReleaseHands();
    ResumeGameTime();
    // Raised last, when everything is handed back, so a listener may call Play again.
    finished.Invoke();
}

void CutsceneDirector::OnDisable() {
    // After a normal end there is nothing left to undo. A run cut short gets the cleanup without
    // raising finished, and the cutscene camera's enabled state is left as it is.
    if (!playing_) return;
    playing_ = false;
    ReleaseActors();
    HideLine();
    shownLine_ = -1;
    ReleaseHands();
    ResumeGameTime();
}

CameraPose CutsceneDirector::GameplayPose() const {
    engine::Camera* cam = gameplayCamera.get();
    CameraPose p;
    // Without a gameplay camera the default pose stands in.
    if (!cam) return p;
    p.position = cam->transform().position();
    p.rotation = cam->transform().rotation();
    p.fieldOfView = cam->fieldOfView;
    return p;
}

bool CutsceneDirector::PlayerPaused() const {
    auto* gm = GameManager::Instance();
    auto* panel = gm ? gm->pausePanel.get() : nullptr;
    // With no manager or no panel the game counts as not paused.
    return panel && panel->activeSelf();
}

void CutsceneDirector::Reflect(engine::Reflector<CutsceneDirector>& r) {
    r.field("cineCamera", &CutsceneDirector::cineCamera)
        .field("gameplayCamera", &CutsceneDirector::gameplayCamera)
        .field("dialog", &CutsceneDirector::dialog)
        .field("typewriter", &CutsceneDirector::typewriter)
        .field("speakerText", &CutsceneDirector::speakerText)
        .field("timeManager", &CutsceneDirector::timeManager)
        .method("Play", &CutsceneDirector::Play);
}

}  // namespace game
