/*
 * Registers two commands that let the automation driver look into the analytics and ad services.
 * Each is a lambda that reaches its service through Instance() when it runs, so nothing is kept
 * between calls except the constant table of ad kinds. The first only reads; the second checks its
 * request, applies it, and then fills the answer from the service's state after the changes.
 */
#include "packages/automation/ServiceCommands.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/automation/AutomationArgs.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"

namespace packages {

using engine::AutomationError;
using namespace engine::automation;

void AddServiceCommands(engine::AutomationDriver& driver) {
    driver.AddCommand("analytics", [](const Json&, Json& ans) {
        // Created as an array so that a run without events answers [] and not null; the parameters
        // are made an object for the same reason. The loop walks the copy events() returns, so the
        // service is not locked meanwhile.
        Json events = Json::array();
        for (const auto& ev : packages::analytics::AnalyticsService::Instance().events()) {
            Json params = Json::object();
            for (const auto& p : ev.params) params[p.name] = p.value;
            events.push_back({{"name", ev.name}, {"params", std::move(params)}});
        }
        ans["events"] = std::move(events);
    });

    driver.AddCommand("ads", [](const Json& req, Json& ans) {
        using namespace packages::ads;
        AdService& ads = AdService::Instance();
        // The same table reads the request and writes the inventory, which keeps the key names
        // equal in both directions. A new kind needs a row here to be seen by either.
        static const std::pair<const char*, AdKind> kKinds[] = {{"interstitial", AdKind::Interstitial},
                                                                {"rewarded", AdKind::Rewarded},
                                                                {"appOpen", AdKind::AppOpen},
                                                                {"banner", AdKind::Banner},
                                                                {"mediumRectangle", AdKind::MediumRectangle}};
        // Check everything first: a request that is partly wrong changes nothing.
        std::vector<std::pair<AdKind, bool>> changes;
        for (const auto& [key, kind] : kKinds)
            if (Has(req, key)) changes.emplace_back(kind, BoolArg(req, key));
        std::optional<AdOutcome> outcome;
        if (Has(req, "action")) {
            outcome = AdOutcomeFromName(StringArg(req, "action"));
            if (!outcome) throw AutomationError("\"action\" must be close, complete or skip");
            // Tested before any change is applied, so an action sent with nothing on screen leaves
            // the inventory and interval as they were.
            if (!ads.screen().fullScreen) throw AutomationError("no ad is being shown");
        }
        std::optional<double> interval;
        if (Has(req, "interstitialInterval")) {
            const Json& v = req["interstitialInterval"];
            // The type is tested first because get<double>() on a non-number throws the JSON
            // library's own error instead of an AutomationError. Both 0 and 86400 are accepted.
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 86400)
                throw AutomationError("\"interstitialInterval\" must be a number of seconds from 0 to 86400");
            interval = v.get<double>();
        }
        for (const auto& [kind, ready] : changes) ads.SetReady(kind, ready);
        if (interval) ads.SetInterstitialInterval(*interval);
        if (outcome) ads.End(*outcome);
        const Inventory inv = ads.inventory();
        Json inventory = Json::object();
        for (const auto& [key, kind] : kKinds) inventory[key] = inv[kind];
        ans["inventory"] = std::move(inventory);
        const AdScreen screen = ads.screen();
        // A default Json is null, which is the answer when no full-screen ad is shown.
        ans["shown"] = screen.fullScreen ? Json(AdKindName(*screen.fullScreen)) : Json();
        ans["banner"] = screen.bannerVisible;
        ans["mediumRectangle"] = screen.rectangleVisible;
        ans["interstitialInterval"] = ads.interstitialInterval();
        ans["interstitialCapRemaining"] = ads.interstitialCapRemaining();
    });
}

}  // namespace packages
