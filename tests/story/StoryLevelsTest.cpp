// The twenty story levels as the data file builds them in the family home: each is won by doing its objectives in
// order, none is won with a chore left undone, and everything a level asks for stands where a player can walk to.
#include <cmath>

#include "LevelDriver.h"
#include "StoryFixture.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/navigation/NavMesh.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"

using namespace story_test;
using engine::PlayerPrefs;
using engine::Vector3;
using Kind = scenes::StoryLevels::Kind;

namespace {

struct StoryLevelsTest : StoryTest {
    scenes::HouseLayout house;
    scenes::StoryLevels levels;

    void SetUp() override {
        NoAds();
        std::string error;
        auto h = scenes::HouseLayout::Read(error);
        ASSERT_TRUE(h) << error;
        house = *h;
        auto l = scenes::StoryLevels::Read(house, error);
        ASSERT_TRUE(l) << error;
        levels = *l;
        scenes::Register(engine, "MainScene");
    }
    // Loads the scene on level `index`; level 0's panel is closed as its player would.
    LevelDriver Load(int index) {
        PlayerPrefs::SetInt("Level", index);
        EXPECT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(1.0f / 60);
        if (index == 0)
            if (auto* start = GameObject::Find("StoryCanvas/ObjectivePanel/StartButton"))
                start->GetComponent<engine::Button>()->Click();
        return LevelDriver{engine, levels.levels[static_cast<size_t>(index)], index};
    }
    void Fresh() {
        engine::ResetAllForTests();
        packages::ads::AdService::Instance().Initialize();
        NoAds();
        engine::Time::SetTimeScale(1);
    }
    static bool HasModel(engine::Transform& t) {
        if (t.gameObject().GetComponent<engine::MeshRenderer>()) return true;
        for (auto* c : t.children())
            if (HasModel(*c)) return true;
        return false;
    }
};

}  // namespace

TEST_F(StoryLevelsTest, EveryLevelIsWonByDoingItsObjectivesInOrderAndPaysOnce) {
    for (int L = 0; L < game::GameManager::kLevelCount; ++L) {
        SCOPED_TRACE("level " + std::to_string(L));
        Fresh();
        auto driver = Load(L);
        auto* gm = driver.gm();
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(gm->timerScript->timerRunning);
        const int cash = PlayerPrefs::GetInt("Cash");
        ASSERT_TRUE(driver.PlayAll());
        EXPECT_EQ(gm->textCount, gm->maximumTextCount);
        EXPECT_TRUE(gm->youWinPanel->activeSelf());
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash + 500);
        // Nothing afterwards pays again: the last step is gone and the countdown no longer matters.
        driver.Do(driver.level.objectives.size() - 1);
        engine.RunFor(1.0f);
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash + 500);
    }
}

TEST_F(StoryLevelsTest, AChoreLeftUndoneLeavesTheLevelUnwon) {
    struct Case {
        const char* what;
        int level;
        size_t spoiled;  // the objective done short (or skipped)
        int leftUndone;  // items or spots left (0: the objective is skipped)
    };
    const Case cases[] = {
        {"a dirt spot left", 2, 1, 1},
        {"three of four clothes", 3, 0, 1},
        {"the fridge left closed", 1, 0, 0},
        {"three of four groceries", 5, 1, 1},
        {"the milk not fetched", 4, 1, 0},
        {"no key", 7, 0, 0},
        {"the drive to the shop skipped", 17, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        auto driver = Load(c.level);
        auto* gm = driver.gm();
        const int cash = PlayerPrefs::GetInt("Cash");
        const size_t count = driver.level.objectives.size();
        for (size_t k = 0; k < count; ++k) {
            if (k == c.spoiled && c.leftUndone == 0) continue;
            driver.Do(k, k == c.spoiled ? c.leftUndone : 0);  // what comes after may well be refused
        }
        engine.RunFor(1.0f);
        EXPECT_FALSE(gm->youWinPanel->activeSelf());
        EXPECT_LE(gm->textCount, static_cast<int>(c.spoiled));
        EXPECT_EQ(PlayerPrefs::GetInt("Cash"), cash);
    }
}

TEST_F(StoryLevelsTest, TheCountdownLosesAPauseFreezesItAndRestartAndNextPlayOn) {
    auto driver = Load(1);
    auto* gm = driver.gm();
    auto* timer = gm->timerScript.get();
    EXPECT_EQ(timer->minutes, driver.level.timeLevels);
    engine.RunFor(1.0f);
    driver.Put(driver.level.objectives[0].at.position, 0);
    ASSERT_TRUE(driver.HandShown());
    driver.Press();
    gm->pauseFunc();  // mid-scene: neither the countdown nor the scene goes on
    const double paused = timer->timeRemaining;
    engine.RunFor(5.0f);
    EXPECT_EQ(timer->timeRemaining, paused);
    EXPECT_EQ(gm->textCount, 0);
    gm->resumeFunc();
    engine.RunFor(2.0f);
    EXPECT_EQ(gm->textCount, 1);
    EXPECT_LT(timer->timeRemaining, paused);

    // Running out of time loses.
    timer->timeRemaining = 0.01;
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(gm->youLosePanel->activeSelf());
    EXPECT_FALSE(gm->youWinPanel->activeSelf());

    // Restart plays the same level from its start; a win and "next" play the one after.
    gm->restartFunc();
    engine.Frames(2);  // the load at the end of one frame, the level's start in the next
    gm = game::GameManager::Instance();
    EXPECT_EQ(gm->currentLevel, 1);
    EXPECT_EQ(gm->textCount, 0);
    PlayerPrefs::SetInt("LevelCompleted", 1);
    LevelDriver again{engine, levels.levels[1], 1};
    ASSERT_TRUE(again.PlayAll());
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 2);
    gm->nextLevelFunc();
    engine.Frames(2);
    gm = game::GameManager::Instance();
    EXPECT_EQ(gm->currentLevel, 2);
    EXPECT_TRUE(gm->levels[2]->activeSelf());
    EXPECT_EQ(gm->timerScript->minutes, levels.levels[2].timeLevels);
}

TEST_F(StoryLevelsTest, EverythingALevelAsksForIsBuiltAndStandsWhereThePlayerCanWalk) {
    for (int L = 0; L < game::GameManager::kLevelCount; ++L) {
        SCOPED_TRACE("level " + std::to_string(L));
        Fresh();
        auto driver = Load(L);
        const Vector3 start = driver.player()->transform().position();
        EXPECT_LT((start - driver.level.start.position).magnitude(), 0.3f) << "the player starts on the level's mark";
        auto reachable = [&](const scenes::StoryLevels::Place& p, const std::string& what) {
            // Things on shelves are reached from the floor below them.
            Vector3 goal = p.position;
            goal.y = std::floor(goal.y / 3.0f + 0.01f) * 3.0f;
            engine::NavMeshPath path;
            ASSERT_TRUE(engine::NavMesh::CalculatePath(start, goal, path)) << what << " at " << p.spot;
            ASSERT_FALSE(path.corners.empty()) << what << " at " << p.spot;
            const Vector3 end = path.corners.back();
            EXPECT_LT(Vector3::Distance({end.x, 0, end.z}, {goal.x, 0, goal.z}), 0.9f) << what << " at " << p.spot;
            EXPECT_LT(std::abs(end.y - goal.y), 0.5f) << what << " at " << p.spot;
        };
        for (size_t k = 0; k < driver.level.objectives.size(); ++k) {
            const auto& o = driver.level.objectives[k];
            SCOPED_TRACE(o.text);
            reachable(o.at, "the step");
            for (const auto& item : o.items) reachable(item.at, item.model);
            const std::string suffix = o.kind == Kind::Vacuum      ? "Dirt"
                                       : o.kind == Kind::Laundry   ? "Laundry"
                                       : o.kind == Kind::Groceries ? "Deliveries"
                                       : o.kind == Kind::Milk      ? "MilkBottle"
                                                                   : "";
            auto* head = driver.Step(k, suffix);
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->activeSelf(), k == 0) << "only the first step is out at the start";
            if (o.kind != Kind::Cutscene && o.kind != Kind::Walk && o.kind != Kind::Car && o.kind != Kind::Drive) {
                EXPECT_TRUE(HasModel(head->transform())) << "what the player sees of it";
            }
        }
        for (const auto& p : driver.level.props) {
            auto* t = driver.Root()->transform().Find(p.name);
            ASSERT_NE(t, nullptr) << p.name;
            EXPECT_TRUE(HasModel(*t)) << p.name;
        }
    }
}
