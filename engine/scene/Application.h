#pragma once
#include "engine/io/app/AppServices.h"
#include "engine/scene/Engine.h"

namespace engine {

// The running app: quit and focus go through the engine's paths.
class Application {
public:
    static void Quit() { Engine::current().Quit(); }
    static bool isFocused() { return Engine::current().focused(); }
    // One flag for the whole process: the window front end clears it (AppServices), so nothing in a test or bot
    // ever reaches the desktop.
    static bool isHeadless() { return AppServices::Headless(); }
    // A phone or tablet build: a smaller GPU on a battery, so some defaults are lighter there.
    static constexpr bool isMobilePlatform() {
#if defined(__ANDROID__) || defined(DV_MOBILE)
        return true;
#else
        return false;
#endif
    }
};

// Screen size of the running engine in pixels.
class Screen {
public:
    static int width() { return Engine::current().screenWidth; }
    static int height() { return Engine::current().screenHeight; }
    static float dpi() { return Engine::current().screenDpi; }
};

}  // namespace engine
