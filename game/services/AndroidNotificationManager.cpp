/*
 * Passes permission, channel and scheduling requests on to the notification service. Notifications
 * name their channel by kChannelId, so the channel has to be registered before the first one is
 * sent. The asked-this-run flag is static: it is shared between instances and goes back to false
 * through the reset registered below.
 */
#include "game/services/AndroidNotificationManager.h"

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/scene/Reflection.h"
#include "packages/notifications/NotificationService.h"

namespace game {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered =
    engine::RegisterTestReset(&AndroidNotificationManager::ResetForTests);

using packages::notifications::NotificationService;

void AndroidNotificationManager::RequestAuthorization() {
    auto& service = NotificationService::Instance();
    if (service.HasPermission(kPermission) || askedThisRun_) return;
    // Set before the request goes out rather than on its answer, so a second call while the
    // question is still open does not ask again.
    askedThisRun_ = true;
    service.RequestPermission(kPermission);
}

void AndroidNotificationManager::RegisterNotificationChannel() {
    packages::notifications::Channel channel;
    channel.id = kChannelId;
    channel.name = "Default Channel";
    channel.description = "Come Back";
    channel.importance = packages::notifications::Importance::Default;
    NotificationService::Instance().RegisterChannel(channel);
}

void AndroidNotificationManager::SendNotification(std::string title, std::string text, int fireTimeInHours) {
    auto& service = NotificationService::Instance();
    packages::notifications::Notification n;
    n.title = std::move(title);
    n.text = std::move(text);
    n.smallIcon = "icon_0";
    n.largeIcon = "icon_1";
    n.channel = kChannelId;
    // Counted from the moment of the call: at 20:00, 14 hours gives 10:00 the next day.
    n.fireTime = service.Now().AddHours(fireTimeInHours);
    // A negative result means that nothing was scheduled; the caller is not told, only the log.
    if (service.Schedule(n) < 0) engine::Debug::LogWarning("The return reminder could not be scheduled.", this);
}

}  // namespace game

namespace game {

void AndroidNotificationManager::Reflect(engine::Reflector<AndroidNotificationManager>& r) {
    r.method("RequestAuthorization", &AndroidNotificationManager::RequestAuthorization)
        .method("RegisterNotificationChannel", &AndroidNotificationManager::RegisterNotificationChannel)
        .method("SendNotification", &AndroidNotificationManager::SendNotification);
}

}  // namespace game
