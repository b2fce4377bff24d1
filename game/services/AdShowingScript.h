#pragma once
#include "engine/scene/Component.h"

namespace game {

// The scene's "an ad is on screen" flag. Every ad close and completion handler clears it through Instance();
// a scene without one has nothing to clear.
class AdShowingScript : public engine::Component {
    DV_COMPONENT(AdShowingScript)
public:
    bool adShowing = false;

    // The last one created, or null once it is gone.
    static AdShowingScript* Instance() { return _instance.get(); }
    static void ResetForTests() { _instance = nullptr; }

    void Awake() override { _instance = this; }

    static void Reflect(engine::Reflector<AdShowingScript>& r);

private:
    static inline engine::Ref<AdShowingScript> _instance;
};

}  // namespace game
