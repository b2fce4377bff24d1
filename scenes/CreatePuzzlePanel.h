#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/io/web/WebRequest.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "game/puzzle/game/ChoosePuzzleFromList.h"
#include "game/puzzle/game/LoadGeneratedPuzzles.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "scenes/GenerationProgressBar.h"

namespace scenes {

using TexturePtr = std::shared_ptr<engine::Texture>;

// The puzzle screen's "create your own" panel: the player picks a bundled picture or gives a location (a local file
// path, file://, http:// or https://), sets rows and columns on two sliders and cuts a new puzzle into the level
// being played. The panel also lists the generated puzzles that have saved progress and brings them back with it.
//
// The location is typed into the panel's address field (Enter cuts it at once), or arrives through the operation
// SetAddress, which the automation driver can call once the panel is open (click "Canvas/BottomBar/CreateButton"
// first): {"cmd": "call", "path": "Canvas/CreatePanel", "component": "CreatePuzzlePanel", "method": "SetAddress",
// "args": ["https://example.org/picture.png"]}, then the same with "Generate". An empty text goes back to the
// chosen bundled picture.
class CreatePuzzlePanel : public engine::Component {
    DV_COMPONENT(CreatePuzzlePanel)
public:
    engine::Ref<game::RuntimeGeneration> generation;
    engine::Ref<game::LoadGeneratedPuzzles> savedPuzzles;
    // Serves the saved list, entry for entry: picking an entry switches to it, cutting it again first when it is
    // not on the table (only the one being played is ever kept as pieces).
    engine::Ref<game::ChoosePuzzleFromList> chooser;
    engine::Ref<engine::Slider> rowsSlider, colsSlider;
    // The side of a "huge puzzle" (that many columns and rows, up to 100 x 100).
    engine::Ref<engine::Slider> hugeSlider;
    // On screen while a huge puzzle is cut; pointed at the generator of the level it is cut into.
    engine::Ref<GenerationProgressBar> progressBar;
    // Shown when a location gives no picture (nothing there, or not a picture the game can read).
    engine::Ref<engine::GameObject> badPictureNotice;
    // Shows what Generate will cut: the chosen picture's name or the location.
    engine::Ref<engine::Text> sourceLabel;
    // Where the player types a location; its placeholder is the source label.
    engine::Ref<engine::TextField> addressField;
    // Says how far the sliders go on this screen when pieces would otherwise be too small to pick.
    engine::Ref<engine::Text> gridLimitLabel;
    // The bundled pictures offered by the picture buttons, each named after its file.
    std::vector<TexturePtr> pictures;
    int chosenPicture = 0;
    // When not empty, Generate loads the picture from here instead of using the chosen bundled one.
    std::string address;

    void Open();
    void Close();
    void ChoosePicture(int index);
    void SetAddress(const std::string& location);
    // Cuts the chosen picture (or the one at `address`) with the sliders' rows and columns. A location that cannot
    // be loaded is logged and leaves the puzzle on the table as it was.
    void Generate();
    // The "huge puzzle" path: the same picture cut into hugeSlider x hugeSlider pieces (36 .. 100 a side) over
    // several frames, with the progress bar on screen; played, saved and restored as any other.
    void GenerateHuge();
    // The saved entry with this index (its button's name) comes back with its progress.
    void LoadSaved(const std::string& entryName);
    // Cuts saved entry `index` again with the shapes and grid it had and runs it with its progress; the chooser's
    // entry is filled once it runs.
    void PrepareSaved(int index);

    // "file://" + the path for a plain local path (made absolute, spaces and '%' escaped); a location that already
    // names a scheme is kept. Empty for an empty text.
    static std::string LocationOf(const std::string& typed);
    // The picture name a location gives its puzzle: the stem of its last path segment ("picture" when it has none).
    static std::string PictureNameOf(const std::string& location);

    // A piece's body (its cell, without the tabs) is at least this many canvas pixels on the screen where the table
    // first shows it: about a fingertip on a phone, a comfortable target for a mouse.
    static constexpr float kSmallestPiece = 44;
    struct Grid {
        int cols = 0, rows = 0;
    };
    // The most columns (with `_rows` rows) and the most rows (with `_cols` columns), from 2 to 35, that keep every
    // piece of a picture of `_picturePixels` at least kSmallestPiece canvas pixels wide and high, in that grid and
    // in every smaller one, when the table shows it in `_tablePixels` of a screen drawn at `_canvasScale` screen
    // pixels to a canvas pixel, less the strip's `_stripPixels` at the bottom for a puzzle of more than
    // `_stripAbove` pieces. Never below 2.
    static Grid LargestPickableGrid(engine::Vector2 _picturePixels, engine::Vector2 _tablePixels, float _canvasScale,
                                    int _cols, int _rows, int _stripAbove = 1 << 30, float _stripPixels = 0);
    // Stops the rows and columns sliders at the largest pickable grid for `_picture` (the chosen picture when none,
    // a square one for a location not yet loaded) on the current screen, and says so under them.
    void ApplyGridLimits(const TexturePtr& _picture = nullptr);

    static void Reflect(engine::Reflector<CreatePuzzlePanel>& r);

private:
    // Points the front end at the level being played and applies the sliders.
    bool Bind();
    // `hugeSide` 0 cuts with the sliders' rows and columns; more cuts a huge puzzle of that side.
    void StartGeneration(TexturePtr picture, bool keepProgress, int hugeSide = 0);
    void GenerateFrom(int hugeSide);
    void TakeOverSavedEntries();
    void ShowSource();
    bool applyingLimits_ = false;
    void ApplyGridLimitsForChosen() { ApplyGridLimits(); }
    std::shared_ptr<engine::WebRequest> pending_;
};

}  // namespace scenes
