/*
 * Emits a burst from the object's position, then moves and fades it in each Update until no
 * particle is left, when the burst restarts or playback ends.
 */
#include "engine/graphics/ParticleSystem.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace engine {

// Appends to the list, so a second call while particles are flying adds another burst to them.
void ParticleSystem::Play() {
    playing_ = true;
    Vector3 origin = transform().position();
    auto& rng = Engine::current().random();
    for (int i = 0; i < burstCount; ++i) {
        Vector2 d = rng.insideUnitCircle();
        Vector3 v{d.x, 0.5f + rng.value(), d.y * 0.2f};
        particles_.push_back({origin, v.normalized() * speed * (0.5f + rng.value() * 0.5f), 0, lifetime, startColor});
    }
}

void ParticleSystem::Update() {
    if (!playing_) return;
    float dt = Time::deltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.position += p.velocity * dt;
        // Opacity falls linearly: at age 0.375 of lifetime 1.5 it is three quarters of
        // startColor's, which is read afresh each frame.
        p.color.a = startColor.a * (1.0f - p.age / p.lifetime);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (particles_.empty()) {
        if (loop)
            Play();
        else
            playing_ = false;
    }
}

}  // namespace engine

namespace engine {

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    r.field("burstCount", &ParticleSystem::burstCount)
        .method("Play", &ParticleSystem::Play)
        .method("Stop", &ParticleSystem::Stop);
}

}  // namespace engine
