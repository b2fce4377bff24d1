/*
 * Holds the state of a shop with three categories: shirts, hair and hats. Each has a list of
 * prices, a list of price labels and the index of its selected item, and shopRef names the
 * category in use. The methods for choosing an item come in one version per category and take an
 * item number, while ShowPrice takes the category's name and its label list as arguments. Scene
 * objects are reached through engine::Ref; textures and materials are held by shared_ptr.
 */
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

// A forward declaration is enough, since the class is named here just as the target of a Ref.
class MainMenuManager;

// The shop's categories; the open tab decides what the buy button buys.
enum class ShopRef : int32_t { Shirts = 0, Hair = 1, Hat = 2 };

// The dress-up panel: previews what the player taps, buys it with coins, and keeps the owned choice as the outfit.
class PlayerCustomizationScript : public engine::Component {
    DV_COMPONENT(PlayerCustomizationScript)
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using TextureList = std::vector<std::shared_ptr<engine::Texture>>;
    static constexpr int kReward = 500;

    std::shared_ptr<engine::Material> playerMat;
    std::shared_ptr<engine::Material> playerMatHair;
    // The shared pointers keep a texture alive for as long as this list, or another owner, holds
    // it.
    TextureList playerClothesTexture;
    TextureList playerHairTexture;
    ObjectRef itemPriceButton;
    ObjectRef priceImage;
    std::vector<ObjectRef> shirtPricesText, hairPricesText, hatPricesText;
    std::vector<int> shirtPrices, hairPrices, hatPrices;
    int shirtSelected = 0, hairSelected = 0, hatSelected = 0;
    std::vector<int> glassesPrice;
    int glassesSelected = 0;
    std::vector<ObjectRef> hats;
    engine::Ref<engine::Text> Cash;
    ObjectRef AdLoadingPanel;
    ObjectRef AdLoadingPanelReward;
    ObjectRef rewardPanel;
    ObjectRef adNotAvailableReward;
    engine::Ref<engine::AudioSource> cashCollectSound;
    int cashAmount = 0;
    // A fresh component starts in the shirts category, with index 0 selected in each of them.
    ShopRef shopRef = ShopRef::Shirts;
    engine::Ref<MainMenuManager> menuManager;
    ObjectRef character;
    ObjectRef playerCustomizePanel;
    ObjectRef characterModel;

    void Start() override;

    void openCustomizePanel();
    void shirtPartSelected();
    void hairPartSelected();
    void hatPartSelected();
    void clothsAssign(int clothNum);
    void hairAssign(int shortNum);
    void hatAssign(int shortNum);
    void checkIfItemBought(int num);
    void checkIfItemBoughtHair(int num);
    void checkIfItemBoughtHat(int num);
    void buyButton();
    void originalClothesAssign();
    void nextSceneLoad();
    void watchRewardedVideo();
    void showAdForReward();
    void intAdShowReward();
    void CompleteMethod(bool completed);
    engine::Sequence ChangeText(int newValue);

    static void Reflect(engine::Reflector<PlayerCustomizationScript>& r);

private:
    void Show(const ObjectRef& o, bool on, const char* field);
    void ShowSavedHat();
    void PayReward();
    void ShowPrice(const char* category, int num, const std::vector<ObjectRef>& labels);
};

}  // namespace game
