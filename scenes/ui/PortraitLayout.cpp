/*
 * Swaps an element between two stored placements as the screen's shape changes. Add stores the
 * upright one, Capture reads the landscape one off the element, and Apply writes the one that
 * fits. The order matters, because Apply overwrites the very values Capture reads. applied_
 * records which placement is in force, so that unchanged frames cost only a comparison.
 */
#include "scenes/ui/PortraitLayout.h"

#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

void PortraitLayout::Reflect(engine::Reflector<PortraitLayout>& r) {
    r.method("Apply", &PortraitLayout::Apply);
}

bool PortraitLayout::Upright() {
    const auto& e = engine::Engine::current();
    // A square screen counts as landscape.
    return e.screenHeight > e.screenWidth;
}

PortraitLayout* PortraitLayout::Add(engine::GameObject& go, const Place& upright) {
    auto* layout = go.GetComponent<PortraitLayout>();
    if (!layout) layout = go.AddComponent<PortraitLayout>();
    layout->rect_ = true;
    layout->tall_ = upright;
    layout->Capture();
    layout->Apply();
    return layout;
}

PortraitLayout* PortraitLayout::Add(engine::GameObject& go, const Pose& upright) {
    auto* layout = go.GetComponent<PortraitLayout>();
    if (!layout) layout = go.AddComponent<PortraitLayout>();
    layout->rect_ = false;
    layout->tallPose_ = upright;
    layout->Capture();
    layout->Apply();
    return layout;
}

PortraitLayout* PortraitLayout::Move(engine::GameObject& go, engine::Vector2 position, engine::Vector2 size) {
    auto* rt = go.GetComponent<engine::RectTransform>();
    if (!rt) return nullptr;
    // The anchors are copied as they are at this call, so turning the screen changes only position
    // and size.
    return Add(go, Place{rt->anchorMin, rt->anchorMax, position, size});
}

// The place it has now is the landscape one, as long as no upright place has been put yet.
void PortraitLayout::Capture() {
    // While upright the element holds the tall values, and reading them here would lose the
    // landscape ones.
    if (applied_ == 1) return;
    if (rect_) {
        if (auto* rt = GetComponent<engine::RectTransform>())
            wide_ = {rt->anchorMin, rt->anchorMax, rt->anchoredPosition, rt->sizeDelta};
    } else {
        widePose_ = {transform().localPosition(), transform().localScale()};
    }
    // Matching neither shape, -1 makes the next Apply write its values even if the screen has not
    // turned.
    applied_ = -1;
}

void PortraitLayout::OnEnable() {
    Apply();
}

// A window can change shape at any time; the check is two integers a frame.
void PortraitLayout::LateUpdate() {
    if (applied_ != (Upright() ? 1 : 0)) Apply();
}

void PortraitLayout::Apply() {
    const int want = Upright() ? 1 : 0;
    if (want == applied_) return;
    applied_ = want;
    if (rect_) {
        auto* rt = GetComponent<engine::RectTransform>();
        if (!rt) return;
        const Place& p = want ? tall_ : wide_;
        rt->SetAnchors(p.anchorMin, p.anchorMax);
        rt->anchoredPosition = p.position;
        rt->sizeDelta = p.size;
    } else {
        const Pose& p = want ? tallPose_ : widePose_;
        transform().SetLocalPosition(p.position);
        transform().SetLocalScale(p.scale);
    }
}

}  // namespace scenes
