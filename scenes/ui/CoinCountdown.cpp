/*
 * Tells the game's writes from its own by comparing the label with written_, the text it last saw
 * or put there. A foreign write is either taken as it stands or, if it lowers a known number,
 * starts a count from from_ to target_. Each later frame eases along that range, and Show keeps
 * shown_ and written_ in step so that a count's own output does not restart it.
 */
#include "scenes/ui/CoinCountdown.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Time.h"
#include "engine/ui/Text.h"

namespace scenes {

namespace {

// The whole string has to be one integer that fits: "12 coins", "1,200" and an empty string all
// give nothing.
std::optional<long long> Number(const std::string& s) {
    long long v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
    return v;
}

}  // namespace

void CoinCountdown::Reflect(engine::Reflector<CoinCountdown>& r) {
    r.field("duration", &CoinCountdown::duration);
}

void CoinCountdown::LateUpdate() {
    auto* label = GetComponent<engine::Text>();
    if (!label) return;
    // the game writing the balance being counted to again (each frame, say) does not start the count over
    if (label->text != written_ && !(counting_ && Number(label->text) == target_)) {
        const auto value = Number(label->text);
        written_ = label->text;
        // With no known number there is nothing to count from, so the first one is adopted at
        // once.
        if (!value || !known_ || *value >= shown_ || duration <= 0) {
            counting_ = false;
            known_ = value.has_value();
            if (value) shown_ = *value;
            return;
        }
        // from the number on screen, which may be partway down an earlier count
        from_ = shown_;
        target_ = *value;
        elapsed_ = 0;
        counting_ = true;
    }
    if (!counting_) return;
    elapsed_ += engine::Time::unscaledDeltaTime();
    const float t = std::min(1.0f, elapsed_ / duration);
    const float eased = 1 - (1 - t) * (1 - t);
    // From 100 to 40 at half time, eased is 0.75 and the label reads 100 - 45 = 55.
    Show(t >= 1 ? target_ : from_ - std::llround(static_cast<double>(from_ - target_) * static_cast<double>(eased)));
    if (t >= 1) counting_ = false;
    label->text = written_;
}

void CoinCountdown::OnDisable() {
    if (counting_) {
        Show(target_);
        if (auto* label = GetComponent<engine::Text>()) label->text = written_;
    }
    counting_ = false;
    known_ = false;
}

void CoinCountdown::Show(long long value) {
    shown_ = value;
    written_ = std::to_string(value);
}

}  // namespace scenes
