// The lights a draw takes: the ones that give most at the object, not the first in the list; directional lights
// before the rest; a choice between equal lights that does not change when the list's order does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/null/NullRenderer.h"
#include "engine/graphics/Light.h"
#include "engine/render/LightSelection.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Engine.h"

namespace {

using engine::Bounds;
using engine::LightDraw;
using engine::LightKind;
using engine::LightSelection;
using engine::Vector3;

// With the defaults a lamp reaches 6 units at intensity 1, and the cases below place their lamps
// against that reach: one at {3, 2, 0} lights the chair, one at {20, 2, 0} does not.
LightDraw Lamp(int64_t id, Vector3 at, float range = 6, float intensity = 1) {
    LightDraw l;
    l.kind = LightKind::Point;
    l.id = id;
    l.position = at;
    l.range = range;
    l.intensity = intensity;
    return l;
}

LightDraw Sun(int64_t id, float intensity = 0.5f) {
    LightDraw l;
    l.kind = LightKind::Directional;
    l.id = id;
    l.intensity = intensity;
    return l;
}

LightDraw Spot(int64_t id, Vector3 at, Vector3 shining) {
    // Both spots in the cases share range 8 and intensity 2, so only where they stand and where
    // they shine sets them apart.
    LightDraw l = Lamp(id, at, 8, 2);
    l.kind = LightKind::Spot;
    // Callers pass a rough direction such as {0, -1, -0.6}, about 1.17 long; it is brought to unit
    // length here.
    l.direction = shining.normalized();
    l.spotAngle = 40;
    l.innerSpotAngle = 30;
    return l;
}

// Eight lamps near the edge of their reach from the origin, dim there (the rooms next door), each a little weaker
// than the one before.
std::vector<LightDraw> FarLamps(int64_t firstId) {
    std::vector<LightDraw> out;
    for (int i = 0; i < 8; ++i) out.push_back(Lamp(firstId + i, {5.5f, 2, 0}, 6, 1.0f - 0.05f * static_cast<float>(i)));
    return out;
}

// Choose answers with positions in the list, and only the first `count` entries of `index` are
// read. Turning them into ids, in the order taken, lets a test compare choices made from lists
// that hold the same lights in different places.
std::vector<int64_t> ChosenIds(const std::vector<LightDraw>& lights, const Bounds& box) {
    const auto chosen = LightSelection::Choose(lights, box);
    std::vector<int64_t> ids;
    for (int k = 0; k < chosen.count; ++k) ids.push_back(lights[chosen.index[static_cast<size_t>(k)]].id);
    return ids;
}

// Appends the extra lights in argument order to its own copy of the list, so they stand behind the
// ones already there: Join(FarLamps(1), Lamp(100, ...)) puts id 100 in ninth place.
template <typename... L>
std::vector<LightDraw> Join(std::vector<LightDraw> a, L... more) {
    (a.push_back(more), ...);
    return a;
}

TEST(LightSelection, ADrawTakesTheLightsThatGiveMostAtItNotTheFirstInTheList) {
    const Bounds chair({0, 0.5f, 0}, {1, 1, 1});
    struct Case {
        const char* what;
        std::vector<LightDraw> lights;
        Bounds box;
        std::vector<int64_t> chosen;  // by id, in the order they are taken
    };
    // At most eight lights are taken. The first case offers nine: id 100 leads, ids 1 to 7 follow
    // by falling intensity, and id 8, the weakest at 0.65, drops out. The directional case offers
    // ten, so 7 and 8 both go. The wall spans x from -10 to 10: the lamp at x = 9 with range 3 is
    // 9 from its middle but 0.4 from its face. The spot shining away still takes second place, so
    // its aim lowers its rank without dropping it.
    const Case cases[] = {
        {"the room's own lamp, listed after eight dim ones next door, is taken first",
         Join(FarLamps(1), Lamp(100, {0, 2.5f, 0})),
         chair,
         {100, 1, 2, 3, 4, 5, 6, 7}},
        {"a strong lamp beats a near weak one", {Lamp(1, {0, 2, 0}, 6, 0.2f), Lamp(2, {2, 2, 0}, 6, 3)}, chair, {2, 1}},
        {"a directional light goes first wherever it is listed, then the lamps by what they give",
         Join(FarLamps(1), Lamp(50, {1, 2, 0}), Sun(100)),
         chair,
         {100, 50, 1, 2, 3, 4, 5, 6}},
        {"a bright lamp that does not reach the object is left out",
         {Lamp(1, {20, 2, 0}, 6, 50), Lamp(2, {3, 2, 0})},
         chair,
         {2}},
        {"lights that give nothing take no place",
         {Lamp(1, {0, 2, 0}, 0), Lamp(2, {0, 2, 0}, 6, 0), Lamp(3, {0, 2, 0}, -3), Lamp(4, {1, 2, 0})},
         chair,
         {4}},
        {"a long wall counts the lamp near its end though its middle is out of reach",
         {Lamp(1, {9, 1.5f, 0.5f}, 3), Lamp(2, {0, 1.5f, 6}, 6.5f, 0.1f)},
         Bounds({0, 1.5f, 0}, {20, 3, 0.2f}),
         {1, 2}},
        {"a spot shining at the object beats one shining away",
         {Spot(1, {0, 3, 0}, {0, 1, 0}), Spot(2, {0, 3, 2}, {0, -1, -0.6f})},
         chair,
         {2, 1}},
        {"nine equal lamps: the eight of smallest id, whatever their places in the list",
         {Lamp(9, {3, 2, 0}), Lamp(4, {-3, 2, 0}), Lamp(7, {0, 2, 3}), Lamp(1, {0, 2, -3}), Lamp(8, {3, 2, 0}),
          Lamp(2, {-3, 2, 0}), Lamp(6, {0, 2, 3}), Lamp(3, {0, 2, -3}), Lamp(5, {3, 2, 0})},
         chair,
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // All rows run inside one test, so the trace is what tells which row a failed comparison
        // belongs to.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChosenIds(c.lights, c.box), c.chosen);
    }
}

TEST(LightSelection, TheChoiceDoesNotDependOnTheListsOrder) {
    // nine lamps, pairs of them equal, the eighth and the ninth among them: every order of the list gives the
    // same eight
    std::vector<LightDraw> lights;
    // Ids 11 to 19 at x = 1 or -1, z = i / 2 rounded down. The box is centred on x = 0, so 12 and
    // 13, 14 and 15, 16 and 17, 18 and 19 are equal pairs. The last pair, at z = 4, is the
    // farthest and competes for the one place left; the smaller id, 18, has to win it.
    for (int i = 1; i <= 9; ++i) lights.push_back(Lamp(10 + i, {i % 2 ? 1.0f : -1.0f, 2, static_cast<float>(i / 2)}));
    const Bounds box({0, 0.5f, 0}, {1, 1, 1});
    auto sorted = [](std::vector<int64_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Sorted because this test asks which lights are taken, not in what order.
    const std::vector<int64_t> expected = sorted(ChosenIds(lights, box));
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(expected, (std::vector<int64_t>{11, 12, 13, 14, 15, 16, 17, 18}));
    for (int turn = 0; turn < 10; ++turn) {
        // The shuffles are fixed and build on each other, so a failing turn can be repeated. Turn
        // 0 gives 13, 12, 11, 19, 18, 17, 16, 15, 14, which already puts 19 ahead of 18; later
        // turns leave the first one to three lights out of the reversal.
        std::rotate(lights.begin(), lights.begin() + 3, lights.end());
        std::reverse(lights.begin() + turn % 4, lights.end());
        EXPECT_EQ(sorted(ChosenIds(lights, box)), expected) << "turn " << turn;
    }
}

TEST(LightSelection, ARunOfPiecesTakesTheUnionOfTheirLightsOnlyWhileItFits) {
    LightSelection::Chosen a, b, c;
    for (uint32_t i : {0u, 1u, 2u, 3u, 4u}) a.index[static_cast<size_t>(a.count++)] = i;
    for (uint32_t i : {3u, 4u, 5u, 6u, 7u}) b.index[static_cast<size_t>(b.count++)] = i;
    for (uint32_t i : {8u}) c.index[static_cast<size_t>(c.count++)] = i;
    // Five and five make ten entries, but 3 and 4 are in both, so the union is exactly the eight
    // that fit.
    ASSERT_TRUE(a.Merge(b));
    EXPECT_EQ(a.count, 8);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_TRUE(a.Contains(i)) << i;
    const auto before = a;
    EXPECT_FALSE(a.Merge(c)) << "a ninth light does not fit";
    EXPECT_EQ(a.count, before.count);
    EXPECT_EQ(a.index, before.index) << "a merge that does not fit changes nothing";
    // A full set still accepts a merge that brings nothing new: what counts is the size of the
    // union, not the number of entries offered.
    EXPECT_TRUE(a.Merge(b)) << "lights it holds already fit";
}

// The frame description names each light by its component, so a lamp switched off and on again (which moves it
// in the list) keeps its place against an equal one.
TEST(LightSelection, ALampSwitchedOffAndOnKeepsItsPlaceAgainstAnEqualOne) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    backends::null::NullRenderer null;
    auto& world = engine::RenderWorld::Get(e);
    world.AddRenderer(&null);
    std::vector<engine::Light*> lamps;
    {
        engine::Engine::BuildScope scope(e);
        for (int i = 0; i < 9; ++i) {
            auto* l = e.CreateObject("Lamp" + std::to_string(i))->AddComponent<engine::Light>();
            l->lightType = engine::LightType::Point;
            l->range = 6;
            l->transform().SetPosition({i % 2 ? 2.0f : -2.0f, 2, 0});
            lamps.push_back(l);
        }
    }
    const Bounds box({0, 0.5f, 0}, {1, 1, 1});
    // Runs one frame first, so the choice is made from the list the renderer has just been given.
    // The indexes are valid for that list only, which is why ids are what the two calls compare.
    auto chosenNames = [&] {
        e.Frame(1.0f / 60);
        const auto& lights = null.last().lights;
        std::vector<int64_t> ids;
        const auto chosen = LightSelection::Choose(lights, box);
        for (int k = 0; k < chosen.count; ++k) ids.push_back(lights[chosen.index[static_cast<size_t>(k)]].id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto before = chosenNames();
    ASSERT_EQ(before.size(), 8u);
    // All nine lamps are equally far from the box, so the tie is settled by id and the lamp
    // created last is the one left out.
    EXPECT_EQ(std::find(before.begin(), before.end(), lamps[8]->GetInstanceID()), before.end());
    lamps[0]->SetEnabled(false);
    // If ties went by place in the list, lamp 0 would now drop out and lamp 8 would come in.
    lamps[0]->SetEnabled(true);  // now last in the list
    EXPECT_EQ(chosenNames(), before);
    // The renderer is a local destroyed before the engine, so the world has to let go of its
    // pointer first.
    world.RemoveRenderer(&null);
}

}  // namespace
