#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace engine {

// One piece of work on a thread of its own, for work too long for a frame that touches no scene object (cutting a
// picture's pixels). Its end reaches the main thread through Engine::Post, so isDone() turns true at the start of a
// later frame, never in the middle of one, as a web request's result does; what the work wrote is the main
// thread's to read from then on.
//
// Dropping the handle asks the work to stop (it reads stopRequested() between its steps) and waits for the thread.
// A handle must not outlive the engine it was started under.
class BackgroundWork {
public:
    // What the work sees of its handle, on the worker thread.
    class Context {
    public:
        bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }
        // 0..1, read by the main thread while the work runs.
        void SetProgress(float p) { progress_.store(p, std::memory_order_relaxed); }

    private:
        friend class BackgroundWork;
        std::atomic<bool> stop_{false};
        std::atomic<float> progress_{0};
    };
    using Job = std::function<void(Context&)>;

    // Starts `job` at once. Without a running engine nothing could carry its end to a main thread, so it runs
    // here and is done on return.
    static std::unique_ptr<BackgroundWork> Start(Job job);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Main thread.
    bool isDone() const;
    float progress() const;
    // What the work threw, in plain words; empty when it ended normally. Valid once isDone().
    const std::string& error() const;

    struct State;  // shared by the handle, the worker and the posted hand-over

private:
    BackgroundWork();
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace engine
