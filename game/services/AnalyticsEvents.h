#pragma once
#include "engine/scene/Component.h"

namespace game {

// Per-level start events the level scenes call from their wiring. "level_Check" counts levels from 0,
// "level_start" from 1.
class AnalyticsEvents : public engine::Component {
    DV_COMPONENT(AnalyticsEvents)
public:
    void levelEventLevelCheck(int num);
    void levelEvent1();
    void levelEvent2();
    void levelEvent3();
    void levelEvent4();
    void levelEvent5();
    void levelEvent6();
    void levelEvent7();
    void levelEvent8();
    void levelEvent9();
    void levelEventX();  // the tenth
    void levelEvent11();
    void levelEvent12();
    void levelEvent13();
    void levelEvent14();
    void levelEvent15();
    void levelEvent16();
    void levelEvent17();
    void levelEvent18();
    void levelEvent19();
    void levelEvent20();

    static void Reflect(engine::Reflector<AnalyticsEvents>& r);

private:
    static void LevelStart(int number);
};

}  // namespace game
