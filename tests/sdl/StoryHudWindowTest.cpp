// The story's guidance in a real window: the path's dashes on the floor where the camera sees the line, and the
// minimap's plan in its corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "WindowFixture.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/story/GameManager.h"
#include "game/story/NavmeshPathDraw.h"
#include "packages/ads/AdService.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/minimap/MinimapView.h"
#include "scenes/House.h"
#include "scenes/Scenes.h"
#include "scenes/StoryHud.h"

namespace {

using engine::Color32;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class StoryHudWindowTest : public dvtest::WindowFixture {
protected:
    StoryHudWindowTest()
        : WindowFixture({.seed = 3, .width = 960, .height = 540, .registerScenes = scenes::RegisterAll}) {}
    std::shared_ptr<engine::Texture> Shot(int frames = 2) {
        for (int i = 0; i < frames; ++i) front_->Frame(1.0f / 60.0f);
        return front_->Screenshot();
    }
    static Color32 At(const engine::Texture& t, Vector3 p) {
        return t.GetPixel32(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

// The dashes are bright amber; neither the lawn nor the paving is.
bool PathColoured(Color32 c) {
    return Near(c, {255, 196, 24, 255}, 45);
}

TEST_F(StoryHudWindowTest, ThePathShowsOnTheFloorAndTheMinimapShowsThePlan) {
    engine::PlayerPrefs::SetInt("Level", 1);  // a level that starts without a panel over the screen
    ASSERT_TRUE(engine_->LoadSceneNow("MainScene"));
    Shot(30);
    auto* gm = game::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    for (auto& level : gm->levels)
        if (auto* l = level.get()) l->SetActive(false);
    auto* player = GameObject::FindWithTag("Player");
    auto* cam = engine::Camera::main();
    ASSERT_TRUE(player && cam);

    // the player on the lawn facing east, the goal five metres on
    std::string error;
    auto layout = scenes::HouseLayout::Read(error);
    ASSERT_TRUE(layout) << error;
    const Vector3 lawn = layout->FindRoom("Garden")->centre() + Vector3{0, 0.05f, 0};
    player->transform().SetPosition(lawn);
    player->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    auto* follow = engine_->FindObjectsOfType<packages::character::ThirdPersonCamera>().front();
    follow->Snap();
    follow->SetLook(50, 35);  // from the side, so that the player hides none of the line
    auto* goal = engine_->CreateObject("Goal");
    goal->transform().SetPosition(lawn + Vector3{5, 0, 0});
    auto* path = gm->navPathDraw.get();
    ASSERT_NE(path, nullptr);
    path->destination = &goal->transform();
    path->recalculatePath = false;  // the same line in both pictures
    path->Draw();
    gm->navigationPath->SetActive(true);
    auto withPath = Shot();
    ASSERT_TRUE(withPath);
    std::vector<Vector3> spots;
    for (const Vector3& p : path->lr->points) {
        if (Vector3::Distance(p, player->transform().position()) < 1.2f) continue;  // under the player's feet
        const Vector3 s = cam->WorldToScreenPoint(p);
        if (s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < withPath->width() && s.y < withPath->height()) spots.push_back(s);
    }
    ASSERT_GE(spots.size(), 8u);
    gm->navigationPathFalse();
    auto withoutPath = Shot();
    ASSERT_TRUE(withoutPath);
    int onLine = 0, onFloor = 0;
    for (const Vector3& s : spots) {
        onLine += PathColoured(At(*withPath, s));
        onFloor += PathColoured(At(*withoutPath, s));
    }
    // the dashes cover most of the line (the gaps, the rims and the scroll take the rest); the floor there is
    // another colour
    EXPECT_GE(onLine * 10, static_cast<int>(spots.size()) * 4) << onLine << " of " << spots.size();
    EXPECT_LE(onFloor * 10, static_cast<int>(spots.size())) << onFloor << " of " << spots.size();

    // the minimap: many colours in its corner, and the living room's own colour where the living room is
    auto maps = engine_->FindObjectsOfType<packages::minimap::MinimapView>();
    ASSERT_EQ(maps.size(), 1u);
    auto* view = maps.front();
    auto* rt = view->GetComponent<engine::RectTransform>();
    const engine::Rect r = rt->screenRect();
    std::set<uint32_t> colours;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); y += 2)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); x += 2) {
            const Color32 c = withoutPath->GetPixel32(x, y);
            colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    EXPECT_GT(colours.size(), 6u) << "the minimap is not blank";
    const auto* room = layout->FindRoom("LivingRoom");
    ASSERT_NE(room, nullptr);
    const float scale = r.width / rt->sizeDelta.x;                                // screen pixels a map unit
    const Vector2 m = view->WorldToMap(room->centre() + Vector3{0.7f, 0, 0.7f});  // beside the room's middle icons
    const Vector3 at{r.center().x + m.x * scale, r.center().y + m.y * scale, 0};
    EXPECT_TRUE(Near(At(*withoutPath, at), scenes::MinimapRoomColour(*room), 16)) << "at " << at.x << ", " << at.y;
}

}  // namespace
