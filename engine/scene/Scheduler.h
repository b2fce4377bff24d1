#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/sequence/Sequence.h"

namespace engine {

class Component;
class FrameClock;
struct ObjectLife;

using SequenceId = int64_t;
using InvokeId = int64_t;

// The timed sequences and delayed calls of one engine, each owned by a component (or by nobody). Components reach
// it through their own StartSequence/Invoke; the engine resumes what is due once per frame after Update.
class Scheduler {
public:
    explicit Scheduler(const FrameClock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    size_t liveSequenceCount() const;

protected:
    void ResumeSequences();
    void RunInvokes();
    void StopAllSequences(const Component* owner);
    void CancelAllInvokes(const Component* owner);
    void ClearSchedule();

private:
    friend class Component;
    SequenceId StartSequence(Component* owner, Sequence s);
    void StopSequence(const Component* owner, SequenceId id);
    bool IsSequenceRunning(const Component* owner, SequenceId id) const;
    InvokeId AddInvoke(Component* owner, float delay, float repeat, std::function<void()> fn);
    void CancelInvoke(const Component* owner, InvokeId id);
    bool IsInvoking(const Component* owner) const;
    void SweepSequences();

    struct InvokeEntry {
        InvokeId id;
        Component* owner;
        std::shared_ptr<ObjectLife> life;
        double due;
        double repeat;
        std::function<void()> fn;
        bool cancelled = false;
    };

    const FrameClock& clock_;
    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    int64_t nextTaskId_ = 1;
    int resuming_ = 0;  // depth of running sequences; frames are destroyed only at depth 0
    std::vector<InvokeEntry> invokes_;
    int64_t nextInvokeId_ = 1;
};

}  // namespace engine
