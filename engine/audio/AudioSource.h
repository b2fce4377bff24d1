#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {

// Sound data: a name (the asset it comes from) and its length. A backend loads the samples by name.
struct AudioClip {
    std::string name;
    float length = 1.0f;  // seconds
    static std::shared_ptr<AudioClip> Create(const std::string& name, float length = 1.0f) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->length = length;
        return c;
    }
};

// Plays clips. Headless, playback is a clock: a clip plays for its length of real time (paused time excluded).
class AudioSource : public Component {
    DV_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    // Not part of the global pause (UI sounds of a pause menu).
    bool ignoreListenerPause = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);
    bool isPlaying() const;
    float time() const;

    // For the audio backend: one-shots started since the last drain, and a counter bumped by each Play.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volume;
    };
    std::vector<OneShot> DrainOneShots();
    uint64_t playSerial() const { return playSerial_; }
    bool paused() const { return paused_; }
    int oneShotCount() const { return oneShotCount_; }

    void Awake() override {
        if (playOnAwake) Play();
    }
    void OnDisable() override { Stop(); }

    static void Reflect(Reflector<AudioSource>& r);

private:
    bool isPlayingValue() { return isPlaying(); }
    double Now() const;
    bool playing_ = false, paused_ = false;
    double startedAt_ = 0, pausedAt_ = 0, pausedTotal_ = 0;
    uint64_t playSerial_ = 0;
    int oneShotCount_ = 0;
    std::vector<OneShot> oneShots_;
};

// The global pause of all game audio.
class AudioListener {
public:
    static bool pause();
    static void SetPause(bool p);
    static float volume();
    static void SetVolume(float v);
};

}  // namespace engine
