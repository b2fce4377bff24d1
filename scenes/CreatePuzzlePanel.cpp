#include "scenes/CreatePuzzlePanel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/graphics/Sprite.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/game/GameManagerPuzzle.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"
#include "game/puzzle/imaging/TextureUtility.h"
#include "scenes/PlayerPictures.h"

namespace scenes {

namespace {
bool HasScheme(const std::string& s) {
    return s.find("://") != std::string::npos;
}

game::GameController* CurrentLevelController() {
    auto* m = game::GameManagerPuzzle::Instance();
    if (!m || m->currentLevel < 0 || m->currentLevel >= static_cast<int>(m->gameControllerScripts.size()))
        return nullptr;
    return m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
}

// The sliders' own range; the generator cuts no more.
constexpr int kFewest = 2, kMost = 35;
// A piece with its tabs against a cell: the tabs stand out on both sides.
constexpr float kTabSpan = 1.4f;
}  // namespace

CreatePuzzlePanel::Grid CreatePuzzlePanel::LargestPickableGrid(engine::Vector2 _picturePixels,
                                                               engine::Vector2 _tablePixels, float _canvasScale,
                                                               int _cols, int _rows, int _stripAbove,
                                                               float _stripPixels) {
    // The fit does not depend on the picture's units, so its pixels stand for world units.
    auto smallestSide = [&](int cols, int rows) {
        const engine::Vector2 cell{_picturePixels.x / static_cast<float>(cols),
                                   _picturePixels.y / static_cast<float>(rows)};
        const bool strip = cols * rows > _stripAbove;
        const engine::Vector2 table{_tablePixels.x, _tablePixels.y - (strip ? _stripPixels : 0.0f)};
        const engine::Vector2 piece{cell.x * kTabSpan, cell.y * kTabSpan};
        // The table's own fit: with the strip the picture alone fills the table.
        const auto fit = strip ? game::GameController::FitPictureScale(_picturePixels, piece, table)
                               : game::GameController::FitTableScale(_picturePixels, piece, table);
        if (!(fit.unitsPerPixel > 0) || !(_canvasScale > 0)) return engine::Vector2{0, 0};
        return engine::Vector2{cell.x / fit.unitsPerPixel / _canvasScale, cell.y / fit.unitsPerPixel / _canvasScale};
    };
    _cols = std::clamp(_cols, kFewest, kMost);
    _rows = std::clamp(_rows, kFewest, kMost);
    // Counted up to the first grid that is too small: past the strip's threshold the picture alone fills the table
    // and pieces grow again, but a slider cannot skip the smaller grids below that.
    Grid most{kFewest, kFewest};
    while (most.cols < kMost && smallestSide(most.cols + 1, _rows).x >= kSmallestPiece) ++most.cols;
    while (most.rows < kMost && smallestSide(_cols, most.rows + 1).y >= kSmallestPiece) ++most.rows;
    return most;
}

void CreatePuzzlePanel::ApplyGridLimits(const TexturePtr& _picture) {
    auto* rows = rowsSlider.get();
    auto* cols = colsSlider.get();
    auto* gc = CurrentLevelController();
    auto* area = gc ? gc->tableArea.get() : nullptr;
    if (!rows || !cols || !area || applyingLimits_) return;
    TexturePtr picture = _picture;
    if (!picture && address.empty() && chosenPicture >= 0 && chosenPicture < static_cast<int>(pictures.size()))
        picture = pictures[static_cast<size_t>(chosenPicture)];
    const engine::Vector2 size =
        picture && picture->width() > 0 && picture->height() > 0
            ? engine::Vector2{static_cast<float>(picture->width()), static_cast<float>(picture->height())}
            : engine::Vector2{1, 1};
    const engine::Rect table = area->screenRect();
    const auto* canvas = area->gameObject().GetComponentInParent<engine::Canvas>();
    const auto* tray = gc->tray.get();
    const float strip = tray && tray->strip ? tray->strip->screenRect().height : 0.0f;
    const Grid most = LargestPickableGrid(size, {table.width, table.height}, canvas ? canvas->scaleFactor() : 1.0f,
                                          static_cast<int>(cols->value()), static_cast<int>(rows->value()),
                                          tray ? tray->piecesAbove : 1 << 30, strip);
    applyingLimits_ = true;
    cols->maxValue = static_cast<float>(most.cols);
    rows->maxValue = static_cast<float>(most.rows);
    // Clamped through the sliders, so the front end and the value labels follow.
    cols->SetValue(cols->value());
    rows->SetValue(rows->value());
    // A larger grid is still there, as a huge puzzle: its loose pieces wait in the strip at a size to pick.
    if (auto* huge = hugeSlider.get()) {
        huge->minValue = static_cast<float>(std::min(kMost, std::max(most.cols, most.rows)) + 1);
        huge->SetValue(huge->value());
    }
    applyingLimits_ = false;
    if (auto* label = gridLimitLabel.get()) {
        const bool limited = most.cols < kMost || most.rows < kMost;
        label->gameObject().SetActive(limited);
        label->text = "At most " + std::to_string(most.cols) + " x " + std::to_string(most.rows) +
                      " on this screen: smaller pieces could not be picked";
    }
}

void CreatePuzzlePanel::Reflect(engine::Reflector<CreatePuzzlePanel>& r) {
    r.field("generation", &CreatePuzzlePanel::generation)
        .field("savedPuzzles", &CreatePuzzlePanel::savedPuzzles)
        .field("chooser", &CreatePuzzlePanel::chooser)
        .field("rowsSlider", &CreatePuzzlePanel::rowsSlider)
        .field("colsSlider", &CreatePuzzlePanel::colsSlider)
        .field("sourceLabel", &CreatePuzzlePanel::sourceLabel)
        .field("addressField", &CreatePuzzlePanel::addressField)
        .field("gridLimitLabel", &CreatePuzzlePanel::gridLimitLabel)
        .field("chosenPicture", &CreatePuzzlePanel::chosenPicture)
        .field("address", &CreatePuzzlePanel::address)
        .method("Open", &CreatePuzzlePanel::Open)
        .method("Close", &CreatePuzzlePanel::Close)
        .method("ChoosePicture", &CreatePuzzlePanel::ChoosePicture)
        .method("SetAddress", &CreatePuzzlePanel::SetAddress)
        .method("ApplyGridLimits", &CreatePuzzlePanel::ApplyGridLimitsForChosen)
        .method("Generate", &CreatePuzzlePanel::Generate)
        .method("GenerateHuge", &CreatePuzzlePanel::GenerateHuge)
        .method("LoadSaved", &CreatePuzzlePanel::LoadSaved);
}

std::string CreatePuzzlePanel::LocationOf(const std::string& typed) {
    auto first = std::find_if_not(typed.begin(), typed.end(), [](unsigned char c) { return std::isspace(c); });
    auto last = std::find_if_not(typed.rbegin(), typed.rend(), [](unsigned char c) { return std::isspace(c); });
    if (first == typed.end()) return {};
    const std::string text(first, last.base());
    if (HasScheme(text)) return text;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(text), ec);
    const std::string path = ec ? text : p.generic_string();
    // The file location decodes %xx; a '%' of the file's own name must survive that.
    std::string out = "file://";
    for (char c : path) {
        if (c == '%')
            out += "%25";
        else
            out.push_back(c);
    }
    return out;
}

std::string CreatePuzzlePanel::PictureNameOf(const std::string& location) {
    std::string s = location.substr(0, location.find_first_of("?#"));
    while (!s.empty() && s.back() == '/') s.pop_back();
    const size_t scheme = s.find("://");
    const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t slash = s.find_last_of('/');
    // A bare host ("https://example.org") has no file name of its own.
    if (slash != std::string::npos && slash < from) return "picture";
    std::string segment = slash == std::string::npos ? s.substr(from) : s.substr(slash + 1);
    // Named as the player knows the file: "%20" is a blank again.
    std::string decoded;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] == '%' && i + 2 < segment.size() && std::isxdigit(static_cast<unsigned char>(segment[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(segment[i + 2]))) {
            decoded.push_back(static_cast<char>(std::stoi(segment.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(segment[i]);
        }
    }
    segment = std::move(decoded);
    const size_t dot = segment.find_last_of('.');
    if (dot != std::string::npos && dot > 0) segment.resize(dot);
    return segment.empty() ? "picture" : segment;
}

void CreatePuzzlePanel::ShowSource() {
    auto* label = sourceLabel.get();
    if (!label) return;
    if (!address.empty())
        label->text = address;
    else if (chosenPicture >= 0 && chosenPicture < static_cast<int>(pictures.size()) &&
             pictures[static_cast<size_t>(chosenPicture)])
        label->text = pictures[static_cast<size_t>(chosenPicture)]->name;
    else
        label->text = "Choose a picture";
    // in the address field the label is its placeholder, which also says what may be typed there
    if (address.empty() && addressField) label->text += "  -  or type a picture's address or file path";
}

void CreatePuzzlePanel::Open() {
    gameObject().SetActive(true);
    if (auto* lg = savedPuzzles.get())
        if (auto* s = lg->scroll.get()) s->gameObject().SetActive(true);
    TakeOverSavedEntries();
    ShowSource();
    ApplyGridLimits();
}

void CreatePuzzlePanel::Close() {
    gameObject().SetActive(false);
}

void CreatePuzzlePanel::ChoosePicture(int index) {
    if (index < 0 || index >= static_cast<int>(pictures.size())) {
        engine::Debug::LogWarning("There is no bundled picture number " + std::to_string(index) + " to cut (" +
                                  std::to_string(pictures.size()) + " are offered).");
        return;
    }
    chosenPicture = index;
    address.clear();
    if (auto* f = addressField.get()) f->SetTextWithoutNotify({});
    ShowSource();
    ApplyGridLimits();
}

void CreatePuzzlePanel::SetAddress(const std::string& location) {
    address = LocationOf(location);
    // a location from elsewhere (a dropped file, the driver) shows in the field as it came
    if (auto* f = addressField.get(); f && f->text() != location) f->SetTextWithoutNotify(location);
    ShowSource();
    ApplyGridLimits();
}

bool CreatePuzzlePanel::Bind() {
    auto* rg = generation.get();
    auto* m = game::GameManagerPuzzle::Instance();
    game::GameController* gc = nullptr;
    if (m && m->currentLevel >= 0 && m->currentLevel < static_cast<int>(m->gameControllerScripts.size()))
        gc = m->gameControllerScripts[static_cast<size_t>(m->currentLevel)].get();
    if (!rg || !gc) {
        engine::Debug::LogWarning("The create panel has no level to put a new puzzle into; nothing was generated.");
        return false;
    }
    rg->gameController = gc;
    rg->puzzleGenerator = gc->gameObject().GetComponent<game::PuzzleGenerator_Runtime>();
    if (auto* g = rg->puzzleGenerator.get()) {
        // The player's puzzles are listed by their grid, and a saved one is cut again with the shapes it had.
        g->rememberGridSize = true;
        g->seedFromName = true;
    }
    if (auto* bar = progressBar.get()) bar->generator = rg->puzzleGenerator;
    if (auto* s = rowsSlider.get()) rg->SetRows(s->value());
    if (auto* s = colsSlider.get()) rg->SetCols(s->value());
    return true;
}

void CreatePuzzlePanel::StartGeneration(TexturePtr picture, bool keepProgress, int hugeSide) {
    if (!Bind() || !picture) return;
    auto* rg = generation.get();
    // The puzzle being left keeps its progress: it is saved before the front end tears it down.
    if (auto* gc = rg->gameController.get(); gc && gc->puzzle) gc->Save();
    rg->image = std::move(picture);
    rg->pathToImage.clear();
    const bool clear = rg->clearOldSaves;
    rg->clearOldSaves = !keepProgress;
    if (hugeSide > 0)
        rg->GenerateHugePuzzle(hugeSide, hugeSide);
    else
        rg->GeneratePuzzle();
    rg->clearOldSaves = clear;
}

void CreatePuzzlePanel::Generate() {
    GenerateFrom(0);
}

void CreatePuzzlePanel::GenerateHuge() {
    const int side = hugeSlider ? static_cast<int>(hugeSlider->value()) : game::PuzzleGenerator_Runtime::kHugeGrid;
    GenerateFrom(std::clamp(side, 2, game::PuzzleGenerator_Runtime::kHugeGrid));
}

void CreatePuzzlePanel::GenerateFrom(int hugeSide) {
    if (address.empty()) {
        if (chosenPicture < 0 || chosenPicture >= static_cast<int>(pictures.size()) ||
            !pictures[static_cast<size_t>(chosenPicture)]) {
            engine::Debug::LogWarning("Choose a picture or give a location before generating a puzzle.");
            return;
        }
        StartGeneration(pictures[static_cast<size_t>(chosenPicture)], false, hugeSide);
        Close();
        return;
    }
    // Loaded here first rather than through the front end's location: a picture that cannot be had must not take
    // the puzzle on the table away.
    const std::string location = address;
    engine::Ref<CreatePuzzlePanel> self(this);
    pending_ = game::TextureUtility::LoadTexture(
        location,
        [self, location, hugeSide](TexturePtr picture) {
            if (!self) return;
            if (!picture) {
                if (auto* n = self->badPictureNotice.get()) n->SetActive(true);
                return;
            }
            picture->name = PictureNameOf(location);
            // Kept, so that what is saved of it comes back in the list after a restart, even once the file has
            // moved or the address is gone; never under a name another picture's puzzles already use.
            std::vector<std::string> bundled;
            for (const auto& p : self->pictures)
                if (p) bundled.push_back(p->name);
            picture->name = PlayerPictures::Remember(*picture, bundled);
            // The sliders were set for a picture not yet seen: its own shape may make the pieces smaller.
            if (hugeSide == 0) self->ApplyGridLimits(picture);
            self->StartGeneration(std::move(picture), false, hugeSide);
            self->Close();
        },
        game::PuzzleGenerator_Runtime::kLargestPictureSide);
}

void CreatePuzzlePanel::LoadSaved(const std::string& entryName) {
    auto* lg = savedPuzzles.get();
    if (!lg || !Bind()) return;
    int index = -1;
    const auto [end, ec] = std::from_chars(entryName.data(), entryName.data() + entryName.size(), index);
    if (ec != std::errc() || end != entryName.data() + entryName.size() || index < 0 ||
        index >= static_cast<int>(lg->loadDatas.size())) {
        engine::Debug::LogWarning("There is no saved puzzle number " + entryName);
        return;
    }
    auto* list = chooser.get();
    if (!list) {
        PrepareSaved(index);
        return;
    }
    list->gameController = generation->gameController;
    list->puzzles.resize(lg->loadDatas.size());
    list->prepare = [self = engine::Ref<CreatePuzzlePanel>(this)](int i) {
        if (self) self->PrepareSaved(i);
    };
    list->SwitchPuzzle(index);
    if (auto* ui = lg->generationUI.get()) ui->SetActive(false);
    if (auto* sc = lg->scroll.get()) sc->gameObject().SetActive(false);
}

void CreatePuzzlePanel::PrepareSaved(int index) {
    auto* lg = savedPuzzles.get();
    if (!lg || !Bind() || index < 0 || index >= static_cast<int>(lg->loadDatas.size())) return;
    const std::string entryName = std::to_string(index);
    // The list only labels an entry with its picture; that picture is the one cut again, so the entry's saved
    // pieces fit.
    TexturePtr picture;
    if (auto* s = lg->scroll.get(); s && s->content)
        for (int i = 0; i < s->content->transform().childCount(); ++i) {
            auto& child = s->content->transform().GetChild(i)->gameObject();
            if (child.name != entryName) continue;
            if (auto* img = child.GetComponent<engine::Image>(); img && img->sprite) picture = img->sprite->texture;
        }
    if (!picture) {
        engine::Debug::LogWarning("There is no saved puzzle number " + entryName);
        return;
    }
    // A picture of the player's is listed by its small copy; the cut wants the picture as it was cut before.
    if (std::none_of(pictures.begin(), pictures.end(), [&](const TexturePtr& p) { return p == picture; })) {
        std::string error;
        TexturePtr kept = PlayerPictures::Picture(picture->name, error);
        if (!kept) {
            engine::Debug::LogWarning("The saved puzzle cannot be brought back: " + error);
            if (auto* n = badPictureNotice.get()) n->SetActive(true);
            return;
        }
        picture = std::move(kept);
    }
    auto* rg = generation.get();
    if (auto* gc = rg->gameController.get(); gc && gc->puzzle) gc->Save();
    rg->image = picture;
    rg->pathToImage.clear();
    const engine::Vector2 size = lg->loadDatas[static_cast<size_t>(index)];
    const int cols = static_cast<int>(size.x), rows = static_cast<int>(size.y);
    // Once it runs, the chooser's entry is this puzzle (a later cut that overtook this one is not).
    rg->onStarted =
        [list = chooser, index,
         name = game::PuzzleGenerator_Runtime::PuzzleName(picture->name, cols, rows)](game::PuzzleController& p) {
            auto* c = list.get();
            if (!c || p.puzzleName() != name || index >= static_cast<int>(c->puzzles.size())) return;
            auto* gc = c->gameController.get();
            c->puzzles[static_cast<size_t>(index)] = {&p, gc ? gc->background.get() : nullptr};
            c->SwitchPuzzle(index);
        };
    const bool clear = rg->clearOldSaves;
    rg->clearOldSaves = false;
    // A huge puzzle comes back through the huge path: the list's own would cut it at the generator's 35 x 35.
    if (cols > 35 || rows > 35) {
        rg->GenerateHugePuzzle(cols, rows);
        if (auto* ui = lg->generationUI.get()) ui->SetActive(false);
        if (auto* sc = lg->scroll.get()) sc->gameObject().SetActive(false);
    } else {
        lg->LoadGenerated(entryName);
    }
    rg->clearOldSaves = clear;
    rg->onStarted = nullptr;
}

void CreatePuzzlePanel::TakeOverSavedEntries() {
    auto* lg = savedPuzzles.get();
    auto* s = lg ? lg->scroll.get() : nullptr;
    if (!s || !s->content) return;
    engine::Ref<CreatePuzzlePanel> self(this);
    for (int i = 0; i < s->content->transform().childCount(); ++i) {
        auto& child = s->content->transform().GetChild(i)->gameObject();
        auto* button = child.GetComponent<engine::Button>();
        if (!button) continue;
        // The list's own handler would cut whatever picture was chosen last and drop the saved pieces.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, name = child.name] {
            if (self) self->LoadSaved(name);
        });
    }
}

}  // namespace scenes
