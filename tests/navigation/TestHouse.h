#pragma once
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

// Houses built in code for the navigation tests and benchmarks. The floor's top is at y = 0; walls are 2.5 m high
// and 0.2 m thick.
namespace testhouse {

inline engine::GameObject* Block(engine::Engine& e, const std::string& name, engine::Vector3 center,
                                 engine::Vector3 size, int layer = 0) {
    engine::Engine::BuildScope scope(e);
    auto* go = e.CreateObject(name);
    go->layer = layer;
    go->transform().SetPosition(center);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
}

// A wall along x (alongX) or z from `from` to `to` at the other coordinate `at`, with an optional door gap.
inline void Wall(engine::Engine& e, const std::string& name, bool alongX, float at, float from, float to,
                 float doorFrom = 0, float doorTo = 0) {
    auto piece = [&](float a, float b, const std::string& n) {
        if (b - a < 1e-3f) return;
        float mid = (a + b) / 2, len = b - a;
        if (alongX)
            Block(e, n, {mid, 1.25f, at}, {len, 2.5f, 0.2f});
        else
            Block(e, n, {at, 1.25f, mid}, {0.2f, 2.5f, len});
    };
    if (doorTo > doorFrom) {
        piece(from, doorFrom, name + "A");
        piece(doorTo, to, name + "B");
    } else {
        piece(from, to, name);
    }
}

// Two rooms side by side (x < 0 and x > 0), 12 x 6 m, joined by a 1 m door in the middle wall near z = +2.
// Returns the door gap's filler when `closed`, else null.
inline engine::GameObject* TwoRooms(engine::Engine& e, bool closed) {
    int ground = engine::LayerMask::NameToLayer("Ground");
    Block(e, "Floor", {0, -0.1f, 0}, {12, 0.2f, 6}, ground);
    Wall(e, "North", true, 3.1f, -6.2f, 6.2f);
    Wall(e, "South", true, -3.1f, -6.2f, 6.2f);
    Wall(e, "West", false, -6.1f, -3, 3);
    Wall(e, "East", false, 6.1f, -3, 3);
    Wall(e, "Middle", false, 0, -3, 3, 1.5f, 2.5f);
    return closed ? Block(e, "Door", {0, 1.25f, 2.0f}, {0.2f, 2.5f, 1.0f}) : nullptr;
}

// A 12 x 12 m house of four rooms with doors between them, a few pieces of furniture and a 0.2 m step.
inline void House(engine::Engine& e) {
    int ground = engine::LayerMask::NameToLayer("Ground");
    Block(e, "Floor", {0, -0.1f, 0}, {12, 0.2f, 12}, ground);
    Wall(e, "North", true, 6.1f, -6.2f, 6.2f);
    Wall(e, "South", true, -6.1f, -6.2f, 6.2f);
    Wall(e, "West", false, -6.1f, -6, 6);
    Wall(e, "East", false, 6.1f, -6, 6);
    Wall(e, "MiddleNS", false, 0, -6, 6, 3.5f, 4.5f);   // between west and east rooms, north half
    Wall(e, "MiddleWE", true, 0, -6, 0, -4.5f, -3.5f);  // west rooms
    Wall(e, "MiddleWE2", true, 0, 0, 6, 1.0f, 2.0f);    // east rooms
    Block(e, "Table", {-3, 0.4f, 3}, {1.6f, 0.8f, 0.9f});
    Block(e, "Sofa", {3, 0.4f, -4}, {2.0f, 0.8f, 0.9f});
    Block(e, "Bed", {3, 0.3f, 4}, {1.6f, 0.6f, 2.0f});
    Block(e, "Shelf", {-5.5f, 1.0f, -3}, {0.6f, 2.0f, 1.2f});
    Block(e, "Step", {-3, 0.1f, -4}, {1.5f, 0.2f, 1.5f}, ground);
}

}  // namespace testhouse
