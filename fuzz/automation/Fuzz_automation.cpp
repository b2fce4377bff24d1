// Any line on the driver's input gets one answer line and never takes the game down: commands of every kind, short
// steps of the frame loop, and calls of operations that take arguments (numbers, flags, texts) on engine and game
// components.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/automation/AutomationDriver.h"
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/puzzle/game/RuntimeGeneration.h"
#include "game/story/Timer.h"
#include "packages/automation/ServiceCommands.h"

namespace {

struct World {
    engine::Engine engine{engine::EngineOptions{nullptr, 1}};
    engine::AutomationDriver driver{engine};
    World() {
        engine::Debug::SetStderrEnabled(false);
        packages::AddServiceCommands(driver);
        engine.RegisterScene("Small", 0, [] {
            auto* canvas = engine::GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            canvas->AddComponent<engine::RectTransform>()->Stretch();
            auto* b = engine::GameObject::Create("Button", &canvas->transform());
            b->AddComponent<engine::RectTransform>();
            b->AddComponent<engine::Button>();
            auto* controls = engine::GameObject::Create("Controls", &canvas->transform());
            controls->AddComponent<engine::RectTransform>();
            controls->AddComponent<engine::Slider>();
            controls->AddComponent<engine::Toggle>();
            controls->AddComponent<engine::Scrollbar>();
            auto* label = engine::GameObject::Create("Label", &canvas->transform());
            label->AddComponent<engine::RectTransform>();
            auto* text = label->AddComponent<engine::Text>();
            auto* timer = engine::GameObject::Create("Timer")->AddComponent<game::Timer>();
            timer->standardText = text;
            auto* generation = engine::GameObject::Create("Generation")->AddComponent<game::RuntimeGeneration>();
            generation->rows = text;
            generation->cols = text;
        });
        engine.LoadSceneNow("Small");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string line(reinterpret_cast<const char*>(data), size);
    // A valid step of up to a million frames is slow, not wrong: steps of more than four frames are left out to
    // keep the runs short (the driver's own bounds are tested elsewhere). So is quit, which would end every later
    // step of this long-lived world at once.
    const auto request = nlohmann::json::parse(line, nullptr, false);
    if (!request.is_discarded() && request.is_object()) {
        const auto cmd = request.find("cmd");
        if (cmd != request.end() && *cmd == "quit") return 0;
        const auto frames = request.find("frames");
        if (cmd != request.end() && *cmd == "step" && frames != request.end() &&
            (!frames->is_number() || frames->get<double>() > 4))
            return 0;
    }
    const std::string answer = world.driver.Handle(line);
    // exactly one answer line, whatever came in
    if (answer.empty() || answer.find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
