/*
 * On each update, carries a generator's progress over to a panel, a fill image and a caption.
 * While nothing is being generated, only the panel's visibility is looked after.
 */
#include "scenes/GenerationProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Reflection.h"

namespace scenes {

void GenerationProgressBar::Reflect(engine::Reflector<GenerationProgressBar>& r) {
    r.field("generator", &GenerationProgressBar::generator)
        .field("panel", &GenerationProgressBar::panel)
        .field("fill", &GenerationProgressBar::fill)
        .field("label", &GenerationProgressBar::label);
}

// Rounded down after clamping, so 0.999 shows 99% and 100% waits for the full 1.
std::string GenerationProgressBar::Caption(int _pieces, float _progress) {
    const int percent = static_cast<int>(std::floor(std::clamp(_progress, 0.0f, 1.0f) * 100.0f));
    return "Cutting " + std::to_string(_pieces) + " pieces: " + std::to_string(percent) + "%";
}

void GenerationProgressBar::Update() {
    auto* g = generator.get();
    const bool working = g && g->IsGenerating();
    // A missing generator counts as idle and hides the panel; `SetActive` is called only when the
    // state changes.
    if (auto* p = panel.get(); p && p->activeSelf() != working) p->SetActive(working);
    if (!working) return;
    if (auto* f = fill.get()) f->SetFillAmount(g->generationProgress);
    if (auto* t = label.get()) t->text = Caption(g->cols * g->rows, g->generationProgress);
}

}  // namespace scenes
