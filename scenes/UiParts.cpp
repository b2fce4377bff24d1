/*
 * Builds UI objects in code: UiImage and UiText add their component to what UiElement makes, and
 * MakeLoadingBar combines them. Sizes and positions are in the units of the canvas's 1280 by 720
 * reference resolution.
 */
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/FlowScenes.h"

namespace scenes {

using engine::Vector2;

engine::GameObject* UiCanvas(const std::string& name) {
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<engine::RectTransform>()->Stretch();
    go->AddComponent<engine::Canvas>()->referenceResolution = {1280, 720};
    return go;
}

// With equal anchors `size` is the element's own size; with anchors apart it is added to the span
// between them, so a negative value makes the element smaller than that span.
engine::GameObject* UiElement(const std::string& name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                              Vector2 position, Vector2 size) {
    auto* go = engine::GameObject::Create(name, &parent);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

engine::Image* UiImage(const std::string& name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                       Vector2 position, Vector2 size) {
    return UiElement(name, parent, anchorMin, anchorMax, position, size)->AddComponent<engine::Image>();
}

engine::Text* UiText(const std::string& name, engine::Transform& parent, const std::string& text, int fontSize,
                     Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
    auto* t = UiElement(name, parent, anchorMin, anchorMax, position, size)->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
}

UiLoadingBar MakeLoadingBar(engine::Transform& parent, Vector2 anchor, Vector2 position, float textOffset) {
    UiLoadingBar bar;
    bar.back = UiImage("LoadingBarBack", parent, anchor, anchor, position, {820, 48});
    bar.back->color = {0.15f, 0.2f, 0.3f, 1};
    // Stretched over the plate and 8 units smaller each way: 812 by 40 inside 820 by 48, which
    // leaves a rim of the plate visible.
    bar.fill = UiImage("LoadingBar", bar.back->transform(), {0, 0}, {1, 1}, {0, 0}, {-8, -8});
    bar.fill->imageType = engine::ImageType::Filled;
    bar.fill->fillMethod = engine::FillMethod::Horizontal;
    bar.fill->color = {1.0f, 0.78f, 0.2f, 1};
    // Starts empty to agree with the "0%" below.
    bar.fill->SetFillAmount(0);
    // A child of `parent` and not of the plate, so it repeats the bar's anchor and position and
    // adds the offset.
    bar.text = UiText("LoadingText", parent, "0%", 36, anchor, anchor, {position.x, position.y + textOffset}, {200, 60});
    return bar;
}

}  // namespace scenes
