#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"

struct Mix_Chunk;

namespace backends::sdl {

// Plays the scene's audio sources through SDL2_mixer. The engine's sources are the truth (they keep their own
// clock); after each frame this makes the mixer follow them: a new Play starts the clip, Stop or the end of the
// clip's time halts it, pauses (the source's own or the global one) pause the channel, and one-shots play on free
// channels. Clips are the WAV files assets/sounds/<clip name>.wav, loaded on first use.
class SdlAudio : public engine::Subsystem {
public:
    SdlAudio(engine::Engine& engine, std::filesystem::path soundsDir);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the audio device. False (logged once) when there is none: the game then runs silent.
    bool Open();
    void Close();
    bool isOpen() const { return open_; }

    void OnRender() override { Sync(); }
    void Sync();

    // The file a clip name refers to, or empty when the name could leave the sounds folder.
    std::filesystem::path FileFor(const std::string& clipName) const;
    int playingChannels() const;
    int pausedChannels() const;

private:
    Mix_Chunk* Chunk(const std::string& name);
    struct Voice {
        engine::Ref<engine::AudioSource> source;
        int channel = -1;
        uint64_t serial = 0;
        Mix_Chunk* chunk = nullptr;  // what was started on the channel, to notice a channel taken over
    };
    engine::Engine& engine_;
    std::filesystem::path dir_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> missing_;
    std::map<const engine::AudioSource*, Voice> voices_;
};

}  // namespace backends::sdl
