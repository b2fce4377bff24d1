/*
 * Scales the turn by frame time, so a 0.02 s frame adds 1.8 degrees.
 */
#include "game/story/AutoRotateScript.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

using engine::Vector3;

void AutoRotateScript::Update() {
    transform().Rotate(Vector3{0, 90.0f * engine::Time::deltaTime(), 0});
}

}  // namespace game
