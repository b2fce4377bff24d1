/*
 * Checks how the engine runs coroutine sequences and delayed calls that belong to a component, and
 * what ends them. The sequences of Runner append lines to its log around their waits, so a test
 * steps the engine by hand and reads from the log how far a body has got. A started sequence runs
 * at once up to its first wait, and the rest of it runs inside later frames. Deactivating the
 * object ends its sequences but leaves a delayed call pending, while disabling the component
 * leaves the sequences running.
 */
#include <gtest/gtest.h>

#include "engine/scene/Engine.h"

using namespace engine;

namespace {

class Runner : public Component {
    DV_COMPONENT(Runner)
public:
    std::vector<std::string> log;
    // Logs before it waits, so the end comes as many frames after the start as there are ticks:
    // with 2, tick0 at the start, tick1 in the first frame and done in the second.
    Sequence EveryFrame(int frames) {
        for (int i = 0; i < frames; ++i) {
            log.push_back("tick" + std::to_string(i));
            co_await nextFrame();
        }
        log.push_back("done");
    }
    Sequence Wait(float s) {
        co_await seconds(s);
        log.push_back("waited@" + std::to_string(Time::frameCount()));
    }
    Sequence Child() {
        co_await nextFrame();
        log.push_back("child");
    }
    Sequence Parent() {
        log.push_back("parent-start");
        // The parent goes on in the same frame in which the child ends, so one frame is enough for
        // the whole log.
        co_await Child();
        log.push_back("parent-end");
    }
    Sequence WaitsOnShared(std::shared_ptr<int> flag) {
        auto raised = [flag] { return *flag > 0; };  // named: see the note on `until`
        co_await until(raised);
        log.push_back("flag");
        co_await until(raised);  // already true: no wait
        log.push_back("again");
    }
    Sequence StopsItself() {
        log.push_back("before");
        // Stopping does not cut the body off at this call: it runs on to the next wait and is not
        // resumed from there.
        StopAllSequences();
        co_await nextFrame();
        log.push_back("never");
    }
};

struct SequenceFixture : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 7}};
    Runner* runner = nullptr;
    GameObject* go = nullptr;
    void SetUp() override {
        go = engine.CreateObject("R");
        runner = go->AddComponent<Runner>();
    }
};

TEST_F(SequenceFixture, RunsAtOnceUpToFirstWaitThenEveryFrame) {
    runner->StartSequence(runner->EveryFrame(2));
    EXPECT_EQ(runner->log, (std::vector<std::string>{"tick0"}));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(runner->log.back(), "tick1");
    engine.Frame(1.0f / 60);
    EXPECT_EQ(runner->log.back(), "done");
    EXPECT_EQ(engine.liveSequenceCount(), 0u);
}

TEST_F(SequenceFixture, SecondsAreScaledTime) {
    runner->StartSequence(runner->Wait(0.5f));
    engine.SetTimeScale(0);
    engine.Frames(60, 0.1f);
    EXPECT_TRUE(runner->log.empty());
    engine.SetTimeScale(1);
    // Half a second is 30 frames of 1/60: after 29 of them about 0.483 s have passed, and the next
    // one ends the wait.
    engine.Frames(29, 1.0f / 60);
    EXPECT_TRUE(runner->log.empty());
    engine.Frame(1.0f / 60);
    ASSERT_EQ(runner->log.size(), 1u);
}

TEST_F(SequenceFixture, NestedSequenceRunsToItsEnd) {
    runner->StartSequence(runner->Parent());
    engine.Frame(1.0f / 60);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"parent-start", "child", "parent-end"}));
}

TEST_F(SequenceFixture, DeactivationStopsSequencesButNotDelayedCalls) {
    int calls = 0;
    runner->StartSequence(runner->EveryFrame(100));
    runner->Invoke(0.1f, [&] { ++calls; });
    go->SetActive(false);
    EXPECT_EQ(engine.liveSequenceCount(), 0u);
    engine.Frames(10, 1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"tick0"}));
}

TEST_F(SequenceFixture, DisablingTheComponentKeepsSequencesRunning) {
    runner->StartSequence(runner->EveryFrame(3));
    runner->SetEnabled(false);
    engine.Frames(3, 1.0f / 60);
    EXPECT_EQ(runner->log.back(), "done");
}

TEST_F(SequenceFixture, DelayedCallDroppedWhenOwnerDestroyed) {
    int calls = 0;
    runner->Invoke(0.05f, [&] { ++calls; });
    engine.Destroy(go);
    engine.Frames(10, 1.0f / 60);
    EXPECT_EQ(calls, 0);
}

TEST_F(SequenceFixture, RepeatingDelayedCallAndCancel) {
    int calls = 0;
    InvokeId id = runner->InvokeRepeating(0.1f, 0.1f, [&] { ++calls; });
    // The calls fall at about 0.1, 0.2 and 0.3 s; stopping at 0.35 keeps rounding of the steps
    // from changing the count.
    engine.RunFor(0.35f, 0.01f);
    EXPECT_EQ(calls, 3);
    runner->CancelInvoke(id);
    engine.RunFor(0.5f, 0.01f);
    EXPECT_EQ(calls, 3);
}

TEST_F(SequenceFixture, UntilWithACapturingPredicate) {
    auto flag = std::make_shared<int>(0);
    runner->StartSequence(runner->WaitsOnShared(flag));
    engine.Frames(3, 1.0f / 60);
    EXPECT_TRUE(runner->log.empty());
    *flag = 1;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"flag", "again"}));
    EXPECT_EQ(flag.use_count(), 1) << "the finished sequence keeps no copy of the predicate";
}

TEST_F(SequenceFixture, SequenceStoppingItselfEndsAtItsNextWait) {
    runner->StartSequence(runner->StopsItself());
    engine.Frames(3, 1.0f / 60);
    EXPECT_EQ(runner->log, (std::vector<std::string>{"before"}));
}

}  // namespace
