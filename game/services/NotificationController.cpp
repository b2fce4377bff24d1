/*
 * Prepares permission and channel at start, then on each loss of focus replaces what is pending
 * with one new reminder.
 */
#include "game/services/NotificationController.h"

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "packages/notifications/NotificationService.h"

namespace game {

void NotificationController::Start() {
    // Kept across scene loads, so that focus changes in later scenes still reach this component.
    engine::DontDestroyOnLoad(&gameObject());
    if (!androidNotifications) {
        engine::Debug::LogWarning("NotificationController has no notification manager; no reminders this run.", this);
        return;
    }
    androidNotifications->RequestAuthorization();
    androidNotifications->RegisterNotificationChannel();
}

void NotificationController::OnApplicationFocus(bool hasFocus) {
    // Coming back cancels nothing; a pending reminder is replaced at the next loss of focus.
    if (hasFocus) return;
    if (!androidNotifications) return;
    // One reminder at a time: the newest loss of focus decides when it comes.
    packages::notifications::NotificationService::Instance().CancelAll();
    // Leaving at 22:00 sets it for 12:00 the next day; leaving again at 23:00 moves it to 13:00.
    androidNotifications->SendNotification("Dovrelle!", "Dovrelle life", 14);
}

}  // namespace game

namespace game {

void NotificationController::Reflect(engine::Reflector<NotificationController>& r) {
    r.field("androidNotifications", &NotificationController::androidNotifications)
        .field("iosNotifications", &NotificationController::iosNotifications);
}

}  // namespace game
