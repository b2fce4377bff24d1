/*
 * Checks how BackgroundWork hands the end of its work from a worker thread to the main thread.
 * With an engine present, the work runs beside the test, and its end, error and final progress
 * show once a frame has run. Dropping the handle joins the work instead, and without an engine
 * Start runs it before returning.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/io/work/BackgroundWork.h"
#include "engine/scene/Engine.h"

using engine::BackgroundWork;

namespace {

constexpr float kFrame = 1.0f / 60;

// Frames until the work is done, at most `limit`.
int FramesUntilDone(engine::Engine& e, const BackgroundWork& w, int limit = 100000) {
    // Returns 0 for work already done and `limit` when it gives up, so callers still have to check
    // isDone.
    int n = 0;
    while (!w.isDone() && n < limit) {
        e.Frame(kFrame);
        ++n;
    }
    return n;
}

TEST(BackgroundWork, ItsEndIsSeenAtTheStartOfALaterFrameWithWhatItWrote) {
    engine::Engine e;
    // A plain int is enough: it is written before the atomic `ended` is set and read only after
    // that was seen.
    int written = 0;
    std::atomic<bool> ended{false};
    auto w = BackgroundWork::Start([&](BackgroundWork::Context& c) {
        written = 42;
        c.SetProgress(0.5f);
        ended = true;
    });
    while (!ended) std::this_thread::yield();
    EXPECT_FALSE(w->isDone()) << "the end waits for the main thread's next frame";
    EXPECT_GE(FramesUntilDone(e, *w), 1);
    ASSERT_TRUE(w->isDone());
    EXPECT_EQ(written, 42);
    // The work itself only got to 0.5; reaching 1 comes from its ending.
    EXPECT_EQ(w->progress(), 1.0f);
    EXPECT_EQ(w->error(), "");
}

TEST(BackgroundWork, WhatTheWorkThrowsIsItsError) {
    engine::Engine e;
    auto w = BackgroundWork::Start([](BackgroundWork::Context&) { throw std::runtime_error("out of pixels"); });
    FramesUntilDone(e, *w);
    ASSERT_TRUE(w->isDone());
    EXPECT_EQ(w->error(), "out of pixels");
}

// Dropping the handle asks the work to stop and waits for it: what it uses may go right after.
TEST(BackgroundWork, DroppingTheHandleStopsTheWorkAndWaitsForIt) {
    engine::Engine e;
    std::atomic<bool> started{false}, running{false};
    auto w = BackgroundWork::Start([&](BackgroundWork::Context& c) {
        // Set before `started`, so the wait below cannot pass while `running` is still false. In
        // the other order the final check could succeed without the work having been stopped.
        running = true;
        started = true;
        while (!c.stopRequested()) std::this_thread::yield();
        running = false;
    });
    while (!started) std::this_thread::yield();
    w.reset();
    EXPECT_FALSE(running);
    e.Frames(2, kFrame);  // the hand-over posted by the stopped work finds nothing to touch
}

TEST(BackgroundWork, WithoutAnEngineItRunsAtOnce) {
    // The engines of the other tests are locals, so none may be left here; with one, the work
    // would end only in a later frame.
    ASSERT_FALSE(engine::Engine::hasCurrent());
    int ran = 0;
    auto w = BackgroundWork::Start([&](BackgroundWork::Context&) { ++ran; });
    EXPECT_TRUE(w->isDone());
    EXPECT_EQ(ran, 1);
}

}  // namespace
