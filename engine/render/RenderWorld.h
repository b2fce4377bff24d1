#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameDescription.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"

namespace engine {

class Camera;
class Canvas;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class SkinnedMeshRenderer;
class Light;
class Material;
class Transform;
struct TypeInfo;

// The engine's side of drawing: it keeps the frame description up to date from what changes, and hands it to the
// renderers once a frame. Renderers, cameras, lights and canvases join when they are enabled and leave when they
// are disabled, so a hidden level costs nothing; world matrices are read again only for transforms that moved;
// each camera keeps its blended list in order from the last frame and only moves the items whose depth changed.
class RenderWorld : public Subsystem {
public:
    explicit RenderWorld(Engine& engine);
    // The render world of the running engine, created and registered on first use.
    static RenderWorld& Get();
    static RenderWorld& Get(Engine& engine);

    void AddRenderer(Renderer* r);
    void RemoveRenderer(Renderer* r);

    // Brings the description up to date with the scene (also between frames: screenshots, tests).
    const FrameDescription& Build();
    const FrameDescription& frame() const { return frame_; }

    ShadowQuality shadowQuality = ShadowQuality::High;

    // The enabled cameras in drawing order (depth, then the order they were made in).
    std::vector<Camera*> cameras() const;
    size_t registeredCount() const { return index_.size(); }
    // Blended items whose place in a view's order was looked at again by the last Build (not moved: skipped).
    size_t lastResortedItems() const { return resorted_; }

    void OnRender() override;
    void OnComponentEnabled(Component& c) override;
    void OnComponentDisabling(Component& c) override;

private:
    enum Kind : uint8_t { kNone, kCamera, kMesh, kSprite, kLine, kParticles, kCanvas, kLight };
    struct SpriteSlot {
        SpriteRenderer* r = nullptr;
        uint64_t stamp = ~uint64_t{0};
        Matrix4x4 world;
        Bounds bounds;
        const void* spriteSeen = nullptr;
        Transform* parentSeen = nullptr;
        int64_t id = 0;
        int32_t under = -1;     // the shadow drawn with this sprite
        bool attached = false;  // drawn as part of its parent's item
    };
    struct MeshSlot {
        MeshRenderer* r = nullptr;
        SkinnedMeshRenderer* skinned = nullptr;
        uint64_t stamp = ~uint64_t{0};
        const void* meshSeen = nullptr;
        uint64_t versionSeen = 0;
        Bounds local, world;
        Matrix4x4 matrix;
        int64_t id = 0;
        const void* batchSeen = nullptr;
        bool batched = false;  // draws its runs of the static batch (it stands where it was batched)
        std::vector<Matrix4x4> palette;
        std::vector<uint16_t> usedBones;  // bones that carry weight, for the posed box
    };
    struct CameraSlot {
        Camera* cam = nullptr;
        int64_t id = 0;
        bool valid = false;
        std::vector<TransparentItem> sprites;  // every registered sprite, kept in drawing order
        std::vector<int64_t> seqs;             // creation ids, the last tie-breaker, beside `sprites`
    };

    Kind KindOf(Component& c);
    void Add(Component& c, Kind k);
    void Remove(Component& c);
    void UpdateSprites();
    void UpdateMeshes();
    void Pair();
    void BuildView(CameraSlot& slot, RenderView& view);

    Engine& engine_;
    std::vector<Renderer*> renderers_;
    std::unordered_map<const TypeInfo*, Kind> kinds_;
    std::unordered_map<const Component*, std::pair<Kind, uint32_t>> index_;
    std::vector<SpriteSlot> sprites_;
    std::vector<MeshSlot> meshes_;
    std::vector<CameraSlot> cameras_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Canvas*> canvases_;
    std::vector<Light*> lights_;
    std::vector<uint32_t> meshOrder_;                                // the frame's mesh draws grouped by material
    std::vector<std::pair<const Material*, const Mesh*>> meshKeys_;  // what that order was made for
    std::vector<int64_t> meshIds_;                                   // creation ids of the frame's mesh draws
    bool spritesChanged_ = true, meshesChanged_ = true;
    bool scanned_ = false;
    size_t resorted_ = 0;
    FrameDescription frame_;
};

}  // namespace engine
