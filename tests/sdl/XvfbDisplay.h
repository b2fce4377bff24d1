#pragma once
#include <string>

namespace dvtest {

// A private X display for the window tests: Xvfb started on a free display number (it picks one itself and
// reports it), stopped when the program ends. Returns false when no Xvfb can be started; tests then skip.
bool EnsureDisplay(std::string& why);

}  // namespace dvtest
