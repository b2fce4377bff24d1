/*
 * Centres the rect on its parent at the smallest size of the given aspect that covers it, and does
 * nothing while either rect is missing or the parent has no area.
 */
#include "scenes/ui/CoverFit.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

void CoverFit::Reflect(engine::Reflector<CoverFit>& r) {
    r.field("aspect", &CoverFit::aspect).method("Fit", &CoverFit::Fit);
}

void CoverFit::OnEnable() {
    Fit();
}

// Every frame, as a window can change shape at any time; it is a handful of multiplications.
void CoverFit::LateUpdate() {
    Fit();
}

void CoverFit::Fit() {
    auto* rt = GetComponent<engine::RectTransform>();
    auto* parent = transform().parent();
    auto* area = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rt || !area || !(aspect > 0)) return;
    const engine::Rect r = area->rect();
    if (r.width <= 0 || r.height <= 0) return;
    engine::Vector2 size{r.width, r.width / aspect};
    // Matching the width may leave the height short: at aspect 2, a 100 by 80 parent gives 100 by
    // 50, so the height is matched instead, giving 160 by 80.
    if (size.y < r.height) size = {r.height * aspect, r.height};
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = size;
}

}  // namespace scenes
