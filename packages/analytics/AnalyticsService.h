#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace packages::analytics {

struct Parameter {
    std::string name;
    int64_t value = 0;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<Parameter> params;
};

// The outcome of the dependency check: whether the service can run on this device.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableOther
};
const char* DependencyStatusName(DependencyStatus status);

// The service's default application handle, handed out once the dependencies are there.
struct AppHandle {
    std::string name = "[DEFAULT]";
};

// The analytics service. One per process. Events are fire-and-forget: each is kept in memory (for the automation
// driver and tests) and appended as one JSON line to analytics.jsonl in the data folder.
class AnalyticsService {
public:
    static AnalyticsService& Instance();
    // Forgets the events in memory (the file stays), the check result and any file override. Tests only.
    static void ResetForTests();

    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::string& parameterName, int64_t value);
    void LogEvent(const std::string& name, const std::vector<Parameter>& params);

    std::vector<AnalyticsEvent> events() const;

    // Starts the check; `done` runs on the main thread on a later frame with the status, like a real check that
    // finishes in the background. Without a running game the result is lost, with a warning.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // What the check reports (Available unless a test says otherwise).
    void SetDependencyStatus(DependencyStatus status);
    // Set once a check has reported Available.
    std::optional<AppHandle> DefaultInstance() const;

    // analytics.jsonl in the data folder, unless a test or tool points it elsewhere.
    std::filesystem::path file() const;
    void SetFile(std::optional<std::filesystem::path> file);
    static constexpr const char* kFileName = "analytics.jsonl";

private:
    AnalyticsService() = default;
    void Append(const AnalyticsEvent& e);

    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> events_;
    DependencyStatus status_ = DependencyStatus::Available;
    std::optional<AppHandle> app_;
    std::optional<std::filesystem::path> fileOverride_;
    bool warnedWrite_ = false;
};

}  // namespace packages::analytics
