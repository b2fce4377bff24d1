#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "backends/sdl/TextureAtlas.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/Texture.h"
#include "engine/render/LightSelection.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"

namespace engine {
class Canvas;
class Sprite;
class Camera;
class Image;
class SpriteRenderer;
class LineRenderer;
class ParticleSystem;
class MeshRenderer;
}  // namespace engine

namespace backends::sdl {

class TextRenderer;

// Draws the engine's frame description into the window's back buffer: each view in turn (meshes lit and opaque
// first, then the blended items in the order given), then the UI's commands, then the overlay (the ad card).
// It knows the description's items, not the scene's components or widgets.
class GlRenderer : public engine::Renderer {
public:
    GlRenderer(engine::Engine& engine, TextRenderer& text, bool gles);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Shaders, buffers and the small built-in textures. False, with the reason, when the driver refuses them.
    bool Init(std::string& error);
    void Shutdown();

    void Render(const engine::FrameDescription& frame) override;
    // The whole picture of the current state, built and drawn into the back buffer (screenshots).
    void Draw();
    // The back buffer as a texture (row 0 at the bottom, as textures keep it), opaque.
    std::shared_ptr<engine::Texture> ReadPixels();

    // Opaque meshes go down as depth first and are lit in a second pass where they are the nearest surface: every
    // pixel is lit once, at the cost of drawing the opaque meshes twice (a win wherever shading is the cost).
    bool depthPrepass = true;
    // Surfaces seen at a slant read their textures along the slant, where the driver offers it. Set before Init;
    // a software rasteriser pays as much for it as for the lighting of the pixel, so it gets trilinear mipmaps.
    bool anisotropicFiltering = true;

    // Drawn over the UI each frame (the ad card and banners).
    std::function<void(GlRenderer&)> overlay;

    // --- screen-space drawing for the overlay: engine screen pixels, origin bottom-left ---
    void FillRect(engine::Rect r, engine::Color c);
    void FillDisc(engine::Rect r, engine::Color c);
    void DrawLabel(const std::string& text, engine::Rect r, float pixelSize, engine::Color c,
                   engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter);

    struct Stats {
        int drawCalls = 0;
        int sprites = 0;
        int meshes = 0;  // mesh draws of the description drawn (several may share a call)
        int uiElements = 0;
        // Real time of the whole Draw, and the part of it spent handing work to GL (uploads, buffers, draws);
        // the rest is building the draw lists.
        double drawSeconds = 0;
        double glSeconds = 0;
    };
    const Stats& lastFrame() const { return stats_; }

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct GlMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct GlTexture {
        std::weak_ptr<engine::Texture> source;
        unsigned id = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        bool mipmapped = false;
    };
    struct CustomMesh {
        std::weak_ptr<const engine::Mesh> source;
        GlMesh gl;
        uint64_t hash = 0;
        uint64_t lastUsed = 0;
    };

    void DrawView(const engine::FrameDescription& f, const engine::RenderView& view);
    void DrawMeshes(const engine::FrameDescription& f, const engine::RenderView& view);
    void DrawTransparent(const engine::FrameDescription& f, const engine::RenderView& view);
    // depthViewProj: the depth pass's camera (the sun's for the shadow map, the view's own for the depth prepass)
    void UseMeshProgram(const engine::FrameDescription& f, const engine::RenderView& view, bool depthOnly,
                        const engine::Matrix4x4* depthViewProj = nullptr);
    void SetMaterial(const engine::Material* material, float alpha = 1.0f);
    // The lights a box takes besides the sun (which every draw takes through its own uniforms).
    engine::LightSelection::Chosen LightsFor(const engine::FrameDescription& f, const engine::Bounds& box) const;
    // Neighbouring pieces of one static batch with one material, taking eight lights at most between them: one
    // call. `pieces` draws of the list from `draw` on.
    struct Run {
        uint32_t draw = 0, count = 0, pieces = 1;
        engine::LightSelection::Chosen lights;
        engine::Bounds box;
        float distance = 0;
    };
    size_t GatherRun(const engine::FrameDescription& f, const std::vector<uint32_t>& list, size_t i, bool lit,
                     Run& run) const;
    // Draws a list of mesh draws in runs; near to far from `eye` when given.
    void DrawRuns(const engine::FrameDescription& f, const std::vector<uint32_t>& list, bool lit,
                  const engine::Vector3* eye);
    void DrawMesh(const engine::FrameDescription& f, const engine::MeshDraw& d, uint32_t indexStart,
                  uint32_t indexCount, const engine::LightSelection::Chosen& lights);
    void PrepareLights(const engine::FrameDescription& f);
    void DrawShadowMap(const engine::FrameDescription& f);
    void DrawSky(const engine::FrameDescription& f, const engine::RenderView& view);
    void DrawUi(const engine::FrameDescription& f);
    void DrawText(const engine::TextRun& text);
    void SetClip(std::optional<engine::Rect> clip);

    void BeginBatch(const engine::Matrix4x4& matrix);
    void Push(unsigned texture, const Vertex* v, size_t n);
    void PushQuad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    void ScreenQuad(unsigned texture, engine::Rect r, engine::Rect uv, engine::Color c);
    void Flush();

    unsigned TextureFor(const std::shared_ptr<engine::Texture>& texture, bool mipmapped = false);
    // The GL texture of a sprite and where its rectangle lies in it (an atlas page for small pictures).
    unsigned SpriteTexture(const engine::Sprite& sprite, engine::Rect& uv);
    const GlMesh* MeshFor(const std::shared_ptr<const engine::Mesh>& mesh);
    void Sweep();
    unsigned MakeTexture(int w, int h, const void* rgba, bool linear);

    engine::Engine& engine_;
    TextRenderer& text_;
    bool gles_;
    bool ready_ = false;
    bool reportedGlError_ = false;
    // The mesh programs: one build for each set of features a draw needs (a cut-out, skinning, which maps its
    // material has, the shadow's filter, depth only), made when first needed. The lit builds and the depth builds
    // share their vertex shader and uniform names.
    static constexpr uint32_t kCutout = 1, kSkinned = 2, kBaseMap = 4, kNormalMap = 8, kMrMap = 16, kEmissionMap = 32,
                              kShadowSingle = 64, kShadowFiltered = 128, kDepthOnly = 256;
    struct MeshProgram {
        unsigned id = 0;
        int viewProj = -1, model = -1, normalMat = -1, bones = -1, baseColor = -1, baseTex = -1, normalTex = -1,
            mrTex = -1, emissionTex = -1, shadowTex = -1, normalScale = -1, metallic = -1, roughness = -1,
            emission = -1, cutoff = -1, camPos = -1, sunDir = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1,
            shadowMat = -1, shadowStrength = -1, shadowTexel = -1, lightCount = -1, lightPos = -1, lightColor = -1,
            lightDir = -1;
        uint64_t pass = 0;  // the pass whose uniforms it holds
        void Locate();
    };
    // What the mesh passes under way share: set by UseMeshProgram, handed to each program when it first draws.
    struct MeshPass {
        uint64_t id = 0;
        bool depthOnly = false;
        engine::Matrix4x4 viewProj;
        engine::Vector3 camPos;
        engine::Color ambientSky, ambientGround;
        uint32_t shadow = 0;  // kShadowSingle or kShadowFiltered where the lit surfaces read the shadow map
    };
    bool BuildProgram(uint32_t features, MeshProgram& program, std::string& error) const;
    // The build with these features, made on first use; null (said once) where the driver refuses it.
    MeshProgram* ProgramFor(uint32_t features);
    uint32_t FeaturesFor(const engine::Material* material, bool skinned) const;
    void UseProgram(MeshProgram& program);
    // Bones the GPU palette holds (the phone's smallest uniform space takes 64).
    static constexpr int kMaxGpuBones = 64;
    unsigned spriteProgram_ = 0;
    std::unordered_map<uint32_t, MeshProgram> programs_;  // id 0: a build the driver refused
    MeshPass pass_;
    const MeshProgram* program_ = nullptr;
    const engine::Material* lastMaterial_ = nullptr;
    bool materialSet_ = false;
    float alphaSet_ = 1.0f;   // the draw's own alpha the material was set with (a faded wall)
    bool cull_ = false;       // back faces culled in the pass under way (the opaque pass only)
    bool depthPass_ = false;  // a depth-only pass (the shadow map's or the prepass) is under way
    std::vector<float> bones_;
    std::vector<Run> runs_;
    std::vector<uint32_t> casters_;  // the shadow's casters inside the light's box this frame
    unsigned skyProgram_ = 0, skyVao_ = 0, skyVbo_ = 0;
    int skyInv_ = -1, skyCam_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowDrawn_ = false, hasSun_ = false;
    engine::LightDraw sun_;
    engine::Matrix4x4 shadowViewProj_, shadowMatrix_;
    float maxAnisotropy_ = 0;
    int spriteMatrix_ = -1, spriteTex_ = -1;
    unsigned batchVao_ = 0, batchVbo_ = 0;
    unsigned white_ = 0, dot_ = 0, disc_ = 0;
    std::vector<Vertex> batch_;
    unsigned batchTexture_ = 0;
    std::unordered_map<const engine::Texture*, GlTexture> textures_;
    TextureAtlas atlas_;
    std::unordered_map<const engine::Mesh*, CustomMesh> customMeshes_;
    std::optional<engine::Rect> clip_;
    uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace backends::sdl
