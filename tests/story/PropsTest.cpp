/*
 * Checks the swinging doors, the milk pick-up, the car key and the sharing of the hand button by
 * calling the scripts directly, with no colliders in the scene. The door tests run SwingStep alone
 * first, then whole doors inside a bare engine. The story tests build the fixture scene, add their
 * props in a second build scope and run one frame before they call Entered, Exited or SetActive.
 * The hand button is shared state: a volume that is entered puts its handler there, and one that
 * is left must not take away another's.
 */
#include "StoryFixture.h"
#include "game/story/CarKeyScript.h"
#include "game/story/DoorOpener.h"
#include "game/story/FridgeDoorOpen.h"
#include "game/story/PlayerScript.h"
#include "game/story/TriggerScene.h"

using namespace story_test;
using namespace game;

TEST(DoorSwing, TakesTheShortWayAroundAndNeverOvershoots) {
    struct Case {
        float from, to;
        float firstStepSign;
    };
    // Angles wrap at 360, so 10 to 350 is a turn of -20 rather than +340, and 350 to 10 is +20.
    // The pair 170 to 200 crosses 180, where a signed angle would change sign.
    for (Case c : {Case{10, 350, -1}, Case{350, 10, +1}, Case{0, 90, +1}, Case{90, 0, -1}, Case{170, 200, +1}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        engine::Vector3 cur{0, c.from, 0};
        const engine::Vector3 goal{0, c.to, 0};
        const auto first = SwingStep(cur, goal, 1.0f, 1.0f / 60);
        // Multiplying by the expected sign makes the product positive only if the first step goes
        // the right way. A step of zero fails too.
        EXPECT_GT((first.y - c.from) * c.firstStepSign, 0.0f);
        float remaining = std::abs(engine::Mathf::DeltaAngle(c.from, c.to));
        for (int i = 0; i < 2000; ++i) {
            cur = SwingStep(cur, goal, 1.0f, 1.0f / 60);
            const float now = std::abs(engine::Mathf::DeltaAngle(cur.y, c.to));
            // Compares unsigned distances to the goal from step to step, with 1e-4 allowed for
            // float rounding. A step that lands farther past the goal than it started from it
            // would fail here.
            ASSERT_LE(now, remaining + 1e-4f);
            remaining = now;
        }
        EXPECT_LT(remaining, 0.01f);
    }
}

TEST(DoorSwing, DoorPressesFlipTheSwingAndTheFridgeOpensTenTimesFaster) {
    engine::Engine e{engine::EngineOptions{nullptr, 1}};
    DoorOpener* door;
    FridgeDoorOpen* fridge;
    {
        engine::Engine::BuildScope scope(e);
        door = GameObject::Create("Door")->AddComponent<DoorOpener>();
        door->targetAngle = {0, 90, 0};
        fridge = GameObject::Create("Fridge")->AddComponent<FridgeDoorOpen>();
        fridge->targetAngle = {0, 90, 0};
    }
    e.Frame(1.0f / 60);
    door->doorOpenFunc();
    fridge->doorOpenFunc();
    // Counts the frames until the angle is within one degree of the goal, or gives -1 if 99999
    // frames are not enough. The generic parameter lets it take either door type, as long as that
    // has currentAngle. Each call advances the whole engine, so the other door swings on
    // meanwhile.
    auto timeTo = [&](auto* d, float goal) {
        for (int f = 1; f < 100000; ++f) {
            e.Frame(1.0f / 60);
            if (std::abs(engine::Mathf::DeltaAngle(d->currentAngle.y, goal)) < 1.0f) return f;
        }
        return -1;
    };
    const int fridgeOpen = timeTo(fridge, 90);
    fridge->opendoor = false;  // a scene event closes it
    const int fridgeClose = timeTo(fridge, 0);
    // The ratio sets the fridge's closing time against its own opening time. The ordinary door is
    // not timed.
    EXPECT_NEAR(static_cast<double>(fridgeClose) / fridgeOpen, 10.0, 1.5);
    EXPECT_NEAR(fridge->transform().localEulerAngles().y, fridge->currentAngle.y, 1e-3);

    // a second press mid-way reverses without a jump
    door->currentAngle = {0, 0, 0};
    // The door is still open from the press at the start, so two more presses close and reopen it.
    // With the angle reset to 0, the swing then begins again from shut.
    door->doorOpenFunc();
    door->doorOpenFunc();
    ASSERT_TRUE(door->opendoor);
    e.Frames(30);
    const float mid = door->currentAngle.y;
    door->doorOpenFunc();
    EXPECT_FALSE(door->opendoor);
    e.Frame(1.0f / 60);
    EXPECT_LT(door->currentAngle.y, mid);
    // One frame after the reversal the angle must have dropped, but by less than 5 degrees, which
    // rules out a snap to the closed pose.
    EXPECT_GT(door->currentAngle.y, mid - 5.0f);
}

TEST_F(StoryTest, MilkBottlePickUpAdvancesOncePerMatchingHandObject) {
    NoAds();
    auto s = BuildScene();
    PlayerScript* ps;
    GameObject *bottle, *handMilk, *handCup;
    {
        engine::Engine::BuildScope scope(engine);
        ps = s.player->AddComponent<PlayerScript>();
        bottle = GameObject::Create("Milk");
        bottle->tag = "MilkBottle";
        handMilk = GameObject::Create("HandMilk", &s.player->transform());
        handMilk->tag = "MilkBottle";
        handMilk->SetActive(false);
        handCup = GameObject::Create("HandCup", &s.player->transform());
        handCup->SetActive(false);
        // The untagged cup comes first, so showing whatever sits at index 0 would fail. The match
        // has to come from the tag.
        ps->handObjects = {handCup, handMilk};
    }
    engine.Frame(1.0f / 60);
    ps->Entered(*bottle);
    EXPECT_TRUE(s.handIcon->activeSelf());
    ps->Exited(*bottle);  // walking away forgets the bottle
    EXPECT_FALSE(s.handIcon->activeSelf());
    EXPECT_EQ(ps->storeItem.get(), nullptr);
    ps->Entered(*bottle);
    s.hand()->Click();
    EXPECT_FALSE(bottle->activeSelf());
    EXPECT_TRUE(handMilk->activeSelf());
    EXPECT_FALSE(handCup->activeSelf());
    EXPECT_EQ(s.gm->textCount, 1);
}

TEST_F(StoryTest, KeyShownHandsTheCarKeyOver) {
    NoAds();
    engine::PlayerPrefs::SetInt("Level", 7);
    auto s = BuildScene();
    GameObject* key;
    {
        engine::Engine::BuildScope scope(engine);
        key = GameObject::Create("Key");
        // Hidden before the script is added, so that handing over the key has to wait for
        // SetActive(true). The test then checks keyInHand without running a frame.
        key->SetActive(false);
        key->AddComponent<CarKeyScript>();
    }
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(s.gm->keyInHand);
    key->SetActive(true);
    EXPECT_TRUE(s.gm->keyInHand);
}

TEST_F(StoryTest, LeavingTheBottleKeepsAHandlerAttachedSinceByAnotherVolume) {
    NoAds();
    auto s = BuildScene();
    PlayerScript* ps;
    GameObject* bottle;
    game::TriggerScene* sofa;
    {
        engine::Engine::BuildScope scope(engine);
        ps = s.player->AddComponent<PlayerScript>();
        bottle = GameObject::Create("Milk");
        bottle->tag = "MilkBottle";
        sofa = GameObject::Create("Sofa")->AddComponent<game::TriggerScene>();
    }
    engine.Frame(1.0f / 60);
    ps->Entered(*bottle);
    sofa->Entered(*s.player);  // the sofa's volume now owns the button
    ps->Exited(*bottle);
    EXPECT_FALSE(s.handIcon->activeSelf());
    // One listener means that the sofa's handler replaced the bottle's instead of joining it, and
    // that leaving the bottle did not clear it.
    EXPECT_EQ(s.hand()->onClick.listenerCount(), 1u);
    auto cap = engine::LogCapture::Start();
    // Invokes the event itself instead of calling Click(), because the button is hidden by now.
    s.hand()->onClick.Invoke();  // the handler left on the hidden button is the sofa's
    cap->Stop();
    EXPECT_TRUE(cap->Contains("Trigger Func"));
}
