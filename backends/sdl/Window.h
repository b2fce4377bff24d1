#pragma once
#include <string>

#include "engine/io/app/AppServices.h"

struct SDL_Window;

namespace backends::sdl {

struct WindowSettings {
    int width = 1280, height = 720;  // window units; a high-DPI screen gives more drawable pixels
    std::string title = "Dovrelle";
    bool vsync = true;
    bool fullscreen = false;
    bool hidden = false;  // tests and benchmarks draw without showing anything
    // Multisampling of the window's framebuffer: samples a pixel, 0 or 1 for none, or -1 for four where the
    // GPU draws and none where the processor does (a software rasteriser).
    int samples = -1;
};

// The SDL window with its OpenGL 3.3 core context (or GLES 3 where that is what the device offers).
class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and the context and loads the GL entry points. On failure returns false with `error` set;
    // nothing stays open.
    bool Open(const WindowSettings& settings, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    void Swap();
    void ToggleFullscreen();
    bool fullscreen() const;
    // Turns the window to portrait (taller than wide) or landscape; Auto leaves it as it is.
    void ApplyOrientation(engine::Orientation orientation);

    int drawableWidth() const;
    int drawableHeight() const;
    int windowWidth() const;
    int windowHeight() const;
    bool gles() const { return gles_; }
    // Samples a pixel of the framebuffer the driver gave (0 without multisampling).
    int samples() const { return samples_; }
    // The context draws on the processor (a software rasteriser such as a virtual display's).
    bool SoftwareRenderer() const;
    SDL_Window* handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    int samples_ = 0;
    bool videoInitialised_ = false;
};

}  // namespace backends::sdl
