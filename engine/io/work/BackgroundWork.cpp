/*
 * Runs a job on its own thread and lets the main thread learn of its end at a frame boundary.
 * Start() puts the job in a State shared by the handle, the worker lambda and the call given to
 * Engine::Post, so the last of them to finish frees it. The worker fills in the error and the
 * progress first and posts last; only the posted call sets done, which is what opens the error to
 * readers.
 */
#include "engine/io/work/BackgroundWork.h"

#include <exception>

#include "engine/scene/Engine.h"

namespace engine {

struct BackgroundWork::State {
    Context context;
    Job job;
    std::string error;  // written by the worker before the hand-over is posted
    bool done = false;  // main thread only
};

namespace {

// The catch-all matters: an exception that leaves a std::thread function ends the process. An
// empty job also lands here, since calling it throws std::bad_function_call.
void Run(BackgroundWork::State& s, BackgroundWork::Context& context, std::string& error) {
    try {
        s.job(context);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "the work failed";
    }
}

}  // namespace

BackgroundWork::BackgroundWork() : state_(std::make_shared<State>()) {}

std::unique_ptr<BackgroundWork> BackgroundWork::Start(Job job) {
    std::unique_ptr<BackgroundWork> w(new BackgroundWork());
    w->state_->job = std::move(job);
    if (!Engine::hasCurrent()) {
        Run(*w->state_, w->state_->context, w->state_->error);
        w->state_->context.SetProgress(1);
        w->state_->done = true;
        return w;
    }
    Engine* engine = &Engine::current();
    w->worker_ = std::thread([state = w->state_, engine] {
        Run(*state, state->context, state->error);
        // Progress goes to 1 even if the job threw or stopped early, so a full bar says nothing
        // about success; error() does.
        state->context.SetProgress(1);
        // The posted call holds the state, so a handle dropped meanwhile leaves it nothing dangling to mark.
        engine->Post([state] { state->done = true; });
    });
    return w;
}

// The stop flag must be set before the join, or a long job would run to its end while this thread
// waits. A job that doesn't poll stopRequested() still blocks here until it returns.
BackgroundWork::~BackgroundWork() {
    state_->context.stop_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

bool BackgroundWork::isDone() const {
    return state_->done;
}

float BackgroundWork::progress() const {
    return state_->context.progress_.load(std::memory_order_relaxed);
}

// Until done is set the worker may still be writing the string, so callers get a shared empty one
// instead.
const std::string& BackgroundWork::error() const {
    static const std::string none;
    return state_->done ? state_->error : none;
}

}  // namespace engine
