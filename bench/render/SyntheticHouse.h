/*
 * Fills an engine with a fixed, repeatable scene and then animates it from a time value alone. The
 * constructor creates every object, sharing two generated meshes and a small set of materials
 * among the renderers, and keeps raw pointers to the camera and the moving transforms. Move writes
 * through those pointers, so the engine and its objects must outlive the house. No randomness is
 * involved, so runs can be compared.
 */
#pragma once
// A house-sized scene made up for the render benchmarks: 300 meshes of 200 triangles (60,000 in all) on 12
// materials, 8 lights (the sun and seven lamps), 3 skinned characters of 24 bones and a full HUD (40 images, 20
// labels, 8 buttons, a slider), with a perspective camera walking through it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace benchrender {

// A strip of `tris` triangles folded into a small lump, so each piece of furniture has its own shape.
inline std::shared_ptr<engine::Mesh> Lump(int tris, int bones = 0) {
    auto m = std::make_shared<engine::Mesh>();
    m->primitive = engine::PrimitiveType::Custom;
    m->name = bones ? "body" : "lump";
    // Two triangles per column, so an odd count loses one; tris must be at least 2, since the loop
    // divides by columns.
    const int columns = tris / 2;
    // Runs to columns inclusive: the last pair of vertices lies on the first but has u = 1, which
    // closes the ring without wrapping the texture back.
    for (int i = 0; i <= columns; ++i) {
        float a = static_cast<float>(i) / columns * 6.2832f;
        for (int k = 0; k < 2; ++k) {
            float y = bones ? k * 1.8f : k * 0.8f;
            m->vertices.push_back({std::cos(a) * 0.4f, y, std::sin(a) * 0.4f});
            m->uv.push_back({static_cast<float>(i) / columns, static_cast<float>(k)});
            if (bones) {
                engine::BoneWeight w;
                // Bones follow the column around the ring, not the height; with 24 bones, column
                // 23 blends bones 23 and 0. The weights sum to 1.
                w.boneIndex = {static_cast<uint16_t>(i % bones), static_cast<uint16_t>((i + 1) % bones), 0, 0};
                w.weight = {0.6f, 0.4f, 0, 0};
                m->boneWeights.push_back(w);
            }
        }
    }
    for (int i = 0; i < columns; ++i) {
        uint32_t b = static_cast<uint32_t>(i * 2);
        // Column 3 gives 6, 7, 8 and 8, 7, 9: the shared edge runs in opposite directions, so both
        // triangles face the same way.
        m->triangles.insert(m->triangles.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    m->RecalculateNormals();
    m->RecalculateTangents();
    m->RecalculateBounds();
    return m;
}

struct SyntheticHouse {
    engine::Camera* camera = nullptr;
    std::vector<engine::Transform*> movers;  // a few things that move every frame (doors, the characters)

    explicit SyntheticHouse(engine::Engine& e) {
        // Held until the constructor returns, so all the objects below are created inside it.
        engine::Engine::BuildScope scope(e);
        auto* cam = e.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::Skybox;
        camera->farClipPlane = 80;
        cam->transform().SetPosition({0, 1.6f, -12});

        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 12; ++i)
            materials.push_back(
                engine::Material::Create("m" + std::to_string(i), {0.4f + 0.05f * i, 0.7f - 0.03f * i, 0.5f, 1}));
        auto lump = Lump(200);
        for (int i = 0; i < 300; ++i) {
            auto* go = e.CreateObject("furniture");
            auto* mr = go->AddComponent<engine::MeshRenderer>();
            mr->mesh = lump;
            mr->SetMaterial(materials[static_cast<size_t>(i % 12)]);
            // Rows of 20, 1.5 apart: piece 47 is column 7 of row 2, at x = -4.5, z = 3. The
            // division i / 20 must stay an integer one.
            go->transform().SetPosition({static_cast<float>(i % 20) * 1.5f - 15, 0, static_cast<float>(i / 20) * 1.5f});
            // Picks pieces 0, 60, 120, 180 and 240.
            if (i % 60 == 0) movers.push_back(&go->transform());
        }
        auto* sun = e.CreateObject("Sun")->AddComponent<engine::Light>();
        sun->castsShadows = true;
        sun->transform().SetEulerAngles({50, -30, 0});
        for (int i = 0; i < 7; ++i) {
            auto* lamp = e.CreateObject("Lamp")->AddComponent<engine::Light>();
            // Odd lamps are spots, which gives three spots and four point lights.
            lamp->lightType = i % 2 ? engine::LightType::Spot : engine::LightType::Point;
            lamp->range = 6;
            lamp->intensity = 2;
            lamp->transform().SetPosition({static_cast<float>(i) * 4 - 12, 2.5f, static_cast<float>(i % 3) * 7});
            lamp->transform().SetEulerAngles({90, 0, 0});
        }
        // The 24 must match the bones created per character below, because the vertex weights
        // index into that list.
        auto body = Lump(1000, 24);
        for (int c = 0; c < 3; ++c) {
            auto* root = e.CreateObject("character");
            root->transform().SetPosition({static_cast<float>(c) * 3 - 3, 0, 2});
            auto* smr = root->AddComponent<engine::SkinnedMeshRenderer>();
            smr->mesh = body;
            smr->SetMaterial(materials[static_cast<size_t>(c)]);
            engine::Transform* parent = &root->transform();
            for (int b = 0; b < 24; ++b) {
                auto* bone = e.CreateObject("bone", parent);
                // Each bone hangs from the one before, so 24 steps of 0.075 reach the mesh's
                // height of 1.8.
                bone->transform().SetLocalPosition({0, 0.075f, 0});
                smr->bones.push_back(&bone->transform());
                parent = &bone->transform();
            }
            // Must come after the loop: the bones have to be listed and in place before their pose
            // is bound.
            smr->BindToCurrentPose();
            // Turning bone 12 carries bones 13 to 23 with it, so the upper half of the chain
            // bends.
            movers.push_back(smr->bones[12].get());
        }

        auto* canvasGo = e.CreateObject("Canvas");
        canvasGo->AddComponent<engine::RectTransform>()->Stretch();
        canvasGo->AddComponent<engine::Canvas>();
        for (int i = 0; i < 40; ++i) {
            auto* go = e.CreateObject("icon", &canvasGo->transform());
            auto* rt = go->AddComponent<engine::RectTransform>();
            rt->sizeDelta = {60, 60};
            rt->anchoredPosition = {static_cast<float>(i % 10) * 70 - 320, static_cast<float>(i / 10) * 70 + 100};
            go->AddComponent<engine::Image>()->color = {0.2f, 0.5f, 0.9f, 0.8f};
            // Icons 0 to 7 carry a button and a label, 8 to 19 only a label, and the rest just the
            // image.
            if (i < 8) go->AddComponent<engine::Button>();
            if (i < 20) {
                auto* label = e.CreateObject("label", &go->transform());
                label->AddComponent<engine::RectTransform>()->Stretch();
                label->AddComponent<engine::Text>()->text = "Task " + std::to_string(i);
            }
        }
        auto* slider = e.CreateObject("volume", &canvasGo->transform());
        slider->AddComponent<engine::RectTransform>()->sizeDelta = {300, 30};
        slider->AddComponent<engine::Slider>();
    }

    // One frame's worth of motion: the camera walks and turns, a door swings, the characters bend.
    void Move(float t) {
        // fmod sends the camera from z = -12 towards -2, then back to the start every 10 units of
        // t.
        camera->transform().SetPosition({std::sin(t) * 4, 1.6f, -12 + std::fmod(t, 10.0f)});
        camera->transform().SetEulerAngles({10, std::sin(t * 0.7f) * 30, 0});
        // Angles are set outright from t rather than added up, so the same t gives the same pose.
        for (auto* m : movers) m->SetLocalEulerAngles({std::sin(t) * 20, 0, 0});
    }
};

}  // namespace benchrender
