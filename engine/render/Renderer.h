#pragma once
#include "engine/render/FrameDescription.h"

namespace engine {

// A backend that draws frame descriptions (the window's GL renderer, the null renderer of the tests).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const FrameDescription& frame) = 0;
};

}  // namespace engine
