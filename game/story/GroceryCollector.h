#pragma once

#include <string>
#include <vector>

#include "game/story/DeliveryPoint.h"

namespace game {

// The grocery place (fridge or shelf): the same design for items on the "Grocery" layer.
class GroceryCollector : public DeliveryPoint {
    DV_COMPONENT(GroceryCollector)
public:
    std::vector<engine::Ref<engine::GameObject>> groceries;
    std::string storeObjectTag;

    int deliveries() const { return i_; }

    static void Reflect(engine::Reflector<GroceryCollector>& r);

protected:
    bool Accepts(const engine::GameObject& item) const override;
    Tally tally() override { return {groceries, i_, storeObjectTag}; }

private:
    int i_ = 0;
};

}  // namespace game
