/*
 * Passes three key presses to the path drawer. GetKeyDown reports only the frame a key goes down,
 * so holding one does not repeat its call, and keys pressed in the same frame act in the order
 * below.
 */
#include "game/story/DrawAndStopInputs.h"

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void DrawAndStopInputs::Update() {
    auto* draw = navmeshDraw.get();
    if (!draw) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::S)) draw->Stop();
    if (engine::Input::GetKeyDown(engine::KeyCode::A)) draw->Draw();
    if (engine::Input::GetKeyDown(engine::KeyCode::X)) draw->findDestinationFunc();
}

void DrawAndStopInputs::Reflect(engine::Reflector<DrawAndStopInputs>& r) {
    r.field("navmeshDraw", &DrawAndStopInputs::navmeshDraw);
}

}  // namespace game
