// The scenes' one way of joining an event to a component's operation.
#include <string>
#include <vector>

#include "scenes/Wiring.h"
#include "tests/app/AppTestSupport.h"

namespace {

class Counter : public engine::Component {
    DV_COMPONENT(Counter)
public:
    std::vector<std::string> calls;
    void Bump() { calls.push_back("bump"); }
    void Add(int n, std::string why) { calls.push_back(std::to_string(n) + " " + why); }
};

// An operation declared on a base class, called on a derived component.
class NamedCounter : public Counter {
    DV_COMPONENT(NamedCounter)
};

using WiringTest = dvtest::GameFixture;

TEST_F(WiringTest, AnEventCallsTheOperationWithItsBoundValuesEachTime) {
    auto* go = engine::GameObject::Create("Target");
    auto* c = go->AddComponent<NamedCounter>();
    engine::Event<> click;
    scenes::Wire(click, c, &Counter::Bump);
    scenes::Wire(click, c, &Counter::Add, 3, std::string("coins"));
    click.Invoke();
    click.Invoke();
    EXPECT_EQ(c->calls, (std::vector<std::string>{"bump", "3 coins", "bump", "3 coins"}));
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(WiringTest, AnEventAfterItsTargetHasGoneDoesNothing) {
    auto* go = engine::GameObject::Create("Target");
    auto* c = go->AddComponent<Counter>();
    auto* shown = engine::GameObject::Create("Shown");
    engine::Event<> click;
    scenes::Wire(click, c, &Counter::Bump);
    scenes::WireShow(click, shown, false);
    engine->DestroyImmediate(go);
    engine->DestroyImmediate(shown);
    click.Invoke();  // must not reach freed components
    EXPECT_EQ(click.listenerCount(), 2u);
    EXPECT_TRUE(log->lines().empty());
}

// A target missing while a scene is built is a builder's mistake: it is an error in the log (which the test that
// builds every scene fails on), and nothing is wired that could call through a null pointer later.
TEST_F(WiringTest, AMissingTargetIsAnErrorAndWiresNothing) {
    engine::Event<> click;
    scenes::Wire(click, static_cast<Counter*>(nullptr), &Counter::Bump);
    scenes::WireShow(click, nullptr, true);
    EXPECT_FALSE(scenes::Call(static_cast<Counter*>(nullptr), &Counter::Add, 1, std::string("x")));
    EXPECT_EQ(click.listenerCount(), 0u);
    click.Invoke();
    ASSERT_EQ(log->lines().size(), 3u);
    for (const auto& line : log->lines()) {
        EXPECT_EQ(line.level, engine::LogLevel::Error);
        EXPECT_EQ(line.text.rfind("Scene wiring: ", 0), 0u) << line.text;
    }
}

}  // namespace
