/*
 * Holds a burst emitter's settings and its live particles. Awake may start it, Play fills the
 * list, Update ages and empties it, and Stop clears it at once without a fade.
 */
#pragma once
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A small burst emitter: Play emits `burstCount` particles that fly out and fade over `lifetime` seconds.
class ParticleSystem : public Component {
    DV_COMPONENT(ParticleSystem)
public:
    struct Particle {
        Vector3 position, velocity;
        // Copied from the emitter at emission, so a later change of its lifetime leaves flying
        // particles alone.
        float age = 0, lifetime = 1;
        Color color;
    };
    int burstCount = 30;
    float lifetime = 1.5f;
    float speed = 3.0f;
    float gravity = -4.0f;
    Color startColor = Color::white();
    bool playOnAwake = false;
    bool loop = false;

    void Play();
    void Stop() {
        playing_ = false;
        particles_.clear();
    }
    bool isPlaying() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }
    void Awake() override {
        if (playOnAwake) Play();
    }
    void Update() override;

    static void Reflect(Reflector<ParticleSystem>& r);

private:
    // Stays true until an Update finds the list empty with loop off, or Stop is called.
    bool playing_ = false;
    std::vector<Particle> particles_;
};

}  // namespace engine
