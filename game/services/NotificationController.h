#pragma once
#include "engine/scene/Component.h"
#include "game/services/AndroidNotificationManager.h"
#include "game/services/IoSNotificationManager.h"

namespace game {

// The return reminder: one notification, due 14 hours after the app last went to the background.
class NotificationController : public engine::Component {
    DV_COMPONENT(NotificationController)
public:
    engine::Ref<AndroidNotificationManager> androidNotifications;
    engine::Ref<IoSNotificationManager> iosNotifications;

    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

    static void Reflect(engine::Reflector<NotificationController>& r);
};

}  // namespace game
