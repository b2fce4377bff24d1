#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/story/DoorOpener.h"
#include "game/story/GameManager.h"
#include "game/story/TriggerScene.h"
#include "game/story/bot/StoryBot.h"
#include "packages/minimap/MinimapMarker.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"
#include "tests/storybot/StoryScenesFixture.h"

namespace {

using engine::PlayerPrefs;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// The house with its doors shut at the start: the level's first step moved into a room, so that the bot has to
// find its way there through doors and up the stairs, pressing what a player would press on the way.
struct BotRoutes : storybot_test::StoryScenesFixture {};

TEST_F(BotRoutes, TheBotOpensTheDoorsAndClimbsTheStairsOnItsWayToAStepInsideTheHouse) {
    std::string error;
    auto layout = scenes::HouseLayout::Read(error);
    ASSERT_TRUE(layout) << error;
    for (const char* room : {"LivingRoom", "Kitchen", "LaundryRoom", "ParentsBedroom", "BabyRoom"}) {
        SCOPED_TRACE(room);
        const auto* r = layout->FindRoom(room);
        ASSERT_NE(r, nullptr);
        PlayerPrefs::SetInt("Level", 1);
        PlayerPrefs::SetInt("LevelCompleted", 1);
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(kFrame);
        auto* gm = game::GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        // the level opens the doors it does not need shut; here every one starts shut again
        for (auto* d : engine::FindObjectsOfType<game::DoorOpener>())
            if (d->opendoor) {
                d->doorOpenFunc();
                d->currentAngle = d->originalAngle;
                d->transform().SetLocalEulerAngles(d->originalAngle);
            }
        // the level's own content steps aside for one step of the test's, in the room
        gm->levels[1]->SetActive(false);
        {
            engine::Engine::BuildScope scope(engine);
            auto* go = engine::GameObject::Create("RoomStep");
            go->transform().SetPosition(r->standingPoint());
            auto* volume = go->AddComponent<engine::BoxCollider>();
            volume->isTrigger = true;
            volume->size = {1.5f, 2, 1.5f};
            volume->center = {0, 1, 0};
            go->AddComponent<packages::minimap::MinimapMarker>();
            auto* step = go->AddComponent<game::TriggerScene>();
            step->playerPos = go;
            step->disableTime = 0.5f;
        }
        engine.Frame(kFrame);
        gm->findDestination();

        std::vector<std::string> said;
        game::StoryBot bot({[this](const std::vector<engine::Touch>& t) { engine.input().SetTouches(t); },
                            [this](engine::KeyCode k, bool down) { engine.input().SetKey(k, down); }});
        auto status = game::StoryBot::Status::Waiting;
        for (int f = 0; f < 60 * 120 && gm->textCount == 0; ++f) {
            status = bot.Tick();
            if (std::string s = bot.TakeReport(); !s.empty()) said.push_back(s);
            if (status == game::StoryBot::Status::Stuck) break;
            engine.Frame(kFrame);
        }
        const Vector3 at = gm->Player->transform().position();
        EXPECT_EQ(gm->textCount, 1) << "stopped at " << at.x << ", " << at.y << ", " << at.z
                                    << (said.empty() ? std::string() : "; last: " + said.back());
        EXPECT_NE(std::find(said.begin(), said.end(), "pressed the door button"), said.end())
            << "every room here is behind a shut door";
    }
}

}  // namespace
