/*
 * Defines the pointers and loads them by expanding the shared list once for each job.
 */
#include "backends/sdl/GlFunctions.h"

#include <SDL.h>

namespace backends::sdl::gl {

#define DV_GL_DEFINE(type, name) type name = nullptr;
DV_GL_FUNCTIONS(DV_GL_DEFINE)
#undef DV_GL_DEFINE

bool Load(const char** missing) {
// Stops at the first missing name, leaving later pointers untouched; #name turns Clear into
// "Clear", which joins "gl" as "glClear".
#define DV_GL_LOAD(type, name)                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    DV_GL_FUNCTIONS(DV_GL_LOAD)
#undef DV_GL_LOAD
    return true;
}

}  // namespace backends::sdl::gl
