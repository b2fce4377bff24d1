#pragma once
#include <span>
#include <string_view>

namespace engine {
class Engine;
}

namespace scenes {

// A scene of the game: the name it is loaded by and what builds it.
struct SceneEntry {
    const char* name;
    void (*build)();
};
// Every scene in build order: an entry's place is its build index, and the start scene comes first.
std::span<const SceneEntry> SceneTable();

// Registers every scene of the game with its build index.
void RegisterAll(engine::Engine& engine);
// Registers the one scene named so, at its own build index, for tests that need no other; false when there is none.
bool Register(engine::Engine& engine, std::string_view name);

}  // namespace scenes
