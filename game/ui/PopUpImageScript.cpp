/*
 * Steps an image through a list of sprites on a timer and destroys its own object once the list
 * runs out.
 */
#include "game/ui/PopUpImageScript.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace game {

void PopUpImageScript::Show(int index) {
    if (popUpImage)
        popUpImage->sprite = popUpSprites[index];
    else
        engine::Debug::LogWarning("Pop-up pictures have no image to show them on.", this);
}

void PopUpImageScript::Update() {
    if (popUpSprites.empty()) return;
    timer += engine::Time::deltaTime();
    if (timer < changeInterval) return;
    // Time beyond the interval is dropped, so one frame moves on by at most one picture.
    timer = 0.0f;
    ++currentIndex;
    // With three pictures and a one-second interval, pictures 1 and 2 follow after about one and
    // two seconds, and the object goes after about three.
    if (currentIndex >= 0 && currentIndex < static_cast<int>(popUpSprites.size())) {
        Show(currentIndex);
    } else {
        engine::Debug::Log("Reached the end of the sprite array.");
        engine::Destroy(&gameObject());
        SetEnabled(false);
    }
}

// Leaves the timer and currentIndex alone, so the timed run carries on from its own count.
void PopUpImageScript::changeSprite() {
    if (popUpSprites.size() < 2) return;
    Show(1);
}

}  // namespace game

namespace game {

void PopUpImageScript::Reflect(engine::Reflector<PopUpImageScript>& r) {
    r.field("popUpImage", &PopUpImageScript::popUpImage)
        .field("timer", &PopUpImageScript::timer)
        .field("changeInterval", &PopUpImageScript::changeInterval)
        .field("currentIndex", &PopUpImageScript::currentIndex)
        .method("changeSprite", &PopUpImageScript::changeSprite);
}

}  // namespace game
