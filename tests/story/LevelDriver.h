#pragma once
// Plays the objectives of the story level that "MainScene" shows, one at a time, through what a player does: standing
// in a volume and pressing the hand button, picking things up and carrying them, getting into the car and driving it
// into a volume. The player (or the car) is put in place rather than walked there; the walk itself is the bot's.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "game/story/Carrier.h"
#include "game/story/GameManager.h"
#include "packages/vehicle/VehicleEntry.h"
#include "scenes/StoryLevels.h"

namespace story_test {

struct LevelDriver {
    engine::Engine& engine;
    const scenes::StoryLevels::Level& level;
    int index;

    game::GameManager* gm() const { return game::GameManager::Instance(); }
    engine::GameObject* player() const { return gm()->Player.get(); }
    engine::GameObject* Root() const { return gm()->levels[static_cast<size_t>(index)].get(); }
    engine::GameObject* Step(size_t k, const std::string& suffix = "") const {
        auto* t = Root()->transform().Find("Step" + std::to_string(k + 1) + suffix);
        return t ? &t->gameObject() : nullptr;
    }
    bool HandShown() const { return gm()->handIcon->activeSelf(); }
    void Press() { gm()->handIcon->GetComponent<engine::Button>()->Click(); }

    void Put(engine::Vector3 at, float yaw) {
        player()->transform().SetPositionAndRotation(at + engine::Vector3{0, 0.05f, 0},
                                                     engine::Quaternion::Euler(0, yaw, 0));
        engine::Physics::world().SyncTransforms();
        engine.RunFor(0.15f);  // the physics world reports what the player stands in
    }
    packages::vehicle::VehicleEntry* Car() const {
        auto* car = engine::GameObject::Find("FamilyCar");
        return car ? car->GetComponent<packages::vehicle::VehicleEntry>() : nullptr;
    }

    std::string why{};  // the last refusal, for the failure message
    bool Why(const std::string& w) {
        why = w;
        return false;
    }
    // Does objective `k`; false (with the reason recorded) when the level refuses it.
    bool Do(size_t k, int leaveUndone = 0) {
        using Kind = scenes::StoryLevels::Kind;
        const auto& o = level.objectives[k];
        SCOPED_TRACE("objective " + std::to_string(k) + ": " + o.text);
        switch (o.kind) {
            case Kind::Cutscene:
            case Kind::Walk: {
                // A volume nearby may offer the button for an earlier step; that is not this step done.
                if (auto* s = Step(k); !s || !s->activeInHierarchy()) return Why("the step is not out yet");
                Put(o.at.position, o.at.yaw);
                if (o.kind == Kind::Cutscene) {
                    if (!HandShown()) return Why("no hand button in the step's volume");
                    Press();
                }
                engine.RunFor(o.length + 0.3f);
                // A scene that holds the game still waits for the player to let it run on.
                if (auto* go = engine::GameObject::Find("StoryCanvas/ContinueButton"); go && go->activeSelf()) {
                    go->GetComponent<engine::Button>()->Click();
                    engine.RunFor(o.length + 0.3f);
                }
                return true;
            }
            case Kind::Car: {
                Put(o.at.position, o.at.yaw);
                if (!HandShown()) return Why("no hand button beside the car");
                Press();
                engine.RunFor(0.1f);
                return Car()->inside() || Why("the car would not let the player in");
            }
            case Kind::Drive: {
                auto* entry = Car();
                if (!entry->inside()) {
                    Put(entry->transform().position() + entry->transform().right() * -1.5f, 0);
                    if (!entry->TryEnter()) return false;
                    engine.RunFor(0.1f);
                }
                auto& car = entry->transform();
                car.SetPositionAndRotation(o.at.position + engine::Vector3{0, 0.6f, 0},
                                           engine::Quaternion::Euler(0, o.at.yaw, 0));
                engine::Physics::world().SyncTransforms();
                engine.RunFor(o.length + 0.5f);  // rolling in starts the scene
                return true;
            }
            case Kind::Milk: {
                // In front of the bottle, on the floor below it.
                engine::Vector3 front =
                    o.at.position + engine::Quaternion::Euler(0, o.at.yaw, 0) * engine::Vector3{0, 0, 0.9f};
                front.y = o.at.position.y < 2.5f ? 0.0f : 3.0f;
                if (auto* s = Step(k, "MilkBottle"); !s || !s->activeInHierarchy()) return Why("the bottle is not out");
                Put(front, o.at.yaw + 180);
                if (!HandShown()) return false;
                Press();
                engine.RunFor(0.2f);
                return true;
            }
            case Kind::Vacuum: {
                auto* group = Step(k, "Dirt");
                const size_t todo = o.items.size() - static_cast<size_t>(leaveUndone);
                for (size_t i = 0; i < todo; ++i) {
                    const auto& at = o.items[i].at;
                    // The vacuum runs 0.8 m ahead of the player.
                    const engine::Vector3 stand =
                        at.position - engine::Quaternion::Euler(0, at.yaw, 0) * engine::Vector3{0, 0, 0.8f};
                    Put(stand, at.yaw);
                    if (!group || !group->activeInHierarchy() || !HandShown()) return false;
                    Press();
                    engine.RunFor(o.duration + 0.3f);
                }
                return true;
            }
            case Kind::Laundry:
            case Kind::Groceries: {
                auto* group = Step(k, o.kind == Kind::Laundry ? "Laundry" : "Deliveries");
                if (!group || !group->activeInHierarchy()) return false;
                const size_t todo = o.items.size() - static_cast<size_t>(leaveUndone);
                for (size_t i = 0; i < todo; ++i) {
                    Put(o.items[i].at.position, 0);
                    if (!HandShown()) return Why("nothing offered at item " + std::to_string(i));
                    Press();  // into the hand
                    engine.RunFor(0.1f);
                    Put(o.at.position, o.at.yaw);
                    if (!HandShown()) return Why("nothing offered at the place with item " + std::to_string(i));
                    Press();  // delivered
                    engine.RunFor(0.1f);
                }
                return true;
            }
        }
        return false;
    }

    // Plays every objective; false at the first one the level refuses.
    bool PlayAll() {
        for (size_t k = 0; k < level.objectives.size(); ++k)
            if (!Do(k)) {
                ADD_FAILURE() << "objective " << k << " (" << level.objectives[k].text << ") cannot be done: " << why;
                return false;
            }
        return true;
    }
};

}  // namespace story_test
