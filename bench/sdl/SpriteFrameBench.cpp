// Whole frames in the window (engine frame, draw-list building, GL drawing, buffer swap) of 1,225 sprite displays
// (a 35 x 35 puzzle's pieces) at 1280 x 720, vsync off. The "fps" counter is the frame rate.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "FrameStats.h"
#include "GameInWindow.h"
#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/WindowFrontEnd.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/SpriteRenderer.h"

namespace {

constexpr int kSide = 35;

// One texture for every piece (a single batch), or a texture of its own for each piece, as cut puzzle pieces have.
void Frames(benchmark::State& state, bool texturePerPiece, bool moving) {
    benchsdl::GameInWindow game{1};
    engine::Engine& e = game.engine;
    backends::sdl::WindowFrontEnd& front = game.front;
    if (!game.Open(state)) return;
    std::vector<engine::SpriteRenderer*> sprites;
    {
        engine::Engine::BuildScope scope(e);
        auto* cam = e.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        auto* c = cam->AddComponent<engine::Camera>();
        c->orthographic = true;
        c->orthographicSize = 5;
        cam->transform().SetPosition({0, 0, -10});
        auto shared = engine::Texture::Create(64, 64, {200, 180, 160, 255});
        const float cell = 10.0f / kSide;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                auto tex = texturePerPiece ? engine::Texture::Create(48, 48, {uint8_t(x * 7), uint8_t(y * 7), 128, 255})
                                           : shared;
                auto* go = e.CreateObject("piece");
                auto* sr = go->AddComponent<engine::SpriteRenderer>();
                // pieces overlap their neighbours by their tabs, as cut pieces do
                sr->sprite = engine::Sprite::Create(tex, {0, 0, float(tex->width()), float(tex->height())},
                                                    {0.5f, 0.5f}, tex->width() / (cell * 1.4f));
                go->transform().SetPosition(
                    {(x - kSide / 2) * cell, (y - kSide / 2) * cell, -0.001f * (x + y * kSide)});
                sprites.push_back(sr);
            }
    }
    state.SetLabel(reinterpret_cast<const char*>(backends::sdl::gl::GetString(GL_RENDERER)));
    front.Frame(1.0f / 60.0f);  // textures uploaded once, outside the timing
    benchsdl::FrameStats stats;
    for (auto _ : state) {
        if (moving) {
            // one piece dragged across the board each frame
            auto& t = sprites[static_cast<size_t>(stats.frames) % sprites.size()]->transform();
            t.SetPosition(t.position() + engine::Vector3{0.01f, 0, 0});
        }
        stats.Frame(front);
    }
    stats.Report(state, front);
}

void BM_Frame1225SpritesOneTexture(benchmark::State& s) {
    Frames(s, false, false);
}
void BM_Frame1225SpritesTexturePerPiece(benchmark::State& s) {
    Frames(s, true, false);
}
void BM_Frame1225SpritesTexturePerPieceDragging(benchmark::State& s) {
    Frames(s, true, true);
}
BENCHMARK(BM_Frame1225SpritesOneTexture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Frame1225SpritesTexturePerPiece)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Frame1225SpritesTexturePerPieceDragging)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
