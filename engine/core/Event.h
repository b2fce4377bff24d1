#pragma once
#include <functional>
#include <vector>

namespace engine {

// An ordered list of calls: buttons' clicks, a countdown's end, a cutscene's extra actions.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Listeners added while invoking wait for the next Invoke.
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy)
            if (l) l(args...);
    }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
