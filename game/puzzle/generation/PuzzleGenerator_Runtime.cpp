/*
 * Turns a picture into a puzzle in the scene: it scales the picture, seeds the random generator,
 * has PieceCutter cut the grid, makes an object per piece and hands the root to a
 * PuzzleController. CreatePuzzleFromImage does this in one call, while CreatePuzzleOverFrames runs
 * the same steps as a sequence that spreads them over frames and may cut on a worker thread. Both
 * clamp the settings before seeding and seed before cutting, because the seed can depend on the
 * clamped grid and the piece sides on the seed. They share CannotCut, CreateRoot, CreateRowObjects
 * and FinishPuzzle, and work through the same fields, so starting either one first stops a
 * generation still running over frames.
 */
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/io/web/WebRequest.h"
#include "engine/io/work/BackgroundWork.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "game/puzzle/engine/PuzzleClock.h"
#include "game/puzzle/generation/PieceCutter.h"
#include "game/puzzle/imaging/TextureUtility.h"

namespace game {

using engine::Debug;
using engine::Vector2;
using engine::Vector3;

namespace {
// A step of the generation that cannot go on; reported like any other failure of the guarded steps.
struct GenerationFailure : std::exception {
    // Owns its text, so messages put together at run time stay valid while the exception travels
    // to the handler.
    std::string what_;
    explicit GenerationFailure(std::string w) : what_(std::move(w)) {}
    const char* what() const noexcept override { return what_.c_str(); }
};
}  // namespace

uint32_t PuzzleGenerator_Runtime::NameSeed(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a: the same on every platform and every run
    // The cast matters for names outside ASCII: plain char is signed on some platforms, and a
    // negative value would change the hash there.
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Serves both as the root object's name and as the text NameSeed hashes, so a change of format
// would cut different pieces for the same picture. A picture "cat" in 4 columns and 3 rows gives
// "Puzzle_cat_4x3".
std::string PuzzleGenerator_Runtime::PuzzleName(const std::string& _pictureName, int _cols, int _rows) {
    return "Puzzle_" + _pictureName + "_" + std::to_string(_cols) + "x" + std::to_string(_rows);
}

void PuzzleGenerator_Runtime::ClampSettings(int _maxGrid) {
    const int w = subElement ? subElement->width() : 0;
    // Keeps a piece between two and four tab widths: with a tab 50 wide, 80 becomes 100 and 300
    // becomes 200. Without a tab image w is 0 and the size ends at 0, and CannotCut then refuses
    // the cut because of the missing image.
    if (elementBaseSize < 2 * w)
        elementBaseSize = 2 * w;
    else if (elementBaseSize > 4 * w)
        elementBaseSize = 4 * w;
    pixelsPerUnit = std::clamp(pixelsPerUnit, 10, 1024);
    cols = std::clamp(cols, 2, _maxGrid);
    rows = std::clamp(rows, 2, _maxGrid);
}

// Returns the reason in words, or an empty string when cutting may go ahead. The order counts: the
// null checks come first because the later ones read through both textures, and the scale refusal
// goes ahead of the cutter's own size check, which would only see the unscaled picture.
std::string PuzzleGenerator_Runtime::CannotCut(const std::string& _scaleRefusal) const {
    if (!image || image->width() <= 0 || image->height() <= 0) return "there is no picture to cut";
    if (!subElement || subElement->width() <= 0 || subElement->height() <= 0)
        return "there is no tab image (subElement)";
    if (subElement->height() > elementBaseSize) return "the tab image is taller than a piece";
    if (!_scaleRefusal.empty()) return _scaleRefusal;
    return PieceCutter::SizeRefusal(cols, rows, *subElement, elementBaseSize, *image);
}

TexturePtr PuzzleGenerator_Runtime::Scaled(TexturePtr _image, std::string& _refusal) const {
    // At a scale of exactly 1 the caller gets the same texture back, not a copy.
    if (!_image || imageScale == 1.0f) return _image;
    // Checked in doubles before anything is made: a factor of 1000 (or not a number) must not be allocated.
    const double tw = std::round(static_cast<double>(_image->width()) * imageScale);
    const double th = std::round(static_cast<double>(_image->height()) * imageScale);
    // A size below one pixel is left to Scale, which says so in its own words.
    const bool fits = tw <= engine::ImageLimits::kMaxSide && th <= engine::ImageLimits::kMaxSide &&
                      tw * th * 4 <= static_cast<double>(engine::ImageLimits::kMaxDecodedBytes);
    if (!fits) {
        // Negative, enormous or undefined sizes print as "?", since llround has no meaningful
        // result for values outside its range.
        const auto size = [](double v) { return v >= 0 && v < 1e12 ? std::to_string(std::llround(v)) : "?"; };
        _refusal = "imageScale " + std::to_string(imageScale) + " makes the picture " + size(tw) + " x " + size(th) +
                   " pixels; a picture is cut at most " + std::to_string(engine::ImageLimits::kMaxSide) +
                   " pixels on a side and " + std::to_string(engine::ImageLimits::kMaxDecodedBytes >> 20) +
                   " MiB in all";
        // The picture comes back unscaled together with a reason. Callers must pass that reason on
        // to CannotCut, or the puzzle would be cut at the wrong size.
        return _image;
    }
    return TextureUtility::Scale(*_image, engine::Mathf::RoundToInt(static_cast<float>(_image->width()) * imageScale),
                                 engine::Mathf::RoundToInt(static_cast<float>(_image->height()) * imageScale));
}

// Cuts and builds everything before returning, so the calling thread waits for all of it. Returns
// null when cutting is refused or a step throws; the reason is logged, not passed on.
PuzzleController* PuzzleGenerator_Runtime::CreatePuzzleFromImage(TexturePtr _image) {
    StopGeneratingOverFrames();
    std::string refusal;
    _image = Scaled(std::move(_image), refusal);
    image = _image;
    puzzle = nullptr;
    ClampSettings();
    // With seedFromName the same picture and grid give the same sides on each run; otherwise, or
    // without a picture, the clock decides.
    engine::Engine::current().random().InitState(seedFromName && image
                                                     ? NameSeed(PuzzleName(image->name, cols, rows))
                                                     : static_cast<uint32_t>(PuzzleClock::WallClockMilliseconds()));
    puzzleGrid.assign(static_cast<size_t>(cols) * rows, PuzzleElement{});

    engine::GameObject* root = nullptr;
    try {
        if (const std::string why = CannotCut(refusal); !why.empty()) throw GenerationFailure(why);
        GeneratePuzzlePieces(cols, rows, subElement, elementBaseSize, image);
        root = CreateSceneObjects();
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("<color=red>SOMETHING WENT WRONG!</color> \n") + e.what(), &gameObject());
    }
    return root ? FinishPuzzle(*root) : nullptr;
}

// Returns null only if the controller could not be added. When Prepare throws, the failure is
// logged and the controller still gets its settings and is returned.
PuzzleController* PuzzleGenerator_Runtime::FinishPuzzle(engine::GameObject& _root) {
    PuzzleController* controller = nullptr;
    try {
        controller = _root.AddComponent<PuzzleController>();
        puzzle = controller;
        // These two are in place before Prepare runs; the remaining settings wait until after it.
        controller->pieceMaterial_assembled = assembledMaterial;
        controller->anchoring = anchoring;
        controller->Prepare();
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("<color=red>SOMETHING WENT WRONG!</color> \n") + e.what(), &gameObject());
    }
    if (!controller) return nullptr;

    // After Prepare, so that these overwrite the offsets it derives from the first piece.
    controller->allowedDistance = allowedDistance;
    controller->allowedRotation = allowedRotation;
    controller->randomizeRotation = randomizeRotation;
    controller->decomposeToLeft = decomposeToLeft;
    controller->decomposeToRight = decomposeToRight;
    controller->decomposeToTop = decomposeToTop;
    controller->decomposeToBottom = decomposeToBottom;
    controller->horizontalAreasSize = horizontalAreasSize;
    controller->autoHorizontalAreaOffset = autoHorizontalAreaOffset;
    controller->horizontalAreaOffset = horizontalAreaOffset;
    controller->verticalAreasSize = verticalAreasSize;
    controller->autoVerticalAreaOffset = autoVerticalAreaOffset;
    controller->verticalAreaOffset = verticalAreaOffset;

    if (rememberGridSize) {
        // Stores the grid as clamped, which may differ from what the caller asked for.
        engine::PlayerPrefs::SetInt(controller->puzzleName() + "_X", cols);
        engine::PlayerPrefs::SetInt(controller->puzzleName() + "_Y", rows);
    }
    return controller;
}

// A negative id means that no sequence is known, so calling this again does nothing.
void PuzzleGenerator_Runtime::StopGeneratingOverFrames() {
    if (overFrames_ >= 0) StopSequence(overFrames_);
    overFrames_ = -1;
}

void PuzzleGenerator_Runtime::CreatePuzzleOverFrames(TexturePtr _image, int _cols, int _rows) {
    // A new generation replaces one still cut over frames, whose pieces no one would take any more.
    StopGeneratingOverFrames();
    puzzle = nullptr;
    // Set after the stop above. If stopping unwinds the old sequence at once, its Idle still
    // matches generation_ and marks the generator idle, which these lines then overwrite.
    generating_ = true;
    generationProgress = 0;
    overFrames_ = StartSequence(GenerateOverFrames(std::move(_image), _cols, _rows));
}

// The picture comes in by value because the sequence outlives the call that started it. Progress
// runs from 0 to 0.8 while cutting and from there to 1 while the objects are made.
engine::Sequence PuzzleGenerator_Runtime::GenerateOverFrames(TexturePtr _image, int _cols, int _rows) {
    generating_ = true;
    generationProgress = 0;
    puzzle = nullptr;
    // Whatever ends this sequence early (a failure, the generator's object going away) leaves it idle, unless a
    // newer generation has taken over meanwhile.
    struct Idle {
        PuzzleGenerator_Runtime* g;
        int generation;
        ~Idle() {
            // Each run takes the next number. If run 5 is torn down after run 6 has begun, the
            // numbers differ and run 6 keeps its busy state and progress.
            if (g->generation_ != generation) return;
            g->generating_ = false;
            g->generationProgress = 1;
        }
    } idle{this, ++generation_};
    std::string refusal;
    image = Scaled(std::move(_image), refusal);
    cols = _cols;
    rows = _rows;
    ClampSettings(kHugeGrid);
    engine::Engine::current().random().InitState(seedFromName && image
                                                     ? NameSeed(PuzzleName(image->name, cols, rows))
                                                     : static_cast<uint32_t>(PuzzleClock::WallClockMilliseconds()));
    if (const std::string why = CannotCut(refusal); !why.empty()) {
        puzzleGrid.clear();
        Debug::LogWarning("<color=red>SOMETHING WENT WRONG!</color> \n" + why, &gameObject());
        // Leaving here runs Idle's destructor, so anyone waiting sees progress 1 and the generator
        // idle, with puzzle still null.
        co_return;
    }
    // The picture and tab are held here, whatever happens to the fields meanwhile: the cutter reads them.
    const TexturePtr picture = image, tab = subElement;
    const int columns = cols, gridRows = rows;
    {
        // The cutter fills a grid of its own, which no one else sees until the cut is over: the worker thread
        // writes it while the main thread goes on.
        std::vector<PuzzleElement> grid;
        // The sides are drawn here, on the main thread and in the same order on either path, so a seed cuts the
        // same pieces whichever thread cuts the pixels.
        PieceCutter cutter(columns, gridRows, *tab, elementBaseSize, *picture, engine::Engine::current().random(),
                           grid);
        // Cutting is most of the work; making the objects the rest.
        if (cutOnWorkerThread) {
            // Declared after the cutter: stopping this sequence stops and joins the worker before the cutter goes.
            auto work = engine::BackgroundWork::Start([&cutter](engine::BackgroundWork::Context& context) {
                while (!context.stopRequested() && !cutter.CutFor(0.005)) context.SetProgress(cutter.progress());
            });
            // The main thread only polls here. The grid must not be touched before isDone, because
            // the worker is still writing its elements.
            while (!work->isDone()) {
                generationProgress = 0.8f * work->progress();
                co_await engine::nextFrame();
            }
            // A failure on the worker arrives as text, so it has to be checked before the grid is
            // taken over; a partly cut grid is dropped with this scope.
            if (!work->error().empty()) {
                puzzleGrid.clear();
                Debug::LogWarning("<color=red>SOMETHING WENT WRONG!</color> \n" + work->error(), &gameObject());
                co_return;
            }
        } else {
            // Without a worker the cutter runs on the main thread for one time slice a frame.
            // CutFor returns true once nothing is left to cut.
            while (!cutter.CutFor(kFrameSlice)) {
                generationProgress = 0.8f * cutter.progress();
                co_await engine::nextFrame();
            }
        }
        // Published in one move, so puzzleGrid does not show a half-cut puzzle.
        puzzleGrid = std::move(grid);
    }
    generationProgress = 0.8f;
    co_await engine::nextFrame();
    // Held as a Ref because the scene may destroy the root between two frames, which is why it is
    // tested again after a wait.
    engine::Ref<engine::GameObject> root = CreateRoot();
    auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFrameSlice);
    for (int r = 0; r < gridRows; ++r) {
        if (!root) co_return;  // destroyed meanwhile: nothing to finish
        CreateRowObjects(*root, r);
        // The clock is read after a row is made, so each frame makes at least one row however
        // short the slice. The last row skips this wait because one follows the loop anyway.
        if (std::chrono::steady_clock::now() >= sliceEnd && r + 1 < gridRows) {
            // With 10 rows, finishing row index 4 gives 0.8 + 0.2 * 5 / 10 = 0.9.
            generationProgress = 0.8f + 0.2f * static_cast<float>(r + 1) / static_cast<float>(gridRows);
            co_await engine::nextFrame();
            sliceEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFrameSlice);
        }
    }
    // The controller's preparation reads every piece: a frame of its own rather than the last slice's.
    co_await engine::nextFrame();
    if (!root) co_return;
    FinishPuzzle(*root);
}

void PuzzleGenerator_Runtime::CreateFromExternalImage(const std::string& imagePath) {
    puzzle = nullptr;
    // A one pixel placeholder stands in until the download ends, so the field does not keep the
    // previous picture. If loading fails it stays there, and puzzle stays null.
    image = std::make_shared<engine::Texture>(1, 1);
    path = imagePath;
    StartSequence(LoadTextureFromWeb());
}

engine::Sequence PuzzleGenerator_Runtime::LoadTextureFromWeb() {
    // The request lives in this sequence: stopping the sequence (or destroying the generator) cancels it.
    auto request = engine::WebRequest::GetTexture(path, engine::DecodeOptions{kLargestPictureSide});
    // A frame loop rather than until(): a predicate holding a copy of the request freed it twice (seen under the
    // address sanitizer), and the loop holds no copy at all.
    while (!request->isDone()) co_await engine::nextFrame();
    if (!request->succeeded()) {
        TextureUtility::LogLoadFailure(path, request->error());
        co_return;
    }
    image = request->texture();
    // This stops only the sequence kept in overFrames_. The loading sequence's own id is not
    // stored there, so it does not stop itself.
    CreatePuzzleFromImage(image);
}

engine::Vector2 PuzzleGenerator_Runtime::GeneratePuzzlePieces(int _cols, int _rows, const TexturePtr& _subElement,
                                                              int _elementBaseSize, const TexturePtr& _image) {
    // Throws rather than returning, so that the handler in CreatePuzzleFromImage logs it like the
    // other failures. The cut pieces go into puzzleGrid, drawing from the generator seeded just
    // before.
    if (!_subElement || !_image) throw GenerationFailure("a picture or the tab image is missing");
    return PieceCutter::GeneratePuzzlePieces(_cols, _rows, *_subElement, _elementBaseSize, *_image,
                                             engine::Engine::current().random(), puzzleGrid);
}

TexturePtr PuzzleGenerator_Runtime::ExtractFromImage(const TexturePtr& _image, const PuzzleElement& _puzzlElement,
                                                     int _x, int _y, int _elementBaseSize,
                                                     engine::Vector2 _elementSizeRatio) {
    // A missing picture gives a null texture instead of an exception, unlike GeneratePuzzlePieces.
    if (!_image) return nullptr;
    return PieceCutter::ExtractFromImage(*_image, _puzzlElement, _x, _y, _elementBaseSize, _elementSizeRatio);
}

// Makes all rows in one go for CreatePuzzleFromImage; the sequence calls the same two helpers but
// pauses between rows.
engine::GameObject* PuzzleGenerator_Runtime::CreateSceneObjects() {
    engine::GameObject* root = CreateRoot();
    for (int r = 0; r < rows; ++r) CreateRowObjects(*root, r);
    return root;
}

// Must run before CreateRowObjects, which places pieces by the cell size worked out here. A
// picture 1000 pixels wide in 4 columns at 100 pixels per unit gives cells 2.5 units wide.
// ClampSettings has already ruled out a division by zero.
engine::GameObject* PuzzleGenerator_Runtime::CreateRoot() {
    const float ppu = static_cast<float>(pixelsPerUnit);
    cellW_ = (static_cast<float>(image->width()) / static_cast<float>(cols)) / ppu;
    cellH_ = (static_cast<float>(image->height()) / static_cast<float>(rows)) / ppu;
    engine::GameObject* root = engine::GameObject::Create(PuzzleName(image->name, cols, rows));
    root->transform().SetPosition(Vector3(0, 0, 0));
    return root;
}

// Needs puzzleGrid filled row by row with a texture in each element of this row, since the
// sprite's size is read from that texture.
void PuzzleGenerator_Runtime::CreateRowObjects(engine::GameObject& _root, int _row) {
    const float ppu = static_cast<float>(pixelsPerUnit);
    // Centred anchoring shifts the pieces by half the puzzle's size: 4 columns of 2.5 units give
    // 5, so the columns start at -5, -2.5, 0 and 2.5.
    const Vector2 offset = anchoring == PuzzleAnchor::Center ? Vector2(cellW_ * static_cast<float>(cols) * 0.5f,
                                                                       cellH_ * static_cast<float>(rows) * 0.5f)
                                                             : Vector2(0, 0);
    const int r = _row;
    for (int c = 0; c < cols; ++c) {
        const PuzzleElement& e = puzzleGrid[static_cast<size_t>(r) * cols + c];
        engine::GameObject* piece =
            engine::GameObject::Create("piece_" + std::to_string(c) + "x" + std::to_string(r), &_root.transform());
        // The position is that of the cell's top-left corner, where the pivot lies, so tabs
        // reaching past the cell do not move the piece. Row 0 is the top row and y falls with each
        // further one.
        piece->transform().SetPosition(
            Vector3(cellW_ * static_cast<float>(c) - offset.x, offset.y - cellH_ * static_cast<float>(r), 0));
        auto* display = piece->AddComponent<engine::SpriteRenderer>();
        display->sprite = engine::Sprite::Create(
            e.texture,
            engine::Rect(0, 0, static_cast<float>(e.texture->width()), static_cast<float>(e.texture->height())),
            e.pivot, ppu);
        if (useShadows) {
            // Copied once the sprite is set, so the shadow shows the same outline. As a child of
            // the piece it follows every move, keeping shadowOffset as its local position.
            engine::GameObject* shadow = engine::Engine::current().Instantiate(*piece, &piece->transform());
            shadow->transform().SetLocalPosition(shadowOffset);
            shadow->name = piece->name + "_Shadow";
            if (auto* sr = shadow->GetComponent<engine::SpriteRenderer>()) {
                sr->color = shadowColor;
                sr->sortingOrder = -1;
            }
        }
        // After the shadow copy, so shadows keep the default material.
        if (material) display->material = material;
    }
}

// Ties the text names to the members. A new setting has to be added here to be reachable by name,
// and renaming a member leaves its text name as it is. The textures and materials are not listed.
void PuzzleGenerator_Runtime::Reflect(engine::Reflector<PuzzleGenerator_Runtime>& r) {
    r.field("cols", &PuzzleGenerator_Runtime::cols)
        .field("rows", &PuzzleGenerator_Runtime::rows)
        .field("anchoring", &PuzzleGenerator_Runtime::anchoring)
        .field("imageScale", &PuzzleGenerator_Runtime::imageScale)
        .field("elementBaseSize", &PuzzleGenerator_Runtime::elementBaseSize)
        .field("pixelsPerUnit", &PuzzleGenerator_Runtime::pixelsPerUnit)
        .field("useShadows", &PuzzleGenerator_Runtime::useShadows)
        .field("shadowOffset", &PuzzleGenerator_Runtime::shadowOffset)
        .field("shadowColor", &PuzzleGenerator_Runtime::shadowColor)
        .field("allowedDistance", &PuzzleGenerator_Runtime::allowedDistance)
        .field("allowedRotation", &PuzzleGenerator_Runtime::allowedRotation)
        .field("randomizeRotation", &PuzzleGenerator_Runtime::randomizeRotation)
        .field("decomposeToLeft", &PuzzleGenerator_Runtime::decomposeToLeft)
        .field("decomposeToRight", &PuzzleGenerator_Runtime::decomposeToRight)
        .field("decomposeToTop", &PuzzleGenerator_Runtime::decomposeToTop)
        .field("decomposeToBottom", &PuzzleGenerator_Runtime::decomposeToBottom)
        .field("horizontalAreasSize", &PuzzleGenerator_Runtime::horizontalAreasSize)
        .field("autoHorizontalAreaOffset", &PuzzleGenerator_Runtime::autoHorizontalAreaOffset)
        .field("horizontalAreaOffset", &PuzzleGenerator_Runtime::horizontalAreaOffset)
        .field("verticalAreasSize", &PuzzleGenerator_Runtime::verticalAreasSize)
        .field("autoVerticalAreaOffset", &PuzzleGenerator_Runtime::autoVerticalAreaOffset)
        .field("verticalAreaOffset", &PuzzleGenerator_Runtime::verticalAreaOffset)
        .field("path", &PuzzleGenerator_Runtime::path)
        .field("seedFromName", &PuzzleGenerator_Runtime::seedFromName)
        .field("rememberGridSize", &PuzzleGenerator_Runtime::rememberGridSize)
        .field("cutOnWorkerThread", &PuzzleGenerator_Runtime::cutOnWorkerThread)
        .method("CreateFromExternalImage", &PuzzleGenerator_Runtime::CreateFromExternalImage);
}

}  // namespace game
