#pragma once
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// One frame of a loading screen's bar. The bar and its percentage are for show: no load is measured, the
// screens move on after fixed delays.
//   time += dt; bar fill += speed * dt (the image clamps it);
//   while the number is below 100 it grows by textSpeed * dt and the text shows it rounded, halves to even.
// Missing bar or text: that part is skipped, the rest still runs.
void AdvanceLoadingBar(float dt, float& time, engine::Image* bar, float loadingSpeed, engine::Text* text,
                       float& loadingTextNumber, float loadingTextSpeed);

// "37%": rounded to the nearest integer, halves to the even neighbour.
std::string PercentText(float value);

}  // namespace game
