/*
 * Turns parameterless level calls into analytics events. Each numbered method passes its fixed
 * number to LevelStart, which builds the event name and logs it through the shared
 * AnalyticsService; levelEventLevelCheck takes its number from the caller and logs directly. The
 * component keeps no state, so repeated calls log repeated events.
 */
#include "game/services/AnalyticsEvents.h"

#include <string>

#include "engine/scene/Reflection.h"
#include "packages/analytics/AnalyticsService.h"

namespace game {

using packages::analytics::AnalyticsService;

// The number goes into both the event name and the "level_number" parameter: 0 logs "level_Check0"
// with the value 0. There is no range check, so a wrong number creates a new event name.
void AnalyticsEvents::levelEventLevelCheck(int num) {
    AnalyticsService::Instance().LogEvent("level_Check" + std::to_string(num), "level_number", num);
}

// Shared by the twenty numbered methods, so their event names keep one format: 7 logs
// "level_start7" with "level_number" 7.
void AnalyticsEvents::LevelStart(int number) {
    AnalyticsService::Instance().LogEvent("level_start" + std::to_string(number), "level_number", number);
}

void AnalyticsEvents::levelEvent1() {
    LevelStart(1);
}
void AnalyticsEvents::levelEvent2() {
    LevelStart(2);
}
void AnalyticsEvents::levelEvent3() {
    LevelStart(3);
}
void AnalyticsEvents::levelEvent4() {
    LevelStart(4);
}
void AnalyticsEvents::levelEvent5() {
    LevelStart(5);
}
void AnalyticsEvents::levelEvent6() {
    LevelStart(6);
}
void AnalyticsEvents::levelEvent7() {
    LevelStart(7);
}
void AnalyticsEvents::levelEvent8() {
    LevelStart(8);
}
void AnalyticsEvents::levelEvent9() {
    LevelStart(9);
}
// Breaks the naming pattern but not the numbering: it logs "level_start10". The registered string
// carries the same X.
void AnalyticsEvents::levelEventX() {
    LevelStart(10);
}
void AnalyticsEvents::levelEvent11() {
    LevelStart(11);
}
void AnalyticsEvents::levelEvent12() {
    LevelStart(12);
}
void AnalyticsEvents::levelEvent13() {
    LevelStart(13);
}
void AnalyticsEvents::levelEvent14() {
    LevelStart(14);
}
void AnalyticsEvents::levelEvent15() {
    LevelStart(15);
}
void AnalyticsEvents::levelEvent16() {
    LevelStart(16);
}
void AnalyticsEvents::levelEvent17() {
    LevelStart(17);
}
void AnalyticsEvents::levelEvent18() {
    LevelStart(18);
}
void AnalyticsEvents::levelEvent19() {
    LevelStart(19);
}
void AnalyticsEvents::levelEvent20() {
    LevelStart(20);
}

// LevelStart is not registered, so callers by name go through the numbered methods. A further
// level needs its own method and an entry here.
void AnalyticsEvents::Reflect(engine::Reflector<AnalyticsEvents>& r) {
    r.method("levelEventLevelCheck", &AnalyticsEvents::levelEventLevelCheck)
        .method("levelEvent1", &AnalyticsEvents::levelEvent1)
        .method("levelEvent2", &AnalyticsEvents::levelEvent2)
        .method("levelEvent3", &AnalyticsEvents::levelEvent3)
        .method("levelEvent4", &AnalyticsEvents::levelEvent4)
        .method("levelEvent5", &AnalyticsEvents::levelEvent5)
        .method("levelEvent6", &AnalyticsEvents::levelEvent6)
        .method("levelEvent7", &AnalyticsEvents::levelEvent7)
        .method("levelEvent8", &AnalyticsEvents::levelEvent8)
        .method("levelEvent9", &AnalyticsEvents::levelEvent9)
        .method("levelEventX", &AnalyticsEvents::levelEventX)
        .method("levelEvent11", &AnalyticsEvents::levelEvent11)
        .method("levelEvent12", &AnalyticsEvents::levelEvent12)
        .method("levelEvent13", &AnalyticsEvents::levelEvent13)
        .method("levelEvent14", &AnalyticsEvents::levelEvent14)
        .method("levelEvent15", &AnalyticsEvents::levelEvent15)
        .method("levelEvent16", &AnalyticsEvents::levelEvent16)
        .method("levelEvent17", &AnalyticsEvents::levelEvent17)
        .method("levelEvent18", &AnalyticsEvents::levelEvent18)
        .method("levelEvent19", &AnalyticsEvents::levelEvent19)
        .method("levelEvent20", &AnalyticsEvents::levelEvent20);
}

}  // namespace game
