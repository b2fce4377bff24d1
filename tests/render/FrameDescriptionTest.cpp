// What the engine hands a backend each frame, read through the null renderer: views, culling, the blended order,
// the UI's commands, and what the retained lists keep or drop as the scene changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "backends/null/NullRenderer.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/graphics/StaticBatching.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiPainter.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

// Gives each test its own engine with a null renderer attached, so a test builds a scene, calls
// Frame() and reads back the description the renderer was handed. Lists such as views[i].opaque,
// views[i].transparent and shadowCasters hold indices into f.meshes or f.sprites, not the draws
// themselves.
class FrameDescriptionTest : public ::testing::Test {
protected:
    FrameDescriptionTest() : e_(engine::EngineOptions{nullptr, 1}) { engine::RenderWorld::Get(e_).AddRenderer(&null_); }
    // The renderer has to be taken out in the destructor body. null_ is declared after e_, so it
    // is destroyed first, and the render world would otherwise still hold a pointer to it while
    // the engine shuts down.
    ~FrameDescriptionTest() override { engine::RenderWorld::Get(e_).RemoveRenderer(&null_); }

    // Runs one engine step of 1/60 s and returns a reference to the renderer's latest description,
    // not a copy. Every call advances the scene, so a test that compares two frames copies what it
    // needs out of the first one before asking for the second.
    const engine::FrameDescription& Frame() {
        e_.Frame(1.0f / 60.0f);
        return null_.last();
    }

    // The fields and the position are set while the build scope is still open, so the camera is
    // complete when the scope closes. The far plane of 100 is what the culling test relies on to
    // lose a box at z = 150.
    engine::Camera* MakeCamera(const std::string& name, Vector3 pos, bool ortho = false, float depth = 0) {
        engine::Engine::BuildScope scope(e_);
        GameObject* go = e_.CreateObject(name);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->orthographic = ortho;
        cam->depth = depth;
        cam->farClipPlane = 100;
        go->transform().SetPosition(pos);
        return cam;
    }

    // The material takes the object's name, because a mesh draw carries a material but no object
    // name; OpaqueNames reads it from there. The colour's alpha matters too: below 1 the box goes
    // to the blended list.
    engine::MeshRenderer* MakeBox(const std::string& name, Vector3 pos, Color c = Color::white()) {
        engine::Engine::BuildScope scope(e_);
        GameObject* go = e_.CreateObject(name);
        auto* mr = go->AddComponent<engine::MeshRenderer>();
        mr->mesh = engine::MeshRenderer::Primitive(engine::PrimitiveType::Cube);
        mr->SetMaterial(engine::Material::Create(name, c));
        go->transform().SetPosition(pos);
        return mr;
    }

    // With a parent, pos is local to it; without one it is a world position. Each renderer gets
    // its own Sprite over the one shared texture, and Name() depends on that, since it tells
    // renderers apart by sprite pointer.
    engine::SpriteRenderer* MakeSprite(const std::string& name, Vector3 pos, engine::Transform* parent = nullptr) {
        engine::Engine::BuildScope scope(e_);
        GameObject* go = e_.CreateObject(name, parent);
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sprite = engine::Sprite::Create(tex_, {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f);
        if (parent)
            go->transform().SetLocalPosition(pos);
        else
            go->transform().SetPosition(pos);
        return sr;
    }

    // The names of the sprites a view draws, in order.
    std::vector<std::string> SpriteOrder(const engine::FrameDescription& f, size_t view = 0) {
        std::vector<std::string> out;
        for (const auto& it : f.views.at(view).transparent) {
            // The blended list mixes meshes and sprites, and index points into a different array
            // for each kind, so a mesh item must be skipped before its index is looked up in
            // f.sprites.
            if (it.kind != engine::TransparentItem::Sprite) continue;
            out.push_back(Name(f, it.index));
        }
        return out;
    }
    // Finds the renderer whose sprite pointer equals the one in the draw. Two renderers sharing a
    // Sprite would both get the first one's name, and a draw that matches no renderer gives "?",
    // which fails the comparison in the test.
    std::string Name(const engine::FrameDescription& f, uint32_t sprite) {
        for (auto* sr : e_.FindObjectsOfType<engine::SpriteRenderer>())
            if (sr->sprite.get() == f.sprites.at(sprite).sprite) return sr->gameObject().name;
        return "?";
    }
    std::vector<std::string> OpaqueNames(const engine::FrameDescription& f, size_t view = 0) {
        std::vector<std::string> out;
        for (uint32_t i : f.views.at(view).opaque)
            out.push_back(f.meshes.at(i).material ? f.meshes.at(i).material->name : "?");
        // Sorted by name so that the culling tests compare which boxes are in view and do not
        // depend on the order in which opaque meshes are drawn.
        std::sort(out.begin(), out.end());
        return out;
    }

    engine::Engine e_;
    backends::null::NullRenderer null_;
    std::shared_ptr<engine::Texture> tex_ = engine::Texture::Create(4, 4, {255, 255, 255, 255});
};

TEST_F(FrameDescriptionTest, EveryEnabledCameraMakesAViewInDepthOrderTaggedOrNot) {
    // Made in the opposite order to their depths, so the result can't come from creation order:
    // depth -1 must give views[0], the perspective one, and depth 5 views[1]. The disabled camera
    // at depth 0 would fall between them if it were counted.
    MakeCamera("overlay", {0, 0, -10}, true, 5);
    MakeCamera("world", {0, 0, -10}, false, -1);
    auto* off = MakeCamera("off", {0, 0, -10}, false, 0);
    off->SetEnabled(false);
    const auto& f = Frame();
    ASSERT_EQ(f.views.size(), 2u);
    EXPECT_FALSE(f.views[0].orthographic);
    EXPECT_TRUE(f.views[1].orthographic);
    // nothing is tagged: code finds no main camera, yet the player sees the world
    EXPECT_EQ(engine::Camera::main(), nullptr);
    EXPECT_EQ(f.views[0].pixelRect, (Rect{0, 0, 1280, 720}));
}

TEST_F(FrameDescriptionTest, CullingDropsWhatLiesOutsideTheFrustumOrOnAHiddenLayer) {
    auto* cam = MakeCamera("cam", {0, 0, 0});
    MakeBox("ahead", {0, 0, 10});
    MakeBox("behind", {0, 0, -10});
    MakeBox("far left", {-60, 0, 10});
    MakeBox("past the far plane", {0, 0, 150});
    // Taking the 60 degrees as the vertical angle, the half-width of a 1280 by 720 view at 10 m is
    // 5.77 * 16 / 9, about 10.26 m. The box at 6.2 is therefore inside, while it would be at the
    // very edge if the height were used for the width; the one at -60 is far outside.
    MakeBox("just inside the edge", {6.2f, 0, 10});  // the edge of a 60 degree view at 10 m is 5.77 m off-axis (wider)
    auto* hidden = MakeBox("hidden layer", {0, 1, 10});
    hidden->gameObject().layer = 5;
    // Bit n of the mask stands for layer n, so this shows every layer but 5. The hidden box stands
    // at (0, 1, 10), well inside the frustum, so only the mask can be what drops it.
    cam->cullingMask = ~(1 << 5);
    EXPECT_EQ(OpaqueNames(Frame()), (std::vector<std::string>{"ahead", "just inside the edge"}));

    // the camera turns round: what was behind is now in view
    cam->transform().SetEulerAngles({0, 180, 0});
    EXPECT_EQ(OpaqueNames(Frame()), (std::vector<std::string>{"behind"}));
}

TEST_F(FrameDescriptionTest, SeeThroughMeshesAreBlendedNotDrawnOpaque) {
    MakeCamera("cam", {0, 0, 0});
    MakeBox("solid", {0, 0, 10});
    // The colour's alpha of 0.5 is enough to make the mesh blended; no alpha mode is set on the
    // material.
    MakeBox("glass", {0, 0, 5}, {1, 1, 1, 0.5f});
    const auto& f = Frame();
    EXPECT_EQ(OpaqueNames(f), (std::vector<std::string>{"solid"}));
    ASSERT_EQ(f.views[0].transparent.size(), 1u);
    EXPECT_EQ(f.views[0].transparent[0].kind, engine::TransparentItem::Mesh);
    // a see-through mesh casts no shadow
    ASSERT_EQ(f.shadowCasters.size(), 1u);
    EXPECT_EQ(f.meshes[f.shadowCasters[0]].material->name, "solid");
}

TEST_F(FrameDescriptionTest, BlendedItemsGoFarToNearAndOnlyMovedItemsChangePlace) {
    // The camera looks along +z from z = -10, so the distances are 11 for "near", 13 for "mid" and
    // "tie", and 15 for "far". The sprites are made in a mixed order so that only sorting can give
    // the expected list.
    MakeCamera("cam", {0, 0, -10}, true);
    MakeSprite("mid", {0, 0, 3});
    MakeSprite("near", {0, 0, 1});
    MakeSprite("far", {0, 0, 5});
    auto* late = MakeSprite("tie", {0.5f, 0, 3});  // same depth as "mid", made later: drawn after it
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"far", "mid", "tie", "near"}));

    // the nearest is dragged to the back; nothing else moved
    auto* nearSr = e_.FindObjectsOfType<engine::SpriteRenderer>()[1];
    // At z = 9 it is 19 from the camera, farther than "far" at 15, so it moves from last to first
    // while the other three keep their order.
    nearSr->transform().SetPosition({0, 0, 9});
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"near", "far", "mid", "tie"}));
    // There are four items, so a bound of three rules out sorting the whole list again when one
    // item has moved.
    EXPECT_LE(engine::RenderWorld::Get(e_).lastResortedItems(), 3u);

    // a sorting order beats any depth
    late->sortingOrder = 1;
    nearSr->sortingOrder = -1;
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"near", "far", "mid", "tie"}));
    // Still the farthest at z = 9, so by depth it would be drawn first; order 2 puts it last,
    // after "tie" with order 1. The step before this one gives the same list that depth alone
    // would, so this is the one that tells the two rules apart.
    nearSr->sortingOrder = 2;
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"far", "mid", "tie", "near"}));

    // the camera moving past them turns the order round
    auto* cam = engine::RenderWorld::Get(e_).cameras().front();
    // The sorting orders go back to 0 so that depth decides again. Seen from z = 20 the distances
    // are 17 for "mid" and "tie", 15 for "far" and 11 for "near" at z = 9. The tie is still
    // settled by creation order, even though the view is reversed.
    nearSr->sortingOrder = late->sortingOrder = 0;
    cam->transform().SetPosition({0, 0, 20});
    cam->transform().SetEulerAngles({0, 180, 0});
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"mid", "tie", "far", "near"}));
}

TEST_F(FrameDescriptionTest, APieceAndItsShadowDrawAsOneItem) {
    MakeCamera("cam", {0, 0, -10}, true);
    // Depths from the camera are 10.5 for the low piece, 11.5 for its shadow, 10 for the high
    // piece and 11 for its shadow. Sorting each sprite alone would give low shadow, high shadow,
    // low piece, high piece; the expected order keeps each shadow next to its parent piece
    // instead.
    auto* low = MakeSprite("low piece", {0, 0, 0.5f});
    MakeSprite("low shadow", {0.1f, -0.1f, 1}, &low->transform());
    auto* high = MakeSprite("high piece", {0.5f, 0, 0});
    auto* highShadow = MakeSprite("high shadow", {0.1f, -0.1f, 1}, &high->transform());
    // the high piece's shadow lies over the low piece, as a shadow cast from above would, though the shadow
    // itself is farther away than the low piece
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"low shadow", "low piece", "high shadow", "high piece"}));
    // a hidden shadow leaves its piece alone
    highShadow->gameObject().SetActive(false);
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"low shadow", "low piece", "high piece"}));

    // pieces side by side on the board: no piece's shadow falls on its neighbour
    highShadow->gameObject().SetActive(true);
    // Both pieces are now at distance 10 and both shadows at 11. With the pieces level, the two
    // shadows are drawn before either piece, so the grouping above applies only when one piece is
    // nearer than the other.
    low->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(SpriteOrder(Frame()), (std::vector<std::string>{"low shadow", "high shadow", "low piece", "high piece"}));
}

TEST_F(FrameDescriptionTest, RenderersJoinWhenEnabledAndLeaveWhenDisabledHiddenLevelsCostNothing) {
    MakeCamera("cam", {0, 0, -10}, true);
    GameObject* level;
    {
        engine::Engine::BuildScope scope(e_);
        level = e_.CreateObject("level 2");
    }
    for (int i = 0; i < 50; ++i) MakeSprite("piece", {0, 0, 0}, &level->transform());
    auto& world = engine::RenderWorld::Get(e_);
    Frame();
    // Taken after a frame has run and compared only as a difference of 50, so whatever else is
    // registered doesn't matter.
    const size_t withLevel = world.registeredCount();
    // Switching off the parent alone must take all 50 children out, both from the frame's sprites
    // and from the registered renderers, so a hidden level isn't even looked at. Switching it on
    // again has to bring every one back.
    level->SetActive(false);
    EXPECT_EQ(Frame().sprites.size(), 0u);
    EXPECT_EQ(world.registeredCount(), withLevel - 50);
    level->SetActive(true);
    EXPECT_EQ(Frame().sprites.size(), 50u);
    auto* one = e_.FindObjectsOfType<engine::SpriteRenderer>().front();
    one->SetEnabled(false);
    EXPECT_EQ(Frame().sprites.size(), 49u);
    // The second child is taken because the front renderer, expected to be the first piece made,
    // was just disabled; destroying that one would leave the count as it is. Destruction takes
    // effect late, so the count is 49 for one more frame and then 48.
    e_.Destroy(&level->transform().GetChild(1)->gameObject());
    EXPECT_EQ(Frame().sprites.size(), 49u);  // still drawn in the frame it is destroyed in
    EXPECT_EQ(Frame().sprites.size(), 48u);
    // Reads the frame that has just been counted without running another, to check that the view's
    // blended list lost the piece as well as the sprite list.
    EXPECT_EQ(null_.last().views[0].transparent.size(), 48u);
}

TEST_F(FrameDescriptionTest, WorldMatricesFollowAParentThatMoves) {
    MakeCamera("cam", {0, 0, -10}, true);
    GameObject* board;
    {
        engine::Engine::BuildScope scope(e_);
        board = e_.CreateObject("board");
    }
    MakeSprite("piece", {1, 2, 0}, &board->transform());
    // at(row, column): column 3 holds the translation, so at(0, 3) is the world x and at(1, 3) the
    // world y.
    EXPECT_FLOAT_EQ(Frame().sprites[0].world.at(0, 3), 1.0f);
    board->transform().SetPosition({10, 0, 0});
    EXPECT_FLOAT_EQ(Frame().sprites[0].world.at(0, 3), 11.0f);
    // The parent's scale also stretches the child's offset: x = 10 + 2 * 1 = 12 and y = 0 + 2 * 2
    // = 4. Only the parent is touched in these steps, so a child matrix kept from an earlier frame
    // would show up here.
    board->transform().SetLocalScale({2, 2, 2});
    const auto& f = Frame();
    EXPECT_FLOAT_EQ(f.sprites[0].world.at(0, 3), 12.0f);
    EXPECT_FLOAT_EQ(f.sprites[0].world.at(1, 3), 4.0f);
}

// --- static batches ---

using Triangle = std::array<Vector3, 3>;

// The triangles a draw puts into the world, in drawing order of their corners.
std::vector<Triangle> WorldTriangles(const engine::MeshDraw& d) {
    std::vector<Triangle> out;
    // Walks only this draw's range, because a batched mesh holds the triangles of other pieces as
    // well. The bound leaves out an incomplete triangle at the end.
    for (uint32_t t = d.indexStart; t + 3 <= d.indexStart + d.indexCount; t += 3) {
        Triangle tri;
        for (int k = 0; k < 3; ++k) tri[k] = d.world.MultiplyPoint3x4(d.mesh->vertices[d.mesh->triangles[t + k]]);
        out.push_back(tri);
    }
    return out;
}

// Compares corners without regard to their order, since baking a mirrored piece changes the order
// in which its corners are listed. Checking one direction is enough when the corners of a are well
// apart, as each then needs a different corner of b.
bool SameCorners(const Triangle& a, const Triangle& b) {
    for (const auto& p : a)
        if (std::none_of(b.begin(), b.end(), [&](const Vector3& q) { return (p - q).magnitude() < 1e-4f; }))
            return false;
    return true;
}

class StaticBatchTest : public FrameDescriptionTest {
protected:
    // Puts the caller's material in place of the one MakeBox made, so several boxes can share it.
    // The turn of 30 degrees means a piece baked without its rotation would have its corners in
    // the wrong places.
    engine::MeshRenderer* Box(const std::string& name, Vector3 pos, Vector3 scale,
                              std::shared_ptr<engine::Material> m) {
        auto* r = MakeBox(name, pos);
        r->SetMaterial(std::move(m));
        r->transform().SetLocalScale(scale);
        r->transform().SetEulerAngles({0, 30, 0});
        return r;
    }
    // The draws of one renderer's submeshes (a box has one).
    const engine::MeshDraw* DrawOf(const engine::FrameDescription& f, engine::MeshRenderer* r) {
        // A batched draw uses a shared mesh, so the renderer's own mesh can't identify it; the
        // world centre of its bounds and its material do. Boxes with the same material must
        // therefore stand at different places. The pointer leads into f.meshes, and is null when
        // nothing matches.
        for (const auto& d : f.meshes)
            if (d.bounds.center == r->transform().worldMatrix().MultiplyPoint3x4(r->mesh->bounds.center) &&
                d.material == r->material().get())
                return &d;
        return nullptr;
    }
    std::shared_ptr<engine::Material> wood = engine::Material::Create("wood");
    std::shared_ptr<engine::Material> tiles = engine::Material::Create("tiles", {0.8f, 0.75f, 0.7f, 1});
};

TEST_F(StaticBatchTest, BatchedPiecesDrawTheirOwnTrianglesFromOneSharedMeshFrontsOutward) {
    MakeCamera("cam", {0, 0, 0});
    struct Case {
        const char* name;
        Vector3 pos, scale;
        bool woodOrTiles;
    };
    const Case cases[] = {
        {"plain", {0, 0, 10}, {1, 1, 1}, true},
        {"stretched", {2, 0, 10}, {3, 0.5f, 1}, true},
        {"mirrored", {-2, 0, 10}, {-1, 1, 1}, true},  // a mirroring scale turns the winding round
        {"other material", {0, 2, 10}, {1, 1, 1}, false},
    };
    std::vector<engine::MeshRenderer*> boxes;
    std::vector<std::vector<Triangle>> before;
    Frame();
    for (const Case& c : cases) boxes.push_back(Box(c.name, c.pos, c.scale, c.woodOrTiles ? wood : tiles));
    // WorldTriangles copies the corners out at once, which matters because a new frame is run for
    // every box and the pieces are batched afterwards.
    for (auto* b : boxes) before.push_back(WorldTriangles(*DrawOf(Frame(), b)));

    {
        engine::Engine::BuildScope scope(e_);
        // The result counts pieces, not shared meshes: the tiles box is the only one with its
        // material and is still included in the 4.
        EXPECT_EQ(engine::StaticBatching::Combine(boxes), 4);
    }
    const auto& f = Frame();
    std::vector<const engine::MeshDraw*> draws;
    for (auto* b : boxes) draws.push_back(DrawOf(f, b));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(draws[i]);
        EXPECT_NE(draws[i]->mesh, boxes[i]->mesh) << "drawn from the shared mesh";
        const engine::Matrix4x4 identity;
        // A default matrix is the identity. The piece's position, turn and scale are already in
        // the shared vertices, so any other matrix would apply them twice.
        EXPECT_TRUE(std::equal(identity.m, identity.m + 16, draws[i]->world.m)) << "in world space already";
        auto after = WorldTriangles(*draws[i]);
        ASSERT_EQ(after.size(), before[i].size());
        const Vector3 centre = boxes[i]->transform().position();
        for (size_t t = 0; t < after.size(); ++t) {
            // Triangle t is compared with triangle t, so batching may reorder the corners within a
            // triangle but not the triangles themselves.
            EXPECT_TRUE(SameCorners(after[t], before[i][t])) << "triangle " << t;
            // the front (Cross(b - a, c - a)) and the normals face away from the box's middle
            Vector3 mid = (after[t][0] + after[t][1] + after[t][2]) / 3.0f;
            // An x scale of -1 reverses the sign of this cross product, so the mirrored box passes
            // only if baking also swaps its corner order. The corner check above can't see this,
            // as it ignores order.
            EXPECT_GT(Vector3::Dot(Vector3::Cross(after[t][1] - after[t][0], after[t][2] - after[t][0]), mid - centre),
                      0)
                << "triangle " << t;
            uint32_t v = draws[i]->mesh->triangles[draws[i]->indexStart + t * 3];
            EXPECT_GT(Vector3::Dot(draws[i]->mesh->normals[v], mid - centre), 0) << "triangle " << t;
        }
    }
    // the wood pieces share one mesh and follow each other in it; the tiles have theirs
    EXPECT_EQ(draws[0]->mesh, draws[1]->mesh);
    EXPECT_EQ(draws[0]->mesh, draws[2]->mesh);
    EXPECT_NE(draws[0]->mesh, draws[3]->mesh);
    // Collected in the view's drawing order. Each piece must begin where the one before it ended;
    // with 36 indices a box, the starts would be 36 apart. That is what allows neighbouring pieces
    // to be drawn as a single range.
    std::vector<const engine::MeshDraw*> woodInOrder;
    for (uint32_t i : f.views[0].opaque)
        if (f.meshes[i].material == wood.get()) woodInOrder.push_back(&f.meshes[i]);
    ASSERT_EQ(woodInOrder.size(), 3u);
    for (size_t i = 1; i < woodInOrder.size(); ++i)
        EXPECT_EQ(woodInOrder[i]->indexStart, woodInOrder[i - 1]->indexStart + woodInOrder[i - 1]->indexCount);
}

TEST_F(StaticBatchTest, ABatchedPieceIsCulledHiddenAndMovedOnItsOwn) {
    auto* cam = MakeCamera("cam", {0, 0, 0});
    auto* a = Box("a", {0, 0, 10}, {1, 1, 1}, wood);
    auto* b = Box("b", {2, 0, 10}, {1, 1, 1}, wood);
    auto* out = Box("out of view", {-60, 0, 10}, {1, 1, 1}, wood);
    {
        engine::Engine::BuildScope scope(e_);
        engine::StaticBatching::Combine(std::vector<engine::MeshRenderer*>{a, b, out});
    }
    // Counts through the view's opaque list, so only pieces that passed culling are included.
    // f.meshes can't be used for this, as it also holds pieces outside the view.
    auto inView = [&](const engine::FrameDescription& f) {
        size_t n = 0;
        for (uint32_t i : f.views[0].opaque) n += f.meshes[i].material == wood.get();
        return n;
    };
    EXPECT_EQ(inView(Frame()), 2u) << "culled by its own box";
    // The outlying box is at (-60, 0, 10), about 80.5 degrees to the left and some 61 m away,
    // within the far plane. Turning by -80 faces it almost directly and leaves a and b far off to
    // the side, hence one piece.
    cam->transform().SetEulerAngles({0, -80, 0});
    EXPECT_EQ(inView(Frame()), 1u) << "turned towards it";
    cam->transform().SetEulerAngles({0, 0, 0});

    b->gameObject().SetActive(false);
    // The two left are a and the box out of view: this list isn't culled by the camera, so the
    // drop from three comes from the hidden piece alone.
    EXPECT_EQ(Frame().meshes.size(), 2u) << "a hidden piece leaves its run";
    b->gameObject().SetActive(true);

    // a piece that moves draws its own mesh where it went; the others stay batched
    b->transform().SetPosition({3, 1, 10});
    const auto& f = Frame();
    const auto* moved = DrawOf(f, b);
    ASSERT_TRUE(moved);
    // Its own mesh together with x = 3 in the matrix shows that it has left the batch; a batched
    // draw would have the shared mesh and an identity matrix.
    EXPECT_EQ(moved->mesh, b->mesh);
    EXPECT_FLOAT_EQ(moved->world.at(0, 3), 3.0f);
    EXPECT_TRUE(moved->bounds.Contains({3, 1, 10}));
    ASSERT_TRUE(DrawOf(f, a));
    EXPECT_NE(DrawOf(f, a)->mesh, a->mesh);
    // and so does one given another mesh
    a->mesh = engine::MeshRenderer::Primitive(engine::PrimitiveType::Sphere);
    ASSERT_TRUE(DrawOf(Frame(), a));
    EXPECT_EQ(DrawOf(Frame(), a)->mesh, a->mesh);
}

// A faded renderer (a wall out of the camera's way) leaves the opaque list for the blended one with its alpha,
// batched or not, and keeps its shadow; a bad alpha never hides it.
TEST_F(StaticBatchTest, AFadedPieceIsBlendedWithItsAlphaAndStillCastsItsShadow) {
    MakeCamera("cam", {0, 0, 0});
    auto* a = Box("a", {0, 0, 10}, {1, 1, 1}, wood);
    auto* b = Box("b", {2, 0, 10}, {1, 1, 1}, wood);
    auto* c = Box("c", {-2, 0, 10}, {1, 1, 1}, wood);
    {
        engine::Engine::BuildScope scope(e_);
        // c is left out on purpose: b and c go through the same cases, one batched and one not,
        // while a stays at full alpha as the control.
        engine::StaticBatching::Combine(std::vector<engine::MeshRenderer*>{a, b});
    }
    struct Case {
        float alpha;
        bool blended;
        float drawn;
    };
    // Alpha is clamped to 0..1 and the piece is blended only if the result is below 1. So -3 is
    // drawn as 0 and blended, 7 is drawn as 1 and opaque, and NaN counts as 1. An alpha of 0 still
    // produces a draw and a shadow.
    const Case cases[] = {
        {1.0f, false, 1.0f}, {0.25f, true, 0.25f}, {0.0f, true, 0.0f},
        {-3.0f, true, 0.0f}, {7.0f, false, 1.0f},  {std::nanf(""), false, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alpha);
        for (auto* r : {b, c}) r->alpha = k.alpha;
        const auto& f = Frame();
        for (auto* r : {b, c}) {
            SCOPED_TRACE(r->gameObject().name);
            const auto* d = DrawOf(f, r);
            ASSERT_TRUE(d);
            // DrawOf returns a pointer into f.meshes, so subtracting the start of the vector gives
            // the index that the view and shadow lists use.
            const auto index = static_cast<uint32_t>(d - f.meshes.data());
            EXPECT_EQ(d->transparent, k.blended);
            EXPECT_FLOAT_EQ(d->alpha, k.drawn);
            const auto& v = f.views[0];
            // Counting, rather than just finding, also catches a piece listed twice or left in its
            // old list after it has moved to the other.
            EXPECT_EQ(std::count(v.opaque.begin(), v.opaque.end(), index), k.blended ? 0 : 1);
            EXPECT_EQ(std::count_if(v.transparent.begin(), v.transparent.end(),
                                    [&](const engine::TransparentItem& it) {
                                        return it.kind == engine::TransparentItem::Mesh && it.index == index;
                                    }),
                      k.blended ? 1 : 0);
            // Unlike the glass box, whose see-through material casts no shadow, a piece faded by
            // its renderer's alpha must stay among the casters, and only once.
            EXPECT_EQ(std::count(f.shadowCasters.begin(), f.shadowCasters.end(), index), 1);
        }
        // the piece beside it is left alone
        const auto* solid = DrawOf(f, a);
        ASSERT_TRUE(solid);
        // a shares both the material and the batch with b, so the fade has to be kept per
        // renderer; written to the material or the shared mesh, it would show here.
        EXPECT_FALSE(solid->transparent);
        EXPECT_FLOAT_EQ(solid->alpha, 1.0f);
    }
}

TEST_F(StaticBatchTest, MaterialsThatLookTheSameShareOneMeshAndDrawAsOne) {
    MakeCamera("cam", {0, 0, 0});
    // Builds a new texture on each call. Calls with the same red value give equal pixels in
    // different objects, so comparing texture pointers can't pass for comparing pictures; 90
    // against 91 differs in one channel of one pixel.
    auto picture = [](uint8_t red) {
        auto t = engine::Texture::Create(2, 2, {200, 150, 100, 255});
        t->SetPixel32(1, 1, {red, 20, 20, 255});
        return t;
    };
    // each model file brings its own copy: another name, another texture object with the same pixels
    auto look = [&](const std::string& name) {
        auto m = engine::Material::Create(name, {0.9f, 0.8f, 0.7f, 1});
        m->mainTexture = picture(90);
        m->roughness = 0.7f;
        return m;
    };
    struct Case {
        const char* name;
        std::function<void(engine::Material&)> change;
        bool alike;
    };
    // Each row changes one property of an otherwise equal material, so a property left out of the
    // comparison makes exactly one row fail. Only the first row, which changes nothing but the
    // name and the texture object, may share with the base.
    const Case cases[] = {
        {"a copy from another file", [](engine::Material&) {}, true},
        {"another colour", [](engine::Material& m) { m.color.g = 0.5f; }, false},
        {"another roughness", [](engine::Material& m) { m.roughness = 0.2f; }, false},
        {"one other pixel", [&](engine::Material& m) { m.mainTexture = picture(91); }, false},
        {"no picture", [](engine::Material& m) { m.mainTexture.reset(); }, false},
        {"a normal map", [&](engine::Material& m) { m.normalMap = picture(90); }, false},
        {"cut out", [](engine::Material& m) { m.alphaMode = engine::AlphaMode::Cutout; }, false},
        {"double-sided", [](engine::Material& m) { m.doubleSided = true; }, false},
        {"blended", [](engine::Material& m) { m.alphaMode = engine::AlphaMode::Blend; }, false},
    };
    auto first = look("first file's wood");
    std::vector<engine::MeshRenderer*> boxes{Box("first", {0, 0, 10}, {1, 1, 1}, first)};
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto m = look(cases[i].name);
        cases[i].change(*m);
        // The centres run from x = -5.5 to 6.5 in steps of 1.5 and none falls on 0, where the
        // first box stands. drawAt needs this, as it tells the boxes apart by place alone.
        boxes.push_back(Box(cases[i].name, {static_cast<float>(i + 1) * 1.5f - 7, 0, 10}, {1, 1, 1}, m));
    }
    {
        engine::Engine::BuildScope scope(e_);
        ASSERT_EQ(engine::StaticBatching::Combine(boxes), static_cast<int>(boxes.size()));
    }
    // DrawOf won't do here, because it expects the renderer's own material, and a piece that
    // shares a look may be drawn with the other one's.
    auto drawAt = [](const engine::FrameDescription& f, engine::MeshRenderer* r) -> const engine::MeshDraw* {
        for (const auto& d : f.meshes)
            if (d.bounds.center == r->transform().worldMatrix().MultiplyPoint3x4(r->mesh->bounds.center)) return &d;
        return nullptr;
    };
    const auto& f = Frame();
    const auto* base = drawAt(f, boxes[0]);
    ASSERT_TRUE(base);
    // the pair that looks the same draws with one of its two materials
    EXPECT_TRUE(base->material == first.get() || base->material == boxes[1]->material().get());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto* d = drawAt(f, boxes[i + 1]);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->mesh == base->mesh, cases[i].alike);
        EXPECT_EQ(d->material == base->material, cases[i].alike);
        if (!cases[i].alike) {
            EXPECT_EQ(d->material, boxes[i + 1]->material().get());
        }
    }
    // the copy given another material after batching draws with that one
    boxes[1]->SetMaterial(tiles);
    const auto* swapped = drawAt(Frame(), boxes[1]);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->material, tiles.get());
}

// --- the UI's commands ---

class UiCommandTest : public FrameDescriptionTest {
protected:
    GameObject* MakeCanvas() {
        engine::Engine::BuildScope scope(e_);
        GameObject* go = e_.CreateObject("Canvas");
        go->AddComponent<engine::RectTransform>()->Stretch();
        go->AddComponent<engine::Canvas>();
        return go;
    }
    // With no offset the element is centred in its parent, which the input and clip positions
    // below count on. A canvas filling 1280 by 720 puts a 200 by 100 element at x = (1280 - 200) /
    // 2 = 540 and y = (720 - 100) / 2 = 310.
    GameObject* MakeElement(GameObject* parent, const std::string& name, Vector2 size, Vector2 offset = {}) {
        engine::Engine::BuildScope scope(e_);
        GameObject* go = e_.CreateObject(name, &parent->transform());
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = offset;
        return go;
    }
    std::vector<engine::UiCommand> QuadsOf(const engine::FrameDescription& f, const GameObject* go) {
        std::vector<engine::UiCommand> out;
        for (const auto& c : f.ui.commands)
            if (c.owner == go && c.type == engine::UiCommand::Quad) out.push_back(c);
        return out;
    }
};

TEST_F(UiCommandTest, APressedButtonEmitsItsPressedTintAndADisabledOneItsDimTint) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeElement(canvas, "Play", {200, 80});
    auto* img = go->AddComponent<engine::Image>();
    img->color = {0.2f, 0.8f, 0.4f, 1};
    auto* button = go->AddComponent<engine::Button>();

    // Reads the last frame without running a new one, so Frame() has to be called after each
    // change. Any number of quads other than one gives the clear colour, which doesn't match and
    // fails the check.
    auto colour = [&] {
        auto quads = QuadsOf(null_.last(), go);
        return quads.size() == 1 ? quads[0].color : Color::clear();
    };
    Frame();
    EXPECT_EQ(colour(), img->color);
    // The middle of the 1280 by 720 screen, where the centred button covers x 540 to 740 and y 320
    // to 400. Pointer and button are set before the frame that is to act on them.
    e_.input().SetPointer({640, 360});
    e_.input().SetMouseButton(0, true);
    Frame();
    ASSERT_TRUE(button->pressed());
    EXPECT_EQ(colour(), img->color * engine::UiPainter::kPressedTint);
    e_.input().SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(colour(), img->color);
    button->interactable = false;
    Frame();
    EXPECT_EQ(colour(), img->color * engine::UiPainter::kDisabledTint);
}

TEST(NineSlice, KeepsItsBordersAtAnySize) {
    auto tex = engine::Texture::Create(32, 32, {255, 255, 255, 255});
    auto sprite = engine::Sprite::Create(tex, {0, 0, 32, 32});
    sprite->border = {4, 6, 8, 10};  // left, bottom, right, top texels
    struct Case {
        const char* what;
        Rect r;
        float scale;
        float left, bottom, right, top;  // expected corner sizes on screen
    };
    // Borders are scaled by the canvas first, then squeezed on each axis separately if they don't
    // fit. At width 6 against 4 + 8 = 12 they are halved to 2 and 4, while the height of 100 keeps
    // 6 and 10. The tiny case has a factor of 3 / 12 and 4 / 16, both a quarter, giving 1, 2, 1.5
    // and 2.5.
    const Case cases[] = {
        {"large", {10, 20, 300, 200}, 1, 4, 6, 8, 10},
        {"scaled canvas", {0, 0, 300, 200}, 2, 8, 12, 16, 20},
        {"exactly the borders", {0, 0, 12, 16}, 1, 4, 6, 8, 10},
        {"narrower than both borders", {0, 0, 6, 100}, 1, 2, 6, 4, 10},
        {"tiny", {5, 5, 3, 4}, 1, 1, 1.5f, 2, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::UiCommand> out;
        engine::UiPainter::NineSlice(*sprite, c.r, c.scale, Color::white(), nullptr, out);
        ASSERT_FALSE(out.empty());
        float area = 0;
        for (auto& q : out) area += q.rect.width * q.rect.height;
        EXPECT_NEAR(area, c.r.width * c.r.height, 1e-3f);  // the parts tile the image, no gaps or overlaps
        const auto& first = out.front();                   // bottom-left corner
        EXPECT_FLOAT_EQ(first.rect.x, c.r.x);
        EXPECT_FLOAT_EQ(first.rect.width, c.left);
        EXPECT_FLOAT_EQ(first.rect.height, c.bottom);
        // The texture part of a corner stays 4 by 6 texels of 32 in every case: a corner squeezed
        // on screen shows its whole picture smaller, not a cut-off piece.
        EXPECT_FLOAT_EQ(first.uv.width, 4.0f / 32);
        EXPECT_FLOAT_EQ(first.uv.height, 6.0f / 32);
        const auto& last = out.back();  // top-right corner
        EXPECT_FLOAT_EQ(last.rect.xMax(), c.r.xMax());
        EXPECT_FLOAT_EQ(last.rect.yMax(), c.r.yMax());
        EXPECT_FLOAT_EQ(last.rect.width, c.right);
        EXPECT_FLOAT_EQ(last.rect.height, c.top);
        EXPECT_FLOAT_EQ(last.uv.xMax(), 1.0f);
        EXPECT_FLOAT_EQ(last.uv.height, 10.0f / 32);
    }
}

TEST_F(UiCommandTest, AScrollViewClipsItsContentAndTheClipEndsWithIt) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeElement(canvas, "View", {200, 100});
    // The view has no Image, so it adds only the clip and its end. The item's quad must lie
    // between them, and the second quad belongs to the element beside the view, which must not be
    // clipped.
    view->AddComponent<engine::ScrollRect>();
    GameObject* item = MakeElement(view, "Item", {180, 400});
    item->AddComponent<engine::Image>();
    GameObject* after = MakeElement(canvas, "After", {50, 50}, {300, 0});
    after->AddComponent<engine::Image>();
    const auto& f = Frame();
    std::vector<engine::UiCommand::Type> types;
    for (auto& c : f.ui.commands) types.push_back(c.type);
    using T = engine::UiCommand;
    EXPECT_EQ(types, (std::vector<T::Type>{T::Clip, T::Quad, T::NoClip, T::Quad}));
    EXPECT_EQ(f.ui.commands[0].rect, (Rect{540, 310, 200, 100}));
}

}  // namespace

namespace {

// Where the frame's palette puts a bind-pose vertex in the world, as the GPU skins it: the weighted palette
// entries, then the object's world matrix.
Vector3 SkinnedWorld(const engine::MeshDraw& d, const engine::Mesh& mesh, size_t vertex) {
    const auto& w = mesh.boneWeights[vertex];
    Vector3 p{};
    // Unused slots have weight 0 and also bone index 0, so they are skipped by weight; the index
    // alone doesn't tell them from a real use of the first bone.
    for (int k = 0; k < 4; ++k)
        if (w.weight[k] > 0) p += d.bones[w.boneIndex[k]].MultiplyPoint3x4(mesh.vertices[vertex]) * w.weight[k];
    return d.world.MultiplyPoint3x4(p);
}

TEST_F(FrameDescriptionTest, TheBonePaletteMovesVerticesWhereTheirBonesTookThem) {
    MakeCamera("cam", {0, 1, -5});
    engine::SkinnedMeshRenderer* smr;
    engine::Transform *upper, *lower;
    {
        engine::Engine::BuildScope scope(e_);
        GameObject* root = e_.CreateObject("arm");
        root->transform().SetPosition({1, 0, 0});
        root->transform().SetEulerAngles({0, 90, 0});  // the object turned: the palette is in its own space
        upper = &e_.CreateObject("upper", &root->transform())->transform();
        lower = &e_.CreateObject("lower", upper)->transform();
        lower->SetLocalPosition({0, 1, 0});
        smr = root->AddComponent<engine::SkinnedMeshRenderer>();
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->primitive = engine::PrimitiveType::Custom;
        // a vertex on each bone's tip and one shared half and half
        mesh->vertices = {{0, 0.5f, 0}, {0, 2, 0}, {0, 1, 0}};
        mesh->triangles = {0, 1, 2};
        engine::BoneWeight a, b, ab;
        a.boneIndex = {0, 0, 0, 0};
        a.weight = {1, 0, 0, 0};
        b.boneIndex = {1, 0, 0, 0};
        b.weight = {1, 0, 0, 0};
        ab.boneIndex = {0, 1, 0, 0};
        ab.weight = {0.5f, 0.5f, 0, 0};
        mesh->boneWeights = {a, b, ab};
        // All three vertices lie on x = z = 0, so this box has no width. The bent forearm reaches
        // a full unit to the side, and the last check passes only if the draw's bounds follow the
        // bones instead of this box.
        mesh->RecalculateBounds();
        smr->mesh = mesh;
        smr->SetMaterial(engine::Material::Create("arm"));
        // The order is what boneIndex refers to: 0 is upper and 1 is lower.
        smr->bones = {upper, lower};
        // Has to come after the bones are placed and listed, since the pose at this moment becomes
        // the one in which the vertices don't move.
        smr->BindToCurrentPose();
    }
    const auto& mesh = *smr->mesh;
    auto draw = [&]() -> const engine::MeshDraw& {
        const auto& f = Frame();
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // can't be used in a lambda that returns a reference.
        EXPECT_EQ(f.meshes.size(), 1u);
        return f.meshes.front();
    };
    {
        // in the bind pose every vertex stays where the mesh put it
        const auto& d = draw();
        ASSERT_EQ(d.boneCount, 2);
        for (size_t v = 0; v < 3; ++v) {
            Vector3 expect = smr->transform().TransformPoint(mesh.vertices[v]);
            Vector3 got = SkinnedWorld(d, mesh, v);
            EXPECT_NEAR((got - expect).magnitude(), 0, 1e-4f) << v;
        }
    }
    // the elbow bends 90 degrees about the object's z: the forearm's tip swings from straight up to the side
    lower->SetLocalEulerAngles({0, 0, 90});
    const auto& d = draw();
    Vector3 elbow = lower->position();
    Vector3 tip = SkinnedWorld(d, mesh, 1);
    // The tip rests at y = 2 and the elbow at y = 1, so it is one unit along the lower bone's own
    // y axis. After the bend it is level with the elbow.
    Vector3 expectedTip = elbow + lower->rotation() * Vector3{0, 1, 0};
    EXPECT_NEAR((tip - expectedTip).magnitude(), 0, 1e-4f);
    // This vertex hangs on the upper bone alone, so bending the lower one must leave it at its
    // rest place.
    EXPECT_NEAR((SkinnedWorld(d, mesh, 0) - smr->transform().TransformPoint({0, 0.5f, 0})).magnitude(), 0, 1e-4f);
    // the vertex shared half and half sits at the elbow, which neither bone moves
    Vector3 half = SkinnedWorld(d, mesh, 2);
    EXPECT_NEAR((half - elbow).magnitude(), 0, 1e-4f);
    // and the culling box went with the forearm
    EXPECT_TRUE(d.bounds.Contains(tip));
}

}  // namespace
