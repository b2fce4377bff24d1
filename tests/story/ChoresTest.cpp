/*
 * Plays the household chores of the story in small scenes: cleaning dirt spots, filling a laundry
 * container and stocking a fridge. Most tests follow the same path: Entered offers the hand
 * button, Click delivers the item or starts a cleaning, and engine time is run forward where the
 * chore takes time. Progress shows in the chore's own counter and in textCount, which must rise
 * once when the chore is complete, however many extra deliveries or spots follow. Each test stores
 * the level and builds the shared scene before adding its chore objects.
 */
#include "StoryFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/LayerMask.h"
#include "game/story/DirtScript.h"
#include "game/story/GroceryCollector.h"
#include "game/story/LaundryContrainerScript.h"
#include "game/story/VaccumCleanerScript.h"

using namespace story_test;
using namespace game;

namespace {

// Plain pointers into the scene that BuildDirt creates; holding them does not keep the objects
// alive.
struct DirtHouse {
    VaccumCleanerScript* vacuum = nullptr;
    GameObject* nextTrigger = nullptr;
    std::vector<DirtScript*> spots;
};

// A vacuum and `count` dirt spots (each a spot object with the dirt as its child) in level 1.
DirtHouse BuildDirt(engine::Engine& e, int count, int counter, float duration) {
    // The scope stays open until the function returns, so the references between vacuum, spots and
    // marks are all set before it closes.
    engine::Engine::BuildScope scope(e);
    DirtHouse h;
    auto* vac = GameObject::Create("Vacuum");
    vac->tag = "Vacuum";
    h.vacuum = vac->AddComponent<VaccumCleanerScript>();
    // The counter is separate from the number of spots, so a test can build more spots than the
    // chore asks for.
    h.vacuum->DirtCounter = counter;
    h.nextTrigger = GameObject::Create("NextTrigger");
    h.nextTrigger->SetActive(false);
    h.vacuum->nextTrigger = h.nextTrigger;
    for (int i = 0; i < count; ++i) {
        auto* spot = GameObject::Create("Spot" + std::to_string(i));
        // Two objects are needed because they go at different times: the dirt 2 seconds into the
        // cleaning, the spot when the cleaning's duration is over.
        auto* dirt = GameObject::Create("Dirt", &spot->transform());
        auto* d = dirt->AddComponent<DirtScript>();
        d->duration = duration;
        d->vacuumScript = h.vacuum;
        d->VCam = GameObject::Create("VCam" + std::to_string(i));
        d->VCam->SetActive(false);
        d->playerPosition = GameObject::Create("CleanMark" + std::to_string(i));
        // Each mark has its own x, equal to the spot's index, so a test can tell which spot the
        // player was moved to.
        d->playerPosition->transform().SetPosition({static_cast<float>(i), 0, 2});
        d->VacuumSound = dirt->AddComponent<engine::AudioSource>();
        d->VacuumSound->clip = engine::AudioClip::Create("vacuum", 30.0f);
        h.spots.push_back(d);
    }
    return h;
}

}  // namespace

TEST_F(StoryTest, ASpotIsCountedOnceHoweverOftenTheButtonIsPressed) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    auto h = BuildDirt(engine, 2, 2, 3.0f);
    engine.Frame(1.0f / 60);
    DirtScript* d = h.spots[0];
    d->Entered(h.vacuum->gameObject());
    ASSERT_TRUE(s.handIcon->activeSelf());
    auto* hand = s.hand();
    hand->Click();
    EXPECT_FALSE(s.handIcon->activeSelf()) << "the cleaning takes the button down";
    hand->Click();   // nothing is attached any more
    d->DirtClean();  // nor does a second call from elsewhere start another cleaning
    // Longer than the 3-second cleaning, so its finish has been counted by now.
    engine.RunFor(3.5f);
    // From 2, one cleaning leaves 1. If either repeat were counted too, the counter would reach 0
    // and the story would advance with a spot still dirty.
    EXPECT_EQ(h.vacuum->DirtCounter, 1);
    EXPECT_EQ(s.gm->textCount, 0);
}

TEST_F(StoryTest, ThirdSpotAdvancesWhenItsCleaningFinishes) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    auto h = BuildDirt(engine, 3, 3, 3.0f);
    engine.Frame(1.0f / 60);
    GameObject* vac = &h.vacuum->gameObject();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DirtScript* d = h.spots[static_cast<size_t>(i)];
        d->Entered(*s.player);  // not the vacuum: nothing offered
        EXPECT_FALSE(s.handIcon->activeSelf());
        d->Entered(*vac);
        ASSERT_TRUE(s.handIcon->activeSelf());
        s.hand()->Click();
        EXPECT_FALSE(s.gm->playerControls->activeSelf());
        EXPECT_TRUE(d->VCam->activeSelf());
        EXPECT_TRUE(d->VacuumSound->isPlaying());
        EXPECT_EQ(s.player->transform().position(), (engine::Vector3{static_cast<float>(i), 0, 2}));
        // The vacuum leaves while the cleaning is running. That must neither bring the button back
        // nor leave a listener on it, and the cleaning must still finish.
        d->Exited(*vac);
        EXPECT_FALSE(s.handIcon->activeSelf());
        EXPECT_EQ(s.hand()->onClick.listenerCount(), 0u);
        // 2.1 seconds is after the dirt disappears but before the finish at 3. The further second
        // below brings the total to 3.1, past the finish.
        engine.RunFor(2.1f);
        EXPECT_FALSE(d->gameObject().activeSelf());                       // the dirt went at 2 s
        EXPECT_TRUE(d->transform().parent()->gameObject().activeSelf());  // the spot waits for the finish
        EXPECT_EQ(s.gm->textCount, 0);
        engine.RunFor(1.0f);
        EXPECT_FALSE(d->transform().parent()->gameObject().activeSelf());
        EXPECT_TRUE(s.gm->playerControls->activeSelf());
        EXPECT_FALSE(d->VCam->activeSelf());
        // The rounds leave 2, 1 and 0. Only the round that reaches 0 advances the text and
        // switches the next trigger on.
        EXPECT_EQ(h.vacuum->DirtCounter, 2 - i);
        EXPECT_EQ(s.gm->textCount, i == 2 ? 1 : 0);
        EXPECT_EQ(h.nextTrigger->activeSelf(), i == 2);
    }
}

TEST_F(StoryTest, ShortCleaningFinishesBeforeTheDirtGoesAndExtraSpotsAdvanceOnce) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    auto h = BuildDirt(engine, 3, 2, 1.0f);
    engine.Frame(1.0f / 60);
    for (auto* d : h.spots) {
        // Called directly, without the button, since only the timing matters here.
        d->DirtClean();
        engine.RunFor(1.1f);
        // activeSelf reads the object's own flag, so the dirt still counts as active although its
        // parent spot is already off.
        EXPECT_TRUE(d->gameObject().activeSelf()) << "finished, dirt still there until 2 s";
        EXPECT_FALSE(d->transform().parent()->gameObject().activeSelf());
        // 2.1 seconds in total. The removal of the dirt at 2 seconds must still happen even though
        // its parent was switched off at 1.
        engine.RunFor(1.0f);
        EXPECT_FALSE(d->gameObject().activeSelf());
    }
    // The counter goes from 2 to 1, 0 and -1. The story advances at 0, and going below it must not
    // advance the story again.
    EXPECT_EQ(h.vacuum->DirtCounter, -1);
    EXPECT_EQ(s.gm->textCount, 1);
}

TEST_F(StoryTest, LaundryShowsMatchingClothesAndTheFourthAdvancesOnce) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    LaundryContrainerScript* box;
    std::vector<GameObject*> items;
    GameObject *greenInside, *greenInside2, *whiteInside, *next;
    {
        engine::Engine::BuildScope scope(engine);
        box = GameObject::Create("Laundry")->AddComponent<LaundryContrainerScript>();
        // The clothes inside start hidden, so a delivery can be seen by what it switches on.
        auto inside = [](const char* name, const char* tag) {
            auto* go = GameObject::Create(name);
            go->tag = tag;
            go->SetActive(false);
            return go;
        };
        greenInside = inside("GreenIn", "DirtyClothGreen");
        greenInside2 = inside("GreenIn2", "DirtyClothGreen");
        whiteInside = inside("WhiteIn", "DirtyClothWhite");
        // Green, white, green: the match has to go by tag rather than position, and the search
        // must go on after the first hit to show both greens.
        box->laundryContainerClothes = {greenInside, whiteInside, greenInside2};
        next = GameObject::Create("Next");
        next->SetActive(false);
        box->nextTrigger = next;
        const char* tags[] = {"DirtyClothGreen", "DirtyClothWhite", "DirtyClothGreen", "DirtyClothWhite",
                              "DirtyClothGreen"};
        for (int i = 0; i < 5; ++i) {
            auto* go = GameObject::Create("Cloth" + std::to_string(i));
            go->tag = tags[i];
            items.push_back(go);
        }
    }
    engine.Frame(1.0f / 60);
    // The sock gets no clothing tag, so the container must not offer the button for it.
    auto* sock = GameObject::Create("Sock");
    box->Entered(*sock);
    EXPECT_FALSE(s.handIcon->activeSelf());

    box->Entered(*items[0]);
    s.hand()->Click();
    EXPECT_FALSE(items[0]->activeSelf());
    EXPECT_TRUE(greenInside->activeSelf());
    EXPECT_TRUE(greenInside2->activeSelf());
    EXPECT_FALSE(whiteInside->activeSelf());

    // leaving with one item and coming back with another remembers the newest
    box->Entered(*items[1]);
    box->Exited(*items[1]);
    EXPECT_FALSE(s.handIcon->activeSelf());
    box->Entered(*items[2]);
    box->Entered(*items[1]);
    EXPECT_EQ(box->storedItem(), items[1]);
    s.hand()->Click();
    EXPECT_TRUE(whiteInside->activeSelf());
    // Item 2 entered first but was replaced by item 1, so this click must not use it up. It is
    // delivered in the loop below.
    EXPECT_TRUE(items[2]->activeSelf());

    // Two deliveries are already done, so the loop brings the count to 3, 4 and 5. The text
    // advances at 4 and stays at 1 for the fifth.
    for (int i : {2, 3, 4}) {
        box->Entered(*items[static_cast<size_t>(i)]);
        s.hand()->Click();
        EXPECT_EQ(s.gm->textCount, box->i >= 4 ? 1 : 0) << "delivery " << box->i;
    }
    EXPECT_EQ(box->i, 5);
    EXPECT_TRUE(next->activeSelf());
}

TEST_F(StoryTest, GroceriesAreTheItemsOnTheGroceryLayer) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    GroceryCollector* fridge;
    GameObject* milkShelf;
    std::vector<GameObject*> items;
    {
        engine::Engine::BuildScope scope(engine);
        fridge = GameObject::Create("Fridge")->AddComponent<GroceryCollector>();
        milkShelf = GameObject::Create("MilkInPlace");
        milkShelf->tag = "Milk";
        milkShelf->SetActive(false);
        fridge->groceries = {milkShelf};
        for (int i = 0; i < 4; ++i) {
            auto* go = GameObject::Create("Bag" + std::to_string(i));
            go->tag = i == 0 ? "Milk" : "Untagged";
            // All four bags are on the grocery layer but only the first carries the tag of
            // something on the shelf. The untagged ones must be accepted and counted all the same.
            go->layer = engine::LayerMask::NameToLayer("Grocery");
            items.push_back(go);
        }
    }
    engine.Frame(1.0f / 60);
    // The opposite case: the tag matches the shelf item but the layer does not, so nothing is
    // offered.
    auto* notGrocery = GameObject::Create("Milk carton on the default layer");
    notGrocery->tag = "Milk";
    fridge->Entered(*notGrocery);
    EXPECT_FALSE(s.handIcon->activeSelf());
    for (auto* item : items) {
        fridge->Entered(*item);
        ASSERT_TRUE(s.handIcon->activeSelf());
        s.hand()->Click();
    }
    EXPECT_TRUE(milkShelf->activeSelf());
    EXPECT_EQ(fridge->deliveries(), 4);
    EXPECT_EQ(s.gm->textCount, 1);
}

// A copy of a delivery place (a level built from another's objects) keeps its own count and its own item: a
// delivery into the copy leaves the original as it was.
TEST_F(StoryTest, ACopiedDeliveryPlaceCountsOnItsOwn) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 1);
    auto s = BuildScene();
    LaundryContrainerScript *box, *copy;
    GameObject *inside, *cloth;
    {
        engine::Engine::BuildScope scope(engine);
        box = GameObject::Create("Laundry")->AddComponent<LaundryContrainerScript>();
        inside = GameObject::Create("GreenIn");
        inside->tag = "DirtyClothGreen";
        inside->SetActive(false);
        box->laundryContainerClothes = {inside};
        // The copy is made before a delivery has taken place. The clothes are not a child of the
        // container, so the copy's list refers to the same object as the original's, and a
        // delivery into the copy shows it.
        copy = engine::Instantiate(box->gameObject())->GetComponent<LaundryContrainerScript>();
        cloth = GameObject::Create("Cloth");
        cloth->tag = "DirtyClothGreen";
    }
    engine.Frame(1.0f / 60);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, box);
    copy->Entered(*cloth);
    s.hand()->Click();
    EXPECT_EQ(copy->i, 1);
    // The tag of the last item is still there after the delivery, so it can be read once the click
    // is done.
    EXPECT_EQ(copy->storedTag(), "DirtyClothGreen");
    EXPECT_TRUE(inside->activeSelf()) << "the copy shows the clothes it was given";
    // The original was never entered. A count, item or tag here would mean that the two components
    // share state.
    EXPECT_EQ(box->i, 0);
    EXPECT_EQ(box->storedItem(), nullptr);
    EXPECT_EQ(box->storedTag(), "");
}
