#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/graphics/Camera.h"
#include "engine/io/app/AppServices.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PreparedPuzzle.h"
#include "game/puzzle/engine/PuzzleClock.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "packages/ads/AdService.h"
#include "packages/analytics/AnalyticsService.h"
#include "tests/support/TempFolder.h"

namespace puzzle_test {

using namespace engine;
using namespace game;

inline constexpr float kFrame = 1.0f / 60.0f;

// A fresh engine with the in-memory store, a main camera looking at the table (10 units tall, centred on the
// origin) and the process-wide statics of the puzzle screens back at their launch values.
struct PuzzleFixture : ::testing::Test {
    Engine engine{EngineOptions{nullptr, 1234}};
    Camera* camera = nullptr;
    dvtest::TempFolder scratch;

    PuzzleFixture() {
        Debug::SetStderrEnabled(false);
        engine::ResetAllForTests();
        packages::analytics::AnalyticsService::Instance().SetFile(scratch.path() / "analytics.jsonl");
        PuzzleClock::SetMillisecondSource([] { return 321; });
        camera = MakeCamera();
    }
    ~PuzzleFixture() override {
        PuzzleClock::SetMillisecondSource(nullptr);
        packages::analytics::AnalyticsService::Instance().SetFile(std::nullopt);
    }

    static Camera* MakeCamera() {
        auto* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;
        go->transform().SetPosition({0, 0, -10});
        return cam;
    }

    // A puzzle of columns x rows pieces of one unit each, root at the origin, prepared.
    static PuzzleController* MakePuzzle(int columns, int rows, const std::string& name = "Puzzle_Test",
                                        Transform* parent = nullptr, bool withBackground = false) {
        PreparedPuzzle::Options o;
        o.name = name;
        o.parent = parent;
        o.withBackground = withBackground;
        return PreparedPuzzle::Build(PreparedPuzzle::CheckerPicture(columns, rows, 100), columns, rows, o);
    }

    // Where a world point shows on the screen.
    Vector2 Screen(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    void Pointer(Vector3 world) { engine.input().SetPointer(Screen(world)); }
    void Press(bool down) { engine.input().SetMouseButton(0, down); }

    // Home of a piece in world space.
    static Vector3 Home(const PuzzleController& p, int id) {
        return p.transform().TransformPoint(p.pieces[id]->startPosition);
    }
    static Vector3 Centre(const PuzzleController& p, int id) { return p.pieces[id]->bounds().center; }
};

}  // namespace puzzle_test
