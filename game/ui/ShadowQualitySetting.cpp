/*
 * Keeps the player's shadow quality in step between the preference store, the renderer and the
 * ticks on screen. On Awake the saved text is turned back into a quality, applied to the render
 * world and shown. A button press goes through Choose, which also writes the store. Name supplies
 * the text for both writing and reading.
 */
#include "game/ui/ShadowQualitySetting.h"

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Application.h"
#include "engine/scene/Reflection.h"

namespace game {

using engine::ShadowQuality;

const char* ShadowQualitySetting::Name(ShadowQuality quality) {
    switch (quality) {
        case ShadowQuality::Off:
            return "Off";
        case ShadowQuality::Low:
            return "Low";
        case ShadowQuality::High:
            // High leaves the switch for the shared return, so a value outside the enum also gets
            // a valid name.
            break;
    }
    return "High";
}

ShadowQuality ShadowQualitySetting::PlatformDefault() {
    return engine::Application::isMobilePlatform() ? ShadowQuality::Low : ShadowQuality::High;
}

ShadowQuality ShadowQualitySetting::Saved() {
    // A missing key is the normal first run, so it gives the default without the warning below.
    if (!engine::PlayerPrefs::HasKey(kKey)) return PlatformDefault();
    const std::string stored = engine::PlayerPrefs::GetString(kKey);
    // The match is exact: a stored "low" differs from "Low" and ends in the warning.
    for (ShadowQuality q : {ShadowQuality::Off, ShadowQuality::Low, ShadowQuality::High})
        if (stored == Name(q)) return q;
    // an edited store: the default, and the store keeps what it holds until the player chooses
    engine::Debug::LogWarning(std::string("The stored shadow quality \"") + stored +
                              "\" is not Off, Low or High; using " + Name(PlatformDefault()));
    return PlatformDefault();
}

void ShadowQualitySetting::Awake() {
    const ShadowQuality q = Saved();
    // Applied without being stored, so a default stays a default until the player chooses.
    engine::RenderWorld::Get().shadowQuality = q;
    Show(q);
}

void ShadowQualitySetting::Choose(ShadowQuality quality) {
    engine::PlayerPrefs::SetString(kKey, Name(quality));
    engine::RenderWorld::Get().shadowQuality = quality;
    Show(quality);
}

void ShadowQualitySetting::Show(ShadowQuality quality) {
    const std::pair<engine::GameObject*, ShadowQuality> ticks[] = {{offTick.get(), ShadowQuality::Off},
                                                                   {lowTick.get(), ShadowQuality::Low},
                                                                   {highTick.get(), ShadowQuality::High}};
    // At most one quality matches, so the other ticks go off; a tick that is not bound is skipped.
    for (const auto& [tick, q] : ticks)
        if (tick) tick->SetActive(q == quality);
}

void ShadowQualitySetting::Reflect(engine::Reflector<ShadowQualitySetting>& r) {
    r.field("offTick", &ShadowQualitySetting::offTick)
        .field("lowTick", &ShadowQualitySetting::lowTick)
        .field("highTick", &ShadowQualitySetting::highTick)
        .method("SetOff", &ShadowQualitySetting::SetOff)
        .method("SetLow", &ShadowQualitySetting::SetLow)
        .method("SetHigh", &ShadowQualitySetting::SetHigh);
}

}  // namespace game
