#pragma once
// What one frame shows, as the engine hands it to a backend: views, the things each view draws in order, lights,
// and the UI's draw commands. A backend only consumes this; it never walks the scene. Pointers into the scene's
// meshes, materials and sprites stay valid until the end of the frame the description was built in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Mesh;
class Material;
class Sprite;
class Texture;
class GameObject;

// How much the sun's shadow costs: off, a small map with a light filter, or a large map with a wide one.
enum class ShadowQuality { Off, Low, High };

// One submesh of a mesh renderer with its material.
struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    uint32_t indexStart = 0, indexCount = 0;  // the submesh's run of the index list
    const Material* material = nullptr;
    Matrix4x4 world;                   // identity for a run of a static batch (its mesh is in world space)
    Bounds bounds;                     // world box, for culling and the shadow's reach
    const Matrix4x4* bones = nullptr;  // skinning palette (object space), or null for a rigid mesh
    int boneCount = 0;
    int layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    bool transparent = false;  // blended: drawn with the transparent items, sorted far to near
    float alpha = 1.0f;        // the renderer's own, multiplying its material's (a faded wall)
};

struct SpriteDraw {
    const Sprite* sprite = nullptr;
    Color color;
    Matrix4x4 world;
    bool flipX = false, flipY = false;
};

// A strip through world points that faces the camera.
struct LineDraw {
    uint32_t firstPoint = 0, pointCount = 0;  // into FrameDescription::linePoints (world space)
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor, endColor;
    const Material* material = nullptr;
    float textureScale = 1.0f;
};

struct ParticleDraw {
    Vector3 position;
    Color color;
    float size = 0.16f;
};

enum class LightKind { Directional, Point, Spot };

struct LightDraw {
    LightKind kind = LightKind::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;  // full cone, degrees
    float innerSpotAngle = 20.0f;
    float shadowStrength = 1.0f;
    Vector3 position;
    Vector3 direction{0, -1, 0};  // where the light shines (unit length)
    bool shadows = false;
    int layer = 0;
    int64_t id = 0;  // the light's own, for choices that must hold from frame to frame
};

// One entry of a view's blended list. A piece's shadow (a sprite display under a sprite display, behind it) is
// sorted with its piece as one item: it goes down right before its piece, or, for pieces lying side by side at
// one depth, before all of them.
struct TransparentItem {
    enum Kind : uint8_t { Sprite, Line, Particles, Mesh };
    Kind kind = Sprite;
    uint32_t index = 0;           // into the list of its kind (particles: first particle)
    uint32_t count = 1;           // particles: how many
    uint32_t under = UINT32_MAX;  // inside the render world: the shadow carried by this sprite
    int order = 0;                // sorting order, before depth
    float depth = 0;              // along the camera's +z; larger is farther
};

enum class ClearMode { Sky, SolidColor, DepthOnly, Nothing };

struct RenderView {
    Rect pixelRect;  // screen pixels, origin bottom-left
    Matrix4x4 view, projection, viewProjection;
    Vector3 position, forward;
    bool orthographic = false;
    float nearPlane = 0.3f, farPlane = 1000.0f;
    float depth = 0;
    ClearMode clear = ClearMode::SolidColor;
    Color background;
    int cullingMask = -1;
    // into meshes: in view, grouped by material and mesh, a static batch's runs in index order
    std::vector<uint32_t> opaque;
    std::vector<TransparentItem> transparent;  // far to near
};

struct FrameDescription {
    int screenWidth = 0, screenHeight = 0;
    uint64_t frame = 0;
    ShadowQuality shadowQuality = ShadowQuality::High;
    // linear light from the sky above and the ground below every surface
    Color ambientSky{0.3f, 0.33f, 0.38f, 1}, ambientGround{0.14f, 0.12f, 0.1f, 1};
    // the sky gradient's colours as they show on screen (the view's background colour is below the horizon)
    Color skyTop{0.36f, 0.55f, 0.85f, 1}, skyHorizon{0.78f, 0.85f, 0.92f, 1};

    std::vector<RenderView> views;  // in depth order
    std::vector<MeshDraw> meshes;
    std::vector<uint32_t> shadowCasters;  // into meshes, in the order the opaque lists follow
    std::vector<SpriteDraw> sprites;
    std::vector<LineDraw> lines;
    std::vector<Vector3> linePoints;
    std::vector<ParticleDraw> particles;
    std::vector<LightDraw> lights;  // the sun (first directional light) first

    UiDrawList ui;
};

}  // namespace engine
