/*
 * Shows the shared ad service's medium rectangle at one of three bottom positions, or hides it.
 * The three load calls do nothing while adRectangleBool is false.
 */
#include "game/services/AdRectangle.h"

#include "engine/scene/Reflection.h"
#include "packages/ads/AdService.h"

namespace game {

using packages::ads::AdService;
using packages::ads::RectanglePosition;

void AdRectangle::LoadAd() {
    if (adRectangleBool) AdService::Instance().ShowMediumRectangle(RectanglePosition::BottomRight);
}

void AdRectangle::LoadAdLeft() {
    if (adRectangleBool) AdService::Instance().ShowMediumRectangle(RectanglePosition::BottomLeft);
}

void AdRectangle::LoadAdDown() {
    if (adRectangleBool) AdService::Instance().ShowMediumRectangle(RectanglePosition::Bottom);
}

// Not gated by the flag: the rectangle belongs to the shared AdService, so this also hides one
// shown through another component.
void AdRectangle::DestroyBannerView() {
    AdService::Instance().HideMediumRectangle();
}

}  // namespace game

namespace game {

void AdRectangle::Reflect(engine::Reflector<AdRectangle>& r) {
    r.field("adRectangleBool", &AdRectangle::adRectangleBool)
        .method("LoadAd", &AdRectangle::LoadAd)
        .method("LoadAdLeft", &AdRectangle::LoadAdLeft)
        .method("LoadAdDown", &AdRectangle::LoadAdDown)
        .method("DestroyBannerView", &AdRectangle::DestroyBannerView);
}

}  // namespace game
