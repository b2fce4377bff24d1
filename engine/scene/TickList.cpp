/*
 * Keeps components ordered by serial number. One with a serial above the highest seen is appended
 * to items_; others wait in late_, where NextLate can find them, until Merge folds both lists
 * together. Each component stores its own slot, so membership is known without a search.
 */
#include "engine/scene/TickList.h"

#include <algorithm>

#include "engine/scene/Component.h"

namespace engine {

namespace {
constexpr int32_t kOut = -1;   // not a member
constexpr int32_t kLate = -2;  // a member waiting in late_
}  // namespace

uint64_t TickList::SerialOf(const Component* c) {
    return c->serial_;
}

int32_t& TickList::SlotOf(const Component* c) const {
    return const_cast<Component*>(c)->tickSlots_[which_];
}

bool TickList::Holds(const Component* c) const {
    return SlotOf(c) != kOut;
}

void TickList::Add(Component* c) {
    int32_t& slot = SlotOf(c);
    if (slot != kOut) return;
    if (SerialOf(c) > lastSerial_) {
        slot = static_cast<int32_t>(items_.size());
        items_.push_back(c);
        lastSerial_ = SerialOf(c);
        return;
    }
    slot = kLate;
    late_.push_back(c);
    lateSorted_ = false;
}

void TickList::Remove(Component* c) {
    int32_t& slot = SlotOf(c);
    if (slot == kOut) return;
    if (slot == kLate) {
        late_.erase(std::find(late_.begin(), late_.end(), c));
    } else {
        // Leaves a hole instead of shifting, so the slots of the others stay right.
        items_[static_cast<size_t>(slot)] = nullptr;
        ++holes_;
    }
    slot = kOut;
    // Compacting moves entries and would upset a walk in progress. Otherwise it waits until holes
    // are the majority: 65 holes among 129 entries are enough.
    if (!walking_ && holes_ > 64 && holes_ * 2 > items_.size()) Compact();
}

// Gives the waiting component with the smallest serial above `after`, or null if there is none.
Component* TickList::NextLate(uint64_t after) {
    if (!lateSorted_) {
        std::sort(late_.begin(), late_.end(), [](Component* a, Component* b) { return a->serial_ < b->serial_; });
        lateSorted_ = true;
    }
    auto it = std::upper_bound(late_.begin(), late_.end(), after,
                               [](uint64_t s, const Component* c) { return s < c->serial_; });
    return it == late_.end() ? nullptr : *it;
}

void TickList::Compact() {
    std::erase(items_, nullptr);
    holes_ = 0;
    for (size_t i = 0; i < items_.size(); ++i) SlotOf(items_[i]) = static_cast<int32_t>(i);
}

void TickList::Merge() {
    if (late_.empty()) {
        if (holes_ > 64 && holes_ * 2 > items_.size()) Compact();
        return;
    }
    NextLate(0);  // sorts
    std::vector<Component*> merged;
    merged.reserve(items_.size() - holes_ + late_.size());
    auto bySerial = [](const Component* a, const Component* b) { return a->serial_ < b->serial_; };
    // The holes must go first, because bySerial reads through every pointer.
    std::erase(items_, nullptr);
    std::merge(items_.begin(), items_.end(), late_.begin(), late_.end(), std::back_inserter(merged), bySerial);
    items_ = std::move(merged);
    late_.clear();
    holes_ = 0;
    for (size_t i = 0; i < items_.size(); ++i) SlotOf(items_[i]) = static_cast<int32_t>(i);
    if (!items_.empty()) lastSerial_ = std::max(lastSerial_, items_.back()->serial_);
}

}  // namespace engine
