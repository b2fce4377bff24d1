#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace scenes {

// Keeps the marks of a shop tile or a level tile true to the saved game: on a shop tile the price and lock while
// the item is not owned, a tick once it is, a ring while it is worn (and a short "bought" notice when it becomes
// owned); on a level tile a tick on finished levels and the highlight on the next one. It reads the same saved
// keys the shop and the level manager write, a few times a second while shown.
class TileMarks : public engine::Component {
    DV_COMPONENT(TileMarks)
public:
    static constexpr float kInterval = 0.2f;

    int index = 0;
    // shop tiles
    std::string ownedKey, wornKey;  // "Shirt3" (1 once bought), "ShirtSelected"
    bool free = false;
    engine::Ref<engine::GameObject> priceTag, lockMark, ownedMark, wornMark, boughtNotice;
    // level tiles
    std::string progressKey;  // "LevelCompleted": levels below it are finished, that one is next
    engine::Ref<engine::GameObject> doneMark, nextMark;

    void OnEnable() override;
    void Update() override;
    void Refresh();

    static void Reflect(engine::Reflector<TileMarks>& r);

private:
    float clock_ = 0;
    int known_ = -1;  // owned as last seen: -1 before the first look
};

}  // namespace scenes
