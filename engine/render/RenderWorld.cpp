/*
 * Turns the enabled components of the scene into one FrameDescription per frame and hands it to
 * the registered renderers. The first Build scans the scene; after that the enable and disable
 * calls keep one slot per component, and index_ tells where each slot is. Build refreshes sprites,
 * meshes, lines, particles and lights before it makes the views, because the views cull, sort and
 * store indices into those lists. spritesChanged_ and meshesChanged_ carry changes of the slots to
 * the cached pairings and orders that depend on them.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiPainter.h"

namespace engine {

namespace {

// Frustum planes (a, b, c, d with the inside positive) of a view-projection matrix, in world space.
struct Frustum {
    Vector4 planes[6];
    // A point is inside when its clip x, y and z each lie between -w and w. So w + x >= 0 gives
    // the plane r3 + r0, w - x >= 0 gives r3 - r0, and likewise for y and z. The planes are not
    // normalised: Sees needs only the sign, and a plane's scale affects both sides of its sum
    // alike.
    explicit Frustum(const Matrix4x4& m) {
        auto row = [&](int r) { return Vector4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
        Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    bool Sees(const Bounds& b) const {
        for (const auto& p : planes) {
            // the box corner farthest along the plane's normal
            float r = b.extents.x * std::abs(p.x) + b.extents.y * std::abs(p.y) + b.extents.z * std::abs(p.z);
            // If even the farthest corner is behind a plane, the whole box is outside. The test
            // errs towards drawing: a box near a corner of the frustum can pass though it is out
            // of view, and a NaN passes as seen.
            if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + r < 0) return false;
        }
        return true;
    }
};

Bounds WorldBox(const Bounds& local, const Matrix4x4& m) {
    // The centre moves as a point, while the extents go through the absolute values of the matrix,
    // so the result stays aligned to the axes and encloses the turned box. A box with extents 1,
    // 1, 1 turned 45 degrees about z gets extents of about 1.41, 1.41, 1.
    Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int r = 0; r < 3; ++r)
        (&e.x)[r] = std::abs(m.at(r, 0)) * local.extents.x + std::abs(m.at(r, 1)) * local.extents.y +
                    std::abs(m.at(r, 2)) * local.extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

bool Blended(const Material* m) {
    // No material counts as opaque.
    return m && m->color.a < 1.0f;
}

// Drawing order of blended items: sorting order, then far to near, then creation order.
bool Before(const TransparentItem& a, int64_t sa, const TransparentItem& b, int64_t sb) {
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return sa < sb;
}

}  // namespace

RenderWorld::RenderWorld(Engine& engine) : engine_(engine) {}

RenderWorld& RenderWorld::Get() {
    return Get(Engine::current());
}

RenderWorld& RenderWorld::Get(Engine& engine) {
    // Made on first use, one for each engine.
    if (auto* w = engine.GetSubsystem<RenderWorld>()) return *w;
    auto w = std::make_shared<RenderWorld>(engine);
    engine.AddSubsystem(w);
    return *w;
}

void RenderWorld::AddRenderer(Renderer* r) {
    // Null and repeated renderers are ignored, so one added twice still draws once a frame.
    if (r && std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
}

void RenderWorld::RemoveRenderer(Renderer* r) {
    std::erase(renderers_, r);
}

void RenderWorld::OnRender() {
    if (renderers_.empty()) return;  // headless: nobody looks, so nothing is built
    const FrameDescription& f = Build();
    // Render runs inside a loop over renderers_, so it must not add or remove renderers.
    for (auto* r : renderers_) r->Render(f);
}

RenderWorld::Kind RenderWorld::KindOf(Component& c) {
    // a cast per component type once, then a table look-up
    auto [it, fresh] = kinds_.try_emplace(&c.type(), kNone);
    // kNone is remembered too, so a type that draws nothing also pays for the casts just once. The
    // first cast that fits decides the kind.
    if (fresh) {
        if (dynamic_cast<MeshRenderer*>(&c))
            it->second = kMesh;
        else if (dynamic_cast<SpriteRenderer*>(&c))
            it->second = kSprite;
        else if (dynamic_cast<LineRenderer*>(&c))
            it->second = kLine;
        else if (dynamic_cast<ParticleSystem*>(&c))
            it->second = kParticles;
        else if (dynamic_cast<Canvas*>(&c))
            it->second = kCanvas;
        else if (dynamic_cast<Camera*>(&c))
            it->second = kCamera;
        else if (dynamic_cast<Light*>(&c))
            it->second = kLight;
    }
    return it->second;
}

void RenderWorld::OnComponentEnabled(Component& c) {
    if (!scanned_) return;  // the first Build finds it
    if (Kind k = KindOf(c); k != kNone) Add(c, k);
}

void RenderWorld::OnComponentDisabling(Component& c) {
    // Before the first scan no component has a slot, so there is nothing to take out.
    if (scanned_) Remove(c);
}

template <typename V>
static uint32_t Append(V& list, typename V::value_type v) {
    list.push_back(std::move(v));
    return static_cast<uint32_t>(list.size() - 1);
}

void RenderWorld::Add(Component& c, Kind k) {
    // A component has one slot at most; a second report of the same one changes nothing.
    if (index_.count(&c)) return;
    uint32_t i = 0;
    switch (k) {
        case kSprite: {
            SpriteSlot s;
            s.r = static_cast<SpriteRenderer*>(&c);
            s.id = c.GetInstanceID();
            i = Append(sprites_, s);
            // Makes the next Build redo the shadow pairs and every camera's sprite list, since
            // both refer to slots by number.
            spritesChanged_ = true;
            break;
        }
        case kMesh: {
            MeshSlot s;
            s.r = static_cast<MeshRenderer*>(&c);
            s.skinned = dynamic_cast<SkinnedMeshRenderer*>(&c);
            s.id = c.GetInstanceID();
            i = Append(meshes_, s);
            meshesChanged_ = true;
            break;
        }
        case kCamera: {
            CameraSlot s;
            s.cam = static_cast<Camera*>(&c);
            s.id = c.GetInstanceID();
            i = Append(cameras_, std::move(s));
            break;
        }
        case kLine:
            i = Append(lines_, static_cast<LineRenderer*>(&c));
            break;
        case kParticles:
            i = Append(particles_, static_cast<ParticleSystem*>(&c));
            break;
        case kCanvas:
            i = Append(canvases_, static_cast<Canvas*>(&c));
            break;
        case kLight:
            i = Append(lights_, static_cast<Light*>(&c));
            break;
        case kNone:
            return;
    }
    // Remove relies on this entry to find the slot, and Pair uses it to find a parent's sprite.
    index_[&c] = {k, i};
}

void RenderWorld::Remove(Component& c) {
    auto it = index_.find(&c);
    if (it == index_.end()) return;
    const Kind k = it->second.first;
    const uint32_t i = it->second.second;
    index_.erase(it);
    // the last slot takes the leaving one's place
    auto swapOut = [&](auto& list, auto keyOf) {
        // Removing slot 1 of 5 moves slot 4 into its place and points that component's entry at 1.
        // When the leaving slot is itself the last, the move must be skipped, or index_[...] would
        // put back the entry erased just above.
        if (i + 1 != list.size()) {
            list[i] = std::move(list.back());
            index_[keyOf(list[i])].second = i;
        }
        list.pop_back();
    };
    switch (k) {
        case kSprite:
            swapOut(sprites_, [](const SpriteSlot& s) { return static_cast<const Component*>(s.r); });
            // The swap can renumber a slot, so pairs and sorted lists that hold slot numbers must
            // be rebuilt.
            spritesChanged_ = true;
            break;
        case kMesh:
            swapOut(meshes_, [](const MeshSlot& s) { return static_cast<const Component*>(s.r); });
            meshesChanged_ = true;
            break;
        case kCamera:
            swapOut(cameras_, [](const CameraSlot& s) { return static_cast<const Component*>(s.cam); });
            break;
        case kLine:
            swapOut(lines_, [](LineRenderer* l) { return static_cast<const Component*>(l); });
            break;
        case kParticles:
            swapOut(particles_, [](ParticleSystem* p) { return static_cast<const Component*>(p); });
            break;
        case kCanvas:
            swapOut(canvases_, [](Canvas* c) { return static_cast<const Component*>(c); });
            break;
        case kLight:
            swapOut(lights_, [](Light* l) { return static_cast<const Component*>(l); });
            break;
        case kNone:
            break;
    }
}

std::vector<Camera*> RenderWorld::cameras() const {
    std::vector<const CameraSlot*> slots;
    for (auto& s : cameras_) slots.push_back(&s);
    // The same order as the views of a frame: by depth, with the instance id deciding between
    // equal depths.
    std::sort(slots.begin(), slots.end(), [](const CameraSlot* a, const CameraSlot* b) {
        if (a->cam->depth != b->cam->depth) return a->cam->depth < b->cam->depth;
        return a->id < b->id;
    });
    std::vector<Camera*> out;
    for (auto* s : slots) out.push_back(s->cam);
    return out;
}

void RenderWorld::Pair() {
    // A sprite display whose parent shows a sprite and which sits behind it (a piece's shadow) is drawn as part of
    // its parent's item, right before it.
    for (auto& s : sprites_) {
        // Both marks are cleared in a pass of their own, because the next loop sets `under` on
        // parents that may come earlier or later in the list.
        s.under = -1;
        s.attached = false;
    }
    for (uint32_t i = 0; i < sprites_.size(); ++i) {
        auto& s = sprites_[i];
        Transform* p = s.r->transform().parent();
        // Recorded even when no pair comes of it, so that UpdateSprites notices any later change
        // of parent.
        s.parentSeen = p;
        // Behind means a local z above 0; a child at 0 or in front of its parent is sorted as an
        // item of its own.
        if (!p || s.r->transform().localPosition().z <= 0) continue;
        auto* parentSr = p->gameObject().GetComponent<SpriteRenderer>();
        if (!parentSr) continue;
        auto it = index_.find(parentSr);
        // A parent sprite that is not enabled has no slot and is not drawn, so the child stays an
        // item of its own.
        if (it == index_.end()) continue;
        auto& parent = sprites_[it->second.second];
        // A parent carries one shadow, the first in slot order. Further children behind it are not
        // attached and are drawn by their own depth.
        if (parent.under >= 0) continue;
        parent.under = static_cast<int32_t>(i);
        s.attached = true;
    }
}

void RenderWorld::UpdateSprites() {
    for (auto& s : sprites_) {
        const Transform& t = s.r->transform();
        // A new parent can make or break a shadow pair. This check comes before the early skip
        // below, so a move to another parent is always seen.
        if (t.parent() != s.parentSeen) spritesChanged_ = true;
        const Sprite* sp = s.r->sprite.get();
        // A sprite that neither moved nor changed its image keeps its matrix and box from an
        // earlier frame.
        if (t.changeStamp() == s.stamp && sp == s.spriteSeen) continue;
        s.stamp = t.changeStamp();
        s.spriteSeen = sp;
        s.world = t.worldMatrix();
        if (sp) {
            Vector2 lo = sp->localMin(), hi = sp->localMax();
            Bounds local;
            local.SetMinMax({lo.x, lo.y, 0}, {hi.x, hi.y, 0});
            s.bounds = WorldBox(local, s.world);
        } else {
            // Without an image there is no size, so the box is a single point; BuildView leaves
            // such a sprite out anyway.
            s.bounds = Bounds(t.position(), {});
        }
    }
    if (spritesChanged_) Pair();
    // One entry for each slot at the same number, so a slot number in a view's list is also the
    // index into frame_.sprites.
    frame_.sprites.resize(sprites_.size());
    for (size_t i = 0; i < sprites_.size(); ++i) {
        const auto& s = sprites_[i];
        auto& d = frame_.sprites[i];
        d.sprite = s.r->sprite.get();
        d.color = s.r->material ? s.r->color * s.r->material->color : s.r->color;
        d.world = s.world;
        d.flipX = s.r->flipX;
        d.flipY = s.r->flipY;
    }
}

void RenderWorld::UpdateMeshes() {
    for (auto& s : meshes_) {
        const Transform& t = s.r->transform();
        const Mesh* mesh = s.r->mesh.get();
        // The version catches a mesh edited in place, where the pointer stays the same.
        uint64_t version = mesh ? mesh->version() : 0;
        bool meshChanged = mesh != s.meshSeen || version != s.versionSeen;
        if (meshChanged) {
            s.meshSeen = mesh;
            s.versionSeen = version;
            s.local = mesh ? mesh->bounds : Bounds{};
            s.usedBones.clear();
            if (mesh && s.skinned) {
                // Collects the bones that move at least one vertex. With weights on bones 2 and 5
                // alone, `used` grows to 6 entries and usedBones becomes 2, 5; the other bones
                // cannot affect the box.
                std::vector<bool> used;
                for (const auto& w : mesh->boneWeights)
                    for (int k = 0; k < 4; ++k)
                        if (w.weight[k] != 0) {
                            if (w.boneIndex[k] >= used.size()) used.resize(w.boneIndex[k] + 1u, false);
                            used[w.boneIndex[k]] = true;
                        }
                for (size_t j = 0; j < used.size(); ++j)
                    if (used[j]) s.usedBones.push_back(static_cast<uint16_t>(j));
            }
        }
        if (s.skinned && mesh && mesh->skinned()) {
            // bones move without the renderer's own transform moving: the palette is made every frame
            s.skinned->ComputeBonePalette(s.palette);
            s.matrix = t.worldMatrix();
            s.stamp = t.changeStamp();
            bool any = false;
            for (uint16_t j : s.usedBones) {
                // The palette can be shorter than the bone numbers in the mesh; those bones are
                // passed over.
                if (j >= s.palette.size()) continue;
                // The whole rest box is posed by each used bone and the results are joined. A
                // skinned vertex is a weighted mean of its places under its bones, so with weights
                // that are not negative and sum to 1 it stays inside this box. The box is larger
                // than needed but costs one step per bone, not one per vertex.
                Bounds b = WorldBox(s.local, s.matrix * s.palette[j]);
                if (!any)
                    s.world = b;
                else
                    s.world.Encapsulate(b);
                any = true;
            }
            // With no usable bone the box is that of the rigid mesh.
            if (!any) s.world = WorldBox(s.local, s.matrix);
            continue;
        }
        const MeshRenderer::StaticBatch* batch = s.r->staticBatch.get();
        // A mesh that stood still, with the same version and batch, keeps its matrix and box.
        if (!meshChanged && t.changeStamp() == s.stamp && batch == s.batchSeen) continue;
        s.stamp = t.changeStamp();
        s.batchSeen = batch;
        s.matrix = t.worldMatrix();
        s.world = WorldBox(s.local, s.matrix);
        // The batch holds vertices already placed in the world, so it can stand in for this mesh
        // only while source, version, matrix and submesh count all match exactly. A piece that has
        // moved even slightly falls back to its own mesh; otherwise it would still be drawn at its
        // old place.
        s.batched = batch && batch->source == mesh && batch->sourceVersion == version &&
                    std::equal(s.matrix.m, s.matrix.m + 16, batch->world.m) &&
                    batch->parts.size() == static_cast<size_t>(mesh->subMeshCount());
    }
    frame_.meshes.clear();
    frame_.shadowCasters.clear();
    bool regroup = meshesChanged_;
    // Counts the draws of this frame, to compare each with the material and mesh at the same place
    // when the order was last sorted.
    size_t d0 = 0;
    for (size_t i = 0; i < meshes_.size(); ++i) {
        const auto& s = meshes_[i];
        const Mesh* mesh = s.r->mesh.get();
        if (!mesh || mesh->vertices.empty()) continue;
        // A skinned mesh with a palette never uses the batch, whose vertices cannot follow the
        // bones.
        const bool skin = s.skinned && mesh->skinned() && !s.palette.empty();
        const bool batched = s.batched && !skin;
        for (int k = 0; k < mesh->subMeshCount(); ++k) {
            MeshDraw d;
            d.material = s.r->MaterialFor(k).get();
            if (batched) {
                // the shared mesh is in world space already
                const auto& part = s.r->staticBatch->parts[static_cast<size_t>(k)];
                d.mesh = part.mesh;
                d.indexStart = part.indexStart;
                d.indexCount = part.indexCount;
                // one material for every piece of a shared mesh, while the piece keeps the look it was batched with
                if (part.material && d.material == part.batchedWith.lock().get()) d.material = part.material.get();
            } else {
                SubMesh sm = mesh->subMesh(k);
                d.mesh = s.r->mesh;
                d.indexStart = sm.indexStart;
                d.indexCount = sm.indexCount;
                // The batched branch leaves the matrix at identity; setting it there would place
                // the piece twice.
                d.world = s.matrix;
            }
            d.bounds = s.world;
            // Points into the slot's own palette, which the next Build fills again.
            d.bones = skin ? s.palette.data() : nullptr;
            d.boneCount = skin ? static_cast<int>(s.palette.size()) : 0;
            d.layer = s.r->gameObject().layer;
            // NaN reads as fully shown: a bad value must not make a wall vanish
            d.alpha = s.r->alpha < 1.0f ? std::max(s.r->alpha, 0.0f) : 1.0f;
            // The material's alpha and the renderer's own each suffice: an opaque material on a
            // renderer at 0.5 goes to the blended list.
            d.transparent = Blended(d.material) || d.alpha < 1.0f;
            // a faded wall still shades the room as before: the light must not change as the camera moves
            d.castShadows = s.r->castShadows && !Blended(d.material);
            d.receiveShadows = s.r->receiveShadows;
            if (d0 < meshKeys_.size() ? meshKeys_[d0] != std::pair{d.material, d.mesh.get()} : true) regroup = true;
            // meshIds_ runs parallel to frame_.meshes and gives each draw the id of its renderer,
            // for ties here and in BuildView.
            meshIds_.resize(frame_.meshes.size() + 1);
            meshIds_[frame_.meshes.size()] = s.id;
            frame_.meshes.push_back(std::move(d));
            ++d0;
        }
    }
    // The size test catches draws lost from the end: if three draws become two and those two still
    // match their keys, `regroup` stays false though the old order names a third. When nothing
    // changed, last frame's order is used again without a sort.
    if (regroup || meshOrder_.size() != frame_.meshes.size()) {
        meshKeys_.resize(frame_.meshes.size());
        for (size_t i = 0; i < frame_.meshes.size(); ++i)
            meshKeys_[i] = {frame_.meshes[i].material, frame_.meshes[i].mesh.get()};
        meshOrder_.resize(frame_.meshes.size());
        for (uint32_t i = 0; i < meshOrder_.size(); ++i) meshOrder_[i] = i;
        // one material after another, so a backend binds each material once; within a shared mesh in index order,
        // so that neighbouring runs of a static batch follow each other and a backend draws them with one call
        std::sort(meshOrder_.begin(), meshOrder_.end(), [&](uint32_t a, uint32_t b) {
            const auto &ma = frame_.meshes[a], &mb = frame_.meshes[b];
            // Addresses serve only to bring equal materials together; which material comes first
            // has no meaning. std::less gives unrelated pointers a well-defined order.
            if (ma.material != mb.material) return std::less<const void*>()(ma.material, mb.material);
            if (ma.mesh != mb.mesh) return std::less<const void*>()(ma.mesh.get(), mb.mesh.get());
            if (ma.indexStart != mb.indexStart) return ma.indexStart < mb.indexStart;
            return meshIds_[a] < meshIds_[b];
        });
    }
    // the shadow's casters in the same order
    for (uint32_t i : meshOrder_)
        if (frame_.meshes[i].castShadows) frame_.shadowCasters.push_back(i);
    meshesChanged_ = false;
}

void RenderWorld::BuildView(CameraSlot& slot, RenderView& v) {
    Camera& cam = *slot.cam;
    v.pixelRect = cam.pixelRect();
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = cam.transform().position();
    v.forward = cam.transform().forward();
    v.orthographic = cam.orthographic;
    v.nearPlane = cam.nearClipPlane;
    v.farPlane = cam.farClipPlane;
    v.depth = cam.depth;
    // Converted by number, so the camera's flags must follow ClearMode: 0 is Sky, 1 SolidColor, 2
    // DepthOnly, 3 Nothing.
    v.clear = static_cast<ClearMode>(cam.clearFlags);
    v.background = cam.backgroundColor;
    v.cullingMask = cam.cullingMask;
    Frustum fr(v.viewProjection);
    // The layer is cut to 0..31 to keep the shift in range. Layer 3 is seen with a mask of 8, and
    // the mask -1 shows every layer.
    auto layerSeen = [&](int layer) { return (cam.cullingMask >> (layer & 31)) & 1; };

    v.opaque.clear();
    // Walking meshOrder_ and not the mesh list keeps the grouping by material, since culling only
    // leaves gaps in it.
    for (uint32_t i : meshOrder_) {
        const auto& d = frame_.meshes[i];
        if (!d.mesh || d.transparent || !layerSeen(d.layer) || !fr.Sees(d.bounds)) continue;
        v.opaque.push_back(i);
    }

    // depth along the camera's +z: the third row of the view matrix
    const float zx = v.view.at(2, 0), zy = v.view.at(2, 1), zz = v.view.at(2, 2), zw = v.view.at(2, 3);
    auto depthOf = [&](Vector3 p) { return zx * p.x + zy * p.y + zz * p.z + zw; };

    // Sprites: last frame's order, new depths, then an insertion sort that only moves what changed place.
    auto& list = slot.sprites;
    auto& seqs = slot.seqs;
    // A new camera has no list yet, and after a change of slots the stored numbers may point at
    // other sprites. In both cases the list starts again in slot order and the sort below puts it
    // right.
    if (!slot.valid || spritesChanged_) {
        list.clear();
        seqs.clear();
        for (uint32_t i = 0; i < sprites_.size(); ++i) {
            // Its parent's item brings it in, so listing it here would draw it twice.
            if (sprites_[i].attached) continue;
            TransparentItem it;
            it.kind = TransparentItem::Sprite;
            it.index = i;
            list.push_back(it);
            seqs.push_back(sprites_[i].id);
        }
        slot.valid = true;
    }
    // Sprites out of view stay in the list and are sorted as well; they are left out only when the
    // output is written, so the order carries over as the camera moves.
    for (auto& it : list) {
        const auto& s = sprites_[it.index];
        it.order = s.r->sortingOrder;
        // The depth is that of the transform's origin, the matrix's last column, and not of the
        // middle of the image.
        it.depth = depthOf({s.world.at(0, 3), s.world.at(1, 3), s.world.at(2, 3)});
        it.under = s.under >= 0 ? static_cast<uint32_t>(s.under) : UINT32_MAX;
    }
    // With equal orders and depths 9, 7, 8, the last item moves up one place to give 9, 8, 7, and
    // resorted_ grows by one. A list already in order takes a single comparison per item. seqs
    // must move in step with the list, as it holds the ids that settle ties.
    for (size_t i = 1; i < list.size(); ++i) {
        if (!Before(list[i], seqs[i], list[i - 1], seqs[i - 1])) continue;
        TransparentItem it = list[i];
        int64_t sq = seqs[i];
        size_t j = i;
        while (j > 0 && Before(it, sq, list[j - 1], seqs[j - 1])) {
            list[j] = list[j - 1];
            seqs[j] = seqs[j - 1];
            --j;
        }
        list[j] = it;
        seqs[j] = sq;
        ++resorted_;
    }

    // Lines, particles and see-through meshes are few: sorted afresh, then merged with the sprites.
    std::vector<std::pair<TransparentItem, int64_t>> others;
    for (uint32_t i = 0; i < frame_.lines.size(); ++i) {
        const auto& l = frame_.lines[i];
        Vector3 c{};
        for (uint32_t k = 0; k < l.pointCount; ++k) c += frame_.linePoints[l.firstPoint + k];
        // A line is sorted by the mean of its points; the max keeps a line without points from
        // dividing by zero.
        c = c / static_cast<float>(std::max(1u, l.pointCount));
        TransparentItem it;
        it.kind = TransparentItem::Line;
        it.index = i;
        it.depth = depthOf(c);
        // Build writes one LineDraw per line component in the same order, so index i fits both
        // lists. The item's order stays 0, so a sprite with sorting order 1 covers the line
        // whatever their depths.
        others.push_back({it, lines_[i]->GetInstanceID()});
    }
    {
        // Follows where each system starts in frame_.particles, which Build fills in the same
        // system order. Systems of 3, 0 and 5 particles give items starting at 0 and 3; the empty
        // one gives none.
        uint32_t first = 0;
        for (auto* p : particles_) {
            auto n = static_cast<uint32_t>(p->particles().size());
            if (n) {
                TransparentItem it;
                it.kind = TransparentItem::Particles;
                it.index = first;
                it.count = n;
                it.depth = depthOf(p->transform().position());
                others.push_back({it, p->GetInstanceID()});
            }
            first += n;
        }
    }
    for (uint32_t i = 0; i < frame_.meshes.size(); ++i) {
        const auto& d = frame_.meshes[i];
        if (!d.mesh || !d.transparent || !layerSeen(d.layer) || !fr.Sees(d.bounds)) continue;
        TransparentItem it;
        it.kind = TransparentItem::Mesh;
        it.index = i;
        // A see-through mesh is sorted as a whole by the middle of its box.
        it.depth = depthOf(d.bounds.center);
        others.push_back({it, meshIds_[i]});
    }
    std::sort(others.begin(), others.end(),
              [](const auto& a, const auto& b) { return Before(a.first, a.second, b.first, b.second); });

    v.transparent.clear();
    // Room for each sprite and one shadow with it.
    v.transparent.reserve(list.size() * 2 + others.size());
    size_t o = 0;
    auto visible = [&](const SpriteSlot& s) {
        return s.r->sprite && layerSeen(s.r->gameObject().layer) && fr.Sees(s.bounds);
    };
    for (size_t i = 0; i < list.size();) {
        // Both lists are sorted by the same rule, so taking whatever comes before the current
        // sprite merges them in one pass. Nothing from the other list can land inside a run of
        // sprites.
        while (o < others.size() && Before(others[o].first, others[o].second, list[i], seqs[i]))
            v.transparent.push_back(others[o++].first);
        // Pieces side by side at one depth do not shade each other: the shadows of such a run go down first, then
        // the pieces. A piece above the run still lays its shadow over it, being a run of its own.
        size_t end = i + 1;
        while (end < list.size() && list[end].order == list[i].order && list[end].depth == list[i].depth) ++end;
        for (size_t k = i; k < end; ++k) {
            const auto& s = sprites_[list[k].index];
            if (s.under < 0) continue;
            const auto& shadow = sprites_[static_cast<size_t>(s.under)];
            // The shadow is tested apart from its piece, so it still shows when the piece itself
            // is out of view.
            if (!visible(shadow)) continue;
            // The copy keeps the order and depth of the piece, so the shadow counts as lying where
            // its piece lies; only the index becomes its own.
            TransparentItem it = list[k];
            it.index = static_cast<uint32_t>(s.under);
            it.under = UINT32_MAX;
            v.transparent.push_back(it);
        }
        for (size_t k = i; k < end; ++k) {
            if (!visible(sprites_[list[k].index])) continue;
            TransparentItem it = list[k];
            // Cleared in the output, because the shadow is already there as an item of its own.
            it.under = UINT32_MAX;
            v.transparent.push_back(it);
        }
        i = end;
    }
    while (o < others.size()) v.transparent.push_back(others[o++].first);
}

const FrameDescription& RenderWorld::Build() {
    if (!scanned_) {
        // everything enabled before the render world existed; from now on the engine says what comes and goes
        scanned_ = true;
        // Objects that are disabled now get their slot later, through OnComponentEnabled.
        for (auto* c : engine_.FindObjectsOfType<Component>())
            if (c->isActiveAndEnabled())
                if (Kind k = KindOf(*c); k != kNone) Add(*c, k);
    }
    // Adds up over all views of this frame.
    resorted_ = 0;
    frame_.screenWidth = engine_.screenWidth;
    frame_.screenHeight = engine_.screenHeight;
    frame_.frame = static_cast<uint64_t>(engine_.frameCount());
    frame_.shadowQuality = shadowQuality;

    // Must come before the views: this settles boxes, matrices and shadow pairs, and UpdateMeshes
    // settles the draw order they read.
    UpdateSprites();
    UpdateMeshes();

    frame_.lines.clear();
    frame_.linePoints.clear();
    for (auto* l : lines_) {
        LineDraw d;
        d.firstPoint = static_cast<uint32_t>(frame_.linePoints.size());
        // A strip needs two points. A shorter line still gets an entry, with pointCount 0, so that
        // the entries stay in step with lines_.
        if (l->points.size() >= 2) {
            const Matrix4x4& m = l->transform().worldMatrix();
            for (auto& p : l->points) frame_.linePoints.push_back(l->useWorldSpace ? p : m.MultiplyPoint3x4(p));
        }
        d.pointCount = static_cast<uint32_t>(frame_.linePoints.size()) - d.firstPoint;
        d.startWidth = l->startWidth;
        d.endWidth = l->endWidth;
        d.startColor = l->startColor;
        d.endColor = l->endColor;
        d.material = l->material.get();
        d.textureScale = l->textureScale;
        frame_.lines.push_back(d);
    }
    frame_.particles.clear();
    for (auto* p : particles_)
        for (const auto& q : p->particles()) frame_.particles.push_back({q.position, q.color, 0.16f});

    frame_.lights.clear();
    for (auto* l : lights_) {
        LightDraw d;
        // Converted by number: 0 is Directional, 1 Point, 2 Spot.
        d.kind = static_cast<LightKind>(l->lightType);
        d.color = l->color;
        d.intensity = l->intensity;
        d.range = l->range;
        d.spotAngle = l->spotAngle;
        d.innerSpotAngle = l->innerSpotAngle;
        d.shadows = l->castsShadows;
        d.shadowStrength = l->shadowStrength;
        d.position = l->position();
        d.direction = l->direction();
        d.layer = l->gameObject().layer;
        d.id = l->GetInstanceID();
        frame_.lights.push_back(d);
    }
    // the sun first: the first directional light that casts shadows, else the first directional one
    auto sun = std::find_if(frame_.lights.begin(), frame_.lights.end(),
                            [](const LightDraw& d) { return d.kind == LightKind::Directional && d.shadows; });
    if (sun == frame_.lights.end())
        sun = std::find_if(frame_.lights.begin(), frame_.lights.end(),
                           [](const LightDraw& d) { return d.kind == LightKind::Directional; });
    // Lights A, B, sun, C become sun, A, B, C: the others keep their order. Without a directional
    // light the list stays as it is.
    if (sun != frame_.lights.end()) std::rotate(frame_.lights.begin(), sun, sun + 1);

    // views in depth order
    std::vector<CameraSlot*> order;
    for (auto& s : cameras_) order.push_back(&s);
    std::sort(order.begin(), order.end(), [](const CameraSlot* a, const CameraSlot* b) {
        if (a->cam->depth != b->cam->depth) return a->cam->depth < b->cam->depth;
        return a->id < b->id;
    });
    // Resizing keeps the views of the last frame and the memory of their lists; BuildView
    // overwrites each of their fields.
    frame_.views.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) BuildView(*order[i], frame_.views[i]);
    // Cleared only after the last view. Cleared sooner, the remaining cameras would keep lists
    // with outdated slot numbers.
    spritesChanged_ = false;

    // the UI: top-level canvases by sorting order, then in the order they were made
    frame_.ui.Clear();
    std::vector<Canvas*> roots;
    for (auto* c : canvases_) {
        Transform* p = c->transform().parent();
        // A canvas with another canvas somewhere above it is not a root and is not passed to the
        // painter by itself.
        if (!p || !p->gameObject().GetComponentInParent<Canvas>()) roots.push_back(c);
    }
    std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    UiPainter::Paint(roots, frame_.ui);
    // The caller gets a reference to the one frame kept here, which the next Build overwrites.
    return frame_;
}

}  // namespace engine
