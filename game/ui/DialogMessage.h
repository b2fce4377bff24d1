#pragma once
#include <string>

#include "engine/core/Event.h"

namespace game {

// One message of a dialog.
struct DialogMessage {
    std::string text;  // "<br>" stands for a line break
    // -1 or less: waits for the player; 0: passed at once; above 0: advances by itself after that many seconds.
    float delay = -1.0f;
    int characterId = 0;          // portrait index in the dialog's characters
    bool inverted = false;        // uses the inverted window animation (a speaker on the other side)
    engine::Event<> startAction;  // run when the message is shown
};

}  // namespace game
