/*
 * Applies the stored outfit at Start. Shirt and hair are textures put on materials by index, while
 * a hat is a scene object that gets switched on. The store is only read.
 */
#include "game/menus/ClothsAssign.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Reflection.h"
#include "game/menus/MenuUtil.h"

namespace game {

using engine::PlayerPrefs;

void ClothsAssign::Start() {
    clothsAssignFunc();
    const int hat = PlayerPrefs::GetInt("HatSelected");
    // An absent "HatSelected" reads as 0, so the ownership check is what keeps hat 0 off a player
    // who does not own it.
    if (PlayerPrefs::GetInt("Hat" + std::to_string(hat)) == 1)
        if (auto* model = menu_util::Entry(hats, hat, "ClothsAssign", "hat")) model->SetActive(true);
}

// Can be called again to apply a changed shirt or hair selection; the hat is left alone.
void ClothsAssign::clothsAssignFunc() {
    menu_util::Dress(playerMat, playerShirts, PlayerPrefs::GetInt("ShirtSelected"), "ClothsAssign", "shirt");
    menu_util::Dress(playerMatHair, playerHair, PlayerPrefs::GetInt("HairSelected"), "ClothsAssign", "hair style");
}

void ClothsAssign::Reflect(engine::Reflector<ClothsAssign>& r) {
    r.field("playerShirts", &ClothsAssign::playerShirts)
        .field("playerHair", &ClothsAssign::playerHair)
        .field("playerMat", &ClothsAssign::playerMat)
        .field("playerMatHair", &ClothsAssign::playerMatHair)
        .field("hats", &ClothsAssign::hats)
        .method("clothsAssignFunc", &ClothsAssign::clothsAssignFunc);
}

}  // namespace game
