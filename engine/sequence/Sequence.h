#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

struct SequenceTask;

// A timed sequence: a C++20 coroutine owned by a component and resumed by the engine each frame.
//   co_await engine::nextFrame();
//   co_await engine::seconds(1.5f);       // scaled time
//   co_await engine::unscaledSeconds(1);  // real time
//   co_await engine::until([&] { return done; });
// A predicate that captures by value something with a destructor (a shared_ptr, a string) goes into a named local
// first: `auto ready = [req] {...}; co_await until(ready);`. GCC 12 destroys a lambda temporary that stands inside a
// co_await expression twice.
//   co_await OtherSequence();             // runs another sequence to its end
class [[nodiscard]] Sequence {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        SequenceTask* task = nullptr;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // Game code does not throw; an escaping exception is a programming error.
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { reset(); }

    Handle handle() const { return h_; }
    bool done() const { return !h_ || h_.done(); }

    // Awaiting a sequence inside another runs it as a child of the same task.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().continuation = parent;
            child.promise().task = parent.promise().task;
            return child;
        }
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() const& noexcept { return {h_}; }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

enum class WaitKind { None, NextFrame, Seconds, UnscaledSeconds, Until };

// The clock a wait reads when it begins: the scheduler that runs the task points it at the engine's frame clock.
struct SequenceClock {
    const double* time = nullptr;
    const double* unscaledTime = nullptr;
    const int64_t* frame = nullptr;
};

// What the engine keeps of one running sequence.
struct SequenceTask {
    int64_t id = 0;
    Sequence root;
    std::coroutine_handle<> resumePoint;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    int64_t frame = 0;
    std::function<bool()> predicate;
    const void* owner = nullptr;  // the owning component
    bool finished = false;
    bool stopped = false;
    SequenceClock clock;
};

// Kept trivially destructible on purpose: some compilers destroy the temporaries of a co_await expression twice,
// so the predicate of `until` travels as a raw pointer whose ownership passes to the task (or is freed at once
// when it already holds).
struct WaitAwaiter {
    WaitKind kind;
    float amount = 0;
    std::function<bool()>* predicate = nullptr;
    bool await_ready() noexcept {
        if (kind != WaitKind::Until || !predicate) return false;
        if (!(*predicate)()) return false;
        delete predicate;
        predicate = nullptr;
        return true;
    }
    void await_suspend(Sequence::Handle h) noexcept {
        SequenceTask* t = h.promise().task;
        t->resumePoint = h;
        t->wait = kind;
        t->frame = *t->clock.frame;
        if (kind == WaitKind::Seconds) t->resumeAt = *t->clock.time + amount;
        if (kind == WaitKind::UnscaledSeconds) t->resumeAt = *t->clock.unscaledTime + amount;
        if (kind == WaitKind::Until) {
            t->predicate = predicate ? std::move(*predicate) : std::function<bool()>{};
            delete predicate;
            predicate = nullptr;
        }
    }
    void await_resume() const noexcept {}
};
static_assert(std::is_trivially_destructible_v<WaitAwaiter>);

inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0, nullptr};
}
inline WaitAwaiter seconds(float s) {
    return {WaitKind::Seconds, s, nullptr};
}
inline WaitAwaiter unscaledSeconds(float s) {
    return {WaitKind::UnscaledSeconds, s, nullptr};
}
inline WaitAwaiter until(std::function<bool()> pred) {
    return {WaitKind::Until, 0, new std::function<bool()>(std::move(pred))};
}

}  // namespace engine
