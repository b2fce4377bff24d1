#pragma once
#include "engine/core/Rect.h"
#include "packages/ads/AdService.h"

namespace packages::ads {

// Where the stand-in's placeholders sit on a screen of w x h pixels (origin bottom-left): the window draws them
// there, and the scenes keep those places free of anything the player must press or read.
class AdLayout {
public:
    // One layout unit: a 720-pixel short side is one pixel a unit, never less than half.
    static float Unit(int w, int h);
    static engine::Rect Banner(int w, int h, BannerPosition position, BannerType type);
    static engine::Rect MediumRectangle(int w, int h, RectanglePosition position, int x = 0, int y = 0);
    // Where the banner or rectangle of the screen `s` is, if shown.
    static engine::Rect Banner(int w, int h, const AdScreen& s) { return Banner(w, h, s.bannerPosition, s.bannerType); }
    static engine::Rect MediumRectangle(int w, int h, const AdScreen& s) {
        return MediumRectangle(w, h, s.rectanglePosition, s.rectangleX, s.rectangleY);
    }
};

}  // namespace packages::ads
