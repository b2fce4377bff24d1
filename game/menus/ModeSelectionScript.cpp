/*
 * Saves the chosen mode under "Mode" and switches the panels that follow from it. Choosing a mode
 * opens its level list and the ad-loading panel but leaves the mode panel alone; the separate call
 * to ModeClosedFunc swaps that panel for the level selection.
 */
#include "game/menus/ModeSelectionScript.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Reflection.h"
#include "game/menus/MenuServices.h"
#include "game/menus/MenuUtil.h"

namespace game {

namespace {
constexpr const char* kOwner = "ModeSelectionScript";
}

// The mode is saved before any panel is shown, so code that runs when a panel appears can already
// read it.
void ModeSelectionScript::storyModeSelect() {
    menu_services::LogEvent("StoryModeSelected");
    engine::PlayerPrefs::SetString("Mode", "Story");
    menu_util::SetShown(storyModeLevels, true, kOwner, "storyModeLevels");
    menu_util::SetShown(adLoadingPanel, true, kOwner, "adLoadingPanel");
}

// Mirrors storyModeSelect with its own level list. Neither hides the other mode's list.
void ModeSelectionScript::puzzleModeSelect() {
    menu_services::LogEvent("PuzzleModeSelected");
    engine::PlayerPrefs::SetString("Mode", "Puzzle");
    menu_util::SetShown(puzzleModeLevels, true, kOwner, "puzzleModeLevels");
    menu_util::SetShown(adLoadingPanel, true, kOwner, "adLoadingPanel");
}

// Does not touch "Mode", so the last saved choice stands.
void ModeSelectionScript::ModeClosedFunc() {
    menu_util::SetShown(modeSelection, false, kOwner, "modeSelection");
    menu_util::SetShown(levelSelection, true, kOwner, "levelSelection");
}

void ModeSelectionScript::Reflect(engine::Reflector<ModeSelectionScript>& r) {
    r.field("modeSelection", &ModeSelectionScript::modeSelection)
        .field("puzzleModeLevels", &ModeSelectionScript::puzzleModeLevels)
        .field("storyModeLevels", &ModeSelectionScript::storyModeLevels)
        .field("levelSelection", &ModeSelectionScript::levelSelection)
        .field("adLoadingPanel", &ModeSelectionScript::adLoadingPanel)
        .method("storyModeSelect", &ModeSelectionScript::storyModeSelect)
        .method("puzzleModeSelect", &ModeSelectionScript::puzzleModeSelect)
        .method("ModeClosedFunc", &ModeSelectionScript::ModeClosedFunc);
}

}  // namespace game
