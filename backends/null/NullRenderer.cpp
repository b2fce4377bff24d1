/*
 * Stores each frame description and counts the calls; nothing is drawn.
 */
#include "backends/null/NullRenderer.h"

namespace backends::null {

void NullRenderer::Render(const engine::FrameDescription& frame) {
    last_ = frame;
    ++frames_;
}

}  // namespace backends::null
