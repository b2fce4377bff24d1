/*
 * Advances a loading display by one frame on values the caller owns, so several screens share the
 * arithmetic while each keeps its own progress.
 */
#include "game/app/LoadingBar.h"

#include "engine/core/Mathf.h"

namespace game {

std::string PercentText(float value) {
    return std::to_string(engine::Mathf::RoundToInt(value)) + "%";
}

void AdvanceLoadingBar(float dt, float& time, engine::Image* bar, float loadingSpeed, engine::Text* text,
                       float& loadingTextNumber, float loadingTextSpeed) {
    time += dt;
    if (bar) bar->SetFillAmount(bar->fillAmount() + loadingSpeed * dt);
    if (loadingTextNumber < 100.0f) {
        // At 20 per second and a 0.05 s frame, 36.4 becomes 37.4 and the text reads "37%".
        loadingTextNumber += loadingTextSpeed * dt;
        if (text) text->text = PercentText(loadingTextNumber);
    }
}

}  // namespace game
