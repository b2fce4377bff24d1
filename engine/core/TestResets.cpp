#include "engine/core/TestResets.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {
// Function-local, so that registrations from static initialisers in any order find it built.
struct Registry {
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

bool RegisterTestReset(std::function<void()> reset) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.resets.push_back(std::move(reset));
    return true;
}

void ResetAllForTests() {
    std::vector<std::function<void()>> resets;
    {
        auto& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        resets = r.resets;
    }
    for (auto& reset : resets) reset();
}

}  // namespace engine
