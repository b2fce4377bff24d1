/*
 * Exercises the object layer: parenting, deep copies, access to fields and methods by name,
 * pointer clicks and search by tag. Each test builds its own Engine and creates objects through
 * it; static calls such as GameObject::Find then answer from that engine, so it has to stay alive
 * for the whole test. Holder supplies the copy and registry tests with a number, a string and a
 * reference. The tag test runs a chain of changes and compares each answer with a plain walk over
 * the objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

class Holder : public Component {
    DV_COMPONENT(Holder)
public:
    int count = 3;
    Ref<GameObject> target;
    std::string label = "x";
    int Add(int a) { return count += a; }
    // The fields and the method become reachable by the names given here, which is how the
    // registry test finds them; a lookup must match these strings, not the C++ names.
    static void Reflect(Reflector<Holder>& r) {
        r.field("count", &Holder::count)
            .field("target", &Holder::target)
            .field("label", &Holder::label)
            .method("Add", &Holder::Add);
    }
};

TEST(Transform, ParentingWithAndWithoutKeepingWorld) {
    Engine engine;
    auto* p = engine.CreateObject("P");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* a = engine.CreateObject("A");
    a->transform().SetPosition({1, 2, 3});
    // true keeps the world place, so a stays at (1, 2, 3) although its parent is moved and turned;
    // with false below, b keeps its local (0, 0, 1) and ends up at world x = 10 + 1.
    a->transform().SetParent(&p->transform(), true);
    Vector3 w = a->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    auto* b = engine.CreateObject("B");
    b->transform().SetLocalPosition({0, 0, 1});
    b->transform().SetParent(&p->transform(), false);
    EXPECT_NEAR(b->transform().position().x, 11, 1e-4);  // forward of a 90-degree turn is +x
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(p->transform().GetChild(0), &b->transform());
    EXPECT_EQ(GameObject::Find("P/B"), b);
}

TEST(Instantiate, DeepCopyRetargetsInnerReferences) {
    Engine engine;
    auto* root = engine.CreateObject("Root");
    auto* child = engine.CreateObject("Child", &root->transform());
    auto* outside = engine.CreateObject("Outside");
    auto* h = root->AddComponent<Holder>();
    // This reference points inside the copied tree, so in the copy it must lead to the copied
    // child; h2's points outside it and must be kept as it is.
    h->target = child;
    auto* h2 = child->AddComponent<Holder>();
    h2->target = outside;
    h->count = 9;
    GameObject* copy = engine.Instantiate(*root);
    EXPECT_EQ(copy->name, "Root(Clone)");
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->count, 9);
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(ch->target.get(), &copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(copy->transform().GetChild(0)->gameObject().GetComponent<Holder>()->target.get(), outside);
}

TEST(TypeRegistry, FieldsAndMethodsThroughJson) {
    Engine engine;
    auto* go = engine.CreateObject("G");
    auto* h = go->AddComponent<Holder>();
    const TypeInfo* info = TypeRegistry::Find("Holder");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Field("count")->get(*h), 3);
    EXPECT_TRUE(info->Field("label")->set(*h, "hello"));
    EXPECT_FALSE(info->Field("count")->set(*h, "not a number"));
    EXPECT_EQ(h->label, "hello");
    // Add gives 3 + 4 = 7, which also shows that the rejected value above left count at 3. A
    // missing argument throws instead of being taken as 0.
    EXPECT_EQ(info->Method("Add")->invoke(*h, Json::array({4})), 7);
    EXPECT_THROW(info->Method("Add")->invoke(*h, Json::array()), std::invalid_argument);
    h->target = go;
    EXPECT_EQ(info->Field("target")->get(*h), "G");
}

TEST(EventSystem, ClickNeedsDownAndUpOnTheSameButtonAndPointerOverUi) {
    Engine engine;
    EventSystem::Get();
    auto* canvasGo = engine.CreateObject("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<RectTransform>()->Stretch();
    auto* btnGo = engine.CreateObject("Play", &canvasGo->transform());
    auto* rt = btnGo->AddComponent<RectTransform>();
    rt->sizeDelta = {200, 100};  // centred on the 1280 x 720 screen
    btnGo->AddComponent<Image>();
    int clicks = 0;
    btnGo->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    auto& in = engine.input();
    // The button reaches from (540, 310) to (740, 410), so the pointer is on its centre, and one
    // frame without a press lets the hover check see it.
    in.SetPointer({640, 360});
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    in.SetMouseButton(0, true);
    engine.Frame(1.0f / 60);
    in.SetMouseButton(0, false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    // down on the button, up elsewhere: no click
    in.SetMouseButton(0, true);
    engine.Frame(1.0f / 60);
    in.SetPointer({10, 10});
    in.SetMouseButton(0, false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    btnGo->SetActive(false);
    btnGo->GetComponent<Button>()->Click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// What a search by tag must answer: a walk over every object in creation order, leaving out the active ones that
// wait to be destroyed.
std::vector<GameObject*> WalkForTag(const Engine& e, const std::string& tag, const GameObject* doomed) {
    std::vector<GameObject*> out;
    // objects() can still list an object that waits to be destroyed, so the walk must be told
    // which one; null leaves nothing out.
    for (auto* go : e.objects())
        if (go != doomed && go->activeInHierarchy() && go->CompareTag(tag)) out.push_back(go);
    return out;
}

}  // namespace

TEST(TagIndex, AnswersAsAWalkOverTheObjectsThroughRetagsCopiesAndDestroys) {
    Engine engine;
    engine.RegisterScene("Empty", 0, [] {});
    std::vector<GameObject*> made;
    GameObject* doomed = nullptr;
    for (int i = 0; i < 6; ++i) made.push_back(engine.CreateObject("O" + std::to_string(i)));
    GameObject* kept = engine.CreateObject("Kept");
    kept->tag = "Player";
    engine.DontDestroyOnLoad(kept);
    const std::vector<std::string> tags{"Player", "Door", "Untagged", "Nothing"};
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps build on one another and must keep this order. After the first, Door must give O1
    // before O4 although O4 was tagged first. Pointers in made are left dangling once their
    // objects are destroyed, so no later step may use them; doomed is reset for the same reason.
    const std::vector<Step> steps{
        {"tagged out of creation order",
         [&] { made[4]->tag = "Door", made[1]->tag = "Door", made[2]->tag = "Player"; }},
        {"retagged to another tag", [&] { made[4]->tag = "Player"; }},
        {"retagged to the same tag", [&] { made[1]->tag = std::string("Door"); }},
        {"a copy joins its original's tag last", [&] { made.push_back(engine.Instantiate(*made[1])); }},
        {"hidden objects are not found", [&] { made[2]->SetActive(false); }},
        {"a hidden object retagged, then shown", [&] { made[2]->tag = "Door", made[2]->SetActive(true); }},
        {"destroy waits for the end of the frame", [&] { engine.Destroy(doomed = made[1]); }},
        {"destroyed objects leave", [&] { engine.Frame(1.0f / 60), doomed = nullptr; }},
        {"an object destroyed at once leaves", [&] { engine.DestroyImmediate(made[0]); }},
        {"a child of a destroyed parent leaves",
         [&] {
             GameObject* child = engine.CreateObject("Child", &made[3]->transform());
             child->tag = "Door";
             engine.DestroyImmediate(made[3]);
         }},
        {"an object made after compaction keeps creation order", [&] { engine.CreateObject("Late")->tag = "Player"; }},
        {"a scene load keeps only the survivor", [&] { engine.LoadSceneNow("Empty"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        for (const auto& tag : tags) {
            SCOPED_TRACE(tag);
            const auto expected = WalkForTag(engine, tag, doomed);
            EXPECT_EQ(GameObject::FindGameObjectsWithTag(tag), expected);
            // The single search must agree with the first of the list, and give null for a tag no
            // object bears, such as "Nothing".
            EXPECT_EQ(GameObject::FindWithTag(tag), expected.empty() ? nullptr : expected.front());
        }
    }
    // O4 and Late bore this tag too and went with the scene load, so the kept object alone
    // remains.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), std::vector<GameObject*>{kept});
    EXPECT_EQ(kept->tag, "Player");
}
