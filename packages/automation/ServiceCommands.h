#pragma once
#include "engine/automation/AutomationDriver.h"

namespace packages {

// The driver's `analytics` (events so far) and `ads` (inventory, and closing, completing or skipping the shown ad)
// commands. They live beside the stand-ins so that the engine's driver knows nothing of them.
void AddServiceCommands(engine::AutomationDriver& driver);

}  // namespace packages
