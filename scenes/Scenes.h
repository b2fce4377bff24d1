#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// Registers every scene of the game with its build index; the start scene has index 0.
void RegisterAll(engine::Engine& engine);

}  // namespace scenes
