#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/generation/PuzzleElement.h"

namespace game {

// Cuts a picture into a playable jigsaw at run time: a grid of pieces with matching tabs and blanks, one masked
// texture and sprite per piece, the puzzle's scene objects and their PuzzleController with the settings below.
class PuzzleGenerator_Runtime : public engine::Component {
    DV_COMPONENT(PuzzleGenerator_Runtime)
public:
    // The tab image: its alpha is the outline of one tab standing on the bottom row and pointing up.
    TexturePtr subElement;
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Material> assembledMaterial;
    int cols = 2;
    int rows = 2;
    PuzzleAnchor anchoring = PuzzleAnchor::TopLeft;
    float imageScale = 1;
    int elementBaseSize = 200;
    int pixelsPerUnit = 100;
    bool useShadows = false;
    engine::Vector3 shadowOffset{0.1f, -0.1f, 1};
    engine::Color shadowColor{0, 0, 0, 0.5f};
    float allowedDistance = 0.75f;
    float allowedRotation = 10;
    bool randomizeRotation = false;
    bool decomposeToLeft = true;
    bool decomposeToRight = true;
    bool decomposeToTop = false;
    bool decomposeToBottom = false;
    engine::Vector3 horizontalAreasSize{5, 5, 5};
    bool autoHorizontalAreaOffset = true;
    engine::Vector3 horizontalAreaOffset{1, 0, 1};
    engine::Vector3 verticalAreasSize{5, 5, 5};
    bool autoVerticalAreaOffset = true;
    engine::Vector3 verticalAreaOffset{0, 1, 1};
    std::string path;
    // Off, the cut is seeded from the clock, so two generations rarely cut alike. On, from the puzzle's name: the
    // same picture at the same grid is cut alike every time, so saved pieces come back with the shapes they had.
    bool seedFromName = false;
    // Whether the grid is written under the puzzle's name + "_X" and "_Y", where the saved list finds it again.
    bool rememberGridSize = true;
    // Whether a generation spread over frames cuts the pixels on a worker thread (the frames stay short however slow
    // the cut) or a slice of pieces in each frame. Both cut the same pieces from the same seed.
    bool cutOnWorkerThread = true;
    // The picture of the current puzzle, after scaling.
    TexturePtr image;
    std::vector<PuzzleElement> puzzleGrid;
    // The last generated puzzle; none while a load is pending or after a generation failed.
    engine::Ref<PuzzleController> puzzle;

    // The whole generation from a picture in memory, within this frame. None when it failed (logged).
    PuzzleController* CreatePuzzleFromImage(TexturePtr _image);
    // The same generation spread over frames, a slice of work each, for puzzles too large to make within one:
    // `_cols` x `_rows` pieces of 2 .. kHugeGrid each (written to `cols` and `rows`), the same cutter, objects,
    // controller, settings and saved keys. `puzzle` stays none until the puzzle is complete (or for good when the
    // generation fails, logged as CreatePuzzleFromImage logs it); `generationProgress` tells how far it is.
    void CreatePuzzleOverFrames(TexturePtr _image, int _cols, int _rows);
    engine::Sequence GenerateOverFrames(TexturePtr _image, int _cols, int _rows);
    // 0..1 while a generation spread over frames runs; 1 otherwise.
    float generationProgress = 1;
    bool IsGenerating() const { return generating_; }
    static constexpr int kHugeGrid = 100;
    // Work done in one frame by a generation spread over frames, in seconds.
    static constexpr double kFrameSlice = 0.012;
    // Loads the picture from "http(s)://..." or "file://..." and then generates; `puzzle` stays none until then.
    void CreateFromExternalImage(const std::string& imagePath);
    engine::Sequence LoadTextureFromWeb();
    engine::GameObject* CreateSceneObjects();
    // CreateSceneObjects in two steps: the root, then the pieces of grid row `_row`.
    engine::GameObject* CreateRoot();
    void CreateRowObjects(engine::GameObject& _root, int _row);
    engine::Vector2 GeneratePuzzlePieces(int _cols, int _rows, const TexturePtr& _subElement, int _elementBaseSize,
                                         const TexturePtr& _image);
    TexturePtr ExtractFromImage(const TexturePtr& _image, const PuzzleElement& _puzzlElement, int _x, int _y,
                                int _elementBaseSize, engine::Vector2 _elementSizeRatio);
    TexturePtr GetSourceImage() const { return image; }

    // A picture loaded from a location is reduced while it is decoded so that its longer side is at most this many
    // pixels: more than the puzzle ever shows on a screen, and an 8192-pixel photograph would otherwise cost a
    // quarter of a gigabyte before it is cut.
    static constexpr int kLargestPictureSide = 2048;

    // "Puzzle_" + picture name + "_" + cols + "x" + rows: the root's name and the stem of the puzzle's saved keys.
    static std::string PuzzleName(const std::string& _pictureName, int _cols, int _rows);
    // The seed a puzzle's name gives with seedFromName.
    static uint32_t NameSeed(const std::string& name);

    static void Reflect(engine::Reflector<PuzzleGenerator_Runtime>& r);

private:
    void ClampSettings(int _maxGrid = 35);
    // Why the settings cannot be cut, or empty; `_scaleRefusal` is why the picture could not be scaled.
    std::string CannotCut(const std::string& _scaleRefusal = {}) const;
    // The picture times imageScale, or the picture as it is with `_refusal` set when the result may not be made.
    TexturePtr Scaled(TexturePtr _image, std::string& _refusal) const;
    // Attaches the controller to a root whose pieces are made, prepares it, copies the settings, writes the keys.
    PuzzleController* FinishPuzzle(engine::GameObject& _root);
    void StopGeneratingOverFrames();
    bool generating_ = false;
    engine::SequenceId overFrames_ = -1;  // the generation spread over frames, while it runs
    int generation_ = 0;                  // counts generations spread over frames; the newest owns the state
    // Cell sizes in world units of the last cut.
    float cellW_ = 0, cellH_ = 0;
};

}  // namespace game
