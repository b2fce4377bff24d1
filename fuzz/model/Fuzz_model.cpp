#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/scene/Engine.h"

// Whatever the bytes, the loader refuses them with a reason or builds a model whose every piece holds together,
// and placing it in a scene makes renderers that can be drawn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Debug::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    engine::ModelLimits limits;
    limits.maxVertices = 1 << 14;
    limits.maxIndices = 1 << 15;
    limits.maxKeys = 1 << 12;
    auto r = engine::ModelLoader::LoadFromMemory(data, size, "fuzz", limits);
    if (!r) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    for (const auto& m : r.model->meshes)
        if (!m.mesh || !m.mesh->Validate().empty()) std::abort();
    for (const auto& c : r.model->clips)
        if (!c->Validate().empty()) std::abort();
    engine::Engine engine;
    engine::Engine::BuildScope scope(engine);
    engine::GameObject* top = r.model->Instantiate();
    if (!top) std::abort();
    for (auto* s : top->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        if (!s->Validate().empty()) std::abort();
        std::vector<engine::Matrix4x4> palette;
        s->ComputeBonePalette(palette);
    }
    return 0;
}
