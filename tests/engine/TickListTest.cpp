// The frame calls only the components enrolled for each moment, and the searches by type read an index. These
// tests hold both to what a walk over every component in creation order gives: who is called, in which order,
// when components are enabled, disabled, created and destroyed in the middle of a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Notes its updates and runs an action in its Update, if it has one.
class Ticker : public Component {
    DV_COMPONENT(Ticker)
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    std::function<void()> onUpdate;
    void Start() override { journal->push_back(label + ".Start"); }
    void Update() override {
        journal->push_back(label + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { journal->push_back(label + ".LateUpdate"); }
};

// Takes part only in the late pass, through its base: found by a search for its base type, ticked as one.
class LateOnly : public Component {
    DV_COMPONENT(LateOnly)
public:
    std::vector<std::string>* journal = nullptr;
    void LateUpdate() override { journal->push_back("late"); }
};
class LateOnlyChild : public LateOnly {};  // no registration of its own

struct Ticks : ::testing::Test {
    std::vector<std::string> journal;
    Engine engine{EngineOptions{nullptr, 7}};

    Ticker* Add(GameObject* go, const std::string& label) {
        auto* t = go->AddComponent<Ticker>();
        t->journal = &journal;
        t->label = label;
        return t;
    }
    std::vector<Ticker*> Row(int n) {
        std::vector<Ticker*> out;
        for (int i = 0; i < n; ++i) out.push_back(Add(engine.CreateObject("T" + std::to_string(i)), std::to_string(i)));
        return out;
    }
    std::vector<std::string> Updates() const {
        std::vector<std::string> out;
        for (const auto& j : journal)
            if (j.ends_with(".Update")) out.push_back(j.substr(0, j.size() - 7));
        return out;
    }
};

TEST_F(Ticks, EnablingInsideAPassCallsTheLaterOnesInThatPassAndTheEarlierOnesNextFrame) {
    auto t = Row(4);  // 0 1 2 3
    engine.Frame(0.01f);
    t[1]->SetEnabled(false);
    t[3]->SetEnabled(false);
    // 2 switches on 3 (after it) and 1 (before it)
    t[2]->onUpdate = [&] {
        t[3]->SetEnabled(true);
        t[1]->SetEnabled(true);
        t[2]->onUpdate = nullptr;
    };
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"0", "2", "3"}));
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(Ticks, DisablingOrDestroyingInsideAPassSkipsTheLaterOnes) {
    auto t = Row(5);
    engine.Frame(0.01f);
    t[1]->onUpdate = [&] {
        t[3]->SetEnabled(false);
        engine.DestroyImmediate(&t[4]->gameObject());
        t[0]->SetEnabled(false);  // called already in this pass
        t[1]->onUpdate = nullptr;
    };
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"0", "1", "2"}));
    // the late pass of the same frame already sees the new state
    EXPECT_EQ(journal.back(), "2.LateUpdate");
}

TEST_F(Ticks, ComponentsCreatedInsideAPassStartOnTheNextFrame) {
    auto t = Row(2);
    engine.Frame(0.01f);
    t[0]->onUpdate = [&] {
        Add(&t[0]->gameObject(), "new");  // on the first object: ticks still go by creation
        t[0]->onUpdate = nullptr;
    };
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(Updates(), (std::vector<std::string>{"0", "1"}));
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(journal, (std::vector<std::string>{"new.Start", "0.Update", "1.Update", "new.Update", "0.LateUpdate",
                                                 "1.LateUpdate", "new.LateUpdate"}));
}

TEST_F(Ticks, SwitchedOffAndOnInAnyOrderTheyStillTickInCreationOrder) {
    auto t = Row(300);
    engine.Frame(0.01f);
    std::mt19937 rng(11);
    std::vector<int> order(t.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(order.begin(), order.end(), rng);
        for (int i : order)
            if (i % 3 != round) t[static_cast<size_t>(i)]->SetEnabled(false);
        std::shuffle(order.begin(), order.end(), rng);
        // half come back at once, half by their objects
        for (int i : order) {
            if (i % 2) {
                t[static_cast<size_t>(i)]->SetEnabled(true);
            } else {
                t[static_cast<size_t>(i)]->gameObject().SetActive(false);
                t[static_cast<size_t>(i)]->SetEnabled(true);
                t[static_cast<size_t>(i)]->gameObject().SetActive(true);
            }
        }
        journal.clear();
        engine.Frame(0.01f);
        std::vector<std::string> all;
        for (size_t i = 0; i < t.size(); ++i) all.push_back(std::to_string(i));
        EXPECT_EQ(Updates(), all) << "round " << round;
    }
}

TEST_F(Ticks, SearchesByTypeKeepObjectOrderAndSeeSubclasses) {
    GameObject* older = engine.CreateObject("Older");
    GameObject* newer = engine.CreateObject("Newer");
    Ticker* onNewer = Add(newer, "newer");
    Ticker* onOlder = Add(older, "older");  // added later, found first: objects go in creation order
    auto* child = older->AddComponent<LateOnlyChild>();
    child->journal = &journal;
    auto* plain = newer->AddComponent<LateOnly>();
    plain->journal = &journal;
    EXPECT_EQ(engine.FindObjectsOfType<Ticker>(), (std::vector<Ticker*>{onOlder, onNewer}));
    EXPECT_EQ(engine.FindObjectsOfType<LateOnly>(), (std::vector<LateOnly*>{child, plain}));
    EXPECT_EQ(engine.FindObjectsOfType<LateOnlyChild>(), (std::vector<LateOnlyChild*>{child}));
    EXPECT_EQ(engine.FindObjectsOfType<Component>().size(), 6u);  // two transforms, four others
    // the subclass ticks through what its base overrides
    engine.Frame(0.01f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "late"), 2);

    older->SetActive(false);
    EXPECT_EQ(engine.FindObjectsOfType<Ticker>(), (std::vector<Ticker*>{onNewer}));
    EXPECT_EQ(engine.FindObjectsOfType<Ticker>(true), (std::vector<Ticker*>{onOlder, onNewer}));
    engine.Destroy(onNewer);
    EXPECT_EQ(engine.FindObjectsOfType<Ticker>(true), (std::vector<Ticker*>{onOlder}));
    engine.Frame(0.01f);
    EXPECT_EQ(engine.FindObjectsOfType<Ticker>(true), (std::vector<Ticker*>{onOlder}));
    engine.DestroyImmediate(older);
    EXPECT_TRUE(engine.FindObjectsOfType<Ticker>(true).empty());
    EXPECT_EQ(engine.FindObjectsOfType<LateOnly>(true), (std::vector<LateOnly*>{plain}));
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(journal, (std::vector<std::string>{"late"}));
}

}  // namespace
