#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "packages/notifications/LocalDateTime.h"

namespace packages::notifications {

enum class Importance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct Channel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

struct Notification {
    int id = 0;  // given by Schedule
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::string channel;
    LocalDateTime fireTime;
};

// The device's local notifications. One per process. Permissions, channels and the schedule are kept in
// notifications.json in the data folder, so a later run sees what an earlier one scheduled.
class NotificationService {
public:
    static NotificationService& Instance();
    // Forgets everything in memory, the file override and the clock; the next use reads the file again.
    static void ResetForTests();

    using Clock = std::function<LocalDateTime()>;
    // Null: the device's clock.
    void SetClock(Clock clock);
    LocalDateTime Now() const;

    bool HasPermission(const std::string& permission) const;
    // Asks the player. There is nobody to ask here, so the answer is the one set below (yes by default).
    void RequestPermission(const std::string& permission);
    void SetPermissionAnswer(bool grant);
    int permissionRequestCount() const;

    void RegisterChannel(const Channel& channel);
    std::vector<Channel> channels() const;

    // Returns the id given to the notification, or -1 when it was refused (unknown channel, impossible time).
    int Schedule(Notification notification);
    // Cancels every pending notification and clears those already shown.
    void CancelAll();
    // Pending notifications by fire time. Those whose time has come are taken off as shown.
    std::vector<Notification> List();

    std::filesystem::path file() const;
    void SetFile(std::optional<std::filesystem::path> file);
    static constexpr const char* kFileName = "notifications.json";

private:
    NotificationService() = default;
    void EnsureLoaded() const;
    void Load() const;
    void Save() const;
    void DeliverDue();

    mutable std::recursive_mutex mutex_;
    mutable bool loaded_ = false;
    mutable std::set<std::string> granted_;
    mutable std::vector<Channel> channels_;
    mutable std::vector<Notification> scheduled_;
    mutable int nextId_ = 1;
    Clock clock_;
    bool answer_ = true;
    int requests_ = 0;
    std::optional<std::filesystem::path> fileOverride_;
};

}  // namespace packages::notifications
