/*
 * Runs coroutines and delayed calls against the frame clock. A sequence runs at once when started,
 * then ResumeSequences continues it whenever the wait recorded on its task is over; RunInvokes
 * does the same for plain callbacks by due time. Both loops may start or stop entries while
 * running, so stopping only sets a flag and removal comes afterwards: tasks are swept once
 * resuming_ is back at 0, and calls are erased at the end of RunInvokes.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/scene/FrameClock.h"
#include "engine/scene/GameObject.h"

namespace engine {

Scheduler::Scheduler(const FrameClock& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
    ClearSchedule();
}

void Scheduler::ClearSchedule() {
    tasks_.clear();
    invokes_.clear();
}

// Returns 0 when nothing was started; real ids begin at 1.
SequenceId Scheduler::StartSequence(Component* owner, Sequence s) {
    if (!s.handle()) return 0;
    if (owner && !owner->gameObject().activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + owner->name() + "' is inactive!");
        return 0;
    }
    auto task = std::make_unique<SequenceTask>();
    task->id = nextTaskId_++;
    task->owner = owner;
    task->clock = clock_.sequenceClock();
    task->root = std::move(s);
    // Linked before the first resume, so the coroutine can reach its task from its very first
    // wait.
    task->root.handle().promise().task = task.get();
    // The plain pointer stays valid if a nested start makes tasks_ reallocate, as the task itself
    // lives on the heap.
    SequenceTask* t = task.get();
    tasks_.push_back(std::move(task));
    ++resuming_;
    t->root.handle().resume();  // runs at once up to its first wait
    --resuming_;
    // Copied now because the sweep destroys the task if the sequence has already finished.
    SequenceId id = t->id;
    if (!resuming_) SweepSequences();
    return id;
}

void Scheduler::StopSequence(const Component* owner, SequenceId id) {
    for (auto& t : tasks_)
        if (t->id == id && t->owner == owner) t->stopped = true;
    if (!resuming_) SweepSequences();
}

void Scheduler::StopAllSequences(const Component* owner) {
    bool any = false;
    for (auto& t : tasks_)
        if (t->owner == owner && !t->stopped) t->stopped = any = true;
    if (any && !resuming_) SweepSequences();
}

bool Scheduler::IsSequenceRunning(const Component* owner, SequenceId id) const {
    for (auto& t : tasks_)
        if (t->id == id && t->owner == owner) return !t->stopped && !t->finished;
    return false;
}

size_t Scheduler::liveSequenceCount() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped && !t->finished; }));
}

void Scheduler::SweepSequences() {
    // Destroying a coroutine frame may run destructors that start or stop other sequences: move out first.
    std::vector<std::unique_ptr<SequenceTask>> dead;
    // partition may reorder the live tasks, so nothing can count on sequences resuming in the
    // order they were started.
    auto keep = std::partition(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->stopped && !t->finished; });
    for (auto it = keep; it != tasks_.end(); ++it) dead.push_back(std::move(*it));
    tasks_.erase(keep, tasks_.end());
}

void Scheduler::ResumeSequences() {
    const int64_t frame = clock_.frameCount();
    const double time = clock_.timeAsDouble(), unscaledTime = clock_.unscaledTimeAsDouble();
    ++resuming_;
    // Sequences started during the loop land behind n and are left for the next pass. Nothing is
    // erased while resuming_ is above 0, so the indices hold.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceTask* t = tasks_[i].get();
        if (t->stopped || t->finished) continue;
        bool ready = false;
        switch (t->wait) {
            case WaitKind::NextFrame:
                ready = t->frame < frame;
                break;
            case WaitKind::Seconds:
                // The small allowance absorbs rounding: ten steps of 0.1 add up to
                // 0.9999999999999999, which still counts as 1.0.
                ready = time >= t->resumeAt - 1e-9;
                break;
            case WaitKind::UnscaledSeconds:
                ready = unscaledTime >= t->resumeAt - 1e-9;
                break;
            case WaitKind::Until:
                // The predicate is not asked during the recorded frame itself; an empty one counts
                // as true.
                ready = t->frame < frame && (!t->predicate || t->predicate());
                break;
            case WaitKind::None:
                ready = false;
                break;
        }
        if (!ready) continue;
        // Cleared before resuming, since the coroutine may record its next wait while it runs and
        // clearing afterwards would lose it.
        t->wait = WaitKind::None;
        auto h = t->resumePoint;
        h.resume();
    }
    --resuming_;
    if (!resuming_) SweepSequences();
}

// A negative delay counts as 0. Without an owner there is no life record, so only cancelling or a
// last run ends the entry.
InvokeId Scheduler::AddInvoke(Component* owner, float delay, float repeat, std::function<void()> fn) {
    InvokeEntry e{
        nextInvokeId_++, owner,        owner ? owner->life() : nullptr, clock_.timeAsDouble() + std::max(0.0f, delay),
        repeat,          std::move(fn)};
    invokes_.push_back(std::move(e));
    return invokes_.back().id;
}

void Scheduler::CancelInvoke(const Component* owner, InvokeId id) {
    for (auto& e : invokes_)
        if (e.id == id && e.owner == owner) e.cancelled = true;
}

void Scheduler::CancelAllInvokes(const Component* owner) {
    for (auto& e : invokes_)
        if (e.owner == owner) e.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](auto& e) { return e.owner == owner && !e.cancelled; });
}

void Scheduler::RunInvokes() {
    const double time = clock_.timeAsDouble();
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        // The owner is gone, so its call is dropped without running.
        if (invokes_[i].life && !invokes_[i].life->object) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (time < invokes_[i].due - 1e-9) continue;
        auto fn = invokes_[i].fn;  // the list may grow while it runs
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        fn();
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace engine
