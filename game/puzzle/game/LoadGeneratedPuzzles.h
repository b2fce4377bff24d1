#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/graphics/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/ScrollRect.h"
#include "game/puzzle/game/RuntimeGeneration.h"

namespace game {

// A scrolling list of the generated puzzles that still have saved progress: one button per puzzle, which cuts the
// puzzle again with its saved numbers of columns and rows.
class LoadGeneratedPuzzles : public engine::Component {
    DV_COMPONENT(LoadGeneratedPuzzles)
public:
    engine::Ref<engine::GameObject> generationUI;
    engine::Ref<RuntimeGeneration> generationProcessor;
    // Exclusive upper limits of the column and row counts searched.
    engine::Vector2 maxPuzzleSize{50, 50};
    // A button with a child text label, copied for every entry.
    engine::Ref<engine::GameObject> buttonTemplate;
    engine::Ref<engine::ScrollRect> scroll;
    std::vector<std::shared_ptr<engine::Sprite>> sourceImages;
    // One entry per button, in button order: x = columns, y = rows.
    std::vector<engine::Vector2> loadDatas;

    void Start() override;
    void CheckSaves();
    void GenerateButton(const std::shared_ptr<engine::Sprite>& _image, int _puzzleSizeX, int _puzzleSizeY);
    void LoadGenerated(const std::string& _name);
    void PrepareNewGeneration(const std::shared_ptr<engine::Sprite>& _image);
    void Cleanup(const std::string& puzzleName);
    void CleanupCurrent();

    static void Reflect(engine::Reflector<LoadGeneratedPuzzles>& r);
};

}  // namespace game
