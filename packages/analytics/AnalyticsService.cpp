/*
 * Records analytics events and runs the dependency check. The LogEvent overloads all end in the
 * one taking a vector, which writes the event through Append and then adds it to the list in
 * memory. One mutex guards the shared fields; it is not recursive, so file() and Append lock it in
 * short scopes of their own and must be called without it held. The check reads its status at once
 * but delivers it through the engine's queue, where the application handle is also set.
 */
#include "packages/analytics/AnalyticsService.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"

namespace packages::analytics {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&AnalyticsService::ResetForTests);

using engine::Debug;

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value that matches no enumerator. With no default case above, compilers
    // can warn when a new enumerator is left out.
    return "UnavailableOther";
}

namespace {
AnalyticsService* gInstance = nullptr;
}

AnalyticsService& AnalyticsService::Instance() {
    if (!gInstance) gInstance = new AnalyticsService();  // never destroyed: late callbacks may still reach it
    return *gInstance;
}

void AnalyticsService::ResetForTests() {
    // The fields are reset in place and the object stays, so references and posted callbacks that
    // hold it remain valid.
    AnalyticsService& s = Instance();
    std::lock_guard lock(s.mutex_);
    s.events_.clear();
    s.status_ = DependencyStatus::Available;
    s.app_.reset();
    s.fileOverride_.reset();
    s.warnedWrite_ = false;
}

void AnalyticsService::LogEvent(const std::string& name) {
    LogEvent(name, std::vector<Parameter>{});
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& parameterName, int64_t value) {
    LogEvent(name, std::vector<Parameter>{{parameterName, value}});
}

void AnalyticsService::LogEvent(const std::string& name, const std::vector<Parameter>& params) {
    AnalyticsEvent e{name, params};
    // Append comes before the lock because it locks mutex_ itself, and before the move below
    // because it reads the event.
    Append(e);
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(e));
}

std::filesystem::path AnalyticsService::file() const {
    {
        std::lock_guard lock(mutex_);
        if (fileOverride_) return *fileOverride_;
    }
    return engine::AppData::Folder() / kFileName;
}

void AnalyticsService::SetFile(std::optional<std::filesystem::path> file) {
    std::lock_guard lock(mutex_);
    fileOverride_ = std::move(file);
}

void AnalyticsService::Append(const AnalyticsEvent& e) {
    nlohmann::json line;
    line["name"] = e.name;
    line["params"] = nlohmann::json::object();
    // Parameters become keys of one object, so a repeated name keeps its last value: level = 1
    // then level = 2 is written as 2, while the list in memory keeps both.
    for (const auto& p : e.params) line["params"][p.name] = p.value;
    line["time"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Names come from the game, but a broken byte must never stop the line from being written.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const auto path = file();
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) out << text;
    // A stream that failed to open skips the write and ends up here too. The flag limits the
    // warning to one until ResetForTests clears it.
    if (!out) {
        std::lock_guard lock(mutex_);
        if (!warnedWrite_) {
            warnedWrite_ = true;
            Debug::LogWarning("Analytics: could not write to " + path.filename().string() +
                              "; events are kept in memory only.");
        }
    }
}

std::vector<AnalyticsEvent> AnalyticsService::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void AnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    if (!engine::Engine::hasCurrent()) {
        Debug::LogWarning("Analytics: the dependency check needs a running game; its result was dropped.");
        return;
    }
    DependencyStatus status;
    {
        std::lock_guard lock(mutex_);
        // The status is copied when the check starts, so a later SetDependencyStatus affects only
        // later checks.
        status = status_;
    }
    engine::Engine::current().Post([this, status, done = std::move(done)] {
        {
            std::lock_guard lock(mutex_);
            // The lock ends with this block so that `done` may call back into the service. Another
            // status leaves a handle from an earlier check in place.
            if (status == DependencyStatus::Available) app_ = AppHandle{};
        }
        if (done) done(status);
    });
}

void AnalyticsService::SetDependencyStatus(DependencyStatus status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

std::optional<AppHandle> AnalyticsService::DefaultInstance() const {
    std::lock_guard lock(mutex_);
    return app_;
}

}  // namespace packages::analytics
