/*
 * Starts an asynchronous dependency check and keeps the default analytics handle if the answer is
 * Available; any other status is only logged.
 */
#include "game/services/AnalyticsSetup.h"

#include <string>

#include "engine/core/Debug.h"

namespace game {

using packages::analytics::AnalyticsService;
using packages::analytics::DependencyStatus;

void AnalyticsSetup::Start() {
    // The answer can arrive after this component is gone, so the callback tests the Ref before
    // writing to it.
    engine::Ref<AnalyticsSetup> self(this);
    AnalyticsService::Instance().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            if (self) self->app = AnalyticsService::Instance().DefaultInstance();
        } else {
            engine::Debug::LogError(std::string("Could not resolve all analytics dependencies: ") +
                                    packages::analytics::DependencyStatusName(status));
        }
    });
}

}  // namespace game
