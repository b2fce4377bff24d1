#pragma once
#include <functional>

namespace engine {

// Process-wide state (services, statics, a remembered instance) that every test starts without. Each owner
// registers how to put its state back to launch values, once, from its own source file:
//     [[maybe_unused]] const bool kTestReset = engine::RegisterTestReset(&AdService::ResetForTests);
// and a test fixture calls ResetAllForTests() where it starts and ends. Owners that a test program does not link
// are not registered there, and their state cannot matter to it.
bool RegisterTestReset(std::function<void()> reset);
// Runs every registered reset, in the order they were registered.
void ResetAllForTests();

}  // namespace engine
