// The game's executable: picks the front end, opens the data folder and the preference store, registers the
// scenes and runs until the quit path (the game's quit, `quit` of the driver, the end of the demo, or a signal).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "apps/AppOptions.h"
#include "apps/Demo.h"
#include "engine/automation/AutomationDriver.h"
#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/AppServices.h"
#include "engine/io/app/Assets.h"
#include "engine/io/app/SignalHandler.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/scene/Engine.h"
#include "packages/ads/AdService.h"
#include "packages/automation/ServiceCommands.h"
#include "scenes/Scenes.h"

#if defined(DV_HAVE_WINDOW) && __has_include("backends/sdl/WindowFrontEnd.h")
#include "backends/sdl/WindowFrontEnd.h"
#define DV_WINDOW_FRONT_END 1
#endif

namespace {

// Asked between requests and between frames: once a signal is seen here the quit path follows at once, so a
// second signal from then on must not cut it off.
bool QuitAsked() {
    if (engine::SignalHandler::QuitRequested()) {
        engine::SignalHandler::BeginQuit();
        return true;
    }
    return engine::AppServices::QuitRequested();
}

// `stepper`: how a frame is taken when a window is open (events, the frame, the picture); empty headless.
int RunAutomation(engine::Engine& engine, engine::AutomationDriver::FrameStepper stepper = {}) {
    engine::AutomationDriver driver(engine);
    packages::AddServiceCommands(driver);
    driver.SetFrameStepper(std::move(stepper));
    const auto& scenes = engine.scenes();
    if (!scenes.empty()) engine.LoadSceneNow(scenes.front().name);
    return driver.RunFd(STDIN_FILENO, std::cout, QuitAsked);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = apps::AppOptions::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "dovrelle: %s\n%s", error.c_str(), apps::AppOptions::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(apps::AppOptions::Usage(), stdout);
        return 0;
    }

    if (!engine::Assets::CheckFolder(error)) {
        std::fprintf(stderr, "dovrelle: %s\n", error.c_str());
        return 2;
    }

    // A window where there is a display; the driver can run in it too (its screenshots then show the window).
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    bool window = !options->headless && display;
#ifndef DV_WINDOW_FRONT_END
    if (window) std::fprintf(stderr, "dovrelle: this build has no window front end; running the headless demo\n");
    window = false;
#endif
    // Headless runs only log what would leave the process (web pages, vibration).
    engine::AppServices::SetHeadless(!window);

    if (options->dataDir) engine::AppData::SetOverride(*options->dataDir);
    const auto dataDir = engine::AppData::Folder();
    auto fileLog = std::make_shared<engine::FileLogSink>((dataDir / "dovrelle.log").string());
    if (fileLog->ok())
        engine::Debug::AddSink(fileLog);
    else
        std::fprintf(stderr, "dovrelle: cannot write the log file in the data folder; logging to the terminal only\n");

    engine::EngineOptions engineOptions;
    engineOptions.prefs = engine::SqlitePrefsStore::Open(dataDir);
    engine::Engine engine(std::move(engineOptions));
    if (!engine::SignalHandler::Install()) engine::Debug::LogWarning("Could not install the quit signal handlers.");
    scenes::RegisterAll(engine);

    int rc = 0;
#ifdef DV_WINDOW_FRONT_END
    if (window && options->automation) {
        backends::sdl::WindowFrontEnd front(engine);
        backends::sdl::Options windowOptions;
        windowOptions.loadFirstScene = false;  // the driver loads it
        std::string why;
        if (front.Open(windowOptions, why))
            rc = RunAutomation(engine, [&front](float dt) { front.Frame(dt); });
        else
            rc = RunAutomation(engine);
    } else if (window) {
        rc = backends::sdl::RunWindow(engine, options->frameCap);
    } else
#endif
        if (options->automation)
        rc = RunAutomation(engine);
    else
        rc = apps::RunPuzzleDemo(engine, stdout, QuitAsked);

    // Every way out goes through the quit path: OnApplicationQuit everywhere, the store flushed.
    engine::SignalHandler::BeginQuit();
    engine.Quit();
    engine::Debug::RemoveSink(fileLog);
    return rc;
}
