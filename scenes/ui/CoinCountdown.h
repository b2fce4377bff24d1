#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace scenes {

// Lets a coin balance count down to what it drops to (a purchase) instead of jumping there. It sits on the balance's
// text and watches what the game writes: a lower number starts a short count from the number shown, in unscaled
// time so that it runs with the game paused too; a higher one (a reward, which counts up by itself) or anything
// that is not a number is shown as written. Only the label moves: the saved balance changed at once.
class CoinCountdown : public engine::Component {
    DV_COMPONENT(CoinCountdown)
public:
    float duration = 0.6f;

    void LateUpdate() override;
    // Hidden, it shows the balance as it is: a count left halfway is not taken up again later.
    void OnDisable() override;
    bool counting() const { return counting_; }

    static void Reflect(engine::Reflector<CoinCountdown>& r);

private:
    void Show(long long value);
    std::string written_;  // what the label held after this component last looked
    bool known_ = false, counting_ = false;
    long long shown_ = 0, from_ = 0, target_ = 0;
    float elapsed_ = 0;
};

}  // namespace scenes
