/*
 * Builds interface parts as small trees of game objects. Element makes the object and its rect,
 * Fill, Box, IconImage and Label put an image or a text on it, and panels, cards, buttons, notices
 * and bars are composed from those. Two things are shared: the painted sprite set, held by
 * reference, and the click source that Canvas stores for MakePressable to hand out, so a kit that
 * makes its own canvas calls Canvas before making buttons. Panels that act on being shown get
 * their listeners while still inactive, and the game then drives them by switching the object on.
 */
#include "scenes/ui/UiKit.h"

#include <algorithm>
#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/graphics/Sprite.h"
#include "engine/io/app/Assets.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/services/OnEnableScript.h"
#include "scenes/ui/ButtonFeel.h"
#include "scenes/ui/PanelTransition.h"
#include "scenes/ui/PortraitLayout.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Transform;

namespace {

constexpr float kClickLength = 0.08f;

}  // namespace

// The first kit of a run pays for painting the whole sprite set here; later ones only bind the
// reference.
UiKit::UiKit() : sprites_(UiSprites::Get()) {}

GameObject* UiKit::Canvas(const std::string& name, int sortingOrder) {
    auto* go = GameObject::Create(name);
    go->AddComponent<engine::RectTransform>()->Stretch();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->referenceResolution = kReference;
    canvas->sortingOrder = sortingOrder;
    // A second call on the same kit replaces this pointer: buttons made afterwards click through
    // the newer canvas, while earlier ones keep the source they were given.
    click_ = go->AddComponent<engine::AudioSource>();
    click_->clip = engine::AudioClip::Create("click", kClickLength);
    click_->playOnAwake = false;
    return go;
}

GameObject* UiKit::Element(const std::string& name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 position, Vector2 size, bool active) {
    auto* go = GameObject::Create(name, &parent);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->anchoredPosition = position;
    // The size is added to the span between the anchors. With equal anchors it is the whole size;
    // with anchors {0, 0} and {1, 1} a size of {-12, -12} gives a rect 12 pixels smaller than the
    // parent each way.
    rt->sizeDelta = size;
    if (!active) go->SetActive(false);
    return go;
}

engine::Image* UiKit::Fill(const std::string& name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                           Vector2 position, Vector2 size, Color color) {
    auto* img = Element(name, parent, anchorMin, anchorMax, position, size)->AddComponent<engine::Image>();
    img->color = color;
    return img;
}

engine::Image* UiKit::Box(const std::string& name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 position, Vector2 size, Color color, UiSprites::Box kind) const {
    auto* img = Fill(name, parent, anchorMin, anchorMax, position, size, color);
    img->sprite = sprites_.box(kind);
    // Sliced drawing relies on the border set on the box sprites: corners keep their shape at any
    // size and only the middle stretches.
    img->imageType = engine::ImageType::Sliced;
    return img;
}

std::shared_ptr<engine::Sprite> UiKit::Picture(const std::string& relative, std::string& error, int fitSide) {
    // weak: a screen's art leaves memory with the screen, but its many rebuilds in one visit share one decode
    static std::map<std::string, std::weak_ptr<engine::Sprite>> loaded;
    // The size limit is part of the key, so one file asked for at two limits is decoded twice and
    // kept as two sprites.
    const std::string key = relative + "@" + std::to_string(fitSide);
    // The lookup inserts an empty entry for a new key, and lock() gives null for that as well as
    // for a sprite already released, so both cases fall through to loading. On a hit `error` is
    // left untouched.
    if (auto kept = loaded[key].lock()) return kept;
    auto bytes = engine::Assets::Read(relative, error);
    if (!bytes) return nullptr;
    auto decoded = engine::ImageCodec::DecodeAny(*bytes, engine::DecodeOptions{fitSide});
    if (!decoded) {
        error = "assets/" + relative + ": " + decoded.error;
        return nullptr;
    }
    decoded.texture->name = relative;
    const auto& t = *decoded.texture;
    auto sprite =
        engine::Sprite::Create(decoded.texture, {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())});
    sprite->name = relative;
    // Stored only after success, so a failed picture is tried again on the next call. The map does
    // not keep the sprite alive: the caller must hold the returned pointer for as long as the
    // picture is shared.
    loaded[key] = sprite;
    return sprite;
}

engine::Image* UiKit::IconImage(const std::string& name, Transform& parent, Icon icon, Vector2 anchorMin,
                                Vector2 anchorMax, Vector2 position, Vector2 size, Color color) const {
    auto* img = Fill(name, parent, anchorMin, anchorMax, position, size, color);
    img->sprite = sprites_.icon(icon);
    img->preserveAspect = true;
    // Lets the pointer through to the face beneath, so pressing on an icon still presses its
    // button.
    img->raycastTarget = false;
    return img;
}

engine::Text* UiKit::Label(const std::string& name, Transform& parent, const std::string& text, int fontSize,
                           Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size, Color color) {
    auto* t = Element(name, parent, anchorMin, anchorMax, position, size)->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

engine::Text* UiKit::Caption(const std::string& name, Transform& parent, const std::string& text, Vector2 position,
                             Vector2 size, int fontSize, Color color) {
    return Label(name, parent, text, fontSize, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, color);
}

GameObject* UiKit::Panel(const std::string& name, Transform& parent, Color backdrop, bool active) const {
    // Anchors at opposite corners with no offset and no extra size make the backdrop cover its
    // parent exactly, whatever the screen's shape.
    auto* img = Fill(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0}, backdrop);
    img->gameObject().AddComponent<PanelTransition>();
    // Fill has no `active` argument, so the panel is switched off here, once its transition is
    // attached.
    if (!active) img->gameObject().SetActive(false);
    return &img->gameObject();
}

engine::Image* UiKit::DialogCard(GameObject& panel, Vector2 position, Vector2 size, const std::string& title,
                                 int titleSize) const {
    auto* card = Box("Card", panel.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, Palette::kSurface);
    // The card does not take the pointer itself; a press on its bare surface goes on to the
    // panel's backdrop.
    card->raycastTarget = false;
    // Siblings draw in order, so the card moves to the front of the list to stay behind texts and
    // buttons that were put on the panel before it.
    card->transform().SetAsFirstSibling();
    // The title hangs from the card's top edge, its middle 56 pixels down, and spans the width
    // less 48: a 460 wide card leaves it 412. It is a child of the card, so it moves with it.
    if (!title.empty()) Label("Title", card->transform(), title, titleSize, {0, 1}, {1, 1}, {0, -56}, {-48, 80});
    return card;
}

Color UiKit::FaceOf(Style style) {
    switch (style) {
        case Style::Primary:
            return Palette::kPrimary;
        case Style::Accent:
            return Palette::kAccent;
        case Style::Success:
            return Palette::kSuccess;
        case Style::Neutral:
            return Palette::kNeutral;
        case Style::Danger:
            return Palette::kDanger;
    }
    // Reached only by a value outside the enum. Leaving out a default case lets a compiler that
    // checks enum switches point at a style added without a colour.
    return Palette::kPrimary;
}

Color UiKit::TextOn(Style style) {
    return style == Style::Accent ? Palette::kInk : Palette::kPaper;
}

engine::Button* UiKit::Button(const std::string& name, Transform& parent, const std::string& caption, Vector2 anchor,
                              Vector2 position, Vector2 size, Style style, std::optional<Icon> icon, int fontSize) {
    auto* face = Box(name, parent, anchor, anchor, position, size, FaceOf(style));
    auto* button = face->gameObject().AddComponent<engine::Button>();
    MakePressable(*button);
    const Color ink = TextOn(style);
    // the icon keeps to the left of a captioned button and fills an empty one
    const float iconSide = std::min(size.y * 0.55f, 44.0f);
    float textLeft = 0;
    if (icon) {
        if (caption.empty()) {
            IconImage("Icon", face->transform(), *icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {iconSide, iconSide}, ink);
        } else {
            // x is the icon's middle, 14 pixels in from the left edge. With a side of 44 the icon
            // spans 14 to 58 and textLeft becomes 54.
            const float x = 14 + iconSide * 0.5f;
            IconImage("Icon", face->transform(), *icon, {0, 0.5f}, {0, 0.5f}, {x, 2}, {iconSide, iconSide}, ink);
            textLeft = iconSide + 10;
        }
    }
    // a button with neither gets an empty caption for the game to fill in
    if (!caption.empty() || !icon) {
        // The label loses textLeft + 12 of the width and moves right by half of textLeft, so it
        // stays centred in the space left over: with textLeft 54 it runs from 60 to 6 short of the
        // right edge. The upward 2 follows the raised face, whose middle lies above the
        // rectangle's middle because the shadow takes more room below. An icon-only button has no
        // "Label" child to look up.
        auto* label = Label("Label", face->transform(), caption, fontSize, {0, 0}, {1, 1}, {textLeft * 0.5f, 2},
                            {-textLeft - 12, 0}, ink);
        label->raycastTarget = false;
    }
    return button;
}

void UiKit::MakePressable(engine::Button& button) {
    auto* feel = button.gameObject().AddComponent<ButtonFeel>();
    // the source of the canvas this kit made, or else the one of the canvas the button is on
    engine::AudioSource* source = click_;
    // The search goes up from the button, so it must already be parented under its canvas. With no
    // canvas, or one without a source, both the source and the clip below stay null.
    if (!source)
        if (auto* canvas = button.GetComponentInParent<engine::Canvas>())
            source = canvas->GetComponent<engine::AudioSource>();
    feel->clickSource = source;
    feel->clickClip = source ? source->clip : nullptr;
}

void UiKit::SetSelected(engine::Button& button, bool selected) const {
    // The child's name is how a mark made earlier is found again, so each button gets at most one
    // ring, and clearing a button that was never selected builds nothing.
    Transform* mark = button.transform().Find("Selected");
    if (!mark && !selected) return;
    if (!mark) {
        // Stretched over the button and 10 pixels larger each way, so the outline stands 5 pixels
        // outside the button on every side.
        auto* ring = Box("Selected", button.transform(), {0, 0}, {1, 1}, {0, 0}, {10, 10}, Palette::kHighlight,
                         UiSprites::Box::Outline);
        ring->raycastTarget = false;
        mark = &ring->transform();
    }
    mark->gameObject().SetActive(selected);
}

game::OnEnableScript* UiKit::AdLoadingPanel(const std::string& name, Transform& parent) const {
    // Panel starts inactive by default, which gives callers time to add listeners to the returned
    // script before the first showing.
    GameObject* panel = Panel(name, parent, Palette::kBackdrop);
    auto* card = DialogCard(*panel, {0, 0}, {460, 150});
    Label("Text", card->transform(), "Loading ad...", Palette::kHeading, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    return panel->AddComponent<game::OnEnableScript>();
}

game::OnEnableScript* UiKit::InterstitialPanel(const std::string& name, Transform& parent) const {
    auto* script = AdLoadingPanel(name, parent);
    engine::Ref<game::OnEnableScript> ref(script);
    // The listener is stored in the script's own event, so it holds a Ref and checks it at the
    // call instead of keeping a raw pointer.
    script->onEnableUE.AddListener([ref] {
        if (auto* s = ref.get()) s->adShow();
    });
    // The closing half of the cycle: adShow starts the ad, and intAdClosed switches the panel off,
    // ready for the next showing.
    script->intAdClosed.AddListener([panel = engine::Ref<GameObject>(&script->gameObject())] {
        if (auto* p = panel.get()) p->SetActive(false);
    });
    return script;
}

game::OnEnableScript* UiKit::HandOverPanel(const std::string& name, Transform& parent, float wait,
                                           std::function<void()> show) const {
    auto* script = AdLoadingPanel(name, parent);
    script->disableWaitTime = wait;
    engine::Ref<game::OnEnableScript> ref(script);
    script->onEnableUE.AddListener([ref, show = std::move(show)] {
        // Checked because calling an empty std::function throws. It runs on every showing, before
        // the countdown starts, and the script is looked up only afterwards, since `show` may have
        // torn the panel down.
        if (show) show();
        if (auto* s = ref.get()) s->callDisableFunc();
    });
    return script;
}

GameObject* UiKit::Notice(const std::string& name, Transform& parent, const std::string& text) const {
    auto* box = Box(name, parent, {0.5f, 0}, {0.5f, 0}, {0, 150}, {640, 76}, Palette::kSurface);
    // A notice lies over the screen without blocking it: presses reach whatever is beneath.
    box->raycastTarget = false;
    Label("Text", box->transform(), text, Palette::kBody, {0, 0}, {1, 1}, {0, 2}, {-32, 0});
    auto* script = box->gameObject().AddComponent<game::OnEnableScript>();
    script->disableWaitTime = 1.5f;
    engine::Ref<game::OnEnableScript> ref(script);
    script->onEnableUE.AddListener([ref] {
        if (auto* s = ref.get()) s->callDisableFunc();
    });
    // Switched off once the listener is in place; the caller shows the notice with
    // SetActive(true), and each showing asks for its own timed hiding.
    box->gameObject().SetActive(false);
    return &box->gameObject();
}

engine::Text* UiKit::CoinBadge(const std::string& name, Transform& parent, Vector2 anchor, Vector2 position,
                               Vector2 size) const {
    auto* pill = Box(name, parent, anchor, anchor, position, size, Palette::kSurface, UiSprites::Box::Flat);
    pill->raycastTarget = false;
    // The icon leaves 8 pixels above and below: a height of 56 gives a side of 40, placed from 10
    // to 50.
    const float side = size.y - 16;
    IconImage("CoinIcon", pill->transform(), Icon::Coin, {0, 0.5f}, {0, 0.5f}, {10 + side * 0.5f, 0}, {side, side},
              Palette::kCoin);
    // With the default 200 by 56 pill the label runs from 56 to 192, clear of the icon, and its
    // right alignment makes longer balances grow towards the coin. "0" stands until the game
    // writes the real balance.
    auto* label = Label("CashText", pill->transform(), "0", Palette::kBody, {0, 0}, {1, 1}, {side * 0.5f + 4, 0},
                        {-side - 24, 0}, Palette::kPaper);
    label->alignment = engine::TextAnchor::MiddleRight;
    return label;
}

UiKit::LoadingBar UiKit::MakeLoadingBar(Transform& parent, Vector2 anchor, Vector2 position, float textOffset) const {
    LoadingBar bar;
    bar.back = Box("LoadingBarBack", parent, anchor, anchor, position, {820, 44}, Palette::kBar, UiSprites::Box::Flat);
    PortraitLayout::Move(bar.back->gameObject(), position, {580, 44});  // an upright screen's width
    // Stretched inside the track with 6 pixels of it showing all round, so it follows the portrait
    // width too: 808 wide on the 820 track, 568 on the 580 one.
    bar.fill = Fill("LoadingBar", bar.back->transform(), {0, 0}, {1, 1}, {0, 0}, {-12, -12}, Palette::kAccent);
    // Progress changes the share of the image drawn, not its rect, so the game reports it through
    // SetFillAmount and leaves the size alone.
    bar.fill->imageType = engine::ImageType::Filled;
    bar.fill->fillMethod = engine::FillMethod::Horizontal;
    bar.fill->SetFillAmount(0);
    // A child of `parent`, not of the track, so it repeats the bar's anchor and adds the offset to
    // the bar's position.
    bar.text = Label("LoadingText", parent, "0%", Palette::kHeading, anchor, anchor,
                     {position.x, position.y + textOffset}, {200, 60}, Palette::kPaper);
    return bar;
}

}  // namespace scenes
