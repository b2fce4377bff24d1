/*
 * Ends a sequence by resuming the one awaiting it or, with none waiting, marking its task
 * finished.
 */
#include "engine/sequence/Sequence.h"

namespace engine {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    if (p.task) p.task->finished = true;
    return std::noop_coroutine();
}

}  // namespace engine
