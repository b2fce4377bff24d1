#pragma once

#include <string>
#include <vector>

#include "game/story/DeliveryPoint.h"

namespace game {

// The laundry container: each dirty cloth brought in shows the matching clothes inside; the fourth moves on.
class LaundryContrainerScript : public DeliveryPoint {
    DV_COMPONENT(LaundryContrainerScript)
public:
    std::vector<engine::Ref<engine::GameObject>> laundryContainerClothes;
    int i = 0;

    const std::string& storedTag() const { return storeObjectString_; }

    static void Reflect(engine::Reflector<LaundryContrainerScript>& r);

protected:
    bool Accepts(const engine::GameObject& item) const override;
    Tally tally() override { return {laundryContainerClothes, i, storeObjectString_}; }

private:
    std::string storeObjectString_;
};

}  // namespace game
