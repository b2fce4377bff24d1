#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace scenes {

inline constexpr const char* kHouseFile = "house.json";

// The family home as scenes/data/house.json lays it out: the house model and where it stands, its rooms (for
// lights, tests and guidance), the doors that swing, the furniture and props, the family and the car.
struct HouseLayout {
    struct Placement {
        std::string model;  // a file under assets/models (the house) or its props/ or characters/ folder
        engine::Vector3 position{};
        float yaw = 0;
    };
    struct Room {
        std::string name;
        int storey = 0;                       // 0 the ground floor, 1 the upper floor
        engine::Vector2 min, max;             // on the ground plane: x and z
        std::optional<engine::Vector2> spot;  // a free place on the floor when the middle is furnished
        float floorHeight() const { return storey * 3.0f; }
        engine::Vector3 centre() const { return {(min.x + max.x) / 2, floorHeight(), (min.y + max.y) / 2}; }
        // Where someone stands in the room: its spot, else its middle.
        engine::Vector3 standingPoint() const {
            return spot ? engine::Vector3{spot->x, floorHeight(), spot->y} : centre();
        }
    };
    struct Door {
        std::string name;  // the door's object in the house model
        float openAngle = 90;
    };
    Placement house;
    engine::Vector3 sunRotation{50, -30, 0};
    float sunIntensity = 1;
    engine::Vector3 sunColor{1, 1, 1};
    std::vector<Room> rooms;
    std::vector<Door> doors;
    std::vector<Placement> props, family;
    Placement car;
    // Named places where the story levels put their props, marks and volumes: a point on a floor (or on a shelf)
    // and the way someone standing there faces.
    struct Spot {
        std::string name;
        engine::Vector3 position{};
        float yaw = 0;
    };
    std::vector<Spot> spots;

    // Reads and checks the whole file; nothing on failure, with `error` naming the file, the place and what was
    // expected.
    static std::optional<HouseLayout> Read(std::string& error);
    const Room* FindRoom(const std::string& name) const;
    const Spot* FindSpot(const std::string& name) const;
};

// What the story scene wires to the house it built.
struct BuiltHouse {
    engine::GameObject* root = nullptr;
    engine::GameObject* carModel = nullptr;  // the car's model, for the family car object to carry
    std::vector<std::pair<std::string, engine::GameObject*>> doors;  // each swinging door by its name
    engine::GameObject* fridgeDoor = nullptr;
    engine::GameObject* baby = nullptr;
    // Each wall (with its doorways and windows), each slab of the upper floor and the roof, each swinging door
    // and each window pane, drawn on its own so that the one between the camera and the player can fade.
    std::vector<engine::MeshRenderer*> walls;
    // For each wall, the renderer that draws it with the storey's other walls of its material while none of them
    // fades (or null).
    std::vector<engine::MeshRenderer*> drawnWhole;
};

// The first object named `name` at or below `root`, depth first; models nest their nodes as their files do.
engine::GameObject* FindDescendant(engine::Transform& root, const std::string& name);

// Builds the home: the house model with mesh colliders (floors and stairs on the "Ground" layer), its doors
// (tag "Door", a DoorOpener each, left out of the navigation mesh), the props with box colliders, the family, a
// light in every room and the sun. A bad layout or model leaves nothing built and is reported in `error`.
std::optional<BuiltHouse> BuildHouse(const HouseLayout& layout, std::string& error);

}  // namespace scenes
