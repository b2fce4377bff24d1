// The chores and the milk bottle driven by the physics world's trigger events rather than direct calls.
#include "StoryFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "game/story/DirtScript.h"
#include "game/story/LaundryContrainerScript.h"
#include "game/story/PlayerScript.h"
#include "game/story/VaccumCleanerScript.h"
#include "packages/minimap/MinimapMarker.h"

using namespace story_test;
using namespace game;
using engine::Vector3;

namespace {

// A carried thing: a kinematic body the test moves by hand.
GameObject* Carried(const std::string& name, const std::string& tag, Vector3 at) {
    // The tag is set before the frame that starts the scene, and the tests expect the chore
    // scripts to tell things apart by it. The 0.3 box reaches 0.15 from its centre, so against a
    // unit volume from Volume() it overlaps once the centres are less than 0.65 apart on each
    // axis.
    auto* go = GameObject::Create(name);
    go->tag = tag;
    go->transform().SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    go->AddComponent<engine::Rigidbody>()->isKinematic = true;
    go->AddComponent<packages::minimap::MinimapMarker>();
    return go;
}

// Builds a unit trigger box centred on `at`. With a parent, the volume hangs below another object,
// as the dirt does under its spot, and a script on the volume has to look upwards to reach
// components of that object.
GameObject* Volume(const std::string& name, Vector3 at, engine::Transform* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = {1, 1, 1};
    box->isTrigger = true;
    return go;
}

}  // namespace

// Starts the vacuum five units away to prove that no button appears without contact, then moves it
// onto the dirt, so the button can come only from the trigger event. The click starts the
// cleaning, and its end must hide the parent spot, drop the marker's icon and advance the
// objective.
TEST_F(StoryTest, VacuumPushedIntoADirtSpotOffersTheCleaning) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    GameObject *vacuum, *spot;
    DirtScript* dirt;
    packages::minimap::MinimapMarker* marker;
    {
        engine::Engine::BuildScope scope(engine);
        vacuum = Carried("Vacuum", "Vacuum", {5, 0.5f, 0});
        auto* counter = vacuum->AddComponent<VaccumCleanerScript>();
        // This scene has a single spot, so a counter of one means that cleaning it is enough to
        // move textCount from 0 to 1.
        counter->DirtCounter = 1;
        spot = GameObject::Create("DirtSpot");
        marker = spot->AddComponent<packages::minimap::MinimapMarker>();
        dirt = Volume("Dirt", {0, 0.5f, 0}, &spot->transform())->AddComponent<DirtScript>();
        dirt->duration = 2.5f;
        dirt->vacuumScript = counter;
    }
    engine.Frame(1.0f / 60);
    engine.RunFor(0.1f);
    EXPECT_FALSE(s.handIcon->activeSelf());
    vacuum->transform().SetPosition({0, 0.5f, 0});
    // Moving the transform raises no event by itself. Frames have to run before the physics world
    // reports the overlap.
    engine.RunFor(0.1f);
    ASSERT_TRUE(s.handIcon->activeSelf());
    s.hand()->Click();
    // Runs 0.1 s past the 2.5 s duration set above, which leaves a few frames for the finish to be
    // handled.
    engine.RunFor(2.6f);
    EXPECT_FALSE(spot->activeSelf());
    EXPECT_FALSE(marker->iconShown);  // the spot's marker, found above the dirt
    EXPECT_EQ(s.gm->textCount, 1);
}

// Each cloth goes through the same round: carried in, button shown, clicked, hidden, button gone
// again. The objective may advance once for the whole set, not once per cloth.
TEST_F(StoryTest, FourClothesCarriedIntoTheContainerAdvanceOnce) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    LaundryContrainerScript* box;
    std::vector<GameObject*> clothes;
    GameObject* shown;
    {
        engine::Engine::BuildScope scope(engine);
        box = Volume("Laundry", {0, 0.5f, 0})->AddComponent<LaundryContrainerScript>();
        shown = GameObject::Create("ClothesInside");
        shown->tag = "DirtyClothWhite";
        shown->SetActive(false);
        box->laundryContainerClothes = {shown};
        // Even indexes are green and odd ones white, waiting at x = 3, 4, 5 and 6, well clear of
        // the container's edge at x = 0.5.
        for (int i = 0; i < 4; ++i)
            clothes.push_back(Carried("Cloth" + std::to_string(i), i % 2 ? "DirtyClothWhite" : "DirtyClothGreen",
                                      {3.0f + static_cast<float>(i), 0.5f, 0}));
    }
    engine.Frame(1.0f / 60);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* cloth = clothes[static_cast<size_t>(i)];
        cloth->transform().SetPosition({0, 0.5f, 0});
        engine.RunFor(0.1f);
        ASSERT_TRUE(s.handIcon->activeSelf());
        s.hand()->Click();
        EXPECT_FALSE(cloth->activeSelf());
        EXPECT_FALSE(cloth->GetComponent<packages::minimap::MinimapMarker>()->iconShown);
        engine.RunFor(0.1f);  // the hidden cloth leaves the volume
        EXPECT_FALSE(s.handIcon->activeSelf());
        // The garment inside is tagged white. Cloth 0 is green and leaves it hidden, cloth 1 is
        // the first white one and shows it, and it stays shown for cloths 2 and 3.
        EXPECT_EQ(shown->activeSelf(), i >= 1);
    }
    EXPECT_EQ(box->i, 4);
    EXPECT_EQ(s.gm->textCount, 1);
}

TEST_F(StoryTest, WalkingOntoTheMilkBottleAndPickingItUp) {
    NoAds();
    auto s = BuildScene();
    GameObject *bottle, *inHand;
    {
        engine::Engine::BuildScope scope(engine);
        s.player->AddComponent<engine::CapsuleCollider>()->center = {0, 1, 0};
        // Nothing built here gives the player a floor, so gravity would pull the body away from
        // the bottle.
        s.player->AddComponent<engine::Rigidbody>()->useGravity = false;
        auto* ps = s.player->AddComponent<PlayerScript>();
        inHand = GameObject::Create("MilkInHand", &s.player->transform());
        // Carries the same tag as the bottle on the ground, which is how the pick-up finds the
        // hand object to show.
        inHand->tag = "MilkBottle";
        inHand->SetActive(false);
        ps->handObjects = {inHand};
        bottle = GameObject::Create("MilkBottle");
        bottle->tag = "MilkBottle";
        bottle->transform().SetPosition({4, 0.5f, 0});
        auto* sphere = bottle->AddComponent<engine::SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.6f;
    }
    engine.Frame(1.0f / 60);
    // The capsule's centre lands at (3.8, 1, 0), about 0.54 from the bottle's centre at (4, 0.5,
    // 0) and so within its 0.6 radius. From the origin the player was four units away.
    s.player->transform().SetPosition({3.8f, 0, 0});
    engine.RunFor(0.1f);
    ASSERT_TRUE(s.handIcon->activeSelf());
    s.hand()->Click();
    EXPECT_TRUE(inHand->activeSelf());
    EXPECT_EQ(s.gm->textCount, 1);
    engine.RunFor(0.1f);  // the hidden bottle's leave event hides the button
    EXPECT_FALSE(s.handIcon->activeSelf());
}
