/*
 * Ties one SDL window to the engine: it opens the devices, hooks the engine's global services to
 * them, and then turns events and elapsed time into frames. Open builds the parts in dependency
 * order and Close takes them down in reverse spirit, hooks first and SDL last, with closed_
 * telling whether there is anything to undo. Run measures time and calls Frame, which settles
 * window state, feeds input, steps the engine and swaps. RunGame wraps the whole life of the
 * window in one call.
 */
#include "backends/sdl/WindowFrontEnd.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>

#include "backends/sdl/AdCard.h"
#include "backends/sdl/GlRenderer.h"
#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/SdlInput.h"
#include "backends/sdl/TextRenderer.h"
#include "engine/automation/AutomationDriver.h"
#include "engine/core/Debug.h"
#include "engine/input/Clipboard.h"
#include "engine/io/app/AppServices.h"
#include "engine/io/app/Assets.h"
#include "engine/io/app/SignalHandler.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextMetrics.h"

namespace backends::sdl {

namespace fs = std::filesystem;

WindowFrontEnd::WindowFrontEnd(engine::Engine& engine) : engine_(engine) {}

WindowFrontEnd::~WindowFrontEnd() {
    Close();
}

bool WindowFrontEnd::Open(const Options& options, std::string& error) {
    // Lets a front end be opened again; on a fresh object closed_ is still true and this returns
    // at once.
    Close();
    // The game has its own quit-signal path; SDL must not turn a signal into a close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window to the front also reaches the game as a normal click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL could not start: ") + SDL_GetError();
        engine::Debug::LogError(error);
        return false;
    }
    if (!window_.Open(options.window, error)) {
        engine::Debug::LogError(error);
        SDL_Quit();
        return false;
    }
    fs::path assets = options.assetsDir ? *options.assetsDir : engine::Assets::Folder();
    text_ = std::make_unique<TextRenderer>();
    std::string fontError;
    // Missing fonts cost only the labels, so opening goes on; a failed window or renderer ends it.
    if (!text_->Open(assets / "fonts", fontError)) engine::Debug::LogWarning(fontError + "; labels are not drawn.");
    renderer_ = std::make_shared<GlRenderer>(engine_, *text_, window_.gles());
    renderer_->anisotropicFiltering = !window_.SoftwareRenderer();
    // closed_ is still true here, so Close would do nothing: a failure has to undo by hand what
    // was opened so far.
    if (!renderer_->Init(error)) {
        engine::Debug::LogError(error);
        renderer_.reset();
        text_.reset();
        window_.Close();
        SDL_Quit();
        return false;
    }
    // The render world gets a bare pointer, which Close must take out again before the renderer
    // shuts down.
    engine::RenderWorld::Get(engine_).AddRenderer(renderer_.get());
    // The engine shares ownership of the sound once it is added. Without a working device audio_
    // goes back to null, so audio() can return null even when sound was asked for.
    if (options.audio) {
        audio_ = std::make_shared<SdlAudio>(engine_, assets / "sounds");
        if (audio_->Open())
            engine_.AddSubsystem(audio_);
        else
            audio_.reset();
    }
    input_ = std::make_unique<SdlInput>(engine_.input());
    input_->SetSizes(window_.windowWidth(), window_.windowHeight(), window_.drawableWidth(), window_.drawableHeight());
    adCard_ = std::make_unique<AdCard>(packages::ads::AdService::Instance());
    // The overlay holds the card by bare pointer, as the measuring function below holds text_;
    // Close clears both while their targets still exist.
    renderer_->overlay = [card = adCard_.get()](GlRenderer& r) { card->Draw(r); };
    engine::EventSystem::Get();  // the UI layer presses buttons from the pointer this front end feeds
    engine::Clipboard::SetPlatform({[] {
                                        char* t = SDL_GetClipboardText();
                                        std::string text = t ? t : "";
                                        SDL_free(t);
                                        return text;
                                    },
                                    [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }});
    engine::TextMetrics::SetMeasure(
        [text = text_.get()](const std::string& s, float size, float scale, engine::TextFont font) {
            return text->Width(s, size, scale, font);
        });
    engine_.input().touchSupported = SDL_GetNumTouchDevices() > 0;
    // Has to come after input_ is made, because UpdateSizes writes through it without a check.
    UpdateSizes();
    engine::AutomationDriver::SetScreenshotHook([this](std::vector<uint8_t>& png) { return ScreenshotPng(png); });
    // From here on Close has work to do; any earlier return leaves the front end counted as
    // closed.
    closed_ = false;
    // Comes last, so that a scene loaded here already finds the screen size, text measuring and
    // sound set up. A scene that is already active is left alone.
    if (options.loadFirstScene && engine_.activeScene().name.empty() && !engine_.scenes().empty())
        engine_.LoadSceneNow(engine_.scenes().front().name);
    return true;
}

void WindowFrontEnd::Close() {
    // Makes a second Close, or the destructor after a failed Open, harmless.
    if (closed_) return;
    closed_ = true;
    // The global hooks point into this object and its parts, so they go before anything is shut
    // down.
    engine::AutomationDriver::SetScreenshotHook(nullptr);
    engine::Clipboard::SetPlatform({});
    engine::TextMetrics::SetMeasure(nullptr);
    // The engine keeps its subsystems; shut down they draw and play nothing.
    if (audio_) audio_->Close();
    // The renderer and the text shut down before the window, while its GL context still exists.
    // The objects themselves stay until the next Open or the destructor.
    if (renderer_) {
        engine::RenderWorld::Get(engine_).RemoveRenderer(renderer_.get());
        renderer_->overlay = nullptr;
        renderer_->Shutdown();
    }
    if (text_) text_->Close();
    window_.Close();
    SDL_Quit();
}

bool WindowFrontEnd::running() const {
    return !closed_ && !engine_.quitRequested() && !engine::AppServices::QuitRequested() &&
           !engine::SignalHandler::QuitRequested();
}

void WindowFrontEnd::UpdateSizes() {
    int dw = window_.drawableWidth(), dh = window_.drawableHeight();
    // A drawable of zero size keeps the engine's last good size, so nothing there divides by or
    // lays out for zero.
    if (dw > 0 && dh > 0) {
        engine_.screenWidth = dw;
        engine_.screenHeight = dh;
    }
    input_->SetSizes(window_.windowWidth(), window_.windowHeight(), dw, dh);
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_.handle());
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
        // SDL's figure is scaled from window units to drawable pixels: a window 1280 wide with
        // 2560 drawable pixels gives a scale of 2, so 96 DPI becomes 192.
        float scale = window_.windowWidth() > 0 ? static_cast<float>(dw) / window_.windowWidth() : 1.0f;
        engine_.screenDpi = ddpi * scale;
    }
}

void WindowFrontEnd::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine_.Quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Keys released while another window has the focus are never reported
                        // here, so they are let go now and do not stick.
                        input_->ReleaseAll();
                        engine_.SetFocus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        engine_.SetFocus(true);
                        break;
                    // One resize can send both events; UpdateSizes only reads the present sizes,
                    // so running twice does no harm.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateSizes();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        engine_.Quit();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine_.SetFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine_.SetFocus(true);
                break;
            case SDL_KEYDOWN:
                // Key repeats are skipped, so holding F11 toggles once. The key still goes on to
                // the input below.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    window_.ToggleFullscreen();
                    UpdateSizes();
                }
                input_->Handle(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // While the card blocks, it gets the left button in screen pixels rather than
                // window units. The input handler still sees the event, having been told through
                // SetBlocked that the card is in front.
                if (adCard_->blocking() && e.button.button == SDL_BUTTON_LEFT) {
                    adCard_->Pointer(SdlInput::ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y),
                                                        window_.windowWidth(), window_.windowHeight(),
                                                        engine_.screenWidth, engine_.screenHeight),
                                     e.type == SDL_MOUSEBUTTONDOWN);
                }
                input_->Handle(e);
                break;
            default:
                input_->Handle(e);
                break;
        }
    }
}

void WindowFrontEnd::Frame(float dt) {
    if (closed_) return;
    auto requested = engine::AppServices::RequestedOrientation();
    // Only a change is applied, so a window the player has resized is not turned back every frame.
    if (requested != appliedOrientation_) {
        window_.ApplyOrientation(requested);
        appliedOrientation_ = requested;
        UpdateSizes();
    }
    if (bool confine = engine::AppServices::CursorConfined(); confine != cursorConfined_) {
        SDL_SetWindowGrab(window_.handle(), confine ? SDL_TRUE : SDL_FALSE);
        cursorConfined_ = confine;
    }
    // The card is updated and its blocking state passed on before events are read, so this frame's
    // clicks are judged by the card's present state.
    adCard_->Update(SDL_GetTicks64() / 1000.0, engine_.screenWidth, engine_.screenHeight);
    input_->SetBlocked(adCard_->blocking());
    PumpEvents();
    input_->FinishEvents();
    engine_.Frame(dt);
    input_->ApplyTextInput();
    window_.Swap();
}

std::shared_ptr<engine::Texture> WindowFrontEnd::Screenshot() {
    if (closed_ || !renderer_) return nullptr;
    // After a swap the back buffer's contents are undefined, so the picture is drawn anew before
    // it is read.
    renderer_->Draw();
    return renderer_->ReadPixels();
}

std::string WindowFrontEnd::ScreenshotPng(std::vector<uint8_t>& png) {
    auto tex = Screenshot();
    if (!tex) return "the window is not open";
    // `png` is replaced only on success; on an error the caller's bytes stay as they were.
    auto encoded = engine::ImageCodec::EncodePng(*tex);
    if (!encoded.ok()) return encoded.error;
    png = std::move(encoded.bytes);
    return {};
}

bool WindowFrontEnd::foreground() const {
    if (closed_ || !engine_.focused()) return false;
    const Uint32 flags = SDL_GetWindowFlags(window_.handle());
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

int WindowFrontEnd::refreshRate() const {
    SDL_DisplayMode mode{};
    // A closed window takes the same path as an unknown display: -1, which gives 0.
    const int display = closed_ ? -1 : SDL_GetWindowDisplayIndex(window_.handle());
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

int WindowFrontEnd::Run(FramePacer& pacer, float maxFrameTime, std::optional<double> seconds) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    int frames = 0;
    pacer.Begin();
    // The limit is tested against the start of the last frame, so the final frame may end past it;
    // a limit of 0 runs no frame.
    while (running() && (!seconds || static_cast<double>(last - start) / freq < *seconds)) {
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / freq);
        last = now;
        // With a limit of 0.1 a stall of 2 s reaches the engine as 0.1 s, while `last` still moves
        // on by the full 2 s, so the lost time is not made up later.
        Frame(std::min(dt, maxFrameTime));
        ++frames;
        pacer.EndFrame(foreground());
    }
    return frames;
}

int RunGame(engine::Engine& engine, const Options& given) {
    // A copy, since vsync may change below. A cap that was not given does not equal 0 and leaves
    // vsync as asked.
    Options options = given;
    // Uncapped means running free: the swap must not wait for the display either.
    if (options.frameCap == 0) options.window.vsync = false;
    WindowFrontEnd front(engine);
    std::string error;
    if (!front.Open(options, error)) {
        std::fprintf(stderr, "dovrelle: no window (%s)\n", error.c_str());
        return 1;
    }
    FramePacer::Settings pacing;
    pacing.capHz = options.frameCap;
    // Known only once the window is open, because the rate is that of the display it is on.
    pacing.refreshHz = front.refreshRate();
    FramePacer pacer(pacing);
    front.Run(pacer, options.maxFrameTime);
    return 0;
}

int RunWindow(engine::Engine& engine, std::optional<int> frameCap) {
    Options options;
    options.frameCap = frameCap;
    return RunGame(engine, options);
}

}  // namespace backends::sdl
