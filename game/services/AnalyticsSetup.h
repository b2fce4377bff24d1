#pragma once
#include <optional>

#include "engine/scene/Component.h"
#include "packages/analytics/AnalyticsService.h"

namespace game {

// Checks once at start that the analytics service can run here; events are logged whatever the answer.
class AnalyticsSetup : public engine::Component {
    DV_COMPONENT(AnalyticsSetup)
public:
    // The service's default application handle, kept once the check has passed. Nothing reads it.
    std::optional<packages::analytics::AppHandle> app;

    void Start() override;
};

}  // namespace game
