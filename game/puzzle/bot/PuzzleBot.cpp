#include "game/puzzle/bot/PuzzleBot.h"

#include <algorithm>

#include "engine/graphics/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/engine/PuzzlePieceGroup.h"
#include "game/puzzle/game/GameController.h"
#include "game/puzzle/game/GameManagerPuzzle.h"

namespace game {

namespace {
// The scatter glides start two seconds after a level wakes; a placed piece glides for a fraction of a second, and
// the next press must also come after the pick-up guard and outside the double-click window.
constexpr float kSettleTime = 2.6f;
constexpr float kGlideTime = 0.45f;
constexpr int kMaxMisses = 200;
}  // namespace

GameController* PuzzleBot::Controller() const {
    auto* m = GameManagerPuzzle::Instance();
    if (!m || m->currentLevel < 0 || m->currentLevel >= static_cast<int>(m->gameControllerScripts.size()))
        return nullptr;
    GameController* gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
    return gc && gc->isActiveAndEnabled() ? gc : nullptr;
}

engine::Vector2 PuzzleBot::ToScreen(engine::Vector3 world) const {
    auto* gc = Controller();
    engine::Camera* cam = gc && gc->gameCamera ? gc->gameCamera.get() : engine::Camera::main();
    engine::Vector3 s = cam ? cam->WorldToScreenPoint(world) : world;
    return {s.x, s.y};
}

engine::Vector3 PuzzleBot::HomeOfHeld(const PuzzleController& p) const {
    // The pointer keeps its offset to the held piece, so aim it at the grip point's home.
    auto held = p.GetCurrentPiece();
    engine::Transform* parent = held->transform->parent();
    engine::Vector3 now{}, home{};
    if (auto* g = parent ? parent->gameObject().GetComponent<PuzzlePieceGroup>() : nullptr) {
        for (auto& m : g->puzzlePieces) {
            now += m->transform->position();
            home += p.transform().TransformPoint(m->startPosition);
        }
        now /= static_cast<float>(g->puzzlePieces.size());
        home /= static_cast<float>(g->puzzlePieces.size());
    } else {
        now = held->transform->position();
        home = p.transform().TransformPoint(held->startPosition);
    }
    engine::Vector3 grip = GameController::oldPointerPosition;
    return home + (engine::Vector3{grip.x, grip.y, 0} - engine::Vector3{now.x, now.y, 0});
}

bool PuzzleBot::HeldIsTurned(const PuzzleController& p) {
    auto held = p.GetCurrentPiece();
    if (!held || !p.randomizeRotation) return false;
    const float now = held->transform->rotation().eulerAngles().z;
    const float home = (p.transform().rotation() * held->startRotation).eulerAngles().z;
    return std::fabs(engine::Mathf::DeltaAngle(now, home)) > 5.0f;  // quarter turns: far more when wrong
}

bool PuzzleBot::StartPan(const PuzzleController& p) {
    const auto& e = engine::Engine::current();
    const float w = static_cast<float>(e.screenWidth), h = static_cast<float>(e.screenHeight);
    // Which way: towards the middle of the screen from where the stuck pieces lie.
    engine::Vector2 sum{};
    for (int id : p.movedPieces) sum += ToScreen(p.pieces[static_cast<size_t>(id)]->bounds().center);
    sum = sum / static_cast<float>(std::max<size_t>(1, p.movedPieces.size()));
    engine::Vector2 shift{(w * 0.5f - sum.x) * 0.5f, (h * 0.5f - sum.y) * 0.5f};
    // Press where neither a button nor a loose piece is: the middle of the picture usually is.
    auto free = [&](engine::Vector2 s) {
        if (s.x < 0 || s.y < 0 || s.x >= w || s.y >= h || engine::EventSystem::RaycastTop(s)) return false;
        for (int id : p.movedPieces) {
            engine::Bounds b = p.pieces[static_cast<size_t>(id)]->bounds();
            engine::Vector2 lo = ToScreen(b.min()), hi = ToScreen(b.max());
            if (s.x >= std::min(lo.x, hi.x) && s.x <= std::max(lo.x, hi.x) && s.y >= std::min(lo.y, hi.y) &&
                s.y <= std::max(lo.y, hi.y))
                return false;
        }
        return true;
    };
    for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f})
        for (float fx : {0.5f, 0.3f, 0.7f}) {
            engine::Vector2 start{w * fx, h * fy};
            if (!free(start)) continue;
            last_ = start;
            panTo_ = start + shift;
            sink_(last_, true);
            phase_ = Phase::PanMove;
            return true;
        }
    return false;
}

std::string PuzzleBot::TakeReport() {
    return std::exchange(report_, {});
}

PuzzleBot::Status PuzzleBot::Tick() {
    GameController* gc = Controller();
    PuzzleController* p = gc ? gc->puzzle.get() : nullptr;
    if (!p) return Status::Waiting;
    if (gc->gameFinished) {
        // the last drop finishes the puzzle before its glide is waited out
        if ((phase_ == Phase::Glide || phase_ == Phase::Release) && target_ >= 0 && !unreachable_.count(target_))
            ++placed_;
        if (phase_ != Phase::Settle) sink_(last_, false);
        phase_ = Phase::Settle;
        return p->movedPieces.empty() ? Status::Won : Status::Stuck;
    }
    const float now = engine::Time::time();
    if (engine::Time::timeScale() <= 0) return Status::Waiting;  // paused, or an ad is up
    switch (phase_) {
        case Phase::Settle:
            if (waitUntil_ < 0) waitUntil_ = now + kSettleTime;
            if (now < waitUntil_) return Status::Waiting;
            phase_ = Phase::Press;
            [[fallthrough]];
        case Phase::Press: {
            target_ = -1;
            for (auto it = p->movedPieces.rbegin(); it != p->movedPieces.rend(); ++it)
                if (!unreachable_.count(*it)) {
                    target_ = *it;
                    break;
                }
            if (target_ < 0) {
                // every loose piece is out of reach: move the table so that they come out from under the HUD
                if (++misses_ > kMaxMisses || !StartPan(*p)) return Status::Stuck;
                unreachable_.clear();
                return Status::Playing;
            }
            // A press over the HUD never reaches the table: grip the piece where no button covers it.
            const engine::Bounds b = p->pieces[static_cast<size_t>(target_)]->bounds();
            const engine::Vector3 e = b.extents * 0.35f;
            const engine::Vector3 grips[] = {
                b.center, b.center + engine::Vector3{-e.x, e.y, 0}, b.center + engine::Vector3{e.x, e.y, 0},
                b.center + engine::Vector3{-e.x, -e.y, 0}, b.center + engine::Vector3{e.x, -e.y, 0}};
            bool free = false;
            for (const auto& g : grips)
                if (!engine::EventSystem::RaycastTop(ToScreen(g))) {
                    last_ = ToScreen(g);
                    free = true;
                    break;
                }
            if (!free) {  // a press there would be a tap on the HUD
                unreachable_.insert(target_);
                return Status::Playing;
            }
            sink_(last_, true);
            phase_ = Phase::Check;
            return Status::Playing;
        }
        case Phase::Check:
            if (p->currentPiece < 0) {
                sink_(last_, false);
                unreachable_.insert(target_);
                ++misses_;
                waitUntil_ = now + kGlideTime;
                phase_ = Phase::Glide;
                return misses_ > kMaxMisses ? Status::Stuck : Status::Playing;
            }
            report_ = "picked piece " + std::to_string(p->currentPiece);
            [[fallthrough]];
        case Phase::TurnPress:
            if (p->currentPiece < 0) {  // let go of somehow: try again
                phase_ = Phase::Press;
                return Status::Playing;
            }
            if (HeldIsTurned(*p) && turn_) {
                // one step a press; the next press waits out the puzzle's quarter second between steps
                if (now < waitUntil_) return Status::Playing;
                turn_(true);
                sink_(last_, true);
                phase_ = Phase::TurnRelease;
                return Status::Playing;
            }
            home_ = HomeOfHeld(*p);
            last_ = ToScreen((GameController::oldPointerPosition + home_) * 0.5f);
            sink_(last_, true);
            phase_ = Phase::Drag;
            return Status::Playing;
        case Phase::TurnRelease:
            turn_(false);
            sink_(last_, true);
            waitUntil_ = now + 0.3f;
            phase_ = Phase::TurnPress;
            return Status::Playing;
        case Phase::Drag:
            last_ = ToScreen(home_);
            sink_(last_, true);
            phase_ = Phase::Drop;
            return Status::Playing;
        case Phase::Drop:
            sink_(last_, true);  // one frame at rest over home before letting go
            phase_ = Phase::Release;
            return Status::Playing;
        case Phase::Release: {
            sink_(last_, false);
            waitUntil_ = now + kGlideTime;
            phase_ = Phase::Glide;
            return Status::Playing;
        }
        case Phase::PanMove:
            last_ = panTo_;
            sink_(last_, true);
            phase_ = Phase::PanRelease;
            return Status::Playing;
        case Phase::PanRelease:
            sink_(last_, false);
            waitUntil_ = now + kGlideTime;
            target_ = -1;
            phase_ = Phase::Glide;
            report_ = "moved the table";
            return Status::Playing;
        case Phase::Glide:
            if (now < waitUntil_) return Status::Playing;
            if (target_ >= 0 && !unreachable_.count(target_)) {
                ++placed_;
                misses_ = 0;  // only misses in a row mean the bot is stuck
                unreachable_.clear();
                report_ = "dropped it home; " + std::to_string(p->remainingPieces()) + " pieces left";
            }
            phase_ = Phase::Press;
            return Status::Playing;
    }
    return Status::Playing;
}

}  // namespace game
