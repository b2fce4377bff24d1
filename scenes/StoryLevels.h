#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"
#include "game/story/timeline/Timeline.h"
#include "scenes/House.h"

namespace scenes {

inline constexpr const char* kStoryLevelsFile = "story_levels.json";

// The twenty story levels as scenes/data/story_levels.json describes them, every place resolved to a named spot of
// the house. Each objective is one of the game's mechanisms:
//   cutscene  a trigger volume; the hand button plays a short scene (a flag, props shown or hidden, things taken
//             into or put out of the hands, hand targets, actions such as opening the fridge)
//   walk      the same, started by walking in (a door passed, the stairs taken)
//   car       getting into the car (advanced by the car's entry; level 7's rule)
//   drive     a volume the car reaches; the hand button plays its scene
//   milk      the milk bottle, picked up by the player
//   vacuum    dirt spots cleaned with the vacuum cleaner held by an earlier step
//   laundry   dirty clothes carried one at a time to the laundry container
//   groceries items carried one at a time to a grocery place (the fridge, the counter, a toy box)
struct StoryLevels {
    enum class Kind { Cutscene, Walk, Car, Drive, Milk, Vacuum, Laundry, Groceries };
    enum class Action { OpenFridge, CloseFridge, BabySick, PauseFilm, LeaveCar };
    // Things the player's hands can hold, shown and hidden by cutscenes.
    static constexpr const char* kHandItems[] = {"Milk", "Key", "Medicine", "Vacuum"};

    struct Place {
        std::string spot;
        engine::Vector3 position{};
        float yaw = 0;
    };
    // A model placed for a level (or for every level): "props/<name>" or "characters/<name>" under assets/models.
    struct Prop {
        std::string name, model;
        Place at;
        bool hidden = false;
    };
    // Something to pick up: a dirty cloth, a grocery, a toy; or a dirt spot to clean.
    struct Item {
        std::string model;  // also its tag
        Place at;
    };
    struct Objective {
        std::string text;
        Kind kind = Kind::Cutscene;
        Place at;    // the volume (the bottle, the container, the car step's marker)
        Place mark;  // where the player stands in the scene; `at` unless given
        engine::Vector3 size{1.5f, 2.0f, 1.5f};
        std::string flag;                        // the player's animation flag during the scene
        float length = 0;                        // seconds; the cutscene's own length when it gives one
        std::optional<game::Timeline> cutscene;  // a timeline the scene plays (its length is the scene's)
        std::vector<Action> actions;             // raised at `actionTime` into the scene
        float actionTime = 0.5f;
        std::vector<std::string> show, hide, during;  // props or hand items: shown, hidden, shown for the scene
        std::vector<std::string> hold, drop;          // hand items taken or put away
        std::optional<Place> ikRight, ikLeft;         // hand targets for the scene
        std::string toggleDoor;                       // a door the scene swings
        std::vector<Item> items;                      // vacuum: spots; laundry, groceries: things to carry
        Place display;                                // laundry, groceries: where delivered items show
        float duration = 2.5f;                        // vacuum: seconds of cleaning per spot
    };
    struct Level {
        std::string name;
        int timeLevels = 0;  // minutes
        Place start;
        std::vector<std::string> closedDoors;  // every other door stands open when the level starts
        std::vector<Prop> props;
        std::vector<Objective> objectives;
    };
    std::vector<Prop> props;  // in every level
    std::vector<Level> levels;

    // Reads and checks the whole file against the house; nothing on failure, with `error` naming the file, the
    // place and what was expected.
    static std::optional<StoryLevels> Read(const nlohmann::json& file, const HouseLayout& house, std::string& error);
    static std::optional<StoryLevels> Read(const HouseLayout& house, std::string& error);
};

}  // namespace scenes
