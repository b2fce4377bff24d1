#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace game {

// The three calls the return reminder makes to the device's local notifications.
class AndroidNotificationManager : public engine::Component {
    DV_COMPONENT(AndroidNotificationManager)
public:
    static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";
    static constexpr const char* kChannelId = "default_channel";

    // Asks for the permission when it is missing, and at most once a run: a player who said no is not asked
    // again until the next launch.
    void RequestAuthorization();
    void RegisterNotificationChannel();
    // Due at the device's local time now plus fireTimeInHours, on the reminder channel.
    void SendNotification(std::string title, std::string text, int fireTimeInHours);

    static void ResetForTests() { askedThisRun_ = false; }

    static void Reflect(engine::Reflector<AndroidNotificationManager>& r);

private:
    static inline bool askedThisRun_ = false;
};

}  // namespace game
