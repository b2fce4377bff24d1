// Guidance and the camera in the family home as "MainScene" builds it: the path line over both floors and the
// stairs, the arrow over the player, the minimap's storeys, the camera that never ends in a wall and turns by
// dragging on the free screen, and the HUD buttons' labels.
#include <cmath>
#include <functional>

#include "StoryFixture.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shape.h"
#include "engine/ui/Text.h"
#include "game/story/NavmeshPathDraw.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/minimap/MinimapView.h"
#include "packages/vehicle/VehicleEntry.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"
#include "scenes/StoryHud.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using packages::character::ThirdPersonCamera;

struct GuidanceInTheHouseTest : story_test::StoryTest {
    scenes::HouseLayout layout;
    GameObject* player = nullptr;
    ThirdPersonCamera* camera = nullptr;
    game::NavmeshPathDraw* path = nullptr;

    void SetUp() override {
        NoAds();
        std::string error;
        auto read = scenes::HouseLayout::Read(error);
        ASSERT_TRUE(read) << error;
        layout = *read;
        engine::PlayerPrefs::SetInt("Level", 1);  // a level that starts with no panel over the screen
        scenes::Register(engine, "MainScene");
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(1.0f / 60);
        player = GameObject::FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        auto cams = engine.FindObjectsOfType<ThirdPersonCamera>();
        ASSERT_EQ(cams.size(), 1u);
        camera = cams.front();
        auto* gm = game::GameManager::Instance();
        path = gm->navPathDraw.get();
        ASSERT_NE(path, nullptr);
        // the level's own steps stay out of the way (no cutscene starts where a test puts the player)
        for (auto& level : gm->levels)
            if (auto* l = level.get()) l->SetActive(false);
        goal = GameObject::Create("Goal");
        goal->transform().SetPosition(Room("Kitchen").standingPoint());
        path->destination = &goal->transform();
        engine.Frame(1.0f / 60);
    }
    GameObject* goal = nullptr;
    void PutPlayer(Vector3 at, float yaw = 0) {
        player->transform().SetPosition(at);
        player->transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
        engine::Physics::SyncTransforms();
    }
    const scenes::HouseLayout::Room& Room(const std::string& name) {
        const auto* r = layout.FindRoom(name);
        EXPECT_NE(r, nullptr) << name;
        return *r;
    }
    static float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

}  // namespace

// From the entrance hall to the baby's room: the line starts at the player, ends at the goal upstairs, and every
// point of it sits just above the floor below it, so it shows over the stairs without cutting into a step.
TEST_F(GuidanceInTheHouseTest, PathLineRunsJustAboveTheFloorUpTheStairs) {
    goal->transform().SetPosition(Room("BabyRoom").standingPoint());
    PutPlayer(Room("EntranceHall").standingPoint() + Vector3{0, 0.05f, 0});
    path->Draw();
    ASSERT_GE(path->corners.size(), 2u);
    const auto& line = path->lr->points;
    ASSERT_GT(line.size(), path->corners.size());
    EXPECT_LT(Flat(line.front(), player->transform().position()), 0.3f);
    EXPECT_LT(Flat(line.back(), goal->transform().position()), 0.3f);

    const int ground = engine::LayerMask::GetMask("Ground");
    float highest = -1e9f;
    for (size_t i = 0; i < line.size(); ++i) {
        engine::RaycastHit below;
        ASSERT_TRUE(engine::Physics::Raycast(line[i], Vector3::down(), 4, ground, false, below)) << "point " << i;
        EXPECT_GE(below.distance, game::NavmeshPathDraw::kLineLift - 0.01f) << "point " << i;
        EXPECT_LE(below.distance, game::NavmeshPathDraw::kLineLift + 0.25f) << "point " << i;
        highest = std::max(highest, line[i].y);
        if (i == 0) continue;
        const Vector3 d = line[i] - line[i - 1];
        engine::RaycastHit through;
        EXPECT_FALSE(engine::Physics::Raycast(line[i - 1], d.normalized(), d.magnitude(), ground, false, through))
            << "segment " << i << " goes into " << through.collider->gameObject().name;
    }
    EXPECT_GT(highest, 3.0f) << "the line reaches the upper floor";
    // the material is the path's: dashes on a texture that repeats along the line
    ASSERT_NE(path->lr->material, nullptr);
    ASSERT_NE(path->lr->material->mainTexture, nullptr);
    EXPECT_EQ(path->lr->material->mainTexture->wrapMode, engine::WrapMode::Repeat);
}

TEST_F(GuidanceInTheHouseTest, DashesRunTowardTheGoalAndStandStillWhilePaused) {
    const auto& m = *path->lr->material;
    const float before = m.mainTextureOffset.x;
    engine.Frame(1.0f / 60);
    const float after = m.mainTextureOffset.x;
    // u grows along the line toward the goal; a falling offset moves the pattern that way
    EXPECT_NEAR(engine::Mathf::Repeat(before - after, 1.0f),
                game::NavmeshPathDraw::kDashSpeed * path->lr->textureScale / 60, 1e-4f);
    engine::Time::SetTimeScale(0);
    engine.Frames(5, 1.0f / 60);
    EXPECT_EQ(m.mainTextureOffset.x, after);
}

TEST_F(GuidanceInTheHouseTest, ArrowOverThePlayerPointsAtTheObjective) {
    auto* arrow = GameObject::Find("GuidanceArrow");
    ASSERT_NE(arrow, nullptr);
    auto* dest = &goal->transform();
    const Vector3 spots[] = {Room("LivingRoom").standingPoint(), Room("ParentsBedroom").standingPoint(),
                             Room("Garden").standingPoint()};
    for (const Vector3& at : spots) {
        PutPlayer(at + Vector3{0, 0.05f, 0}, 137);
        engine.Frames(2, 1.0f / 60);
        const Vector3 from = arrow->transform().position();
        EXPECT_GT(from.y, player->transform().position().y + 2.0f) << "above the head";
        EXPECT_TRUE(arrow->activeInHierarchy());
        const float off = Vector3::Angle(arrow->transform().forward(), dest->position() - from);
        EXPECT_LT(off, 1.0f) << "from " << at.x << ", " << at.z;
    }
    // a new objective turns it
    auto* next = GameObject::Create("NextGoal");
    next->transform().SetPosition(Room("Kitchen").standingPoint() + Vector3{1, 0, -1});
    path->destination = &next->transform();
    engine.Frames(2, 1.0f / 60);
    const Vector3 from = arrow->transform().position();
    EXPECT_LT(Vector3::Angle(arrow->transform().forward(), next->transform().position() - from), 1.0f);
}

// The minimap shows the storey the player is on: the plan's pixel under the player's arrow is the colour of the
// room the player stands in, on that storey (rooms on top of each other differ in colour between the floors).
TEST_F(GuidanceInTheHouseTest, MinimapMapsThePlayerOntoTheRoomOfItsStorey) {
    auto maps = engine.FindObjectsOfType<packages::minimap::MinimapView>();
    ASSERT_EQ(maps.size(), 1u);
    auto* map = maps.front();
    ASSERT_EQ(map->floors.size(), 2u);
    GameObject* planObj = nullptr;
    GameObject* arrowObj = nullptr;
    for (auto* c : map->transform().children()) {
        if (c->gameObject().name == "MinimapPlan") planObj = &c->gameObject();
        if (c->gameObject().name == "MinimapPlayer") arrowObj = &c->gameObject();
    }
    ASSERT_NE(planObj, nullptr);
    ASSERT_NE(arrowObj, nullptr);
    struct Case {
        const char* room;
        Vector2 at;  // within the room, from its middle
        int storey;
    };
    const Case cases[] = {{"LivingRoom", {1, -1}, 0},     {"LaundryRoom", {0, 0}, 0}, {"Garden", {3, 2}, 0},
                          {"ParentsBedroom", {1, -1}, 1}, {"BabyRoom", {0, 0}, 1},    {"ChildrensRoom", {-1, 1}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        const auto& room = Room(c.room);
        const Vector3 at = room.centre() + Vector3{c.at.x, 0.05f, c.at.y};
        PutPlayer(at, 90);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(map->CurrentFloor(), c.storey);
        auto* plan = planObj->GetComponent<engine::Image>();
        ASSERT_TRUE(planObj->activeSelf());
        ASSERT_EQ(plan->sprite, map->floors[static_cast<size_t>(c.storey)].plan);
        auto* planRt = planObj->GetComponent<engine::RectTransform>();
        auto* arrowRt = arrowObj->GetComponent<engine::RectTransform>();
        const Vector2 p = map->WorldToMap(player->transform().position());
        EXPECT_LT((arrowRt->anchoredPosition - p).magnitude(), 1e-3f);
        EXPECT_LE(std::max(std::abs(p.x), std::abs(p.y)), map->mapRadius + 1e-3f) << "inside the map";
        // the plan pixel under the arrow
        const Vector2 corner = planRt->anchoredPosition - planRt->sizeDelta * 0.5f;
        const auto& tex = *plan->sprite->texture;
        const int px = static_cast<int>((p.x - corner.x) / planRt->sizeDelta.x * tex.width());
        const int py = static_cast<int>((p.y - corner.y) / planRt->sizeDelta.y * tex.height());
        const auto got = tex.GetPixel32(px, py), want = scenes::MinimapRoomColour(room);
        EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
            << "texel " << px << ", " << py << " is " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
    // the heading: the arrow turns with the player, clockwise as seen from above
    PutPlayer(Room("LivingRoom").standingPoint() + Vector3{0, 0.05f, 0}, 90);
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(arrowObj->GetComponent<engine::Shape>()->rotation, 90, 0.5f);
}

// Every room, at its middle and in each corner, looking every way: the camera stands where nothing solid is
// between it and the player's head and no wall touches it.
TEST_F(GuidanceInTheHouseTest, CameraNeverEndsInsideAWallOrBehindOne) {
    const int solid = camera->obstacleMask;
    int checks = 0, middles = 0;
    float standingInTheMiddle = 0;
    for (const auto& room : layout.rooms) {
        if (room.name == "Garden") continue;
        const Vector3 c = room.centre();
        const float ix = (room.max.x - room.min.x) / 2 - 0.55f, iz = (room.max.y - room.min.y) / 2 - 0.55f;
        const Vector3 spots[] = {c, c + Vector3{ix, 0, iz}, c + Vector3{-ix, 0, iz}, c + Vector3{ix, 0, -iz},
                                 c + Vector3{-ix, 0, -iz}};
        for (const Vector3& spot : spots) {
            // stand on the floor there, unless furniture takes the spot
            engine::RaycastHit floor;
            if (!engine::Physics::Raycast(spot + Vector3{0, 1.2f, 0}, Vector3::down(), 1.5f, solid, false, floor) ||
                floor.point.y > spot.y + 0.05f ||
                !engine::Physics::OverlapSphere(spot + Vector3{0, 0.9f, 0}, 0.3f, solid, false).empty())
                continue;
            PutPlayer(floor.point + Vector3{0, 0.02f, 0});
            camera->Snap();
            for (float yaw = 0; yaw < 360; yaw += 45) {
                for (float pitch : {-10.0f, 20.0f, 60.0f}) {
                    camera->SetLook(yaw, pitch);
                    engine.Frame(1.0f / 60);
                    const Vector3 cam = camera->transform().position();
                    const Vector3 pivot = camera->pivot();
                    const Vector3 d = cam - pivot;
                    ++checks;
                    if (&spot == &spots[0]) {
                        standingInTheMiddle += camera->currentDistance();
                        ++middles;
                    }
                    engine::RaycastHit hit;
                    EXPECT_FALSE(d.magnitude() > 1e-3f &&
                                 engine::Physics::Raycast(pivot, d.normalized(), d.magnitude(), solid, false, hit))
                        << room.name << " yaw " << yaw << " pitch " << pitch << ": " << hit.collider->gameObject().name
                        << " stands between";
                    auto touching = engine::Physics::OverlapSphere(cam, 0.1f, solid, false);
                    EXPECT_TRUE(touching.empty())
                        << room.name << " yaw " << yaw << " pitch " << pitch << ": the camera touches "
                        << (touching.empty() ? "" : touching.front()->gameObject().name) << " at " << cam.x << " "
                        << cam.y << " " << cam.z << " dist " << camera->currentDistance();
                }
            }
        }
    }
    EXPECT_GT(checks, 300);
    // pulled in only as far as needed: from a room's middle it mostly stands well back
    EXPECT_GT(standingInTheMiddle / middles, 1.2f);
}

// With its back to a wall the camera does not come into the player's head: it rises over it and looks down more
// steeply, and where even that leaves it too close the player's own meshes fade. In an open room it keeps the
// look it was given and the player stays whole.
TEST_F(GuidanceInTheHouseTest, CameraRisesOverThePlayerRatherThanIntoTheHeadWithItsBackToAWall) {
    struct Case {
        const char* name;
        const char* room;
        Vector3 offset;  // from the room's west side, halfway along it
        float yaw;       // the player faces this way; the camera stands behind
        bool cramped;
    };
    const Case cases[] = {
        {"the baby's room, back to the west wall", "BabyRoom", {0.45f, 0, 0}, 90, true},
        {"the children's room, back to the west wall", "ChildrensRoom", {0.45f, 0, -1.0f}, 90, true},
        {"the living room, middle", "LivingRoom", {3.0f, 0, 0}, 0, false},
    };
    auto renderers = player->GetComponentsInChildren<engine::MeshRenderer>(true);
    ASSERT_FALSE(renderers.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& room = Room(c.room);
        const Vector3 at = Vector3{room.min.x, room.floorHeight() + 0.02f, (room.min.y + room.max.y) / 2} + c.offset;
        PutPlayer(at, c.yaw);
        camera->SetLook(c.yaw, 20);
        for (int f = 0; f < 30; ++f) engine.Frame(1.0f / 60);
        const float fromHead = (camera->transform().position() - camera->pivot()).magnitude();
        float alpha = 1;
        for (auto* r : renderers) alpha = std::min(alpha, r->alpha);
        if (c.cramped) {
            EXPECT_GT(camera->currentPitch(), 20.0f) << "the camera rises over the head";
            EXPECT_TRUE(fromHead >= 0.5f || alpha < 0.5f)
                << "the camera stands " << fromHead << " m from the head, the player drawn at alpha " << alpha;
        } else {
            EXPECT_FLOAT_EQ(camera->currentPitch(), 20.0f);
            EXPECT_GT(fromHead, 1.0f);
            EXPECT_EQ(alpha, 1.0f) << "the player is drawn whole";
        }
    }
    // back in the open room after a cramped one: nothing of the player stays faded
    for (auto* r : renderers) EXPECT_EQ(r->alpha, 1.0f) << r->gameObject().name;
}

// Backing into a wall the camera rises over the head smoothly, and walking away it comes back down as smoothly:
// at 60 and at 30 frames a second no frame turns it by more than a few degrees, it comes to rest within a second of
// the player stopping, at the same pitch at either rate, and on no frame does it stand inside a wall or behind one.
TEST_F(GuidanceInTheHouseTest, BackingIntoAWallTheCameraRisesSmoothlyAtAnyFrameRate) {
    const auto& room = Room("ChildrensRoom");
    const float y = room.floorHeight() + 0.02f, z = (room.min.y + room.max.y) / 2;
    const float open = room.min.x + 2.5f, back = room.min.x + 0.45f;  // facing east, toward and from the west wall
    constexpr float kWalk = 1.2f;                                     // metres a second
    constexpr float kMostTurn = 150.0f;                               // degrees a second, on any one frame
    const int solid = camera->obstacleMask;
    // moved by the test alone: a body put back on the floor every frame would gather speed from gravity meanwhile
    player->GetComponent<engine::Rigidbody>()->isKinematic = true;
    std::vector<float> restedAtTheWall;
    for (float fps : {60.0f, 30.0f}) {
        SCOPED_TRACE(testing::Message() << fps << " frames a second");
        const float dt = 1 / fps;
        PutPlayer({open, y, z}, 90);
        camera->SetLook(90, 20);
        camera->Snap();
        engine.Frame(dt);
        ASSERT_FLOAT_EQ(camera->currentPitch(), 20.0f) << "room enough at the start";
        float last = camera->currentPitch();
        // walks from one spot to the other, then stands there for two seconds; the pitch of each frame
        auto walk = [&](float from, float to) {
            const int walking = static_cast<int>(std::ceil(std::abs(to - from) / kWalk * fps));
            const float step = (to > from ? kWalk : -kWalk) * dt;
            std::vector<float> pitches;
            for (int f = 0; f < walking + 2 * static_cast<int>(fps); ++f) {
                const float x = f < walking ? from + step * static_cast<float>(f + 1) : to;
                PutPlayer({to > from ? std::min(x, to) : std::max(x, to), y, z}, 90);
                engine.Frame(dt);
                const float p = camera->currentPitch();
                EXPECT_LE(std::abs(p - last), kMostTurn * dt) << "frame " << f << " turns from " << last << " to " << p;
                last = p;
                pitches.push_back(p);
                const Vector3 cam = camera->transform().position(), pivot = camera->pivot(), d = cam - pivot;
                engine::RaycastHit hit;
                EXPECT_FALSE(d.magnitude() > 1e-3f &&
                             engine::Physics::Raycast(pivot, d.normalized(), d.magnitude(), solid, false, hit))
                    << "frame " << f << ": " << hit.collider->gameObject().name << " stands between";
                auto touching = engine::Physics::OverlapSphere(cam, 0.1f, solid, false);
                EXPECT_TRUE(touching.empty())
                    << "frame " << f << ": the camera touches "
                    << (touching.empty() ? "" : touching.front()->gameObject().name) << " at " << cam.x << " " << cam.y
                    << " " << cam.z << ", " << camera->currentDistance() << " m from the pivot";
            }
            // from a second after the player stopped, at rest
            for (size_t f = static_cast<size_t>(walking) + static_cast<size_t>(fps); f < pitches.size(); ++f)
                EXPECT_NEAR(pitches[f], pitches.back(), 0.25f) << "frame " << f << " still turning";
            return pitches.back();
        };
        const float atTheWall = walk(open, back);
        EXPECT_GT(atTheWall, 40.0f) << "it rose over the head";
        restedAtTheWall.push_back(atTheWall);
        EXPECT_NEAR(walk(back, open), 20.0f, 0.1f) << "back down to the look it was given";
    }
    EXPECT_NEAR(restedAtTheWall[0], restedAtTheWall[1], 1.0f) << "the same pitch at either frame rate";
}

// However the camera stops while it has the player faded, or turns to another target, the player is drawn whole
// again: nothing else would fade it back in.
TEST_F(GuidanceInTheHouseTest, ThePlayerIsWholeAgainWhenTheCameraThatFadedItLetsGo) {
    GameObject* other = GameObject::Create("SomeoneElse");
    other->transform().SetPosition(Room("LivingRoom").standingPoint());
    struct Case {
        const char* name;
        std::function<void(ThirdPersonCamera&)> letGo;
    };
    const Case cases[] = {
        {"the camera disabled", [](ThirdPersonCamera& c) { c.SetEnabled(false); }},
        {"its object deactivated", [](ThirdPersonCamera& c) { c.gameObject().SetActive(false); }},
        {"the camera destroyed", [](ThirdPersonCamera& c) { engine::Destroy(&c); }},
        {"its object destroyed", [](ThirdPersonCamera& c) { engine::Destroy(&c.gameObject()); }},
        {"given another target", [other](ThirdPersonCamera& c) { c.target = &other->transform(); }},
    };
    camera->SetEnabled(false);  // each case's own camera does the fading
    auto renderers = player->GetComponentsInChildren<engine::MeshRenderer>(true);
    ASSERT_FALSE(renderers.empty());
    auto faintest = [&] {
        float alpha = 1;
        for (auto* r : renderers) alpha = std::min(alpha, r->alpha);
        return alpha;
    };
    // away from the door, which swings open as the player comes near
    const auto& room = Room("ChildrensRoom");
    const Vector3 backToTheWall{room.min.x + 0.45f, room.floorHeight() + 0.02f, (room.min.y + room.max.y) / 2 - 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutPlayer(backToTheWall, 90);
        engine::Ref<GameObject> holder = GameObject::Create("CameraUnderTest");
        auto* cam = holder->AddComponent<ThirdPersonCamera>();
        cam->target = &player->transform();
        cam->maxPitch = cam->pitch;  // it may not rise over the head, so it stays close and fades the player
        cam->SetLook(90, cam->pitch);
        for (int f = 0; f < 10; ++f) engine.Frame(1.0f / 60);
        ASSERT_LT(faintest(), 0.5f) << "the camera stands " << cam->currentDistance() << " m from the pivot";
        c.letGo(*cam);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(faintest(), 1.0f);
        if (GameObject* left = holder.get()) engine::Destroy(left);
        engine.Frame(1.0f / 60);
    }
}

// Dragging on the free screen turns the camera (mouse and touch); a drag that starts on a button or the minimap
// does not, and the stick walks relative to where the camera looks.
TEST_F(GuidanceInTheHouseTest, DraggingOnTheFreeScreenTurnsTheCameraAndWalkingFollowsIt) {
    auto& in = engine.input();
    PutPlayer(Room("LivingRoom").standingPoint() + Vector3{0, 0.05f, 0});
    camera->SetLook(0, 20);
    engine.Frame(1.0f / 60);
    auto mouseDrag = [&](Vector2 from, Vector2 by) {
        in.SetPointer(from);
        in.SetMouseButton(0, true);
        engine.Frame(1.0f / 60);
        for (int i = 1; i <= 4; ++i) {
            in.SetPointer(from + by * (i / 4.0f));
            engine.Frame(1.0f / 60);
        }
        in.SetMouseButton(0, false);
        engine.Frame(1.0f / 60);
    };
    mouseDrag({640, 400}, {200, 0});
    EXPECT_NEAR(camera->yaw, 200 * camera->dragSpeed, 0.01f);
    const float afterMouse = camera->yaw;
    auto* map = GameObject::Find("MiniMap")->GetComponent<engine::Image>();
    mouseDrag(map->screenRect().center(), {-150, 0});
    EXPECT_EQ(camera->yaw, afterMouse) << "a drag from the minimap";

    // a touch on the free screen turns it; another finger held on the minimap does not get in the way
    auto touches = [&](std::vector<engine::Touch> t) {
        in.SetTouches(std::move(t));
        engine.Frame(1.0f / 60);
    };
    const Vector2 held = map->screenRect().center();
    touches({{1, held, {}, 1, engine::TouchPhase::Began}, {2, {700, 300}, {}, 1, engine::TouchPhase::Began}});
    touches({{1, held + Vector2{30, 0}, {30, 0}, 1, engine::TouchPhase::Moved},
             {2, {660, 300}, {-40, 0}, 1, engine::TouchPhase::Moved}});
    touches({{1, held, {}, 1, engine::TouchPhase::Ended}, {2, {660, 300}, {}, 1, engine::TouchPhase::Ended}});
    touches({});
    EXPECT_NEAR(engine::Mathf::DeltaAngle(afterMouse, camera->yaw), -40 * camera->dragSpeed, 0.01f);

    // walking: stick forward goes where the camera looks
    camera->SetLook(90, 20);
    engine.Frame(1.0f / 60);
    auto* controller = player->GetComponent<packages::character::ThirdPersonController>();
    const Vector3 start = player->transform().position();
    controller->SetStick({0, 1});
    engine.RunFor(0.5f);
    controller->SetStick({0, 0});
    const Vector3 moved = player->transform().position() - start;
    EXPECT_GT(moved.x, 0.6f);
    EXPECT_LT(std::abs(moved.z), 0.1f);
    EXPECT_NEAR(camera->yaw, 90, 1e-3f) << "walking does not swing the camera";
}

// Every button of the level's screen reads: its label against its plate at 4.5 : 1 or better.
TEST_F(GuidanceInTheHouseTest, EveryButtonLabelReadsAgainstItsPlate) {
    int seen = 0;
    for (auto* button : engine.FindObjectsOfType<engine::Button>(true)) {
        auto* plate = button->gameObject().GetComponent<engine::Image>();
        auto* label = button->gameObject().GetComponentInChildren<engine::Text>(true);
        if (!plate || !label) continue;
        ++seen;
        EXPECT_GE(scenes::ContrastRatio(label->color, plate->color), 4.5f) << button->gameObject().name;
        EXPECT_GE(plate->color.a, 0.8f) << button->gameObject().name << ": a see-through plate shows the floor";
    }
    EXPECT_GT(seen, 10);
    // the objective texts on their plate, with the objective's icon beside them
    auto* gm = game::GameManager::Instance();
    auto* taskPlate = gm->TaskText->transform().Find("ObjectivePlate");
    ASSERT_NE(taskPlate, nullptr);
    const auto plateColour = taskPlate->gameObject().GetComponent<engine::Image>()->color;
    for (auto* text : gm->TaskText->GetComponentsInChildren<engine::Text>(true))
        EXPECT_GE(scenes::ContrastRatio(text->color, plateColour), 4.5f) << text->text;
    auto hasIcon = [](engine::Transform& t, const char* name) {
        auto* icon = t.Find(name);
        auto* img = icon ? icon->gameObject().GetComponent<engine::Image>() : nullptr;
        return img && img->sprite;
    };
    EXPECT_TRUE(hasIcon(gm->TaskText->transform(), "ObjectiveIcon"));
    for (const char* name : {"HandIcon", "DoorIcon", "CarIcon"}) {
        GameObject* go = nullptr;
        for (auto* b : engine.FindObjectsOfType<engine::Button>(true))
            if (b->gameObject().name == name) go = &b->gameObject();
        ASSERT_NE(go, nullptr) << name;
        EXPECT_TRUE(hasIcon(go->transform(), "Icon")) << name;
    }
}

// The car button shows beside the car only while the key is held; it takes the player in and out, and the camera
// and the minimap follow the car in between.
TEST_F(GuidanceInTheHouseTest, CarButtonShowsBesideTheCarWhileTheKeyIsHeld) {
    auto entries = engine.FindObjectsOfType<packages::vehicle::VehicleEntry>();
    ASSERT_EQ(entries.size(), 1u);
    auto* entry = entries.front();
    engine::Button* button = nullptr;
    for (auto* b : engine.FindObjectsOfType<engine::Button>(true))
        if (b->gameObject().name == "CarIcon") button = b;
    ASSERT_NE(button, nullptr);
    auto* label = button->gameObject().GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    auto* gm = game::GameManager::Instance();
    auto* map = engine.FindObjectsOfType<packages::minimap::MinimapView>().front();
    const Vector3 beside = entry->transform().position() + entry->transform().right() * 1.6f;

    struct Case {
        bool key;
        bool near;
        bool shown;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        gm->keyInHand = c.key;
        PutPlayer(c.near ? Vector3{beside.x, 0.05f, beside.z} : Room("LivingRoom").standingPoint());
        engine.Frame(1.0f / 60);
        EXPECT_EQ(button->gameObject().activeSelf(), c.shown) << "key " << c.key << ", near " << c.near;
    }
    EXPECT_EQ(label->text, "Drive");
    button->onClick.Invoke();
    engine.Frame(1.0f / 60);
    ASSERT_TRUE(entry->inside());
    EXPECT_TRUE(button->gameObject().activeSelf());
    EXPECT_EQ(label->text, "Get out");
    EXPECT_EQ(camera->target.get(), &entry->transform());
    EXPECT_EQ(map->target.get(), &entry->transform());
    button->onClick.Invoke();
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(entry->inside());
    EXPECT_EQ(camera->target.get(), &player->transform());
    EXPECT_EQ(label->text, "Drive");
}
