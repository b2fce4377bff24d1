#pragma once
#include <functional>

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The level's single on-screen hand button: whoever the player touched last owns its click.
namespace game::interaction {

engine::GameObject* HandIcon();
// Clears every click handler, shows the button and makes `onClick` its only handler.
void Offer(std::function<void()> onClick);
void Hide();
void HideAndClear();

}  // namespace game::interaction
