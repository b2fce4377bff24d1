#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

// Opens a store page for a button and, when no browser could take it, shows the scene's notice that says so: a tap
// on Rate us or More games must never seem to do nothing.
class StorePageOpener {
public:
    // How long a browser may take to report back (real seconds); one that is still starting by then is taken to
    // have opened the page.
    static constexpr float kAnswerWait = 5.0f;

    // Opens `url` on behalf of `owner` (whose timed sequence waits for the answer) and shows `notice` if it failed.
    static void Open(engine::Component& owner, const std::string& url, const engine::Ref<engine::GameObject>& notice);
};

}  // namespace game
