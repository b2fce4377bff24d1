#include "scenes/House.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/StaticBatching.h"
#include "engine/io/app/Assets.h"
#include "engine/io/model/Model.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/GameObject.h"
#include "game/story/DoorOpener.h"
#include "scenes/DataReader.h"
#include "scenes/SceneData.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vector3;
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

// Nodes drawn whole by the model that stand between rooms or storeys: each of their solids may fade out of the
// camera's way on its own.
bool FadesForTheCamera(const std::string& name) {
    for (const char* part : {"Plaster", "Wallpaper", "_F1_Floor_", "_F2_Roof"})
        if (name.find(part) != std::string::npos) return true;
    return false;
}

// The model joins a storey's walls of one material into one node. This cuts such a node into its separate
// solids (pieces touching at a corner or an edge make one: a wall with its doorways and windows, a floor slab),
// each a child with a renderer of its own. With `keepWhole` the node goes on drawing them all in one and the
// pieces wait, switched off, for one of them to fade; otherwise the node stops drawing. Returns the pieces (the
// node itself when it holds one solid).
std::vector<engine::MeshRenderer*> SplitIntoSolids(engine::MeshRenderer& r, bool keepWhole) {
    const engine::Mesh& src = *r.mesh;
    const size_t n = src.vertices.size();
    // the file repeats a corner for each face it belongs to: corners within a millimetre are one
    std::vector<uint32_t> parent(n);
    for (uint32_t i = 0; i < n; ++i) parent[i] = i;
    auto find = [&](uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    auto join = [&](uint32_t a, uint32_t b) {
        a = find(a), b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    };
    std::map<std::array<long, 3>, uint32_t> corners;
    for (uint32_t i = 0; i < n; ++i) {
        const Vector3 p = src.vertices[i];
        const std::array<long, 3> key{std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
        if (auto [it, fresh] = corners.emplace(key, i); !fresh) join(i, it->second);
    }
    const auto& tris = src.triangles;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        if (tris[t] >= n || tris[t + 1] >= n || tris[t + 2] >= n) continue;
        join(tris[t], tris[t + 1]);
        join(tris[t], tris[t + 2]);
    }
    // solids in the order their first triangle comes in
    std::map<uint32_t, size_t> solidOf;
    std::vector<uint32_t> roots;
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        if (tris[t] < n && solidOf.emplace(find(tris[t]), roots.size()).second) roots.push_back(find(tris[t]));
    if (roots.size() < 2) return {&r};

    std::vector<engine::MeshRenderer*> pieces;
    std::vector<int64_t> remap(n);
    for (size_t k = 0; k < roots.size(); ++k) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = src.name + " " + std::to_string(k + 1);
        mesh->primitive = engine::PrimitiveType::Custom;
        std::fill(remap.begin(), remap.end(), -1);
        for (int sm = 0; sm < src.subMeshCount(); ++sm) {
            const engine::SubMesh part = src.subMesh(sm);
            engine::SubMesh out{static_cast<uint32_t>(mesh->triangles.size()), 0};
            const size_t end = std::min<size_t>(size_t{part.indexStart} + part.indexCount, tris.size());
            for (size_t t = part.indexStart; t + 3 <= end; t += 3) {
                if (tris[t] >= n || tris[t + 1] >= n || tris[t + 2] >= n || find(tris[t]) != roots[k]) continue;
                for (size_t c = 0; c < 3; ++c) {
                    const uint32_t v = tris[t + c];
                    if (remap[v] < 0) {
                        remap[v] = static_cast<int64_t>(mesh->vertices.size());
                        mesh->vertices.push_back(src.vertices[v]);
                        if (src.normals.size() == n) mesh->normals.push_back(src.normals[v]);
                        if (src.tangents.size() == n) mesh->tangents.push_back(src.tangents[v]);
                        if (src.uv.size() == n) mesh->uv.push_back(src.uv[v]);
                    }
                    mesh->triangles.push_back(static_cast<uint32_t>(remap[v]));
                }
            }
            out.indexCount = static_cast<uint32_t>(mesh->triangles.size()) - out.indexStart;
            mesh->subMeshes.push_back(out);
        }
        mesh->RecalculateBounds();
        mesh->Apply();
        auto* go = GameObject::Create(r.gameObject().name + "_" + std::to_string(k + 1), &r.transform());
        go->layer = r.gameObject().layer;
        auto* piece = go->AddComponent<engine::MeshRenderer>();
        piece->mesh = std::move(mesh);
        piece->materials = r.materials;
        piece->castShadows = r.castShadows;
        piece->receiveShadows = r.receiveShadows;
        piece->SetEnabled(!keepWhole);
        pieces.push_back(piece);
    }
    if (!keepWhole) {
        r.mesh = nullptr;
        r.SetEnabled(false);
    }
    return pieces;
}

// --- the steps of the home's build ---

// Every model is read and checked before anything is placed, so a bad file leaves no half-built house.
bool CheckModels(const HouseLayout& layout, std::string& error) {
    std::vector<std::string> files{layout.house.model};
    for (const auto& p : layout.props) files.push_back("props/" + p.model + ".glb");
    for (const auto& p : layout.family) files.push_back("characters/" + p.model + ".glb");
    if (!layout.car.model.empty()) files.push_back("props/Car.glb");
    std::shared_ptr<const engine::Model> houseModel;
    for (const auto& file : files) {
        auto loaded = engine::ModelLoader::Load((engine::Assets::Folder() / "models" / file).string());
        if (!loaded) {
            error = "models/" + file + ": " + loaded.error;
            return false;
        }
        if (!houseModel) houseModel = loaded.model;
    }
    for (const auto& d : layout.doors) {
        bool found = false;
        for (const auto& n : houseModel->nodes) found = found || n.name == d.name;
        if (!found) {
            error = DataFileLabel(kHouseFile) + ": doors: the house has no door \"" + d.name + "\"";
            return false;
        }
    }
    return true;
}

// A door of the house model: it swings, and a shut one between the camera and the player hides the player as a
// wall does.
void FitDoor(engine::MeshRenderer& r, const HouseLayout::Door& door, BuiltHouse& built) {
    GameObject& go = r.gameObject();
    go.tag = "Door";
    AddBoxCollider(r);
    // A door swings: the walkable mesh runs through its doorway whether it is open or not.
    go.AddComponent<engine::NavMeshModifier>();
    go.AddComponent<game::DoorOpener>()->targetAngle = {0, door.openAngle, 0};
    built.doors.emplace_back(go.name, &go);
    built.walls.push_back(&r);
    built.drawnWhole.push_back(nullptr);
}

// One drawn node of the house model: a door, a window's glass, a part that never fades, or walls and slabs that
// fade out of the camera's way.
void FitStoreyNode(engine::MeshRenderer& r, const HouseLayout& layout, int ground, BuiltHouse& built) {
    GameObject& go = r.gameObject();
    const auto door = std::find_if(layout.doors.begin(), layout.doors.end(),
                                   [&](const HouseLayout::Door& d) { return d.name == go.name; });
    if (door != layout.doors.end()) {
        FitDoor(r, *door, built);
        return;
    }
    if (IsGround(go.name)) go.layer = ground;
    if (go.name.find("Glass") != std::string::npos) {
        // The panes draw as one until the camera looks at the player through one of them: that one fades
        // with the walls around it, so the window does not show as a pane hanging in a faded wall.
        AddMeshCollider(r);
        const auto panes = SplitIntoSolids(r, true);
        for (auto* pane : panes) {
            built.walls.push_back(pane);
            built.drawnWhole.push_back(panes.size() > 1 ? &r : nullptr);
        }
        return;
    }
    if (!FadesForTheCamera(go.name)) {
        AddMeshCollider(r);
        return;
    }
    // Each piece is hit where it is drawn, so what a ray meets is what shows there. A storey's walls of one
    // material draw as one until one of them fades: the slabs and the roof rarely fade and draw as pieces.
    const bool wall = go.name.find("Plaster") != std::string::npos || go.name.find("Wallpaper") != std::string::npos;
    const auto pieces = SplitIntoSolids(r, wall);
    for (auto* piece : pieces) {
        AddMeshCollider(*piece);
        built.walls.push_back(piece);
        built.drawnWhole.push_back(wall && pieces.size() > 1 ? &r : nullptr);
    }
}

// The house model with its colliders, doors and fading walls; null (with `error` set) when it cannot be placed.
GameObject* BuildStoreys(const HouseLayout& layout, engine::Transform& root, BuiltHouse& built, std::string& error) {
    auto* house = Place(layout.house.model, layout.house, &root, error);
    const int ground = engine::LayerMask::NameToLayer("Ground");
    std::vector<engine::MeshRenderer*> nodes;
    if (house) MeshNodes(house->transform(), nodes);
    for (auto* r : nodes) FitStoreyNode(*r, layout, ground, built);
    return house;
}

// The furniture and props, each part with a box collider; the fridge's door is kept for the levels to open.
GameObject* BuildFurniture(const HouseLayout& layout, engine::Transform& root, BuiltHouse& built, std::string& error) {
    auto* furniture = GameObject::Create("Furniture", &root);
    for (const auto& p : layout.props) {
        auto* go = Place("props/" + p.model + ".glb", p, &furniture->transform(), error);
        if (!go) continue;
        std::vector<engine::MeshRenderer*> parts;
        MeshNodes(go->transform(), parts);
        for (auto* r : parts) AddBoxCollider(*r);
        if (p.model == "Fridge" && !built.fridgeDoor) built.fridgeDoor = FindDescendant(go->transform(), "FridgeDoor");
    }
    return furniture;
}

// The storeys and the furniture stand still: drawn from a few shared meshes, one for each material.
void BatchWhatStandsStill(GameObject* house, GameObject& furniture) {
    // Walls waiting to draw on their own stay out: between the storeys' runs they would break them apart.
    if (house) {
        auto drawn = house->GetComponentsInChildren<engine::MeshRenderer>(true);
        std::erase_if(drawn, [](const engine::MeshRenderer* r) { return !r->enabled(); });
        engine::StaticBatching::Combine(drawn);
    }
    engine::StaticBatching::Combine(furniture);
}

void BuildFamily(const HouseLayout& layout, engine::Transform& root, BuiltHouse& built, std::string& error) {
    auto* family = GameObject::Create("Family", &root);
    for (const auto& p : layout.family) {
        auto* go = Place("characters/" + p.model + ".glb", p, &family->transform(), error);
        if (go && p.model == "Baby") built.baby = go;
    }
}

// The sun through the windows, and a warm light under every room's ceiling.
void BuildLights(const HouseLayout& layout, engine::Transform& root) {
    auto* lights = GameObject::Create("Lights", &root);
    const auto& c = layout.sunColor;
    AddLight("Sun", lights->transform(), engine::LightType::Directional, {0, 20, 0}, layout.sunRotation,
             {c.x, c.y, c.z, 1}, layout.sunIntensity, 100, true);
    for (const auto& room : layout.rooms) {
        if (room.name == "Garden") continue;
        const float reach = std::max(room.max.x - room.min.x, room.max.y - room.min.y);
        AddLight(room.name + "Light", lights->transform(), engine::LightType::Point,
                 room.centre() + Vector3{0, 2.5f, 0}, {}, {1.0f, 0.9f, 0.75f, 1}, 0.8f, reach, false);
    }
}

}  // namespace

std::optional<HouseLayout> HouseLayout::Read(std::string& error) {
    auto json = ReadDataFile(kHouseFile, error);
    if (!json) return std::nullopt;
    DataReader in(kHouseFile);
    HouseLayout layout;
    const DataNode root = in.Root(*json);
    auto placement = [&in](const DataNode& n, Placement& out) {
        if (!in.Object(n) || !in.Text(in.Field(n, "model"), out.model)) return false;
        if (out.model.find("..") != std::string::npos || out.model.front() == '/')
            return in.Fail(in.Field(n, "model"), "a model name inside the assets folder");
        if (!in.Vec3(in.Field(n, "position"), out.position)) return false;
        const DataNode yaw = in.Field(n, "yaw");
        return !yaw || in.Number(yaw, out.yaw, -360, 360, "an angle in degrees from -360 to 360");
    };
    if (in.Object(root)) {
        const DataNode house = in.Field(root, "house");
        if (!house) in.Fail(house, "the house model and where it stands");
        placement(house, layout.house);
    }
    if (const DataNode sun = in.Field(root, "sun"); sun && in.Object(sun)) {
        if (auto n = in.Field(sun, "rotation")) in.Vec3(n, layout.sunRotation);
        if (auto n = in.Field(sun, "intensity")) in.Number(n, layout.sunIntensity, 0, 100);
        if (auto n = in.Field(sun, "color")) in.Vec3(n, layout.sunColor);
    }
    const DataNode rooms = in.Field(root, "rooms");
    size_t count = 0;
    in.List(rooms, count, 1);
    for (size_t i = 0; i < count && in.ok(); ++i) {
        const DataNode j = in.Item(rooms, i);
        Room room;
        if (!in.Object(j) || !in.Text(in.Field(j, "name"), room.name)) break;
        if (!in.Integer(in.Field(j, "storey"), room.storey, 0, 1, "0 (ground floor) or 1 (upper floor)")) break;
        if (!in.Vec2(in.Field(j, "min"), room.min) || !in.Vec2(in.Field(j, "max"), room.max)) break;
        if (!(room.max.x > room.min.x && room.max.y > room.min.y)) {
            in.Fail(in.Field(j, "max"), "a corner beyond min on both axes");
            break;
        }
        if (const DataNode n = in.Field(j, "spot")) {
            engine::Vector2 spot;
            if (!in.Vec2(n, spot)) break;
            if (spot.x < room.min.x || spot.x > room.max.x || spot.y < room.min.y || spot.y > room.max.y) {
                in.Fail(n, "a place inside the room");
                break;
            }
            room.spot = spot;
        }
        layout.rooms.push_back(room);
    }
    if (const DataNode doors = in.Field(root, "doors"); doors && in.List(doors, count)) {
        for (size_t i = 0; i < count && in.ok(); ++i) {
            const DataNode j = in.Item(doors, i);
            Door door;
            if (!in.Object(j) || !in.Text(in.Field(j, "name"), door.name)) break;
            if (auto n = in.Field(j, "openAngle")) in.Number(n, door.openAngle, -180, 180);
            layout.doors.push_back(door);
        }
    }
    for (auto [key, list] : {std::pair{"props", &layout.props}, std::pair{"family", &layout.family}}) {
        const DataNode n = in.Field(root, key);
        if (!n || !in.List(n, count)) continue;
        for (size_t i = 0; i < count && in.ok(); ++i) {
            Placement p;
            if (placement(in.Item(n, i), p)) list->push_back(p);
        }
    }
    if (const DataNode car = in.Field(root, "car")) {
        layout.car.model = "Car";
        if (in.Object(car, "an object with a position")) {
            in.Vec3(in.Field(car, "position"), layout.car.position);
            if (auto n = in.Field(car, "yaw"))
                in.Number(n, layout.car.yaw, -360, 360, "an angle in degrees from -360 to 360");
        }
    }
    if (const DataNode spots = in.Field(root, "spots"); spots && in.List(spots, count)) {
        for (size_t i = 0; i < count && in.ok(); ++i) {
            const DataNode j = in.Item(spots, i);
            Spot spot;
            if (!in.Object(j) || !in.Text(in.Field(j, "name"), spot.name)) break;
            if (layout.FindSpot(spot.name)) {
                in.Fail(in.Field(j, "name"), "a name no other spot has");
                break;
            }
            in.Vec3(in.Field(j, "position"), spot.position);
            if (auto n = in.Field(j, "yaw")) in.Number(n, spot.yaw, -360, 360, "an angle in degrees from -360 to 360");
            layout.spots.push_back(spot);
        }
    }
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return layout;
}

const HouseLayout::Room* HouseLayout::FindRoom(const std::string& name) const {
    for (const auto& r : rooms)
        if (r.name == name) return &r;
    return nullptr;
}

engine::GameObject* FindDescendant(engine::Transform& root, const std::string& name) {
    if (root.gameObject().name == name) return &root.gameObject();
    for (auto* c : root.children())
        if (auto* found = FindDescendant(*c, name)) return found;
    return nullptr;
}

const HouseLayout::Spot* HouseLayout::FindSpot(const std::string& name) const {
    for (const auto& s : spots)
        if (s.name == name) return &s;
    return nullptr;
}

std::optional<BuiltHouse> BuildHouse(const HouseLayout& layout, std::string& error) {
    if (!CheckModels(layout, error)) return std::nullopt;
    BuiltHouse built;
    auto* root = GameObject::Create("House");
    built.root = root;
    auto* house = BuildStoreys(layout, root->transform(), built, error);
    auto* furniture = BuildFurniture(layout, root->transform(), built, error);
    BatchWhatStandsStill(house, *furniture);
    BuildFamily(layout, root->transform(), built, error);
    if (!layout.car.model.empty()) built.carModel = Place("props/Car.glb", layout.car, &root->transform(), error);
    BuildLights(layout, root->transform());
    return built;
}

}  // namespace scenes
