/*
 * Rebuilds the list of saved puzzles from PlayerPrefs and cuts a chosen one again. On start each
 * source image is tried against the grid sizes in range, and a size whose key exists gets a
 * button. A button's name is its index into loadDatas, which holds the saved columns and rows, so
 * buttons and entries must be added together and keep their order. A click hands that name back,
 * and the size goes to the puzzle generator before the puzzle is cut.
 */
#include "game/puzzle/game/LoadGeneratedPuzzles.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

using engine::PlayerPrefs;

void LoadGeneratedPuzzles::Start() {
    if (generationUI)
        generationUI->SetActive(false);
    else
        engine::Debug::LogWarning("Please assign generationUI", &gameObject());
    if (!generationProcessor) engine::Debug::LogWarning("Please assign runtimeGeneration", &gameObject());
    // Runs even when a reference above is missing: listing needs neither of them, and
    // LoadGenerated checks the processor again before using it.
    CheckSaves();
}

void LoadGeneratedPuzzles::CheckSaves() {
    for (const auto& sprite : sourceImages) {
        if (!sprite) continue;
        // Both counts start at 2 and stop below the limit, so a limit of 50 tries 2 to 49, which
        // is 48 x 48 = 2304 key lookups per image.
        for (int x = 2; x < maxPuzzleSize.x; ++x)
            for (int y = 2; y < maxPuzzleSize.y; ++y) {
                const std::string name = PuzzleGenerator_Runtime::PuzzleName(sprite->name, x, y);
                if (PlayerPrefs::HasKey(name))
                    GenerateButton(sprite, PlayerPrefs::GetInt(name + "_X"), PlayerPrefs::GetInt(name + "_Y"));
            }
    }
}

void LoadGeneratedPuzzles::GenerateButton(const std::shared_ptr<engine::Sprite>& _image, int _puzzleSizeX,
                                          int _puzzleSizeY) {
    if (!buttonTemplate) {
        engine::Debug::LogWarning("Please assign buttonTemplate", &gameObject());
        return;
    }
    // The index of the new entry, read before the push_back at the end. Returning early above
    // leaves loadDatas untouched, so a missing template cannot shift the numbering.
    const size_t n = loadDatas.size();
    engine::GameObject* entry = engine::Engine::current().Instantiate(*buttonTemplate);
    entry->name = std::to_string(n);
    if (scroll && scroll->content) entry->transform().SetParent(&scroll->content->transform(), false);
    float height = 0;
    if (auto* t = buttonTemplate->GetComponent<engine::RectTransform>()) height = t->rect().height;
    if (auto* rt = entry->GetComponent<engine::RectTransform>()) {
        // Entries are stacked downwards, with 1.1 heights before the first: at a height of 100,
        // entry 0 sits at -110 and entry 2 at -310.
        rt->anchoredPosition = {0, -(static_cast<float>(n) + 1.1f) * height};
        // The content reaches down past the newest entry's foot by a tenth of a height, so that the scroll view can
        // bring every entry into sight.
        auto* content = scroll && scroll->content ? scroll->content->GetComponent<engine::RectTransform>() : nullptr;
        if (content) {
            // For entry 2 at a height of 100 with a pivot of 0.5 this is (2 + 1.1 + 0.5) * 100 +
            // 10 = 370. The max below means the content only ever grows.
            const float foot = (static_cast<float>(n) + 1.1f + rt->pivot.y) * height + 0.1f * height;
            content->sizeDelta.y = std::max(content->sizeDelta.y, foot);
        }
    }
    if (auto* picture = entry->GetComponent<engine::Image>()) picture->sprite = _image;
    if (auto* label = entry->GetComponentInChildren<engine::Text>(true))
        label->text = (_image ? _image->name : std::string()) + " " + std::to_string(_puzzleSizeX) + "x" +
                      std::to_string(_puzzleSizeY);
    if (auto* button = entry->GetComponent<engine::Button>()) {
        engine::Ref<LoadGeneratedPuzzles> self(this);
        engine::Ref<engine::GameObject> own(entry);
        // The name is read at the click, not captured here, so renaming an entry changes which
        // puzzle it loads.
        button->onClick.AddListener([self, own] {
            if (self && own) self->LoadGenerated(own->name);
        });
    }
    loadDatas.push_back({static_cast<float>(_puzzleSizeX), static_cast<float>(_puzzleSizeY)});
}

void LoadGeneratedPuzzles::LoadGenerated(const std::string& _name) {
    int i = -1;
    auto [end, ec] = std::from_chars(_name.data(), _name.data() + _name.size(), i);
    // The whole name must be a number within the list: "3x" stops before its end, an empty name or
    // an overflowing number sets ec, and "-1" parses but fails the range test.
    if (ec != std::errc() || end != _name.data() + _name.size() || i < 0 ||
        static_cast<size_t>(i) >= loadDatas.size()) {
        engine::Debug::LogWarning("There is no saved puzzle number " + _name, &gameObject());
        return;
    }
    if (!generationProcessor) {
        engine::Debug::LogWarning("Please assign runtimeGeneration", &gameObject());
        return;
    }
    if (auto* generator = generationProcessor->puzzleGenerator.get()) {
        // The size has to be set before GeneratePuzzle runs, or the cut would use whatever size
        // the generator held before.
        generator->cols = static_cast<int>(loadDatas[i].x);
        generator->rows = static_cast<int>(loadDatas[i].y);
    }
    generationProcessor->GeneratePuzzle();
    if (generationUI) generationUI->SetActive(false);
    if (scroll) scroll->gameObject().SetActive(false);
}

void LoadGeneratedPuzzles::PrepareNewGeneration(const std::shared_ptr<engine::Sprite>& _image) {
    Cleanup("Puzzle_" + (_image ? _image->name : std::string()));
}

void LoadGeneratedPuzzles::Cleanup(const std::string& puzzleName) {
    // The bare name is the marker that CheckSaves looks for. Without it nothing is deleted, not
    // even a leftover "_X" or "_Y". Only the preferences change here: a button already in the list
    // stays, and so does its loadDatas entry.
    if (!PlayerPrefs::HasKey(puzzleName)) return;
    PlayerPrefs::DeleteKey(puzzleName);
    PlayerPrefs::DeleteKey(puzzleName + "_Positions");
    PlayerPrefs::DeleteKey(puzzleName + "_X");
    PlayerPrefs::DeleteKey(puzzleName + "_Y");
}

void LoadGeneratedPuzzles::CleanupCurrent() {
    if (!generationProcessor || !generationProcessor->image) {
        engine::Debug::LogWarning("Please assign runtimeGeneration", &gameObject());
        return;
    }
    const std::string name = generationProcessor->image->name;
    Cleanup(name);
    engine::Debug::Log(PlayerPrefs::HasKey(name) ? "True" : "False");
}

void LoadGeneratedPuzzles::Reflect(engine::Reflector<LoadGeneratedPuzzles>& r) {
    r.field("generationUI", &LoadGeneratedPuzzles::generationUI)
        .field("generationProcessor", &LoadGeneratedPuzzles::generationProcessor)
        .field("maxPuzzleSize", &LoadGeneratedPuzzles::maxPuzzleSize)
        .field("buttonTemplate", &LoadGeneratedPuzzles::buttonTemplate)
        .field("scroll", &LoadGeneratedPuzzles::scroll)
        .field("loadDatas", &LoadGeneratedPuzzles::loadDatas)
        .method("CheckSaves", &LoadGeneratedPuzzles::CheckSaves)
        .method("LoadGenerated", &LoadGeneratedPuzzles::LoadGenerated)
        .method("Cleanup", &LoadGeneratedPuzzles::Cleanup)
        .method("CleanupCurrent", &LoadGeneratedPuzzles::CleanupCurrent);
}

}  // namespace game
