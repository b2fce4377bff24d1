// "MainScene": the story levels. Every level lives in the scene at once as a hidden root; the level manager shows
// the one being played. Objective texts, time limits and the chains of cutscene steps come from
// scenes/data/story_levels.json; the family home and what stands in it from scenes/data/house.json.
#include "scenes/MainScene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/io/app/Assets.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/AdShowingScript.h"
#include "game/services/OnEnableScript.h"
#include "game/story/ArrowNavigation.h"
#include "game/story/BabyLevelScript.h"
#include "game/story/CarKeyScript.h"
#include "game/story/Carrier.h"
#include "game/story/CarryItem.h"
#include "game/story/CheckPointScript.h"
#include "game/story/ClimbStairs.h"
#include "game/story/DirtScript.h"
#include "game/story/DoorOpener.h"
#include "game/story/FeetIKPlacementHandler.h"
#include "game/story/FridgeDoorOpen.h"
#include "game/story/GameManager.h"
#include "game/story/GroceryCollector.h"
#include "game/story/Interaction.h"
#include "game/story/InverseKinematics.h"
#include "game/story/ItemPickUp.h"
#include "game/story/LaundryContrainerScript.h"
#include "game/story/NavmeshPathDraw.h"
#include "game/story/PlayerPosScript.h"
#include "game/story/PlayerScript.h"
#include "game/story/TimeManager.h"
#include "game/story/Timer.h"
#include "game/story/TriggerScene.h"
#include "game/story/VaccumCleanerScript.h"
#include "game/story/WheelRotateScript.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "game/ui/ShadowQualitySetting.h"
#include "packages/character/OnScreenStick.h"
#include "packages/character/ThirdPersonCamera.h"
#include "packages/character/ThirdPersonController.h"
#include "packages/character/WallFade.h"
#include "packages/minimap/MinimapMarker.h"
#include "packages/minimap/MinimapView.h"
#include "packages/vehicle/CarDriver.h"
#include "packages/vehicle/VehicleEntry.h"
#include "scenes/CharacterModel.h"
#include "scenes/CutsceneReader.h"
#include "scenes/CutsceneStage.h"
#include "scenes/DataReader.h"
#include "scenes/FlowScenes.h"
#include "scenes/House.h"
#include "scenes/SceneData.h"
#include "scenes/StoryHud.h"
#include "scenes/StoryLevels.h"
#include "scenes/Wiring.h"
#include "scenes/ui/PanelTransition.h"
#include "scenes/ui/UiKit.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Json = nlohmann::json;

using Kind = StoryLevels::Kind;
using Action = StoryLevels::Action;

engine::Quaternion Yaw(float degrees) {
    return engine::Quaternion::Euler(0, degrees, 0);
}

// A model of the shipped set ("props/Rug") under `parent`, standing on the object's origin.
GameObject* Model(const std::string& model, engine::Transform& parent) {
    std::string why;
    auto* go =
        engine::ModelLoader::Spawn((engine::Assets::Folder() / "models" / (model + ".glb")).string(), &parent, &why);
    if (!go) {
        engine::Debug::LogError("models/" + model + ".glb: " + why);
        return nullptr;
    }
    go->transform().SetLocalPosition({});
    go->transform().SetLocalRotation(engine::Quaternion::identity());
    return go;
}

GameObject* Placed(const std::string& name, engine::Transform& parent, const StoryLevels::Place& at) {
    auto* go = GameObject::Create(name, &parent);
    go->transform().SetPosition(at.position);
    go->transform().SetRotation(Yaw(at.yaw));
    return go;
}

engine::BoxCollider* Volume(GameObject& go, Vector3 size, bool onFloor = true) {
    auto* box = go.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    box->center = {0, onFloor ? size.y * 0.5f : 0, 0};
    return box;
}

// A cutscene shot: a camera in front of and beside the mark, looking at the person standing there.
// A cutscene's camera; a shot set in a room next door fades the walls between it and `player` as the follow does.
GameObject* ShotOf(const std::string& name, engine::Transform& parent, Vector3 at, float yaw, Vector3 offset,
                   const std::vector<engine::MeshRenderer*>& walls,
                   const std::vector<engine::MeshRenderer*>& drawnWhole, GameObject* player) {
    auto* go = GameObject::Create(name, &parent);
    go->transform().SetPosition(at + Yaw(yaw) * offset);
    go->transform().LookAt(at + Vector3{0, 1.0f, 0});
    go->SetActive(false);  // before its camera exists, so that it never counts among the views
    auto* cam = go->AddComponent<engine::Camera>();
    cam->depth = 1;  // over the follow camera while it is shown
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    if (player && !walls.empty()) {
        auto* fade = go->AddComponent<packages::character::WallFade>();
        fade->target = &player->transform();
        fade->SetWalls(walls, drawnWhole);
    }
    return go;
}

// What the levels' steps are wired to: the player, the hands, the house's moving parts and the car.
struct LevelKit {
    engine::Ref<game::GameManager> gm;
    GameObject* player = nullptr;
    std::vector<engine::MeshRenderer*> walls;  // the house's walls a shot fades out of its way
    std::vector<engine::MeshRenderer*> drawnWhole;
    engine::Transform* handItems = nullptr;  // the items in the right hand ("PlayerItems")
    game::PlayerScript* playerScript = nullptr;
    GameObject* handMilk = nullptr;
    std::vector<std::pair<std::string, GameObject*>> hand;    // shared hand items by name
    std::vector<std::pair<std::string, GameObject*>> shared;  // props in every level
    std::vector<std::pair<std::string, game::DoorOpener*>> doors;
    // What the cutscenes' actions move; held by the actions long after the scene is built.
    struct Movers {
        engine::Ref<game::FridgeDoorOpen> fridge;
        engine::Ref<game::BabyLevelScript> baby;
        engine::Ref<packages::vehicle::VehicleEntry> entry;
        engine::Ref<game::TimeManager> timeManager;
        engine::Ref<GameObject> continueButton;
        void Act(Action a) const;
    };
    std::shared_ptr<Movers> movers = std::make_shared<Movers>();
    std::vector<engine::Ref<game::TriggerScene>> carSteps;
    std::optional<StoryLevels::Place> carDoor;      // where the player gets into the parked car
    std::vector<engine::Ref<GameObject>> carDoors;  // the ways to the car of the drives, out while on foot
    // Cutscenes are wired once every level stands, so that they can name what any level holds.
    struct PendingCutscene {
        game::TriggerScene* trigger;
        GameObject* level;
        const game::Timeline* timeline;
        std::string place;
    };
    std::vector<PendingCutscene> cutscenes;
    // Per level, what the milk bottle's pick-up brings out next.
    std::shared_ptr<std::vector<engine::Ref<GameObject>>> afterMilk =
        std::make_shared<std::vector<engine::Ref<GameObject>>>(game::GameManager::kLevelCount);

    static GameObject* Named(const std::vector<std::pair<std::string, GameObject*>>& list, const std::string& n) {
        for (auto& [name, go] : list)
            if (name == n) return go;
        return nullptr;
    }

    game::DoorOpener* Door(const std::string& name) const {
        for (auto& [n, d] : doors)
            if (n == name) return d;
        return nullptr;
    }
};

void LevelKit::Movers::Act(Action a) const {
    switch (a) {
        case Action::OpenFridge:
            if (auto* f = fridge.get()) f->doorOpenFunc();
            break;
        case Action::CloseFridge:
            if (auto* f = fridge.get()) f->opendoor = false;  // the fridge closes only when told to
            break;
        case Action::BabySick:
            if (auto* b = baby.get()) b->changeToSick();
            break;
        case Action::PauseFilm:
            // The film holds the game still until the player lets it run on.
            if (auto* t = timeManager.get()) t->timeStop();
            if (auto* c = continueButton.get()) c->SetActive(true);
            break;
        case Action::LeaveCar:
            if (auto* e = entry.get(); e && e->inside()) e->Exit();
            break;
    }
}

// One level's objects: its props, its own vacuum cleaner, and the chain of its objectives.
class LevelBuilder {
public:
    LevelBuilder(LevelKit& kit, const StoryLevels::Level& level, GameObject& root, int index)
        : kit_(kit), level_(level), root_(root), index_(index) {}

    void Build() {
        // The player starts at the level's mark, and the doors stand as the level wants them.
        auto* start = Placed("Start", root_.transform(), level_.start);
        start->AddComponent<game::PlayerPosScript>()->playerPos = start;
        auto* opener = root_.AddComponent<game::OnEnableScript>();
        std::vector<engine::Ref<game::DoorOpener>> open;
        for (auto& [name, door] : kit_.doors)
            if (std::find(level_.closedDoors.begin(), level_.closedDoors.end(), name) == level_.closedDoors.end())
                open.emplace_back(door);
        opener->onEnableUE.AddListener([open] {
            for (auto& d : open)
                if (auto* door = d.get(); door && !door->opendoor) {
                    // Folded right back along the wall: a leaf standing out at a right angle would catch whoever
                    // walks the path round the hinge's corner.
                    door->targetAngle = door->transform().localEulerAngles() + Vector3{0, 179, 0};
                    door->doorOpenFunc();
                }
        });

        for (const auto& p : level_.props) {
            auto* go = Placed(p.name, root_.transform(), p.at);
            Model(p.model, go->transform());
            if (p.hidden) go->SetActive(false);
            props_.emplace_back(p.name, go);
        }
        for (const auto& o : level_.objectives)
            for (const auto& h : o.hold)
                if (h == "Vacuum" && !vacuum_) MakeVacuum();

        std::vector<GameObject*> heads;
        std::vector<std::function<void(GameObject*)>> links;
        for (size_t k = 0; k < level_.objectives.size(); ++k) {
            const auto& o = level_.objectives[k];
            const std::string name = "Step" + std::to_string(k + 1);
            GameObject* head = nullptr;
            std::function<void(GameObject*)> link;
            switch (o.kind) {
                case Kind::Milk:
                    head = Milk(name, o, link);
                    break;
                case Kind::Vacuum:
                    head = Vacuum(name, o, link);
                    break;
                case Kind::Laundry:
                case Kind::Groceries:
                    head = Deliveries(name, o, link);
                    break;
                default:
                    head = Scene(name, o, link);
            }
            if (k > 0) head->SetActive(false);  // each step appears when the one before is done
            heads.push_back(head);
            links.push_back(std::move(link));
        }
        for (size_t k = 0; k + 1 < heads.size(); ++k) links[k](heads[k + 1]);
    }

private:
    GameObject* Find(const std::string& name) const {
        if (name == "Vacuum" && vacuum_) return vacuum_;
        if (auto* go = LevelKit::Named(props_, name)) return go;
        if (auto* go = LevelKit::Named(kit_.shared, name)) return go;
        return LevelKit::Named(kit_.hand, name);
    }
    std::vector<engine::Ref<GameObject>> All(const std::vector<std::string>& names) const {
        std::vector<engine::Ref<GameObject>> out;
        for (const auto& n : names)
            if (auto* go = Find(n)) out.emplace_back(go);
        return out;
    }

    // The level's own vacuum cleaner, out of sight in front of the player until a step hands it over. It counts
    // this level's dirt spots, and its box rides on the player's body into their volumes.
    void MakeVacuum() {
        auto* go = GameObject::Create("Vacuum" + std::to_string(index_ + 1), &kit_.player->transform());
        go->tag = "Vacuum";
        go->transform().SetLocalPosition({0, 0, 0.8f});
        go->transform().SetLocalRotation(Yaw(180));  // the handle towards the player
        Model("props/VacuumCleaner", go->transform());
        // Its box rides just in front of the player's middle, off the floor: a box out where the model's head is
        // would make the player a metre longer, dragging on the floor and catching on every chair.
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->center = {0, 0.5f, 0.55f};
        box->size = {0.3f, 0.3f, 0.3f};
        // Where the hands hold the handle (the model's grip, 0.95 m up and 0.48 m forward of its origin).
        GameObject::Create("GripRight", &go->transform())->transform().SetLocalPosition({-0.1f, 0.95f, 0.48f});
        GameObject::Create("GripLeft", &go->transform())->transform().SetLocalPosition({0.1f, 0.95f, 0.48f});
        vacuumScript_ = go->AddComponent<game::VaccumCleanerScript>();
        go->SetActive(false);
        vacuum_ = go;
    }

    // A trigger step: a volume (none for the car step, which the car's entry advances), a mark, a shot, and what the
    // scene shows, hides, puts into the hands and does.
    GameObject* Scene(const std::string& name, const StoryLevels::Objective& o,
                      std::function<void(GameObject*)>& link) {
        auto* go = Placed(name, root_.transform(), o.at);
        Volume(*go, o.size);
        go->AddComponent<packages::minimap::MinimapMarker>();
        auto* mark = Placed(name + "Mark", go->transform(), o.mark);
        auto* t = go->AddComponent<game::TriggerScene>();
        t->playerPos = mark;
        t->cineCamera = ShotOf(name + "Shot", go->transform(), o.mark.position, o.mark.yaw, {1.4f, 1.7f, 2.6f},
                               kit_.walls, kit_.drawnWhole, kit_.player);
        t->disableTime = o.length;
        t->animationParameter = o.flag;
        t->animPlay = !o.flag.empty();
        t->canbeKinematic = true;  // nothing pushes the player off the mark mid-scene
        SetSceneObjects(*t, o);
        SetHandTargets(*t, *go, name, o);
        SetSceneActions(*t, o);
        if (o.kind == Kind::Walk) PlayOnWalkingIn(*go, *t);
        if (o.kind == Kind::Car || o.kind == Kind::Drive) {
            // Neither is played from the hand button on foot: the car step is the car's entry's to advance, and a
            // drive's scene starts when the car, with the player at the wheel, rolls into its volume.
            t->SetEnabled(false);
            auto* check = go->AddComponent<game::CheckPointScript>();
            if (o.kind == Kind::Car)
                OfferTheCar(*check, *t);
            else
                PlayOnDrivingIn(*check, *t, *go, name);
        }
        if (o.cutscene)
            kit_.cutscenes.push_back({t, &root_, &*o.cutscene,
                                      "levels[" + std::to_string(index_) + "].objectives[" +
                                          std::to_string(std::stoi(name.substr(4)) - 1) + "].cutscene"});
        link = [t](GameObject* next) { t->nextObject = next; };
        return go;
    }

    // What the scene puts into the hands or takes out of them, and what it shows or hides (before, or only during,
    // the scene).
    void SetSceneObjects(game::TriggerScene& t, const StoryLevels::Objective& o) const {
        if (!o.hold.empty() || !o.drop.empty()) {
            t.handObject = All(o.hold.empty() ? o.drop : o.hold);
            t.handObjectBool = true;
            t.handObjectSetFalse = !o.drop.empty();
        }
        if (!o.show.empty()) t.SceneObject = All(o.show);
        if (!o.hide.empty()) {
            t.SceneObject = All(o.hide);
            t.SceneObjectEarlyDisable = true;
        }
        if (!o.during.empty()) {
            t.SceneObject = All(o.during);
            t.sceneObjectAvailable = true;
        }
    }

    // Where the hands reach to during the scene, as marks under the step.
    void SetHandTargets(game::TriggerScene& t, GameObject& go, const std::string& name,
                        const StoryLevels::Objective& o) const {
        if (o.ikRight) {
            t.IKObjectRight = Placed(name + "RightHand", go.transform(), *o.ikRight);
            t.rightHandBool = true;
            t.canikbeFalse = true;
        }
        if (o.ikLeft) {
            t.IKObjectLeft = Placed(name + "LeftHand", go.transform(), *o.ikLeft);
            t.leftHandBool = true;
            t.canikbeFalse = true;
        }
    }

    // What the scene does part way through: the house's moving parts and a door to swing.
    void SetSceneActions(game::TriggerScene& t, const StoryLevels::Objective& o) const {
        if (o.actions.empty() && o.toggleDoor.empty()) return;
        t.functionCall = true;
        t.callFunctionTime = o.actionTime;
        auto movers = kit_.movers;
        std::vector<Action> actions = o.actions;
        engine::Ref<game::DoorOpener> door(kit_.Door(o.toggleDoor));
        t.callFunction.AddListener([movers, actions, door] {
            for (auto a : actions) movers->Act(a);
            if (auto* d = door.get()) d->doorOpenFunc();
        });
    }

    // Walking in plays the scene; no button to press.
    static void PlayOnWalkingIn(GameObject& go, game::TriggerScene& t) {
        engine::Ref<game::TriggerScene> self(&t);
        go.AddComponent<game::CheckPointScript>()->UE.AddListener([self] {
            if (auto* s = self.get(); s && s->gameObject().activeSelf()) s->triggerFunc();
        });
    }

    // Beside the car with the key, the hand button gets the player in; the entry then moves the step on.
    void OfferTheCar(game::CheckPointScript& check, game::TriggerScene& t) {
        engine::Ref<game::TriggerScene> self(&t);
        engine::Ref<packages::vehicle::VehicleEntry> car(kit_.movers->entry);
        kit_.carSteps.emplace_back(&t);
        check.UE.AddListener([car, self] {
            auto* e = car.get();
            if (!e || e->inside() || !self || !self->gameObject().activeInHierarchy()) return;
            game::interaction::Offer(self.get(), [car] {
                if (auto* c = car.get()) c->TryEnter();
            });
        });
    }

    // A drive's scene plays when the car, with the player at the wheel, reaches the step's volume. On foot, the way
    // to a drive leads to the car first; its door gets the player in.
    void PlayOnDrivingIn(game::CheckPointScript& check, game::TriggerScene& t, GameObject& go,
                         const std::string& name) {
        engine::Ref<game::TriggerScene> self(&t);
        engine::Ref<packages::vehicle::VehicleEntry> car(kit_.movers->entry);
        if (kit_.carDoor) {
            auto* door = Placed(name + "CarDoor", go.transform(), *kit_.carDoor);
            Volume(*door, {2, 2, 3});
            auto* offer = door->AddComponent<game::CheckPointScript>();
            engine::Ref<GameObject> doorRef(door);
            offer->UE.AddListener([car, doorRef] {
                auto* e = car.get();
                if (!e || e->inside() || !doorRef || !doorRef->activeInHierarchy()) return;
                game::interaction::Offer(doorRef.get(), [car] {
                    if (auto* c = car.get()) c->TryEnter();
                });
            });
            door->AddComponent<packages::minimap::MinimapMarker>();
            kit_.carDoors.emplace_back(door);
        }
        check.UE.AddListener([car, self] {
            auto* e = car.get();
            if (auto* s = self.get(); e && e->inside() && s && s->gameObject().activeInHierarchy()) s->triggerFunc();
        });
    }

    // The milk bottle: the player picks it up and the bottle in the hand appears, which moves the chain on.
    GameObject* Milk(const std::string& name, const StoryLevels::Objective& o, std::function<void(GameObject*)>& link) {
        auto* go = Placed(name + "MilkBottle", root_.transform(), o.at);
        go->tag = "MilkBottle";
        Vector3 reach = o.size;
        reach.z = std::max(reach.z, 2.2f);  // from a shelf to where someone stands in front of it
        Volume(*go, reach, false);
        go->AddComponent<packages::minimap::MinimapMarker>();
        go->AddComponent<game::ItemPickUp>();
        Model("props/MilkBottle", go->transform());
        auto* afterMilk = kit_.afterMilk.get();
        const int level = index_;
        link = [afterMilk, level](GameObject* n) { (*afterMilk)[static_cast<size_t>(level)] = n; };
        return go;
    }

    // Dirt spots for the vacuum cleaner the level hands over earlier; each spot is cleaned from a mark behind it.
    GameObject* Vacuum(const std::string& name, const StoryLevels::Objective& o,
                       std::function<void(GameObject*)>& link) {
        auto* group = GameObject::Create(name + "Dirt", &root_.transform());
        vacuumScript_->DirtCounter = static_cast<int>(o.items.size());
        for (size_t i = 0; i < o.items.size(); ++i) {
            const auto& at = o.items[i].at;
            auto* spot = Placed("DirtSpot" + std::to_string(i + 1), group->transform(), at);
            spot->AddComponent<packages::minimap::MinimapMarker>();
            auto* dirtObj = GameObject::Create("Dirt", &spot->transform());
            Volume(*dirtObj, {1.4f, 1.2f, 1.4f});
            Model("props/DirtSpot", dirtObj->transform());
            auto* dirt = dirtObj->AddComponent<game::DirtScript>();
            // The vacuum runs 0.8 m in front of the player: stand that far back from the spot.
            StoryLevels::Place stand = at;
            stand.position = at.position - Yaw(at.yaw) * Vector3{0, 0, 0.8f};
            dirt->playerPosition = Placed("CleanMark", spot->transform(), stand);
            dirt->VCam = ShotOf("CleanShot", spot->transform(), at.position, at.yaw, {1.6f, 2.2f, -1.6f}, kit_.walls,
                                kit_.drawnWhole, kit_.player);
            dirt->duration = o.duration;
            dirt->vacuumScript = vacuumScript_;
        }
        auto* script = vacuumScript_;
        link = [script](GameObject* n) { script->nextTrigger = n; };
        return group;
    }

    // Things to carry one at a time to a place that shows each delivered kind in place.
    GameObject* Deliveries(const std::string& name, const StoryLevels::Objective& o,
                           std::function<void(GameObject*)>& link) {
        const bool laundry = o.kind == Kind::Laundry;
        auto* group = GameObject::Create(name + (laundry ? "Laundry" : "Deliveries"), &root_.transform());
        auto* place = Placed(laundry ? "LaundryContainer" : "GroceryPlace", group->transform(), o.at);
        Volume(*place, o.size);
        std::vector<std::string> kinds;
        for (const auto& it : o.items)
            if (std::find(kinds.begin(), kinds.end(), it.model) == kinds.end()) kinds.push_back(it.model);
        std::vector<engine::Ref<GameObject>> shown;
        for (size_t i = 0; i < kinds.size(); ++i) {
            // Side by side at the display place, 0.22 m apart.
            StoryLevels::Place at = o.display;
            const float across = (static_cast<float>(i) - (kinds.size() - 1) * 0.5f) * 0.22f;
            at.position = o.display.position + Yaw(o.display.yaw) * Vector3{across, 0, 0};
            auto* copy = Placed("Shown" + kinds[i], place->transform(), at);
            copy->tag = kinds[i];
            Model("props/" + kinds[i], copy->transform());
            copy->SetActive(false);
            shown.emplace_back(copy);
        }
        const int grocery = engine::LayerMask::NameToLayer("Grocery");
        std::vector<game::CarryItem*> items;
        for (size_t i = 0; i < o.items.size(); ++i) {
            const auto& it = o.items[i];
            auto* item = Placed(it.model + std::to_string(i + 1), group->transform(), it.at);
            item->tag = it.model;
            if (!laundry) item->layer = grocery;
            Volume(*item, {1.0f, 1.2f, 1.0f});
            item->AddComponent<packages::minimap::MinimapMarker>();
            item->AddComponent<game::ItemPickUp>();
            items.push_back(item->AddComponent<game::CarryItem>());
            Model("props/" + it.model, item->transform());
        }
        // Made after the items, so that while it shows it is the marker the path picks.
        auto* drop = GameObject::Create("DropMarker", &place->transform());
        drop->AddComponent<packages::minimap::MinimapMarker>();
        drop->SetActive(false);
        for (auto* c : items) c->dropMarker = drop;
        if (laundry) {
            auto* box = place->AddComponent<game::LaundryContrainerScript>();
            box->laundryContainerClothes = shown;
            link = [box](GameObject* n) { box->nextTrigger = n; };
        } else {
            auto* collector = place->AddComponent<game::GroceryCollector>();
            collector->groceries = shown;
            link = [collector](GameObject* n) { collector->nextTrigger = n; };
        }
        return group;
    }

    LevelKit& kit_;
    const StoryLevels::Level& level_;
    GameObject& root_;
    int index_;
    std::vector<std::pair<std::string, GameObject*>> props_;
    GameObject* vacuum_ = nullptr;
    game::VaccumCleanerScript* vacuumScript_ = nullptr;
};

engine::Button* UiButton(const std::string& name, engine::Transform& parent, const std::string& label, Vector2 anchor,
                         Vector2 position, Vector2 size, std::function<void()> onClick) {
    auto* button = UiKit().Button(name, parent, label, anchor, position, size);
    button->onClick.AddListener(std::move(onClick));
    return button;
}

GameObject* Panel(const std::string& name, engine::Transform& canvas, const std::string& title) {
    UiKit kit;
    auto* panel = kit.Box(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 420}, Palette::kSurface);
    panel->gameObject().AddComponent<PanelTransition>();
    UiKit::Label(name + "Title", panel->transform(), title, Palette::kHeading, {0.5f, 1}, {0.5f, 1}, {0, -60},
                 {600, 80});
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

// An ad-loading panel: showing it runs `show` (which puts the interstitial up) and hides the panel shortly after.
GameObject* AdLoadingPanel(const std::string& name, engine::Transform& canvas, std::function<void()> show) {
    auto* panel = UiKit().HandOverPanel(name, canvas, 0.5f, std::move(show));
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

// The card of a won level: the next level, the same again, or the menu.
GameObject* BuildWinPanel(engine::Transform& canvas, game::GameManager* gm) {
    auto* win = Panel("YouWinPanel", canvas, "Level complete!");
    UiButton("NextButton", win->transform(), "Next", {0.5f, 0}, {160, 80}, {200, 80},
             Call(gm, &game::GameManager::nextLevelFunc));
    UiButton("RestartButton", win->transform(), "Again", {0.5f, 0}, {-160, 80}, {200, 80},
             Call(gm, &game::GameManager::restartFunc));
    UiButton("MenuButton", win->transform(), "Menu", {0.5f, 0}, {0, 80}, {100, 80},
             Call(gm, &game::GameManager::mainMenuFunc));
    return win;
}

// The card of a countdown that ran out: again, or the menu.
GameObject* BuildLosePanel(engine::Transform& canvas, game::GameManager* gm) {
    auto* lose = Panel("YouLosePanel", canvas, "Time is up");
    UiButton("RestartButton", lose->transform(), "Again", {0.5f, 0}, {-120, 80}, {200, 80},
             Call(gm, &game::GameManager::restartFunc));
    UiButton("MenuButton", lose->transform(), "Menu", {0.5f, 0}, {120, 80}, {200, 80},
             Call(gm, &game::GameManager::mainMenuFunc));
    return lose;
}

struct PausePanel {
    GameObject* panel = nullptr;
    engine::Image* soundOnTick = nullptr;
    engine::Image* soundOffTick = nullptr;
};

// The pause card: resume, restart, the menu, the sound switched on or off, and the shadows setting.
PausePanel BuildPausePanel(engine::Transform& canvas, game::GameManager* gm) {
    auto* pause = Panel("PausePanel", canvas, "Paused");
    pause->GetComponent<engine::RectTransform>()->sizeDelta = {640, 520};  // room for the shadows' row
    UiButton("ResumeButton", pause->transform(), "Resume", {0.5f, 0.5f}, {0, 90}, {240, 70},
             Call(gm, &game::GameManager::resumeFunc));
    UiButton("RestartButton", pause->transform(), "Restart", {0.5f, 0}, {-160, 70}, {200, 70},
             Call(gm, &game::GameManager::restartFunc));
    UiButton("MenuButton", pause->transform(), "Menu", {0.5f, 0}, {160, 70}, {200, 70},
             Call(gm, &game::GameManager::mainMenuFunc));
    auto* soundOn = UiButton("SoundOnButton", pause->transform(), "Sound on", {0.5f, 0.5f}, {-120, 10}, {200, 60},
                             Call(gm, &game::GameManager::audioOnFunc));
    auto* soundOff = UiButton("SoundOffButton", pause->transform(), "Sound off", {0.5f, 0.5f}, {120, 10}, {200, 60},
                              Call(gm, &game::GameManager::audioOffFunc));
    auto* soundOnTick = UiKit::Fill("SoundOnTick", soundOn->transform(), {1, 1}, {1, 1}, {0, 0}, {30, 30});
    auto* soundOffTick = UiKit::Fill("SoundOffTick", soundOff->transform(), {1, 1}, {1, 1}, {0, 0}, {30, 30});
    // Shadows: the setting lives on the canvas, which is always there, so the stored choice applies as the
    // scene starts; the pause panel only shows it.
    auto* shadows = canvas.gameObject().AddComponent<game::ShadowQualitySetting>();
    UiKit::Label("ShadowsLabel", pause->transform(), "Shadows", Palette::kBody, {0.5f, 0.5f}, {0.5f, 0.5f}, {-225, -70},
                 {150, 60});
    const std::pair<const char*, void (game::ShadowQualitySetting::*)()> shadowChoices[] = {
        {"Off", &game::ShadowQualitySetting::SetOff},
        {"Low", &game::ShadowQualitySetting::SetLow},
        {"High", &game::ShadowQualitySetting::SetHigh}};
    engine::GameObject* shadowTicks[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto [label, choose] = shadowChoices[i];
        auto* button = UiButton(std::string("Shadows") + label + "Button", pause->transform(), label, {0.5f, 0.5f},
                                {-70.0f + 145.0f * static_cast<float>(i), -70}, {130, 60}, Call(shadows, choose));
        shadowTicks[i] =
            &UiKit::Fill(std::string("Shadows") + label + "Tick", button->transform(), {1, 1}, {1, 1}, {0, 0}, {30, 30})
                 ->gameObject();
    }
    shadows->offTick = shadowTicks[0];
    shadows->lowTick = shadowTicks[1];
    shadows->highTick = shadowTicks[2];
    return {pause, soundOnTick, soundOffTick};
}

// The level's tasks, read before level 0's countdown starts.
GameObject* BuildObjectivePanel(engine::Transform& canvas, game::Timer* timer) {
    auto* objective = Panel("ObjectivePanel", canvas, "Your tasks");
    engine::Ref<game::Timer> timerRef(timer);
    engine::Ref<GameObject> objectiveRef(objective);
    // Level 0 starts its countdown once the player has read the tasks.
    UiButton("StartButton", objective->transform(), "Start", {0.5f, 0}, {0, 80}, {240, 80}, [objectiveRef, timerRef] {
        if (auto* o = objectiveRef.get()) o->SetActive(false);
        if (auto* t = timerRef.get()) t->StartTimer();
    });
    return objective;
}

// The notice that no video is ready.
GameObject* BuildAdNotAvailablePanel(engine::Transform& canvas) {
    auto* notAvailable = Panel("AdNotAvailable", canvas, "No video right now");
    engine::Ref<GameObject> notAvailableRef(notAvailable);
    UiButton("OkButton", notAvailable->transform(), "OK", {0.5f, 0}, {0, 80}, {200, 80}, [notAvailableRef] {
        if (auto* o = notAvailableRef.get()) o->SetActive(false);
    });
    return notAvailable;
}

// The offer to show the way for a video, and the HUD's Path button that opens it.
GameObject* BuildPathOfferPanel(engine::Transform& canvas, game::GameManager* gm) {
    auto* rewardPanel = Panel("RewardPanel", canvas, "Show the way?");
    engine::Ref<GameObject> rewardPanelRef(rewardPanel);
    UiButton("WatchButton", rewardPanel->transform(), "Watch", {0.5f, 0}, {-120, 80}, {200, 80},
             Call(gm, &game::GameManager::watchRewardedVideoForNavigation));
    UiButton("CloseButton", rewardPanel->transform(), "Close", {0.5f, 0}, {120, 80}, {200, 80}, [rewardPanelRef] {
        if (auto* o = rewardPanelRef.get()) o->SetActive(false);
    });
    HudButton("ShowPathButton", canvas, "Path", UiKit::Icon::Path, {0, 1}, {80, -274}, {120, 100}, [rewardPanelRef] {
        if (auto* o = rewardPanelRef.get()) o->SetActive(true);
    });
    return rewardPanel;
}

// --- the steps of the scene's build, in the order they run: later steps reach what earlier ones made ---

// The player and what the later steps hang on it.
struct PlayerParts {
    GameObject* player = nullptr;
    engine::Animator* animator = nullptr;
    packages::character::ThirdPersonController* controller = nullptr;
    game::PlayerScript* script = nullptr;
    GameObject* items = nullptr;  // "PlayerItems", on the right hand
    GameObject* handMilk = nullptr;
    GameObject* handKey = nullptr;
    GameObject* handMedicine = nullptr;
};

// The body, its animation and IK, the movement and the outfit saved in the shop.
PlayerParts BuildPlayerBody() {
    PlayerParts p;
    const int playerLayer = engine::LayerMask::NameToLayer("Player");
    auto* player = p.player = GameObject::Create("Player");
    player->tag = "Player";
    player->layer = playerLayer;
    auto* body = player->AddComponent<engine::Rigidbody>();
    body->constraints = engine::RigidbodyConstraints::FreezeRotation;
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->center = {0, 0.9f, 0};
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    auto* animator = p.animator = player->AddComponent<engine::Animator>();
    engine::HumanoidRig::Build(*player);
    player->AddComponent<game::InverseKinematics>()->animator = animator;
    auto* feet = player->AddComponent<game::FeetIKPlacementHandler>();
    feet->anim = animator;
    feet->IKTerrain = engine::LayerMask::GetMask({"Default", "Ground"});
    feet->IKSpeed = 10;
    feet->pelvisAdjustmentSpeed = 10;
    p.controller = player->AddComponent<packages::character::ThirdPersonController>();
    p.script = player->AddComponent<game::PlayerScript>();
    p.script->anim = animator;
    AddDressedPlayerModel(*player);  // the outfit saved in the shop
    return p;
}

// The items the hand shows (hidden until picked up or handed over) and the carrying of one at a time.
void AddHandItems(PlayerParts& p) {
    // What the player holds rides on the right-hand bone, so it swings with the arm.
    auto* handBone =
        FindDescendant(p.player->transform(), engine::HumanoidRig::BoneName(engine::HumanBodyBones::RightHand));
    auto* items = p.items =
        GameObject::Create("PlayerItems", handBone ? &handBone->transform() : &p.player->transform());
    auto handItem = [items](const std::string& name, const std::string& model) {
        auto* go = GameObject::Create(name, &items->transform());
        go->transform().SetLocalPosition({0, -0.08f, 0.06f});
        Model(model, go->transform());
        go->SetActive(false);
        return go;
    };
    p.handMilk = handItem("HandMilk", "props/MilkBottle");
    p.handMilk->tag = "MilkBottle";
    p.handKey = handItem("HandKey", "props/CarKey");
    p.handKey->AddComponent<game::CarKeyScript>();
    p.handMedicine = handItem("HandMedicine", "props/Medicine");
    p.script->handObjects = {p.handMilk};
    auto* carrier = p.player->AddComponent<game::Carrier>();
    carrier->hand = &items->transform();
    carrier->anim = p.animator;
    carrier->ik = p.player->GetComponent<game::InverseKinematics>();
}

// Step climbing: a ray just above the floor that lifts the body while it meets a step.
void AddStepClimbing(GameObject& player) {
    auto* stepLower = GameObject::Create("StepRayLower", &player.transform());
    stepLower->transform().SetLocalPosition({0, 0.05f, 0.2f});
    auto* stepUpper = GameObject::Create("StepRayUpper", &player.transform());
    stepUpper->transform().SetLocalPosition({0, 0.3f, 0.2f});
    auto* climb = player.AddComponent<game::ClimbStairs>();
    climb->stepRayLower = stepLower;
    climb->stepRayUpper = stepUpper;
    climb->rayRange = 0.25f;
}

PlayerParts BuildPlayer() {
    PlayerParts p = BuildPlayerBody();
    AddHandItems(p);
    AddStepClimbing(*p.player);
    return p;
}

struct FollowCamera {
    GameObject* object = nullptr;  // "PlayerCamera"
    packages::character::ThirdPersonCamera* follow = nullptr;
};

// The camera behind the player, fading the walls in its way, and the player's eyes the door look-ahead uses.
FollowCamera BuildPlayerCamera(const PlayerParts& p, const BuiltHouse& house) {
    auto* cameraObj = GameObject::Create("PlayerCamera");
    cameraObj->tag = "MainCamera";  // the camera code asks for (screen rays, the minimap)
    auto* cam = cameraObj->AddComponent<engine::Camera>();
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    cam->nearClipPlane = 0.1f;  // close to a wall the near plane must not reach through it
    cameraObj->transform().SetPosition({0, 2.2f, -3.5f});
    auto* follow = cameraObj->AddComponent<packages::character::ThirdPersonCamera>();
    follow->target = &p.player->transform();
    follow->obstacleMask = engine::LayerMask::GetMask({"Default", "Ground"});
    // after the follow, so it looks from where the camera stands this frame
    auto* fade = cameraObj->AddComponent<packages::character::WallFade>();
    fade->target = &p.player->transform();
    fade->SetWalls(house.walls, house.drawnWhole);
    p.controller->cameraTransform = &cameraObj->transform();
    // The door look-ahead goes from the player's eyes along its facing: the follow camera keeps its own heading
    // (and may stand behind a wall), so a ray from it misses the door the player walks up to.
    auto* eyes = GameObject::Create("PlayerEyes", &p.player->transform());
    eyes->transform().SetLocalPosition({0, 1.6f, 0});
    p.script->Cam = eyes;
    p.script->detectLayer = engine::LayerMask::GetMask("Default");
    return {cameraObj, follow};
}

// the sun over the house, low enough that the walls throw shadows across the floor
void BuildSun() {
    auto* sun = GameObject::Create("Sun")->AddComponent<engine::Light>();
    sun->lightType = engine::LightType::Directional;
    sun->intensity = 0.75f;
    sun->color = {1.0f, 0.96f, 0.9f, 1};
    sun->castsShadows = true;
    sun->transform().SetEulerAngles({50, -30, 0});
}

// What the HUD hands to the manager's wiring.
struct Hud {
    game::Timer* timer = nullptr;
    engine::Text* cashText = nullptr;
    GameObject* taskText = nullptr;
    GameObject* controls = nullptr;  // "PlayerControls", the stick's area
    engine::Image* miniMap = nullptr;
    packages::minimap::MinimapView* mapView = nullptr;
    engine::Button* hand = nullptr;
    engine::Button* rewardButton = nullptr;
};

// The HUD's readings along the top: the countdown, the coins and the objective's text, on dark pills readable
// over any room.
void BuildHudReadings(engine::Transform& canvas, game::GameManager* gm, Hud& hud) {
    UiKit kit;
    kit.Box("TimerBack", canvas, {0.5f, 1}, {0.5f, 1}, {0, -UiKit::kBannerReserve - 40}, {200, 60}, Palette::kSurface,
            UiSprites::Box::Flat)
        ->raycastTarget = false;
    auto* timerText = UiKit::Label("TimerText", canvas, "00:00", 40, {0.5f, 1}, {0.5f, 1},
                                   {0, -UiKit::kBannerReserve - 40}, {240, 60});
    hud.timer = timerText->gameObject().AddComponent<game::Timer>();
    hud.timer->startAtRuntime = false;  // the level manager starts it
    hud.timer->onTimerEnd.AddListener(Call(gm, &game::GameManager::youLoseFunc));

    hud.cashText = kit.CoinBadge("Coins", canvas, {1, 1}, {-120, -UiKit::kBannerReserve - 40}, {200, 60});
    hud.taskText = UiKit::Element("TaskText", canvas, {0, 1}, {0, 1}, {330, -UiKit::kBannerReserve - 50}, {360, 80});
    auto* back = hud.taskText->AddComponent<engine::Image>();
    back->sprite = kit.sprites().box(UiSprites::Box::Flat);
    back->imageType = engine::ImageType::Sliced;
    back->color = Palette::kSurface;
    back->raycastTarget = false;
}

// The on-screen stick that moves the player; returns its area ("PlayerControls").
GameObject* BuildStick(engine::Transform& canvas, packages::character::ThirdPersonController* controller) {
    UiKit kit;
    auto* controls = UiKit::Element("PlayerControls", canvas, {0, 0}, {0, 0}, {160, 160}, {260, 260});
    // The stick is drawn round: a shaded disc with a light rim the knob stays inside, and a round knob.
    auto* stickBase = UiKit::Fill("Stick", controls->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200},
                                  {0.08f, 0.1f, 0.14f, 0.45f});
    stickBase->sprite = kit.sprites().round(UiSprites::Round::Disc);
    auto* rim =
        UiKit::Fill("StickRim", stickBase->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.96f, 0.97f, 1.0f, 0.55f});
    rim->sprite = kit.sprites().round(UiSprites::Round::Rim);
    rim->raycastTarget = false;
    auto* knob = UiKit::Fill("StickKnob", stickBase->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {96, 96},
                             {0.96f, 0.97f, 1.0f, 0.9f});
    knob->sprite = kit.sprites().round(UiSprites::Round::Disc);
    auto* stick = stickBase->gameObject().AddComponent<packages::character::OnScreenStick>();
    stick->controller = controller;
    stick->knob = knob->rectTransform();
    controller->onScreenStick = stick;
    return controls;
}

// The minimap in its corner: the floor plan from above with the player's arrow.
void BuildMinimap(engine::Transform& canvas, GameObject& player, const HouseLayout& layout, Hud& hud) {
    hud.miniMap = UiKit::Fill("MiniMap", canvas, {1, 1}, {1, 1}, {-130, -240}, {220, 220}, kHudPlate);
    auto* mapView = hud.mapView = hud.miniMap->gameObject().AddComponent<packages::minimap::MinimapView>();
    mapView->target = &player.transform();
    mapView->floors = MinimapFloorPlans(layout);
    if (!mapView->floors.empty()) {
        // the whole storey in view, north up; the player's arrow turns instead of the map
        const engine::Rect a = mapView->floors.front().area;
        mapView->followTarget = false;
        mapView->rotateWithTarget = false;
        mapView->centre = {a.x + a.width / 2, a.y + a.height / 2};
        mapView->range = std::max(a.width, a.height) / 2;
        mapView->mapRadius = 104;
    }
}

// The HUD: readings, the stick, the minimap and the buttons (hand, door, pause, the coin video).
Hud BuildHud(engine::Transform& canvas, game::GameManager* gm, const PlayerParts& p, const HouseLayout& layout) {
    Hud hud;
    BuildHudReadings(canvas, gm, hud);
    hud.controls = BuildStick(canvas, p.controller);
    BuildMinimap(canvas, *p.player, layout, hud);
    p.controller->playerControls = hud.controls;

    hud.hand = HudButton("HandIcon", canvas, "Use", UiKit::Icon::Hand, {1, 0}, {-140, 160}, {160, 160}, {});
    hud.hand->gameObject().SetActive(false);
    auto* door = HudButton("DoorIcon", canvas, "Door", UiKit::Icon::Door, {1, 0}, {-320, 160}, {160, 160},
                           [playerScript = engine::Ref<game::PlayerScript>(p.script)] {
                               if (auto* s = playerScript.get()) s->handFunction();
                           });
    door->gameObject().SetActive(false);
    p.script->doorIcon = &door->gameObject();

    HudButton("PauseButton", canvas, "Pause", UiKit::Icon::Pause, {0, 1}, {80, -162}, {120, 100},
              Call(gm, &game::GameManager::pauseFunc));
    hud.rewardButton = HudButton("AdRewardButton", canvas, "+500", UiKit::Icon::Coin, {1, 1}, {-310, -90}, {120, 100},
                                 Call(gm, &game::GameManager::watchRewardedVideo));
    return hud;
}

struct Panels {
    GameObject* win = nullptr;
    GameObject* lose = nullptr;
    PausePanel pause;
    GameObject* objective = nullptr;
    GameObject* notAvailable = nullptr;
    GameObject* rewardPanel = nullptr;
};

// The cards over the level, hidden until the manager shows one.
Panels BuildPanels(engine::Transform& canvas, game::GameManager* gm, game::Timer* timer) {
    Panels panels;
    panels.win = BuildWinPanel(canvas, gm);
    panels.lose = BuildLosePanel(canvas, gm);
    panels.pause = BuildPausePanel(canvas, gm);
    panels.objective = BuildObjectivePanel(canvas, timer);
    panels.notAvailable = BuildAdNotAvailablePanel(canvas);
    panels.rewardPanel = BuildPathOfferPanel(canvas, gm);
    return panels;
}

struct PathGuide {
    GameObject* object = nullptr;  // "NavigationPath"
    game::NavmeshPathDraw* draw = nullptr;
    game::ArrowNavigation* arrow = nullptr;
};

// The path to the next step, drawn from the player's feet, and the arrow over the player.
PathGuide BuildPathGuide(GameObject& player) {
    auto* pathObj = GameObject::Create("NavigationPath", &player.transform());
    auto* line = pathObj->AddComponent<engine::LineRenderer>();
    line->startWidth = line->endWidth = 0.22f;
    auto* pathDraw = pathObj->AddComponent<game::NavmeshPathDraw>();
    pathDraw->groundLayers = engine::LayerMask::GetMask("Ground");
    auto* arrow = MakeGuidanceArrow(pathObj->transform());
    return {pathObj, pathDraw, arrow};
}

struct FamilyCar {
    GameObject* car = nullptr;
    game::WheelRotateScript* wheels = nullptr;
    GameObject* seat = nullptr;  // "DriverSeat"
    packages::vehicle::VehicleEntry* entry = nullptr;
};

// The family car: the house's car model on a body that drives, its turning wheels and the driver's seat. The key
// lets the player in.
FamilyCar BuildFamilyCar(const HouseLayout& layout, const BuiltHouse& house, GameObject& player,
                         game::GameManager* gm) {
    auto* car = GameObject::Create("FamilyCar");
    car->transform().SetPosition(layout.car.position + Vector3{0, 0.6f, 0});
    car->transform().SetRotation(engine::Quaternion::Euler(0, layout.car.yaw, 0));
    auto* wheels = car->AddComponent<game::WheelRotateScript>();
    if (auto* model = house.carModel) {
        model->transform().SetParent(&car->transform(), false);
        model->transform().SetLocalPosition({0, -0.6f, 0});
        model->transform().SetLocalRotation(engine::Quaternion::identity());
        for (const char* w : {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"})
            if (auto* wheel = FindDescendant(model->transform(), w)) wheels->wheels.emplace_back(&wheel->transform());
    }
    wheels->SetEnabled(false);  // they turn while someone drives
    car->AddComponent<engine::BoxCollider>()->size = {1.8f, 1.2f, 4.2f};
    car->AddComponent<engine::Rigidbody>()->mass = 1200;
    car->AddComponent<packages::vehicle::CarDriver>();
    // The driver at the wheel: the player is out of the world while driving, so this part of the car stands in for
    // them in the volumes a drive reaches.
    auto* seat = GameObject::Create("DriverSeat", &car->transform());
    seat->tag = "Player";
    seat->transform().SetLocalPosition({-0.4f, 0.3f, 0.2f});
    seat->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    seat->SetActive(false);
    auto* entry = car->AddComponent<packages::vehicle::VehicleEntry>();
    entry->player = &player;
    // Out on the house's side of the car, where every level's way on lies: the driveway runs along the east fence.
    entry->exitOffset = {1.5f, 0, 0};
    entry->canEnter = [gmRef = engine::Ref<game::GameManager>(gm)] { return gmRef && gmRef->keyInHand; };
    entry->onEnter.AddListener(Call(gm, &game::GameManager::carFunc));
    entry->onExit.AddListener(Call(gm, &game::GameManager::carFuncOut));
    return {car, wheels, seat, entry};
}

// The kit's player, hands and car; the milk bottle's pick-up moves the played level's chain on.
LevelKit StartLevelKit(game::GameManager* gm, const PlayerParts& p, const BuiltHouse& house, const HouseLayout& layout,
                       packages::vehicle::VehicleEntry* entry) {
    LevelKit levelKit;
    levelKit.gm = gm;
    levelKit.player = p.player;
    levelKit.walls = house.walls;
    levelKit.drawnWhole = house.drawnWhole;
    levelKit.handItems = &p.items->transform();
    levelKit.playerScript = p.script;
    levelKit.handMilk = p.handMilk;
    levelKit.hand = {{"Milk", p.handMilk}, {"Key", p.handKey}, {"Medicine", p.handMedicine}};
    levelKit.movers->entry = entry;
    if (const auto* spot = layout.FindSpot("CarDoor"))
        levelKit.carDoor = StoryLevels::Place{spot->name, spot->position, spot->yaw};
    // The pick-up shows the bottle in the hand: that moves the played level's chain on, once.
    auto* milkShown = p.handMilk->AddComponent<game::OnEnableScript>();
    milkShown->onEnableUE.AddListener([gmRef = engine::Ref<game::GameManager>(gm), afterMilk = levelKit.afterMilk] {
        auto* g = gmRef.get();
        if (!g || g->currentLevel < 0 || g->currentLevel >= game::GameManager::kLevelCount) return;
        auto& next = (*afterMilk)[static_cast<size_t>(g->currentLevel)];
        if (auto* n = next.get()) n->SetActive(true);
        next = nullptr;
    });
    return levelKit;
}

// The house's moving parts the cutscenes work: the doors, the fridge's door and the baby's sick look.
void AddHouseMovers(LevelKit& levelKit, const BuiltHouse& house) {
    for (auto& [name, door] : house.doors)
        if (auto* d = door->GetComponent<game::DoorOpener>()) levelKit.doors.emplace_back(name, d);
    if (auto* door = house.fridgeDoor) {
        auto* fridge = door->AddComponent<game::FridgeDoorOpen>();
        fridge->targetAngle = {0, -110, 0};  // swings out about its hinge on the left
        levelKit.movers->fridge = fridge;
    }
    if (auto* baby = house.baby) {
        // The sick look is a second body in the baby's model; its material replaces the well one.
        auto* well = FindDescendant(baby->transform(), "Body");
        auto* sick = FindDescendant(baby->transform(), "Body_Sick");
        auto* look = baby->AddComponent<game::BabyLevelScript>();
        if (well) look->meshRender = well->GetComponent<engine::MeshRenderer>();
        if (sick) {
            if (auto* r = sick->GetComponent<engine::MeshRenderer>()) look->sickMaterials = {r->material()};
            sick->SetActive(false);
        }
        levelKit.movers->baby = look;
    }
}

// The film's Continue button, which lets the game time run on after a cutscene paused it.
void AddFilmContinueButton(LevelKit& levelKit, engine::Transform& canvas, game::GameManager* gm) {
    auto* film = UiButton("ContinueButton", canvas, "Continue", {0.5f, 0}, {0, 120}, {260, 90}, {});
    engine::Ref<GameObject> filmRef(&film->gameObject());
    film->onClick.AddListener([gmRef = engine::Ref<game::GameManager>(gm), filmRef] {
        if (auto* g = gmRef.get()) g->TimeMove();
        if (auto* f = filmRef.get()) f->SetActive(false);
    });
    film->gameObject().SetActive(false);
    levelKit.movers->continueButton = &film->gameObject();
}

// The props every level shares ("StoryProps").
void BuildSharedProps(LevelKit& levelKit, const StoryLevels& levels) {
    auto* sharedProps = GameObject::Create("StoryProps");
    for (const auto& p : levels.props) {
        auto* go = Placed(p.name, sharedProps->transform(), p.at);
        Model(p.model, go->transform());
        if (p.hidden) go->SetActive(false);
        levelKit.shared.emplace_back(p.name, go);
    }
}

// What the levels' steps are wired to, with the house's moving parts the levels use.
LevelKit BuildLevelKit(game::GameManager* gm, engine::Transform& canvas, const PlayerParts& p, const BuiltHouse& house,
                       const HouseLayout& layout, const StoryLevels& levels, packages::vehicle::VehicleEntry* entry) {
    auto* timeManager = GameObject::Create("TimeManager")->AddComponent<game::TimeManager>();
    LevelKit levelKit = StartLevelKit(gm, p, house, layout, entry);
    levelKit.movers->timeManager = timeManager;
    AddHouseMovers(levelKit, house);
    AddFilmContinueButton(levelKit, canvas, gm);
    BuildSharedProps(levelKit, levels);
    return levelKit;
}

// One level's objective texts under the task area; the first shows as the level starts.
void AddObjectiveTexts(game::GameManager& gm, const StoryLevels::Level& data, GameObject& textParent, int level) {
    auto* texts = gm.LevelTexts(level);
    for (size_t k = 0; k < data.objectives.size(); ++k) {
        auto* t = UiKit::Label("Objective" + std::to_string(k + 1), textParent.transform(), data.objectives[k].text, 30,
                               {0, 0}, {1, 1}, {0, 0}, {0, 0});
        t->alignment = engine::TextAnchor::MiddleLeft;
        t->gameObject().SetActive(k == 0);
        texts->push_back(&t->gameObject());
    }
}

// Every level as a hidden root under "Levels", with its texts, time limit and objects; returns "Levels".
GameObject* BuildLevels(const StoryLevels& levels, LevelKit& levelKit, game::GameManager& gm, GameObject& taskText) {
    auto* levelsRoot = GameObject::Create("Levels");
    auto* textsRoot = UiKit::Element("LevelTexts", taskText.transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    StyleObjectiveArea(taskText, *textsRoot);
    for (size_t L = 0; L < levels.levels.size(); ++L) {
        const StoryLevels::Level& data = levels.levels[L];
        const std::string n = std::to_string(L + 1);
        auto* root = GameObject::Create("Level" + n, &levelsRoot->transform());
        root->SetActive(false);
        auto* textParent =
            UiKit::Element("Level" + n + "Texts", textsRoot->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        textParent->SetActive(false);
        gm.levels.push_back(root);
        gm.textLevelParent.push_back(textParent);
        gm.timeLevels.push_back(data.timeLevels);
        AddObjectiveTexts(gm, data, *textParent, static_cast<int>(L));
        LevelBuilder(levelKit, data, *root, static_cast<int>(L)).Build();
    }
    return levelsRoot;
}

// Cutscenes are wired once every level stands, so that they can name what any level holds.
void WireCutscenes(const LevelKit& levelKit, engine::Transform& canvas, const BuiltHouse& house,
                   const HouseLayout& layout, GameObject* player, GameObject* cameraObj, std::string& error) {
    const CutsceneStage stage = CutsceneStage::Build(canvas);
    for (const auto& c : levelKit.cutscenes) {
        auto find = [&](const std::string& name) -> GameObject* {
            if (auto* go = CutsceneStage::FindUnder({c.level, house.root, player, cameraObj}, name)) return go;
            // A spot of the house stands in for an object where a hand reaches to (the baby's mouth): a mark is
            // made there in the level, once, and found by name from then on.
            const auto* spot = layout.FindSpot(name);
            if (!spot) return nullptr;
            return Placed(name, c.level->transform(), StoryLevels::Place{spot->name, spot->position, spot->yaw});
        };
        if (auto* director =
                stage.Wire(*c.trigger, *c.timeline, find, DataFileLabel(kStoryLevelsFile) + ": " + c.place, error))
            director->gameplayCamera = cameraObj->GetComponent<engine::Camera>();
        else {  // the step still plays, as a plain one of the cutscene's length
            engine::Debug::LogError("A story cutscene is left out: " + error);
            c.trigger->disableTime = c.timeline->length;
        }
    }
}

// Getting in moves a car step on (level 7's rule decides whether it counts); the driver's seat fills.
void WireCarEntry(const FamilyCar& car, const LevelKit& levelKit, game::GameManager* gm) {
    engine::Ref<game::GameManager> gmRef(gm);
    engine::Ref<GameObject> seatRef(car.seat);
    engine::Ref<game::WheelRotateScript> wheelsRef(car.wheels);
    auto carSteps = levelKit.carSteps;
    auto carDoors = levelKit.carDoors;
    car.entry->onEnter.AddListener([carSteps, carDoors, seatRef, wheelsRef, gmRef] {
        if (auto* s = seatRef.get()) s->SetActive(true);
        if (auto* w = wheelsRef.get()) w->SetEnabled(true);
        for (auto& d : carDoors)
            if (auto* go = d.get()) go->SetActive(false);
        for (auto& step : carSteps)
            if (auto* t = step.get(); t && t->gameObject().activeInHierarchy()) t->triggerFuncForCar();
        if (auto* g = gmRef.get()) g->findDestination();
    });
    car.entry->onExit.AddListener([carDoors, seatRef, wheelsRef, gmRef] {
        if (auto* s = seatRef.get()) s->SetActive(false);
        if (auto* w = wheelsRef.get()) w->SetEnabled(false);
        for (auto& d : carDoors)
            if (auto* go = d.get()) go->SetActive(true);
        if (auto* g = gmRef.get()) g->findDestination();
    });
}

// Level 0's panel lists the tasks before the countdown starts.
void ListFirstLevelTasks(GameObject& objectivePanel, const StoryLevels& levels) {
    const auto& first = levels.levels.front().objectives;
    for (size_t k = 0; k < first.size(); ++k)
        UiKit::Label("Task" + std::to_string(k + 1), objectivePanel.transform(),
                     std::to_string(k + 1) + ". " + first[k].text, 26, {0.5f, 1}, {0.5f, 1},
                     {0, -130 - 44.0f * static_cast<float>(k)}, {600, 40});
}

// Guidance (the path, the arrow, the minimap) and the car's button, kept up to date by the HUD on the manager.
void AddStoryHud(GameObject& gmObj, engine::Transform& canvas, game::GameManager* gm, const PathGuide& path,
                 const FamilyCar& car, const PlayerParts& p, const FollowCamera& camera, const Hud& hudParts) {
    auto* hud = gmObj.AddComponent<StoryHud>();
    auto* carButton = HudButton("CarIcon", canvas, "Drive", UiKit::Icon::Car, {1, 0}, {-500, 160}, {160, 160},
                                [hudRef = engine::Ref<StoryHud>(hud)] {
                                    if (auto* h = hudRef.get()) h->carButtonFunc();
                                });
    carButton->gameObject().SetActive(false);
    hud->manager = gm;
    hud->path = path.draw;
    hud->arrow = path.arrow;
    hud->car = car.entry;
    hud->carButton = &carButton->gameObject();
    hud->player = &p.player->transform();
    hud->camera = camera.follow;
    hud->minimap = hudParts.mapView;
}

// The manager's sounds, each named for its part in the level; its clip is a shipped sound
// (assets/sounds/<clip>.wav).
void AddManagerSounds(game::GameManager& gm, GameObject& gmObj) {
    auto sound = [&gmObj](const std::string& name, const std::string& clip, float length, bool loop) {
        auto* s = GameObject::Create(name, &gmObj.transform())->AddComponent<engine::AudioSource>();
        s->clip = engine::AudioClip::Create(clip, length);
        s->loop = loop;
        return s;
    };
    gm.TaskCompleteSound = sound("TaskCompleteSound", "task_done", 0.4f, false);
    gm.youWinSound = sound("YouWinSound", "win", 1.3f, false);
    gm.youLoseSound = sound("YouLoseSound", "lose", 1.4f, false);
    gm.bgSound = sound("BackgroundMusic", "story_music", 16.0f, true);
    gm.bgSound->playOnAwake = true;
    gm.cashCollectSound = sound("CashCollectSound", "coin", 0.5f, false);
}

// The manager's wiring: what it shows, hides and plays through a level, and the ad-loading panels it opens.
void WireManager(game::GameManager* gm, GameObject& gmObj, engine::Transform& canvas, const Hud& hud,
                 const Panels& panels, const PlayerParts& p, const PathGuide& path, const BuiltHouse& house,
                 GameObject& levelsRoot) {
    gm->timerScript = hud.timer;
    gm->Player = p.player;
    gm->handIcon = &hud.hand->gameObject();
    gm->playerControls = hud.controls;
    gm->miniMap = &hud.miniMap->gameObject();
    gm->TaskText = hud.taskText;
    gm->youWinPanel = panels.win;
    gm->youLosePanel = panels.lose;
    gm->ObjectivePanel = panels.objective;
    gm->pausePanel = panels.pause.panel;
    gm->playerItems = p.items;
    gm->adLoadingPanel = AdLoadingPanel("AdLoadingPanel", canvas, Call(gm, &game::GameManager::adshow));
    gm->adLoadingPanelForPause =
        AdLoadingPanel("AdLoadingPanelForPause", canvas, Call(gm, &game::GameManager::adShowForPause));
    gm->adLoadingPanelForNavigation =
        AdLoadingPanel("AdLoadingPanelForNavigation", canvas, Call(gm, &game::GameManager::adShowForNavigation));
    gm->adLoadingPanelForReward =
        AdLoadingPanel("AdLoadingPanelForReward", canvas, Call(gm, &game::GameManager::adShowForReward));
    gm->baby1 = house.baby ? house.baby : GameObject::Create("Baby1", &levelsRoot.transform());
    gm->baby2 = GameObject::Create("Baby2", &levelsRoot.transform());
    AddManagerSounds(*gm, gmObj);
    gm->rewardPanel = panels.rewardPanel;
    gm->cashText = hud.cashText;
    gm->navigationPath = path.object;
    gm->adRewardButton = &hud.rewardButton->gameObject();
    gm->adNotAvailable = panels.notAvailable;
    gm->navPathDraw = path.draw;
    gm->soundOnTick = &panels.pause.soundOnTick->gameObject();
    gm->soundOffTick = &panels.pause.soundOffTick->gameObject();
}

}  // namespace

void BuildMainScene() {
    std::string error;
    auto layout = HouseLayout::Read(error);
    std::optional<StoryLevels> levels;
    if (!layout) {
        engine::Debug::LogError("The family home cannot be built: " + error);
        return;
    }
    levels = StoryLevels::Read(*layout, error);
    if (!levels) {
        engine::Debug::LogError("The story levels cannot be built: " + error);
        return;
    }
    std::optional<BuiltHouse> house = BuildHouse(*layout, error);
    if (!house) {
        engine::Debug::LogError("The family home cannot be built: " + error);
        return;
    }
    EnsureSaveNotice();

    const PlayerParts player = BuildPlayer();
    const FollowCamera camera = BuildPlayerCamera(player, *house);
    BuildSun();

    auto& canvas = UiKit().Canvas("StoryCanvas")->transform();
    GameObject::Create("AdShowing")->AddComponent<game::AdShowingScript>();
    auto* gmObj = GameObject::Create("GameManager");
    auto* gm = gmObj->AddComponent<game::GameManager>();
    const Hud hud = BuildHud(canvas, gm, player, *layout);
    const Panels panels = BuildPanels(canvas, gm, hud.timer);

    const PathGuide path = BuildPathGuide(*player.player);
    const FamilyCar car = BuildFamilyCar(*layout, *house, *player.player, gm);
    LevelKit levelKit = BuildLevelKit(gm, canvas, player, *house, *layout, *levels, car.entry);
    auto* levelsRoot = BuildLevels(*levels, levelKit, *gm, *hud.taskText);
    WireCutscenes(levelKit, canvas, *house, *layout, player.player, camera.object, error);
    WireCarEntry(car, levelKit, gm);
    ListFirstLevelTasks(*panels.objective, *levels);

    AddStoryHud(*gmObj, canvas, gm, path, car, player, camera, hud);
    WireManager(gm, *gmObj, canvas, hud, panels, player, path, *house, *levelsRoot);
}

}  // namespace scenes
