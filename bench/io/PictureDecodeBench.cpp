// Decoding an 8192 x 8192 PNG and JPEG, at full size and reduced to what a puzzle needs while decoded. Peak memory
// is the process's: run one benchmark per process (--benchmark_filter) for a figure of that decode alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/io/LargePictures.h"
#include "engine/io/app/FileBytes.h"
#include "engine/io/image/ImageCodec.h"
#include "game/puzzle/generation/PuzzleGenerator_Runtime.h"

namespace {

void Decode(benchmark::State& state, const std::filesystem::path& file, int fitSide) {
    std::string why;
    const auto bytes = engine::FileBytes::Read(file, 1ull << 30, why);
    if (!bytes) {
        state.SkipWithError(why.c_str());
        return;
    }
    int w = 0, h = 0;
    for (auto _ : state) {
        auto r = engine::ImageCodec::DecodeAny(*bytes, {fitSide});
        if (!r) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        w = r.texture->width();
        h = r.texture->height();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["file_MB"] = static_cast<double>(bytes->size()) / (1 << 20);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.counters["out_w"] = w;
    state.counters["out_h"] = h;
}

constexpr int kFit = game::PuzzleGenerator_Runtime::kLargestPictureSide;

void BM_DecodePng8192Full(benchmark::State& s) {
    Decode(s, largepictures::Png(), 0);
}
void BM_DecodePng8192ForPuzzle(benchmark::State& s) {
    Decode(s, largepictures::Png(), kFit);
}
void BM_DecodeJpeg8192Full(benchmark::State& s) {
    Decode(s, largepictures::Jpeg(), 0);
}
void BM_DecodeJpeg8192ForPuzzle(benchmark::State& s) {
    Decode(s, largepictures::Jpeg(), kFit);
}
BENCHMARK(BM_DecodePng8192Full)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodePng8192ForPuzzle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeJpeg8192Full)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeJpeg8192ForPuzzle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
