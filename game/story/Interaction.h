#pragma once
#include <functional>

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// The level's single on-screen hand button: whoever the player touched last owns its click.
namespace game::interaction {

engine::GameObject* HandIcon();
// Clears every click handler, shows the button and makes `onClick` its only handler; `owner` names who attached it.
void Offer(const void* owner, std::function<void()> onClick);
void Hide();
void HideAndClear();
// Hides the button and takes `owner`'s handler off it; a handler someone else attached since stays.
void Withdraw(const void* owner);
// Forgets who attached the handler (a new level scene, tests).
void Reset();

}  // namespace game::interaction
