// Writes the game's sound effects and its music loop as 16-bit mono WAV files into the folder given on the command
// line (assets/sounds). Every sound is synthesised here from sine, triangle and noise voices with simple
// envelopes, so the files belong to the project outright. Run: soundgen assets/sounds
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Attack and exponential decay; `hold` keeps the level for part of the note first.
double Envelope(double t, double length, double attack, double decay, double hold = 0) {
    if (t < 0 || t >= length) return 0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double d = t < hold ? 1.0 : std::exp(-(t - hold) / decay);
    double release = std::min(1.0, (length - t) / 0.005);  // no click at the end
    return a * d * release;
}

double Triangle(double phase) {
    return 2.0 / kPi * std::asin(std::sin(phase));
}

// Adds a voice to `out` starting at `start` seconds.
void Tone(Samples& out, double start, double length, double hzFrom, double hzTo, double level,
          const std::function<double(double)>& wave, double attack, double decay, double hold = 0) {
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = hzFrom * std::pow(hzTo / hzFrom, t / length);
        phase += 2 * kPi * hz / kRate;
        out[s0 + i] += level * Envelope(t, length, attack, decay, hold) * wave(phase);
    }
}

void Noise(Samples& out, double start, double length, double level, double decay, uint32_t seed) {
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0);
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        double white = (seed >> 8) / 8388608.0 - 1.0;
        lp += 0.35 * (white - lp);  // a little darker than white noise
        out[s0 + i] += level * Envelope(static_cast<double>(i) / kRate, length, 0.001, decay) * lp;
    }
}

double Sine(double p) {
    return std::sin(p);
}

bool WriteWav(const std::string& path, const Samples& s) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    const double gain = peak > 0.89 ? 0.89 / peak : 1.0;
    for (double v : s) {
        auto q = static_cast<int16_t>(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767));
        f.write(reinterpret_cast<const char*>(&q), 2);
    }
    return static_cast<bool>(f);
}

Samples Click() {
    Samples s;
    Tone(s, 0, 0.04, 1800, 1200, 0.6, Sine, 0.0005, 0.008);
    Noise(s, 0, 0.02, 0.25, 0.004, 7);
    return s;
}

Samples PickUp() {
    Samples s;
    Tone(s, 0, 0.09, 520, 780, 0.6, Sine, 0.002, 0.03);
    return s;
}

Samples Snap() {
    Samples s;
    Noise(s, 0, 0.03, 0.5, 0.006, 11);
    Tone(s, 0.0, 0.12, 990, 880, 0.45, Triangle, 0.001, 0.04);
    Tone(s, 0.035, 0.14, 1320, 1320, 0.35, Sine, 0.001, 0.05);
    return s;
}

Samples Coin() {
    Samples s;
    Tone(s, 0, 0.08, NoteHz(83), NoteHz(83), 0.5, Triangle, 0.001, 0.05, 0.03);
    Tone(s, 0.07, 0.35, NoteHz(88), NoteHz(88), 0.5, Triangle, 0.001, 0.12, 0.05);
    return s;
}

Samples Win() {
    Samples s;
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        Tone(s, i * 0.12, i == 3 ? 0.9 : 0.3, NoteHz(notes[i]), NoteHz(notes[i]), 0.45, Triangle, 0.004,
             i == 3 ? 0.35 : 0.12, 0.05);
    Tone(s, 0.36, 0.9, NoteHz(67), NoteHz(67), 0.25, Sine, 0.01, 0.4, 0.1);
    return s;
}

Samples Lose() {
    Samples s;
    const int notes[] = {67, 64, 60, 55};
    for (int i = 0; i < 4; ++i)
        Tone(s, i * 0.18, i == 3 ? 0.8 : 0.3, NoteHz(notes[i]), NoteHz(notes[i]) * (i == 3 ? 0.97 : 1.0), 0.45,
             Triangle, 0.006, i == 3 ? 0.3 : 0.12, 0.06);
    return s;
}

Samples Tick() {
    Samples s;
    Tone(s, 0, 0.03, 2400, 2000, 0.4, Sine, 0.0005, 0.006);
    return s;
}

// Eight seconds (four bars at 120 beats a minute) of a calm progression; every voice ends inside the loop, so it
// repeats without a seam.
Samples Music() {
    Samples s(static_cast<size_t>(8.0 * kRate), 0.0);
    const double beat = 0.5;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int bass[4] = {48, 45, 41, 43};
    for (int bar = 0; bar < 4; ++bar) {
        double t0 = bar * 4 * beat;
        for (int n : chords[bar]) Tone(s, t0, 4 * beat - 0.02, NoteHz(n), NoteHz(n), 0.12, Sine, 0.08, 1.2, 0.4);
        Tone(s, t0, 2 * beat - 0.02, NoteHz(bass[bar]), NoteHz(bass[bar]), 0.22, Triangle, 0.01, 0.6, 0.2);
        Tone(s, t0 + 2 * beat, 2 * beat - 0.02, NoteHz(bass[bar]), NoteHz(bass[bar]), 0.18, Triangle, 0.01, 0.6, 0.2);
        // a little melody on the off-beats
        const int steps[4] = {chords[bar][2] + 12, chords[bar][1] + 12, chords[bar][0] + 12, chords[bar][1] + 12};
        for (int k = 0; k < 4; ++k)
            Tone(s, t0 + k * beat + beat * 0.5, beat * 0.45, NoteHz(steps[k]), NoteHz(steps[k]), 0.1, Triangle, 0.005,
                 0.12);
    }
    s.resize(static_cast<size_t>(8.0 * kRate));
    return s;
}

// A task of a story level done: a short rising fifth, brighter than the puzzle's snap.
Samples TaskDone() {
    Samples s;
    Tone(s, 0, 0.12, NoteHz(76), NoteHz(76), 0.45, Triangle, 0.002, 0.06, 0.03);
    Tone(s, 0.09, 0.3, NoteHz(83), NoteHz(83), 0.45, Triangle, 0.002, 0.12, 0.04);
    return s;
}

// The story levels' music: sixteen seconds (eight bars at 120 beats a minute) of an unhurried walking tune in D
// with a plucked bass, so that it sits under a level of chores; like the puzzle's loop, every voice ends inside it.
Samples StoryMusic() {
    const double beat = 0.5, seconds = 16.0;
    Samples s(static_cast<size_t>(seconds * kRate), 0.0);
    const int chords[8][3] = {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64},
                              {62, 66, 69}, {55, 59, 62}, {57, 61, 64}, {62, 66, 69}};
    const int bass[8] = {50, 47, 43, 45, 50, 43, 45, 50};
    const int tune[8][4] = {{74, 73, 71, 69}, {71, 69, 66, 69}, {67, 69, 71, 67}, {69, 71, 73, 76},
                            {78, 76, 74, 73}, {71, 74, 71, 67}, {69, 73, 76, 73}, {74, 69, 66, 62}};
    for (int bar = 0; bar < 8; ++bar) {
        const double t0 = bar * 4 * beat;
        for (int n : chords[bar]) Tone(s, t0, 4 * beat - 0.03, NoteHz(n), NoteHz(n), 0.08, Sine, 0.12, 1.4, 0.5);
        for (int k = 0; k < 4; ++k) {
            const int root = bass[bar] - (k % 2 ? 0 : 12);
            Tone(s, t0 + k * beat, beat * 0.8, NoteHz(root), NoteHz(root), 0.2, Triangle, 0.004, 0.18);
            Tone(s, t0 + k * beat, beat * 0.9, NoteHz(tune[bar][k]), NoteHz(tune[bar][k]), 0.09, Triangle, 0.01, 0.25,
                 0.1);
        }
        Noise(s, t0 + 2 * beat, 0.05, 0.05, 0.01, 17u + static_cast<uint32_t>(bar));
    }
    s.resize(static_cast<size_t>(seconds * kRate));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::pair<const char*, Samples (*)()> sounds[] = {{"click", Click},
                                                            {"pickup", PickUp},
                                                            {"snap", Snap},
                                                            {"coin", Coin},
                                                            {"win", Win},
                                                            {"lose", Lose},
                                                            {"tick", Tick},
                                                            {"music_loop", Music},
                                                            {"task_done", TaskDone},
                                                            {"story_music", StoryMusic}};
    int failed = 0;
    for (const auto& [name, make] : sounds) {
        std::string path = dir + "/" + name + ".wav";
        if (!WriteWav(path, make())) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            ++failed;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return failed ? 1 : 0;
}
