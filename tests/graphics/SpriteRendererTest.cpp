/*
 * Checks that a sprite renderer's world box stays right although it is remembered between calls.
 * One test runs a table of changes to transforms, parents and the sprite itself, comparing the box
 * after each; the other checks that an instantiated copy gets a box of its own. The steps build on
 * one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

// The box is kept between calls, so each step asks for it first and then changes one thing it depends on.
TEST(SpriteRenderer, BoundsFollowEveryChangeTheyDependOn) {
    Engine engine;
    auto* table = engine.CreateObject("Table");
    auto* group = engine.CreateObject("Group", &table->transform());
    auto* piece = engine.CreateObject("Piece", &group->transform());
    auto* other = engine.CreateObject("Other");
    other->transform().SetPosition({0, 10, 0});
    auto* r = piece->AddComponent<SpriteRenderer>();
    // 200 by 100 pixels at 100 pixels per unit, with the pivot in the middle. The expected extents
    // are half sizes, hence 1 and 0.5, with a fixed 0.1 in depth.
    r->sprite = Sprite::Create(Texture::Create(200, 100), {0, 0, 200, 100}, {0.5f, 0.5f}, 100);  // 2 x 1 units
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 center, extents;
    };
    // The changes capture by reference and run later in the loop. Each expected box includes all
    // the steps before it, so inserting or moving one alters the numbers that follow.
    const Step steps[] = {
        {"as made", [] {}, {0, 0, 0}, {1, 0.5f, 0.1f}},
        {"the piece moves",
         [&] {
             piece->transform().SetLocalPosition({3, 0, 0});
         },
         {3, 0, 0},
         {1, 0.5f, 0.1f}},
        {"its group moves",
         [&] {
             group->transform().SetLocalPosition({0, 2, 0});
         },
         {3, 2, 0},
         {1, 0.5f, 0.1f}},
        {"the table two levels up moves",
         [&] {
             // Nothing on the piece or its direct parent changes here, so a check of those two
             // alone would miss it.
             table->transform().SetPosition({0, 0, 5});
         },
         {3, 2, 5},
         {1, 0.5f, 0.1f}},
        {"the group turns a quarter",
         [&] { group->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90)); },
         {0, 5, 5},
         {0.5f, 1, 0.1f}},
        {"the table is scaled",
         [&] {
             // The quarter turn before this took the piece's offset (3, 0, 0) to (0, 3, 0), giving
             // a height of 2 + 3 = 5. Doubling x and y now makes that 10 and the extents 1 by 2,
             // while the table's own z of 5 is unaffected.
             table->transform().SetLocalScale({2, 2, 1});
         },
         {0, 10, 5},
         {1, 2, 0.1f}},
        {"the piece changes parent, keeping its local place",
         [&] { piece->transform().SetParent(&other->transform(), false); },
         {3, 10, 0},
         {1, 0.5f, 0.1f}},
        {"the sprite's rectangle shrinks in place",
         [&] {
             // The renderer still points at the same sprite, so comparing the pointer would not
             // reveal this change.
             r->sprite->rect = {0, 0, 100, 100};
         },
         {3, 10, 0},
         {0.5f, 0.5f, 0.1f}},
        {"the sprite's pivot moves",
         [&] {
             // With the pivot in the corner, the one-unit square extends up and right from the
             // object, which moves its centre by half a unit on both axes.
             r->sprite->pivot = {0, 0};
         },
         {3.5f, 10.5f, 0},
         {0.5f, 0.5f, 0.1f}},
        {"another sprite of the same size",
         [&] {
             r->sprite = Sprite::Create(Texture::Create(100, 100), {0, 0, 100, 100}, {0, 0}, 100);
         },
         {3.5f, 10.5f, 0},
         {0.5f, 0.5f, 0.1f}},
        {"no sprite: a point at the object", [&] { r->sprite = nullptr; }, {3, 10, 0}, {0, 0, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        (void)r->bounds();
        s.change();
        const Bounds b = r->bounds();
        EXPECT_NEAR(b.center.x, s.center.x, 1e-4f);
        EXPECT_NEAR(b.center.y, s.center.y, 1e-4f);
        EXPECT_NEAR(b.center.z, s.center.z, 1e-4f);
        EXPECT_NEAR(b.extents.x, s.extents.x, 1e-4f);
        EXPECT_NEAR(b.extents.y, s.extents.y, 1e-4f);
        EXPECT_NEAR(b.extents.z, s.extents.z, 1e-4f);
    }
}

// A copy's transform never shares a version with its original's, so the copy cannot read the original's box.
TEST(SpriteRenderer, ACopyWorksOutItsOwnBounds) {
    Engine engine;
    auto* piece = engine.CreateObject("Piece");
    auto* r = piece->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Create(Texture::Create(100, 100), {0, 0, 100, 100}, {0.5f, 0.5f}, 100);
    (void)r->bounds();
    // The original's box has been worked out by now, so a copy that took it over would report x =
    // 0 instead of 4.
    GameObject* copy = engine.Instantiate(*piece, Vector3{4, 0, 0}, Quaternion::identity());
    EXPECT_NEAR(copy->GetComponent<SpriteRenderer>()->bounds().center.x, 4, 1e-4f);
    // Asking the original again shows that making and measuring the copy left its box alone.
    EXPECT_NEAR(r->bounds().center.x, 0, 1e-4f);
}

}  // namespace
