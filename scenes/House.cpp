#include "scenes/House.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/io/app/Assets.h"
#include "engine/io/model/Model.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/GameObject.h"
#include "game/story/Props.h"
#include "scenes/SceneData.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vector3;
using Json = nlohmann::json;

// Checked reads of the layout file; the first failure wins and names its place.
struct Reader {
    std::string error;

    bool Fail(const std::string& place, const std::string& expected) {
        if (error.empty()) error = DataFileLabel(kHouseFile) + ": " + place + ": expected " + expected;
        return false;
    }
    bool Number(const Json& j, const std::string& place, float& out) {
        if (!j.is_number() || !std::isfinite(j.get<double>())) return Fail(place, "a number");
        out = j.get<float>();
        return true;
    }
    bool Vec3(const Json& j, const std::string& place, Vector3& out) {
        if (!j.is_array() || j.size() != 3) return Fail(place, "three numbers [x, y, z]");
        return Number(j[0], place, out.x) && Number(j[1], place, out.y) && Number(j[2], place, out.z);
    }
    bool Vec2(const Json& j, const std::string& place, engine::Vector2& out) {
        if (!j.is_array() || j.size() != 2) return Fail(place, "two numbers [x, z]");
        return Number(j[0], place, out.x) && Number(j[1], place, out.y);
    }
    bool Text(const Json& j, const std::string& key, const std::string& place, std::string& out) {
        if (!j.is_object() || !j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
            return Fail(place + "." + key, "a non-empty text");
        out = j[key].get<std::string>();
        return true;
    }
    bool Placement(const Json& j, const std::string& place, HouseLayout::Placement& out) {
        if (!j.is_object()) return Fail(place, "an object");
        if (!Text(j, "model", place, out.model)) return false;
        if (out.model.find("..") != std::string::npos || out.model.front() == '/')
            return Fail(place + ".model", "a model name inside the assets folder");
        if (!j.contains("position") || !Vec3(j["position"], place + ".position", out.position)) return false;
        return !j.contains("yaw") || Number(j["yaw"], place + ".yaw", out.yaw);
    }
    bool List(const Json& root, const std::string& key, bool required) {
        if (!root.contains(key)) return required ? Fail(key, "a list") : true;
        return root[key].is_array() || Fail(key, "a list");
    }
};

// Every node of the model under `t` that draws a mesh.
void MeshNodes(engine::Transform& t, std::vector<engine::MeshRenderer*>& out) {
    if (auto* r = t.gameObject().GetComponent<engine::MeshRenderer>(); r && r->mesh) out.push_back(r);
    for (auto* c : t.children()) MeshNodes(*c, out);
}

bool IsGround(const std::string& name) {
    for (const char* part : {"Floor_", "Stairs", "Concrete", "Grass", "Paving"})
        if (name.find(part) != std::string::npos) return true;
    return false;
}

// A static collider that follows the drawn triangles exactly (walls, floors, stairs).
void AddMeshCollider(engine::MeshRenderer& r) {
    const auto& mesh = *r.mesh;
    std::vector<int> indices(mesh.triangles.begin(), mesh.triangles.end());
    r.gameObject().AddComponent<engine::MeshCollider>()->SetTriangles(mesh.vertices, std::move(indices));
}

// A box around what a node draws, for pieces that move or that the player only bumps into.
void AddBoxCollider(engine::MeshRenderer& r) {
    auto* box = r.gameObject().AddComponent<engine::BoxCollider>();
    box->center = r.mesh->bounds.center;
    box->size = r.mesh->bounds.extents * 2.0f;
}

GameObject* Place(const std::string& file, const HouseLayout::Placement& p, engine::Transform* parent,
                  std::string& error) {
    std::string why;
    auto* go = engine::ModelLoader::Spawn((engine::Assets::Folder() / "models" / file).string(), parent, &why);
    if (!go) {
        error = "models/" + file + ": " + why;
        return nullptr;
    }
    go->transform().SetPosition(p.position);
    go->transform().SetRotation(engine::Quaternion::Euler(0, p.yaw, 0));
    return go;
}

void AddLight(const std::string& name, engine::Transform& parent, engine::LightType type, Vector3 position,
              Vector3 euler, engine::Color color, float intensity, float range, bool shadows) {
    auto* go = GameObject::Create(name, &parent);
    go->transform().SetPosition(position);
    go->transform().SetRotation(engine::Quaternion::Euler(euler));
    auto* light = go->AddComponent<engine::Light>();
    light->lightType = type;
    light->color = color;
    light->intensity = intensity;
    light->range = range;
    light->castsShadows = shadows;
}

}  // namespace

std::optional<HouseLayout> HouseLayout::Read(std::string& error) {
    auto json = ReadDataFile(kHouseFile, error);
    if (!json) return std::nullopt;
    const Json& root = *json;
    Reader in;
    HouseLayout layout;
    auto done = [&]() -> std::optional<HouseLayout> {
        if (!in.error.empty()) {
            error = in.error;
            return std::nullopt;
        }
        return layout;
    };
    if (!root.is_object()) {
        in.Fail("the top level", "an object");
        return done();
    }
    if (!root.contains("house") || !in.Placement(root["house"], "house", layout.house)) {
        in.Fail("house", "the house model and where it stands");
        return done();
    }
    if (root.contains("sun")) {
        const Json& sun = root["sun"];
        if (!sun.is_object())
            in.Fail("sun", "an object");
        else {
            if (sun.contains("rotation")) in.Vec3(sun["rotation"], "sun.rotation", layout.sunRotation);
            if (sun.contains("intensity")) in.Number(sun["intensity"], "sun.intensity", layout.sunIntensity);
            if (sun.contains("color")) in.Vec3(sun["color"], "sun.color", layout.sunColor);
        }
    }
    if (in.List(root, "rooms", true)) {
        for (size_t i = 0; i < root["rooms"].size() && in.error.empty(); ++i) {
            const Json& j = root["rooms"][i];
            const std::string place = "rooms[" + std::to_string(i) + "]";
            Room room;
            if (!in.Text(j, "name", place, room.name)) break;
            if (!j.contains("storey") || !j["storey"].is_number_integer() || j["storey"].get<long long>() < 0 ||
                j["storey"].get<long long>() > 1) {
                in.Fail(place + ".storey", "0 (ground floor) or 1 (upper floor)");
                break;
            }
            room.storey = j["storey"].get<int>();
            if (!j.contains("min") || !in.Vec2(j["min"], place + ".min", room.min)) break;
            if (!j.contains("max") || !in.Vec2(j["max"], place + ".max", room.max)) break;
            if (!(room.max.x > room.min.x && room.max.y > room.min.y)) {
                in.Fail(place + ".max", "a corner beyond min on both axes");
                break;
            }
            if (j.contains("spot")) {
                engine::Vector2 spot;
                if (!in.Vec2(j["spot"], place + ".spot", spot)) break;
                if (spot.x < room.min.x || spot.x > room.max.x || spot.y < room.min.y || spot.y > room.max.y) {
                    in.Fail(place + ".spot", "a place inside the room");
                    break;
                }
                room.spot = spot;
            }
            layout.rooms.push_back(room);
        }
    }
    if (in.List(root, "doors", false) && root.contains("doors")) {
        for (size_t i = 0; i < root["doors"].size() && in.error.empty(); ++i) {
            const std::string place = "doors[" + std::to_string(i) + "]";
            Door door;
            if (!in.Text(root["doors"][i], "name", place, door.name)) break;
            if (root["doors"][i].contains("openAngle"))
                in.Number(root["doors"][i]["openAngle"], place + ".openAngle", door.openAngle);
            layout.doors.push_back(door);
        }
    }
    for (auto [key, list] : {std::pair{"props", &layout.props}, std::pair{"family", &layout.family}}) {
        if (!in.List(root, key, false) || !root.contains(key)) continue;
        for (size_t i = 0; i < root[key].size() && in.error.empty(); ++i) {
            Placement p;
            if (in.Placement(root[key][i], std::string(key) + "[" + std::to_string(i) + "]", p)) list->push_back(p);
        }
    }
    if (in.error.empty() && root.contains("car")) {
        layout.car.model = "Car";
        const Json& car = root["car"];
        if (!car.is_object() || !car.contains("position"))
            in.Fail("car", "an object with a position");
        else if (in.Vec3(car["position"], "car.position", layout.car.position) && car.contains("yaw"))
            in.Number(car["yaw"], "car.yaw", layout.car.yaw);
    }
    return done();
}

const HouseLayout::Room* HouseLayout::FindRoom(const std::string& name) const {
    for (const auto& r : rooms)
        if (r.name == name) return &r;
    return nullptr;
}

std::optional<BuiltHouse> BuildHouse(const HouseLayout& layout, std::string& error) {
    // Every model is read and checked before anything is placed, so a bad file leaves no half-built house.
    std::vector<std::string> files{layout.house.model};
    for (const auto& p : layout.props) files.push_back("props/" + p.model + ".glb");
    for (const auto& p : layout.family) files.push_back("characters/" + p.model + ".glb");
    if (!layout.car.model.empty()) files.push_back("props/Car.glb");
    std::shared_ptr<const engine::Model> houseModel;
    for (const auto& file : files) {
        auto loaded = engine::ModelLoader::Load((engine::Assets::Folder() / "models" / file).string());
        if (!loaded) {
            error = "models/" + file + ": " + loaded.error;
            return std::nullopt;
        }
        if (!houseModel) houseModel = loaded.model;
    }
    for (const auto& d : layout.doors) {
        bool found = false;
        for (const auto& n : houseModel->nodes) found = found || n.name == d.name;
        if (!found) {
            error = DataFileLabel(kHouseFile) + ": doors: the house has no door \"" + d.name + "\"";
            return std::nullopt;
        }
    }

    BuiltHouse built;
    auto* root = GameObject::Create("House");
    built.root = root;
    auto* house = Place(layout.house.model, layout.house, &root->transform(), error);
    const int ground = engine::LayerMask::NameToLayer("Ground");
    std::vector<engine::MeshRenderer*> nodes;
    if (house) MeshNodes(house->transform(), nodes);
    for (auto* r : nodes) {
        GameObject& go = r->gameObject();
        const auto door = std::find_if(layout.doors.begin(), layout.doors.end(),
                                       [&](const HouseLayout::Door& d) { return d.name == go.name; });
        if (door != layout.doors.end()) {
            go.tag = "Door";
            AddBoxCollider(*r);
            // A door swings: the walkable mesh runs through its doorway whether it is open or not.
            go.AddComponent<engine::NavMeshModifier>();
            go.AddComponent<game::DoorOpener>()->targetAngle = {0, door->openAngle, 0};
            continue;
        }
        if (IsGround(go.name)) go.layer = ground;
        AddMeshCollider(*r);
    }

    auto* furniture = GameObject::Create("Furniture", &root->transform());
    for (const auto& p : layout.props) {
        auto* go = Place("props/" + p.model + ".glb", p, &furniture->transform(), error);
        if (!go) continue;
        std::vector<engine::MeshRenderer*> parts;
        MeshNodes(go->transform(), parts);
        for (auto* r : parts) AddBoxCollider(*r);
    }
    auto* family = GameObject::Create("Family", &root->transform());
    for (const auto& p : layout.family) Place("characters/" + p.model + ".glb", p, &family->transform(), error);
    if (!layout.car.model.empty()) built.carModel = Place("props/Car.glb", layout.car, &root->transform(), error);

    // The sun through the windows, and a warm light under every room's ceiling.
    auto* lights = GameObject::Create("Lights", &root->transform());
    const auto& c = layout.sunColor;
    AddLight("Sun", lights->transform(), engine::LightType::Directional, {0, 20, 0}, layout.sunRotation,
             {c.x, c.y, c.z, 1}, layout.sunIntensity, 100, true);
    for (const auto& room : layout.rooms) {
        if (room.name == "Garden") continue;
        const float reach = std::max(room.max.x - room.min.x, room.max.y - room.min.y);
        AddLight(room.name + "Light", lights->transform(), engine::LightType::Point,
                 room.centre() + Vector3{0, 2.5f, 0}, {}, {1.0f, 0.9f, 0.75f, 1}, 0.8f, reach, false);
    }
    return built;
}

}  // namespace scenes
