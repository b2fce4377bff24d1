/*
 * Playback is kept as a clock and makes no sound here: a source notes when it started and how long
 * it was paused, and time() and isPlaying() work out the rest from the engine's real time. Now()
 * takes the global pause of AudioListener out of that clock, so sources need no call when the
 * pause starts or ends. One-shots bypass the clock and wait in a queue until they are drained.
 */
#include "engine/audio/AudioSource.h"

#include <atomic>

#include "engine/core/TestResets.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {
std::atomic<bool> gPaused{false};
std::atomic<float> gVolume{1.0f};
double gPausedSince = 0;
double gPausedTotal = 0;  // real time spent in the global pause

// Tests start from launch values: not paused, full volume.
[[maybe_unused]] const bool kTestResetRegistered = RegisterTestReset([] {
    gPaused = false;
    gVolume = 1.0f;
    gPausedSince = gPausedTotal = 0;
});
}  // namespace

bool AudioListener::pause() {
    return gPaused;
}
// Setting the state it already has changes nothing, so a second pause call can't move the start of
// the pause.
void AudioListener::SetPause(bool p) {
    if (p == gPaused) return;
    double now = Engine::hasCurrent() ? Engine::current().unscaledTimeAsDouble() : 0;
    if (p)
        gPausedSince = now;
    else
        gPausedTotal += now - gPausedSince;
    gPaused = p;
}
float AudioListener::volume() {
    return gVolume;
}
void AudioListener::SetVolume(float v) {
    gVolume = Mathf::Clamp01(v);
}

// Paused at 10 s and resumed at 14 s, gPausedTotal is 4, so at 20 s this returns 16. During the
// pause it stands still at 10.
double AudioSource::Now() const {
    double now = Engine::current().unscaledTimeAsDouble();
    if (ignoreListenerPause) return now;
    double paused = gPausedTotal + (gPaused ? now - gPausedSince : 0);
    return now - paused;
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    startedAt_ = Now();
    pausedTotal_ = 0;
    ++playSerial_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    pausedAt_ = Now();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    pausedTotal_ += Now() - pausedAt_;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) return;
    ++oneShotCount_;
    // The source's volume is multiplied in now; changing it later doesn't reach a queued one-shot.
    oneShots_.push_back({std::move(c), volume * volumeScale});
}

std::vector<AudioSource::OneShot> AudioSource::DrainOneShots() {
    return std::exchange(oneShots_, {});
}

float AudioSource::time() const {
    if (!playing_ || !clip) return 0;
    // Started at 2, paused for 3 in all and read at 9, the position is 9 - 2 - 3 = 4 seconds.
    double t = (paused_ ? pausedAt_ : Now()) - startedAt_ - pausedTotal_;
    if (loop && clip->length > 0) t = std::fmod(t, static_cast<double>(clip->length));
    return static_cast<float>(t);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (paused_) return false;
    if (!ignoreListenerPause && gPaused) return false;
    if (loop) return true;
    return (Now() - startedAt_ - pausedTotal_) < clip->length;
}

}  // namespace engine

namespace engine {

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    r.field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop)
        .method("isPlaying", &AudioSource::isPlayingValue);
}

}  // namespace engine
