/*
 * Keeps SDL_mixer's channels in step with the scene's audio sources. Each source has a voice that
 * remembers its channel and the play serial last acted on; Sync compares these with the source's
 * present state to start, halt, pause or adjust the sound. Loaded clips are cached by name and
 * failed names are remembered, so neither is tried twice. Sync does nothing until Open has
 * succeeded.
 */
#include "backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/core/Debug.h"

namespace backends::sdl {

namespace {
// The number of sounds that can play at once. With all channels taken Mix_PlayChannel returns -1
// and that sound is left out.
constexpr int kChannels = 32;
// Rounds to the mixer's scale of 0 to 128, so 0.5 gives 64. The clamp matters below zero too:
// Mix_Volume takes a negative value as a query and sets nothing.
int MixVolume(float v) {
    return std::clamp(static_cast<int>(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME);
}
}  // namespace

SdlAudio::SdlAudio(engine::Engine& engine, std::filesystem::path dir) : engine_(engine), dir_(std::move(dir)) {}

SdlAudio::~SdlAudio() {
    Close();
}

bool SdlAudio::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Debug::LogWarning(std::string("No sound: the audio system could not start (") + SDL_GetError() + ")");
        return false;
    }
    // Stereo, 16-bit; 1024 sample frames at 44100 Hz are about 23 ms of buffering.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::Debug::LogWarning(std::string("No sound: the audio device could not be opened (") + Mix_GetError() +
                                  ")");
        // Undone here because Close returns early while open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

void SdlAudio::Close() {
    if (!open_) return;
    // The order counts: channels stop before their chunks are freed, and chunks are freed before
    // the device closes.
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
    chunks_.clear();
    voices_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

std::filesystem::path SdlAudio::FileFor(const std::string& name) const {
    if (name.empty()) return {};
    std::filesystem::path p(name);
    // clip names are asset names, never a way out of the sounds folder
    if (p.is_absolute()) return {};
    // Whole parts are compared, so "a..b" passes while "x/../y" is refused even though it would
    // end inside the folder.
    for (const auto& part : p)
        if (part == "..") return {};
    // Appended, not replaced: "step.01" becomes "step.01.wav".
    if (p.extension() != ".wav") p += ".wav";
    return dir_ / p;
}

// The chunk belongs to chunks_ until Close, so callers must not free it. A name FileFor refuses is
// treated like a failed load.
Mix_Chunk* SdlAudio::Chunk(const std::string& name) {
    if (auto it = chunks_.find(name); it != chunks_.end()) return it->second;
    if (missing_.count(name)) return nullptr;
    auto file = FileFor(name);
    Mix_Chunk* c = file.empty() ? nullptr : Mix_LoadWAV(file.string().c_str());
    if (!c) {
        // said once per clip; the game goes on without that sound
        engine::Debug::LogWarning("The sound \"" + name + "\" could not be loaded; it stays silent.");
        missing_.insert(name);
        return nullptr;
    }
    chunks_[name] = c;
    return c;
}

// The mixer counts a paused channel as playing, so this includes the paused ones.
int SdlAudio::playingChannels() const {
    return open_ ? Mix_Playing(-1) : 0;
}
int SdlAudio::pausedChannels() const {
    return open_ ? Mix_Paused(-1) : 0;
}

void SdlAudio::Sync() {
    if (!open_) return;
    const bool globalPause = engine::AudioListener::pause();
    const float master = engine::AudioListener::volume();
    auto sources = engine_.FindObjectsOfType<engine::AudioSource>(true);
    std::set<const engine::AudioSource*> seen;
    for (auto* s : sources) {
        seen.insert(s);
        auto& v = voices_[s];
        if (v.source.get() != s) v = {s, -1, 0, nullptr};  // a new source (one that plays on awake starts now)
        const bool held = s->paused() || (globalPause && !s->ignoreListenerPause);
        const float volume = s->mute ? 0.0f : s->volume * master;

        // A changed serial reveals a replay even if the source never stopped playing; the old
        // channel is halted and the clip starts over.
        if (s->playSerial() != v.serial) {
            v.serial = s->playSerial();
            if (v.channel >= 0) Mix_HaltChannel(v.channel);
            v.channel = -1;
            // A source that is already held still gets its channel, paused at once, so it can be
            // resumed later.
            if (s->clip && (s->isPlaying() || held))
                if (Mix_Chunk* c = Chunk(s->clip->name)) {
                    v.channel = Mix_PlayChannel(-1, c, s->loop ? -1 : 0);
                    v.chunk = c;
                    if (v.channel >= 0 && held) Mix_Pause(v.channel);
                }
        }
        if (v.channel >= 0) {
            // The mixer gives a finished channel to the next sound that asks for a free one. A
            // different chunk means the channel is no longer ours, and halting or adjusting it
            // would hit another sound.
            if (Mix_GetChunk(v.channel) != v.chunk || (!Mix_Playing(v.channel) && !Mix_Paused(v.channel))) {
                v.channel = -1;  // the clip ran out by itself
            } else if (!held && !s->isPlaying()) {
                Mix_HaltChannel(v.channel);  // stopped, or the source's clock says the clip is over
                v.channel = -1;
            } else {
                // Set on each pass so volume changes are heard while the clip plays; a muted
                // source runs on silently.
                Mix_Volume(v.channel, MixVolume(volume));
                if (held && !Mix_Paused(v.channel)) Mix_Pause(v.channel);
                if (!held && Mix_Paused(v.channel)) Mix_Resume(v.channel);
            }
        }
        // One-shots that come while muted or under the global pause are skipped, not kept for
        // later. They get no voice, so their volume is fixed at the start.
        for (auto& shot : s->DrainOneShots()) {
            if (!shot.clip || s->mute || (globalPause && !s->ignoreListenerPause)) continue;
            if (Mix_Chunk* c = Chunk(shot.clip->name)) {
                int ch = Mix_PlayChannel(-1, c, 0);
                if (ch >= 0) Mix_Volume(ch, MixVolume(shot.volume * master));
            }
        }
    }
    // sources that are gone take their sound with them
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!seen.count(it->first) || it->second.source.get() == nullptr) {
            if (it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backends::sdl
