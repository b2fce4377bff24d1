#pragma once
#include "engine/render/Renderer.h"

namespace backends::null {

// Draws nothing: keeps a copy of the last frame description it was given, so tests can read what a real backend
// would have drawn. The copy's pointers into the scene hold only until the scene changes.
class NullRenderer : public engine::Renderer {
public:
    void Render(const engine::FrameDescription& frame) override;
    const engine::FrameDescription& last() const { return last_; }
    int framesRendered() const { return frames_; }

private:
    engine::FrameDescription last_;
    int frames_ = 0;
};

}  // namespace backends::null
