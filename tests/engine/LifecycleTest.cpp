/*
 * Drives a small engine by hand and compares the order of component callbacks with an expected
 * list. A Probe writes each callback it gets into the journal as label.moment, and the fixture
 * owns both the journal and the engine. The tests change objects, run frames, and clear the
 * journal between phases so that a comparison covers just the latest step. Much of what they check
 * is timing: what happens inside the call itself, and what waits for a frame or for a BuildScope
 * to close.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// Records every moment it sees, in order, into a shared journal.
class Probe : public Component {
    DV_COMPONENT(Probe)
public:
    std::vector<std::string>* journal = nullptr;
    std::string label = "p";
    // Without a journal the note is dropped, so a callback that runs before the pointer is set
    // leaves no trace.
    void Note(const std::string& m) {
        if (journal) journal->push_back(label + "." + m);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

struct EngineFixture : ::testing::Test {
    std::vector<std::string> journal;  // outlives the engine, which reports OnDestroy on teardown
    Engine engine{EngineOptions{nullptr, 1234}};
    Probe* AddProbe(GameObject* go, const std::string& label) {
        // Awake is held back until the scope closes, by which time journal and label are set.
        // Without the scope, Awake on an active object would run with a null journal, and
        // "a.Awake" would be missing.
        Engine::BuildScope scope(engine);
        auto* p = go->AddComponent<Probe>();
        p->journal = &journal;
        p->label = label;
        return p;
    }
};

TEST_F(EngineFixture, FrameOrderOnActiveObject) {
    auto* go = engine.CreateObject("A");
    AddProbe(go, "a");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    journal.clear();
    engine.Frame(0.02f);
    // a component's first fixed step waits for its Start
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(EngineFixture, InactiveObjectWakesOnFirstActivation) {
    auto* go = engine.CreateObject("A");
    go->SetActive(false);
    AddProbe(go, "a");
    EXPECT_TRUE(journal.empty());
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    journal.clear();
    // Awake happens once in a component's life: hiding and showing the object again repeats
    // OnEnable but not Awake.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(EngineFixture, DeactivatingParentReachesChildrenButKeepsTheirOwnFlag) {
    auto* parent = engine.CreateObject("P");
    auto* child = engine.CreateObject("C", &parent->transform());
    auto* hidden = engine.CreateObject("H", &parent->transform());
    hidden->SetActive(false);
    AddProbe(child, "c");
    journal.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
    // Showing the parent brings back the child, whose own flag stayed true, but not H, which was
    // hidden by its own flag beforehand.
    parent->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_FALSE(hidden->activeInHierarchy());
}

TEST_F(EngineFixture, DestroyIsDeferredAndRefsReadNull) {
    auto* go = engine.CreateObject("A");
    auto* p = AddProbe(go, "a");
    Ref<GameObject> ref(go);
    Ref<Probe> pref(p);
    journal.clear();
    engine.Destroy(go);
    EXPECT_TRUE(ref);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(pref == nullptr);
    ASSERT_GE(journal.size(), 2u);
    // The frame may note other callbacks before the destruction, so just the last two entries are
    // checked.
    EXPECT_EQ(journal[journal.size() - 2], "a.OnDisable");
    EXPECT_EQ(journal.back(), "a.OnDestroy");
}

TEST_F(EngineFixture, DestroyingParentAndChildInOneFrameFreesEachOnce) {
    auto* parent = engine.CreateObject("P");
    auto* child = engine.CreateObject("C", &parent->transform());
    AddProbe(child, "c");
    engine.Destroy(parent);
    engine.Destroy(child);  // already going with its parent
    // The child can still be asked for its Probe, since Destroy takes effect in the frame. Three
    // requests cover the same Probe, and OnDestroy must come once.
    engine.Destroy(child->GetComponent<Probe>());
    engine.Frame(1.0f / 60);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c.OnDestroy"), 1);
    EXPECT_TRUE(engine.objects().empty());
}

TEST_F(EngineFixture, DisablingComponentStopsTicksOnly) {
    auto* go = engine.CreateObject("A");
    auto* p = AddProbe(go, "a");
    // This frame gets Start out of the way, so the next one would note Update and LateUpdate if
    // the probe were still enabled.
    engine.Frame(1.0f / 60);
    journal.clear();
    p->SetEnabled(false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable"}));
}

TEST_F(EngineFixture, BuildScopeDefersAwakeUntilFieldsAreSet) {
    auto* go = engine.CreateObject("A");
    {
        Engine::BuildScope scope(engine);
        auto* p = go->AddComponent<Probe>();
        p->label = "late";
        p->journal = &journal;
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal.front(), "late.Awake");
}

TEST_F(EngineFixture, TimeScaleZeroHaltsScaledTimeAndFixedSteps) {
    auto* go = engine.CreateObject("A");
    AddProbe(go, "a");
    engine.SetTimeScale(0);
    journal.clear();
    // Ten frames of 0.02 s add 0.2 s of unscaled time, while scaled time, multiplied by 0, stays
    // where it was and makes no fixed step due.
    engine.Frames(10, 0.02f);
    EXPECT_FLOAT_EQ(engine.time(), 0.0f);
    EXPECT_NEAR(engine.unscaledTime(), 0.2f, 1e-5);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.FixedUpdate"), 0);
    engine.SetTimeScale(1);
    journal.clear();
    engine.Frames(10, 0.01f);  // 0.1 s: five fixed steps of 0.02 s
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.FixedUpdate"), 5);
}

TEST_F(EngineFixture, SceneLoadIsDeferredAndKeepsSurvivors) {
    int built = 0;
    engine.RegisterScene("First", 0, [&] { engine.CreateObject("fromFirst"); });
    engine.RegisterScene("Second", 1, [&] {
        ++built;
        engine.CreateObject("fromSecond");
    });
    engine.LoadSceneNow("First");
    auto* keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    Ref<GameObject> first(GameObject::Find("fromFirst"));
    // The request is accepted, but the build function waits for the next frame, so the counter is
    // still 0 and First is still the active scene.
    EXPECT_TRUE(engine.LoadScene(1));
    EXPECT_EQ(built, 0);
    EXPECT_EQ(engine.activeScene().name, "First");
    engine.Frame(1.0f / 60);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(engine.activeScene().name, "Second");
    EXPECT_EQ(engine.activeScene().buildIndex, 1);
    EXPECT_FALSE(first);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("fromSecond"), nullptr);
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
}

}  // namespace
