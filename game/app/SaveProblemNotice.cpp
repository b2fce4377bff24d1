/*
 * Polls the preference store every frame but touches the label and panel only when the reported
 * problem differs from the last one seen.
 */
#include "game/app/SaveProblemNotice.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Reflection.h"

namespace game {

std::string SaveProblemNotice::NoticeText(const std::string& problem) {
    return "Progress cannot be saved: " + problem + ".";
}

void SaveProblemNotice::Update() {
    const std::string problem = engine::PlayerPrefs::SaveProblem();
    // shown_ starts empty, so without a problem the first Update returns here and the panel keeps
    // the state the scene gave it.
    if (problem == shown_) return;
    shown_ = problem;
    if (label) label->text = problem.empty() ? std::string() : NoticeText(problem);
    if (panel) panel->SetActive(!problem.empty());
}

void SaveProblemNotice::Reflect(engine::Reflector<SaveProblemNotice>& r) {
    r.field("panel", &SaveProblemNotice::panel).field("label", &SaveProblemNotice::label);
}

}  // namespace game
