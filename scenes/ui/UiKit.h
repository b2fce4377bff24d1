#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "scenes/ui/Palette.h"
#include "scenes/ui/UiSprites.h"

namespace engine {
class AudioSource;
class Sprite;
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine
namespace game {
class OnEnableScript;
}

namespace scenes {

// Builds every screen's interface out of one set of parts, so that all screens look and answer alike: one canvas
// resolution, rounded panels and buttons with states and press feedback, labels on the type scale, icons, the
// ad-loading panel, notices and loading bars. Positions and sizes are canvas pixels of the reference resolution;
// an element sits between `anchorMin` and `anchorMax` of its parent, offset by `position`, grown by `size`.
class UiKit {
public:
    using Icon = UiSprites::Icon;
    using Vector2 = engine::Vector2;
    enum class Style { Primary, Accent, Success, Neutral, Danger };

    // The one reference resolution: a landscape screen of that size draws at one screen pixel a canvas pixel, and
    // a portrait one of the same size too (the canvas scale is the mean of both sides' ratios).
    static constexpr Vector2 kReference{1280, 720};
    // The strip at the top that the banner ad may take at any aspect, in canvas pixels: nothing to press or read
    // goes there.
    static constexpr float kBannerReserve = 60;
    static constexpr float kBannerHalfWidth = 200;

    UiKit();

    // A canvas that fills the screen, with the source that plays the buttons' click.
    engine::GameObject* Canvas(const std::string& name, int sortingOrder = 0);

    static engine::GameObject* Element(const std::string& name, engine::Transform& parent, Vector2 anchorMin,
                                       Vector2 anchorMax, Vector2 position, Vector2 size, bool active = true);
    // A plain filled rectangle.
    static engine::Image* Fill(const std::string& name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                               Vector2 position, Vector2 size, engine::Color color = engine::Color::white());
    // A rounded box: raised (with a soft shadow), flat or an outline.
    engine::Image* Box(const std::string& name, engine::Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                       Vector2 position, Vector2 size, engine::Color color,
                       UiSprites::Box kind = UiSprites::Box::Raised) const;
    // A picture shipped under assets/ (art, a logo, a thumbnail) as a whole-texture sprite. While any screen holds
    // it, later asks get the same one rather than decoding it again. Null, and `error` naming the file and why,
    // when it cannot be read or decoded; `fitSide` bounds its longer side as the decoder's own limit.
    static std::shared_ptr<engine::Sprite> Picture(const std::string& relative, std::string& error, int fitSide = 2048);
    engine::Image* IconImage(const std::string& name, engine::Transform& parent, Icon icon, Vector2 anchorMin,
                             Vector2 anchorMax, Vector2 position, Vector2 size, engine::Color color) const;
    static engine::Text* Label(const std::string& name, engine::Transform& parent, const std::string& text,
                               int fontSize, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                               engine::Color color = Palette::kPaper);
    // A label in the middle of its parent, as wide as the parent's middle allows.
    static engine::Text* Caption(const std::string& name, engine::Transform& parent, const std::string& text,
                                 Vector2 position, Vector2 size, int fontSize = Palette::kBody,
                                 engine::Color color = Palette::kPaper);

    // A full-screen panel: a backdrop that catches the pointer, faded in whenever it is shown.
    engine::GameObject* Panel(const std::string& name, engine::Transform& parent, engine::Color backdrop,
                              bool active = false) const;
    // The raised card a dialog's texts and buttons sit on, drawn first under `panel`, with its title.
    engine::Image* DialogCard(engine::GameObject& panel, Vector2 position, Vector2 size, const std::string& title = "",
                              int titleSize = Palette::kHeading) const;

    // A button anchored at `anchor` of `parent`: a rounded face in the style's colour, the caption (child "Label"),
    // an icon left of it when given, the pressed and disabled looks, the press scale and the click sound.
    engine::Button* Button(const std::string& name, engine::Transform& parent, const std::string& caption,
                           Vector2 anchor, Vector2 position, Vector2 size, Style style = Style::Primary,
                           std::optional<Icon> icon = std::nullopt, int fontSize = Palette::kButton);
    // An existing image turned into a kit button (the face stays the image's own picture).
    void MakePressable(engine::Button& button);
    // The selected mark of a button (a bright outline, child "Selected"): the active tab, the next level.
    void SetSelected(engine::Button& button, bool selected) const;
    static engine::Color TextOn(Style style);
    static engine::Color FaceOf(Style style);

    // The ad-loading panel: "Loading ad..." on a card over a dimmed screen. The caller wires what showing it does.
    game::OnEnableScript* AdLoadingPanel(const std::string& name, engine::Transform& parent) const;
    // Shown, it puts an interstitial up and hides itself when the ad closes (or at once when none is ready).
    game::OnEnableScript* InterstitialPanel(const std::string& name, engine::Transform& parent) const;
    // Shown, it runs `show` and hides itself `wait` seconds later.
    game::OnEnableScript* HandOverPanel(const std::string& name, engine::Transform& parent, float wait,
                                        std::function<void()> show) const;
    // A short message low on the screen that goes by itself after 1.5 s.
    engine::GameObject* Notice(const std::string& name, engine::Transform& parent, const std::string& text) const;
    // The coin balance: a dark pill with the coin icon and the label "CashText".
    engine::Text* CoinBadge(const std::string& name, engine::Transform& parent, Vector2 anchor, Vector2 position,
                            Vector2 size = {200, 56}) const;

    // The loading bar of the flow screens: a dark track at `position` under `anchor` of `parent`, a fill that
    // starts empty, and the percentage label `textOffset` above the bar's middle.
    struct LoadingBar {
        engine::Image* back = nullptr;
        engine::Image* fill = nullptr;
        engine::Text* text = nullptr;
    };
    LoadingBar MakeLoadingBar(engine::Transform& parent, Vector2 anchor, Vector2 position, float textOffset) const;

    const UiSprites& sprites() const { return sprites_; }

private:
    const UiSprites& sprites_;
    engine::AudioSource* click_ = nullptr;
};

}  // namespace scenes
