#pragma once
#include <cstddef>

// Bytes held through operator new by the bench process, and the most held since the last reset.
namespace heapmeter {
size_t current();
size_t peak();
void ResetPeak();
}  // namespace heapmeter
