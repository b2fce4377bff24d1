#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// The components that take part in one moment of the frame (Start, FixedUpdate, Update, LateUpdate), in creation
// order. A component joins when it is enabled and leaves when it is disabled or destroyed, so a pass costs what
// takes part in it, not every component ever attached.
//
// A pass calls the same components, in the same order, as a walk over every component would: those created before
// the pass began that are enabled when their turn comes. So a component enabled during a pass is called in it when
// it comes after the one being called, and not when it comes before.
class TickList {
public:
    explicit TickList(int which) : which_(which) {}
    TickList(const TickList&) = delete;
    TickList& operator=(const TickList&) = delete;

    void Add(Component* c);
    void Remove(Component* c);
    bool Holds(const Component* c) const;
    size_t size() const { return items_.size() - holes_ + late_.size(); }

    // Calls f(c) for each member created before `bound` (a creation number), in creation order. Members may join
    // and leave while it runs.
    template <typename F>
    void ForEach(uint64_t bound, F&& f);

private:
    static uint64_t SerialOf(const Component* c);
    int32_t& SlotOf(const Component* c) const;
    // Out-of-order joiners are kept aside and merged in between passes.
    void Merge();
    void Compact();
    Component* NextLate(uint64_t after);

    int which_;
    std::vector<Component*> items_;  // creation order; null where a member left
    std::vector<Component*> late_;   // joined behind the end of items_, unsorted
    bool lateSorted_ = true;
    size_t holes_ = 0;
    uint64_t lastSerial_ = 0;  // creation number of the last member pushed onto items_
    bool walking_ = false;
};

template <typename F>
void TickList::ForEach(uint64_t bound, F&& f) {
    if (walking_) return;  // a pass never starts another pass of the same list
    Merge();
    walking_ = true;
    uint64_t done = 0;  // creation number of the last member called; members are numbered from 1
    // items_ may grow (joiners newer than all members go to its end) but never shrinks while walking
    for (size_t i = 0;;) {
        Component* next = nullptr;
        while (i < items_.size() && !items_[i]) ++i;
        if (i < items_.size()) next = items_[i];
        if (!late_.empty())
            if (Component* l = NextLate(done); l && (!next || SerialOf(l) < SerialOf(next))) next = l;
        if (!next || SerialOf(next) >= bound) break;
        if (i < items_.size() && next == items_[i]) ++i;
        done = SerialOf(next);
        f(next);
    }
    walking_ = false;
    Merge();
}

}  // namespace engine
