#pragma once
#include "engine/scene/Component.h"

namespace game {

// Reminders are served on the phones we ship to through AndroidNotificationManager; this one stays empty.
class IoSNotificationManager : public engine::Component {
    DV_COMPONENT(IoSNotificationManager)
};

}  // namespace game
