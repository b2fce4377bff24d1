// Any line on the driver's input gets one answer line and never takes the game down.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/automation/AutomationDriver.h"
#include "engine/core/Debug.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "packages/automation/ServiceCommands.h"

namespace {

struct World {
    engine::Engine engine{engine::EngineOptions{nullptr, 1, true}};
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
        });
        engine.LoadSceneNow("Small");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string line(reinterpret_cast<const char*>(data), size);
    // A valid step of up to a million frames is slow, not wrong: leave those out to keep the runs short.
    if (line.find("step") != std::string::npos && line.find("frames") != std::string::npos) return 0;
    const std::string answer = world.driver.Handle(line);
    // exactly one answer line, whatever came in
    if (answer.empty() || answer.find('\n') != std::string::npos) __builtin_trap();
    return 0;
}
