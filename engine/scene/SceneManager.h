#pragma once
#include <string>

#include "engine/scene/Engine.h"

namespace engine {

// Scenes of the running engine by name or build index.
class SceneManager {
public:
    static bool LoadScene(const std::string& name) { return Engine::current().LoadScene(name); }
    static bool LoadScene(int buildIndex) { return Engine::current().LoadScene(buildIndex); }
    static SceneInfo GetActiveScene() { return Engine::current().activeScene(); }
};

}  // namespace engine
