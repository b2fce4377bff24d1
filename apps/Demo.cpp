/*
 * Plays the game without a person by feeding simulated input to the engine. The demo loop makes
 * one decision a pass from the active scene's name and a few progress flags, then advances the
 * engine by a fixed 1/60 s. Menu buttons are found by the end of their object path and tapped
 * through the pointer, while the two bots play the levels through the same input object. A step
 * index or flag moves on only after its tap succeeded, so a lost tap is tried again on a later
 * pass.
 */
#include "apps/Demo.h"

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/io/app/AppServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/bot/PuzzleBot.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/story/bot/StoryBot.h"
#include "packages/ads/AdService.h"

namespace apps {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Compared with the engine's unscaled clock before each pass; reaching it ends the demo with
// result 1.
constexpr double kGiveUpSeconds = 900.0;

// The active button whose object path ends with `suffix`, or null.
engine::Button* FindButton(engine::Engine& e, const std::string& suffix) {
    for (auto* b : e.FindObjectsOfType<engine::Button>()) {
        const std::string path = engine::ObjectPath(b);
        // The size test comes first because the subtraction is unsigned and would wrap for a
        // shorter path. For "Canvas/MainMenu/PlayButton" (26 characters) and "MainMenu/PlayButton"
        // (19) the comparison starts at character 7. If several buttons match, the first one
        // listed wins.
        if (b->interactable && path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return b;
    }
    return nullptr;
}

// A tap the way a person makes it: the pointer over the button, down for a frame, up. Only when nothing covers
// the button (an ad-loading panel, say) and it is still there as the finger lifts; false otherwise.
bool Tap(engine::Engine& e, engine::Button& b) {
    auto* rt = b.GetComponent<engine::RectTransform>();
    if (!rt) return false;
    const engine::Vector2 c = rt->screenRect().center();
    engine::Graphic* top = engine::EventSystem::RaycastTop(c);
    // The topmost graphic may be a child of the button, such as its label, so the test is on the
    // hierarchy and not on the button's own graphic.
    if (!top || !top->transform().IsChildOf(&b.transform())) return false;
    e.input().SetPointer(c);
    e.input().SetMouseButton(0, true);
    // Press and release each get a frame of their own, so that input read once a frame sees both.
    e.Frame(kFrame);
    // the screen may have moved the button away under the finger (turned to its orientation, a panel sliding in):
    // that tap is lost, and a person taps again
    top = engine::EventSystem::RaycastTop(c);
    // Worked out before the release, because the release frame may run the click and take the
    // button away; `b` is not touched after it.
    const bool still = top && top->transform().IsChildOf(&b.transform());
    e.input().SetMouseButton(0, false);
    e.Frame(kFrame);
    return still;
}

// One tap on a menu path: the path ending given to FindButton, and the line printed once the tap
// has succeeded.
struct MenuStep {
    const char* button;
    const char* say;
};

}  // namespace

void FollowRequestedOrientation(engine::Engine& e) {
    using engine::Orientation;
    const Orientation o = engine::AppServices::RequestedOrientation();
    // Both sides are taken before either field is written. A 1280x720 screen asked for portrait
    // becomes 720x1280, one that already fits stays as it is, and any other request changes
    // nothing.
    const int longSide = std::max(e.screenWidth, e.screenHeight), shortSide = std::min(e.screenWidth, e.screenHeight);
    if (o == Orientation::Portrait) {
        e.screenWidth = shortSide;
        e.screenHeight = longSide;
    } else if (o == Orientation::Landscape) {
        e.screenWidth = longSide;
        e.screenHeight = shortSide;
    }
}

int RunPuzzleDemo(engine::Engine& e, std::FILE* out, const std::function<bool()>& stop) {
    // The steps are the demo's output; the game's own log goes to the log file of the data folder only.
    engine::Debug::SetStderrEnabled(false);
    // Nobody is there to close an ad: each one finishes by itself after a second.
    packages::ads::AdService::Instance().SetAutoClose(packages::ads::AutoClose::Complete, 60);
    // Flushed after each line, since output to a pipe or a file would otherwise wait in the
    // buffer.
    auto say = [&](const std::string& what) {
        std::fprintf(out, "[%7.2f s] %s\n", e.unscaledTime(), what.c_str());
        std::fflush(out);
    };
    // The puzzle first, then home to the menu and story level 1.
    const std::vector<MenuStep> menu = {{"MainMenu/PlayButton", "tapped Play on the main menu"},
                                        {"CharacterCustomizePanel/PlayButton", "tapped Play in the dress-up shop"},
                                        {"ModeSelection/PuzzleButton", "chose the puzzle mode"},
                                        {"PuzzleLevels/Level1", "chose puzzle level 1"}};
    const std::vector<MenuStep> storyMenu = {{"MainMenu/PlayButton", "tapped Play on the main menu"},
                                             {"CharacterCustomizePanel/PlayButton", "tapped Play in the dress-up shop"},
                                             {"ModeSelection/StoryButton", "chose the story mode"},
                                             {"StoryLevels/Level1", "chose story level 1"}};
    // Each list has its own index because the two paths share their first two buttons and run at
    // different times.
    size_t menuStep = 0, storyStep = 0;
    std::string scene;
    // The bots keep references to the engine through these callbacks, so the engine must outlive
    // them.
    game::PuzzleBot bot(
        [&e](engine::Vector2 p, bool down) {
            e.input().SetPointer(p);
            e.input().SetMouseButton(0, down);
        },
        [&e](bool down) { e.input().SetKey(engine::KeyCode::R, down); });
    game::StoryBot storyBot({[&e](const std::vector<engine::Touch>& t) { e.input().SetTouches(t); },
                             [&e](engine::KeyCode k, bool down) { e.input().SetKey(k, down); }});
    bool won = false, collected = false, home = false, storyWon = false;
    double wonAt = 0;

    // At least one scene must be registered before this call, as front() needs a list that is not
    // empty.
    if (!e.LoadSceneNow(e.scenes().front().name)) return 1;
    while (!e.quitRequested() && !stop() && e.unscaledTimeAsDouble() < kGiveUpSeconds) {
        // Repeated on each pass because the game may change the orientation it asks for, and it
        // has to settle before a button's centre is worked out.
        FollowRequestedOrientation(e);
        if (e.activeScene().name != scene) {
            scene = e.activeScene().name;
            say("scene \"" + scene + "\"");
        }
        if (scene == "MainMenu" && menuStep < menu.size()) {
            // A successful tap has already run two frames, so `continue` goes straight back to
            // look at the scene again. A failed one falls through to the frame at the end of the
            // loop, which gives the screen time to change.
            if (auto* b = FindButton(e, menu[menuStep].button); b && Tap(e, *b)) {
                say(menu[menuStep].say);
                ++menuStep;
                continue;
            }
        } else if (scene == "JigsawPuzzle" && !won) {
            // The bot only sets input here; the frame at the end of the loop is what lets the game
            // act on it. Its report is printed before the status is handled, so its last words
            // come before the verdict.
            const auto status = bot.Tick();
            if (std::string r = bot.TakeReport(); !r.empty()) say(r);
            if (status == game::PuzzleBot::Status::Stuck) {
                say("the bot is stuck; giving up");
                return 1;
            }
            if (status == game::PuzzleBot::Status::Won) {
                won = true;
                wonAt = e.unscaledTimeAsDouble();
                say("puzzle assembled with " + std::to_string(bot.placed()) + " pieces placed");
            }
        } else if (scene == "JigsawPuzzle" && won && !collected && e.unscaledTimeAsDouble() > wonAt + 3.0) {
            if (auto* b = FindButton(e, "WinPanel/CollectButton"); b && Tap(e, *b)) {
                collected = true;
                say("collected the reward");
            }
        } else if (scene == "JigsawPuzzle" && collected && !home) {
            // 1.2 s is 72 frames. If the tap on the home button then fails, the wait and the coins
            // line are repeated on the next pass.
            e.RunFor(1.2f, kFrame);  // the coin label counts up
            say("coins now " + std::to_string(engine::PlayerPrefs::GetInt("Cash")));
            if (auto* b = FindButton(e, "WinPanel/HomeButton"); b && Tap(e, *b)) {
                home = true;
                say("went home to the menu");
                continue;
            }
        } else if (scene == "MainMenu" && home && storyStep < storyMenu.size()) {
            if (auto* b = FindButton(e, storyMenu[storyStep].button); b && Tap(e, *b)) {
                say(storyMenu[storyStep].say);
                ++storyStep;
                continue;
            }
        } else if (scene == "MainScene" && !storyWon) {
            const auto status = storyBot.Tick();
            if (std::string r = storyBot.TakeReport(); !r.empty()) say(r);
            if (status == game::StoryBot::Status::Stuck || status == game::StoryBot::Status::Lost) {
                say(status == game::StoryBot::Status::Lost ? "the story level was lost; giving up"
                                                           : "the story bot is stuck; giving up");
                return 1;
            }
            if (status == game::StoryBot::Status::Won) {
                storyWon = true;
                say("story level 1 won");
            }
        } else if (storyWon) {
            e.RunFor(1.2f, kFrame);
            say("coins now " + std::to_string(engine::PlayerPrefs::GetInt("Cash")) + "; done");
            return 0;
        }
        e.Frame(kFrame);
    }
    say("the demo ran out of time in scene \"" + e.activeScene().name + "\"");
    return 1;
}

}  // namespace apps
