#include "backends/sdl/Window.h"

#include <SDL.h>

#include <string>
#include <tuple>
#include <vector>

#include "backends/sdl/GlFunctions.h"
#include "engine/core/Debug.h"

namespace backends::sdl {

Window::~Window() {
    Close();
}

bool Window::Open(const WindowSettings& s, std::string& error) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("The video system could not start: ") + SDL_GetError();
        return false;
    }
    videoInitialised_ = true;
    // Touches also arrive as mouse events; the engine reads both paths, so keep SDL's default.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Desktop GL 3.3 core first; a device without it (a phone) gets GLES 3.0, which the shaders also target.
    // Each with the multisampling asked for first, then without: a driver that offers no multisampled
    // framebuffer refuses the window or the context, and the game still opens with hard edges.
    struct Attempt {
        int profile, major, minor;
        bool gles;
        int samples;
    };
    const int samples = s.samples < 0 ? 4 : s.samples > 1 ? s.samples : 0;
    std::vector<Attempt> attempts;
    for (auto [profile, major, minor, gles] :
         {std::tuple{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, std::tuple{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}}) {
        if (samples) attempts.push_back({profile, major, minor, gles, samples});
        attempts.push_back({profile, major, minor, gles, 0});
    }
    for (const auto& a : attempts) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        window_ =
            SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
        if (!window_) continue;
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            gles_ = a.gles;
            break;
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_ || !context_) {
        error = std::string("No OpenGL 3.3 or GLES 3 context could be made: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    const char* missing = nullptr;
    if (!gl::Load(&missing)) {
        error = std::string("The OpenGL driver lacks ") + (missing ? missing : "an entry point");
        Close();
        return false;
    }
    // what the driver really gave, which may be more or fewer samples than asked for
    samples_ = 0;
    gl::GetIntegerv(GL_SAMPLES, &samples_);
    if (samples_ > 1 && s.samples < 0 && SoftwareRenderer()) {
        // Shading every sample on the processor costs several times the frame: left to hardware that has it.
        WindowSettings plain = s;
        plain.samples = 0;
        return Open(plain, error);
    }
    if (samples_ > 1 && !gles_) gl::Enable(GL_MULTISAMPLE);
    // Adaptive vsync where offered, else plain vsync; a driver with neither simply runs free.
    if (s.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return true;
}

bool Window::SoftwareRenderer() const {
    const char* name = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    if (!name) return false;
    const std::string r = name;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (r.find(soft) != std::string::npos) return true;
    return false;
}

void Window::Close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInitialised_ = false;
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::ToggleFullscreen() {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        engine::Debug::LogWarning(std::string("Full screen could not be changed: ") + SDL_GetError());
}

void Window::ApplyOrientation(engine::Orientation o) {
    // A phone turns the screen itself when told which ways are allowed; a desktop window is turned below.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, o == engine::Orientation::Portrait    ? "Portrait PortraitUpsideDown"
                                       : o == engine::Orientation::Landscape ? "LandscapeLeft LandscapeRight"
                                                                             : "");
    if (!window_ || o == engine::Orientation::Auto || fullscreen()) return;
    int w = windowWidth(), h = windowHeight();
    bool portrait = h > w;
    if ((o == engine::Orientation::Portrait && !portrait && w != h) ||
        (o == engine::Orientation::Landscape && portrait)) {
        // Turning the device: the same window, its sides swapped, kept on the display.
        SDL_SetWindowSize(window_, h, w);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}
int Window::windowWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::windowHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return h;
}

}  // namespace backends::sdl
