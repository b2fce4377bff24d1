#pragma once

namespace scenes {

// Builds the "MainMenu" scene from its data; a data file that cannot be read leaves the scene with nothing but a
// notice, never half-built.
void BuildMainMenuScene();

}  // namespace scenes
