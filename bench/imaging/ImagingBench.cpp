// Our image operations against their nearest OpenCV counterparts on one 2048 x 2048 RGBA picture, single-threaded,
// in the same process. Each pair is "<Operation>/Ours" and "<Operation>/OpenCV"; the table at the end gives the
// ratio of their medians (ours / OpenCV). Operations without a counterpart report milliseconds per megapixel.
//
//   dv_imaging_bench [--benchmark_repetitions=N] [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/imaging/HeapMeter.h"
#include "engine/graphics/PixelBuffer.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/generation/PieceCutter.h"
#include "game/puzzle/imaging/TextureUtility.h"

using game::TextureUtility;

namespace {

constexpr int kSide = 2048;

// A photo-like picture: smooth gradients with some noise, and a transparent frame so that strokes have edges.
const engine::Texture& Picture() {
    static const std::shared_ptr<engine::Texture> pic = [] {
        auto t = engine::Texture::Create(kSide, kSide);
        uint32_t seed = 12345;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1664525u + 1013904223u;
                uint8_t n = uint8_t(seed >> 28);
                bool frame = x < 64 || y < 64 || x >= kSide - 64 || y >= kSide - 64;
                t->SetPixel32(x, y,
                              {uint8_t((x >> 3) + n), uint8_t((y >> 3) + n), uint8_t(((x + y) >> 4) + n),
                               uint8_t(frame ? 0 : 255)});
            }
        return t;
    }();
    return *pic;
}

// The same bytes, seen by OpenCV (row order does not matter to these operations).
const cv::Mat& PictureMat() {
    static const cv::Mat m(kSide, kSide, CV_8UC4, const_cast<engine::Color32*>(Picture().data().data()));
    return m;
}

void Ours(benchmark::State& s, const std::function<game::TexturePtr()>& op) {
    for (auto _ : s) {
        auto r = op();
        benchmark::DoNotOptimize(r->data().data());
    }
    s.SetItemsProcessed(s.iterations() * int64_t(kSide) * kSide);
}

void Cv(benchmark::State& s, const std::function<void(cv::Mat&)>& op) {
    cv::setNumThreads(1);
    for (auto _ : s) {
        cv::Mat out;
        op(out);
        benchmark::DoNotOptimize(out.data);
    }
    s.SetItemsProcessed(s.iterations() * int64_t(kSide) * kSide);
}

#define PAIR(NAME, OURS, ...)                                                                  \
    void NAME##_Ours(benchmark::State& s) {                                                    \
        Ours(s, [] { return OURS; });                                                          \
    }                                                                                          \
    void NAME##_OpenCV(benchmark::State& s) {                                                  \
        Cv(s, [](cv::Mat& out) { __VA_ARGS__; });                                              \
    }                                                                                          \
    BENCHMARK(NAME##_Ours)->Name(#NAME "/Ours")->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(NAME##_OpenCV)->Name(#NAME "/OpenCV")->Unit(benchmark::kMillisecond)->UseRealTime();

const cv::Mat& Mask() {
    static const cv::Mat m = [] {
        cv::Mat r(kSide, kSide, CV_8UC4);
        cv::randu(r, 0, 255);
        return r;
    }();
    return m;
}
const engine::Texture& MaskTexture() {
    static const std::shared_ptr<engine::Texture> t = [] {
        auto tex = engine::Texture::Create(kSide, kSide);
        std::memcpy(tex->mutableData().data(), Mask().data, size_t(kSide) * kSide * 4);
        return tex;
    }();
    return *t;
}

cv::Mat Affine37() {
    return cv::getRotationMatrix2D(cv::Point2f(kSide / 2, kSide / 2), 37, 1.0);
}

void ContrastCv(cv::Mat& out, float k) {
    cv::Scalar m = cv::mean(PictureMat());
    cv::Mat f;
    PictureMat().convertTo(f, CV_32FC4);
    f = (f - m) * k + m;
    f.convertTo(out, CV_8UC4);
}

PAIR(Scale_1024, TextureUtility::Scale(Picture(), 1024, 1024),
     cv::resize(PictureMat(), out, cv::Size(1024, 1024), 0, 0, cv::INTER_LINEAR))
PAIR(Scale_4096, TextureUtility::Scale(Picture(), 4096, 4096),
     cv::resize(PictureMat(), out, cv::Size(4096, 4096), 0, 0, cv::INTER_LINEAR))
PAIR(Rotate_37, TextureUtility::Rotate(Picture(), 37),
     cv::warpAffine(PictureMat(), out, Affine37(), PictureMat().size(), cv::INTER_NEAREST))
PAIR(Rotate90, TextureUtility::Rotate90(Picture(), false),
     cv::rotate(PictureMat(), out, cv::ROTATE_90_COUNTERCLOCKWISE))
PAIR(FlipHorizontally, TextureUtility::FlipHorizontally(Picture()), cv::flip(PictureMat(), out, 1))
PAIR(FlipVertically, TextureUtility::FlipVertically(Picture()), cv::flip(PictureMat(), out, 0))
PAIR(Crop, TextureUtility::Crop(Picture(), engine::Rect(512, 512, 1024, 1024)),
     PictureMat()(cv::Rect(512, 512, 1024, 1024)).copyTo(out))
PAIR(Grayscale, TextureUtility::Grayscale(Picture()), cv::cvtColor(PictureMat(), out, cv::COLOR_RGBA2GRAY))
PAIR(ChangeHSB, TextureUtility::ChangeHSB(Picture(), 0.1f, 0.1f, 0.1f), {
    cv::Mat rgb, hsv;
    cv::cvtColor(PictureMat(), rgb, cv::COLOR_RGBA2RGB);
    cv::cvtColor(rgb, hsv, cv::COLOR_RGB2HSV_FULL);
    hsv += cv::Scalar(25, 25, 25);
    cv::cvtColor(hsv, rgb, cv::COLOR_HSV2RGB_FULL);
    cv::cvtColor(rgb, out, cv::COLOR_RGB2RGBA);
})
PAIR(Contrast, TextureUtility::Contrast(Picture(), 1.5f), ContrastCv(out, 1.5f))
PAIR(Negative, TextureUtility::Negative(Picture()), ContrastCv(out, -2.0f))
PAIR(Colorize, TextureUtility::Colorize(Picture(), engine::Color(1, 0.5f, 0.25f, 1), 1.0f),
     cv::multiply(PictureMat(), cv::Scalar(1, 0.5, 0.25, 1), out))
PAIR(ApplyMask, TextureUtility::ApplyMask(Picture(), MaskTexture()), {
    out.create(kSide, kSide, CV_8UC4);
    const cv::Mat in[] = {PictureMat(), Mask()};
    const int fromTo[] = {0, 0, 1, 1, 2, 2, 7, 3};
    cv::mixChannels(in, 2, &out, 1, fromTo, 4);
})

// No counterpart: time per megapixel is the figure.
void Stroke_3(benchmark::State& s) {
    Ours(s,
         [] { return TextureUtility::Stroke(Picture(), 3, engine::Color::red(), TextureUtility::BlendMode::Normal); });
}
BENCHMARK(Stroke_3)->Name("Stroke_3/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
void BooleanUnion(benchmark::State& s) {
    Ours(s, [] {
        return TextureUtility::ApplyBooleanOperation(TextureUtility::BooleanOperation::Union, Picture(), MaskTexture(),
                                                     {512, 256});
    });
}
BENCHMARK(BooleanUnion)->Name("BooleanUnion/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
void BooleanIntersection(benchmark::State& s) {
    Ours(s, [] {
        return TextureUtility::ApplyBooleanOperation(TextureUtility::BooleanOperation::Intersection, Picture(),
                                                     MaskTexture(), {512, 256});
    });
}
BENCHMARK(BooleanIntersection)->Name("BooleanIntersection/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the cut: a 4096 x 4096 picture into 35 x 35 pieces, against one memcpy of every byte the pieces hold ---

struct CutSetup {
    std::shared_ptr<engine::Texture> picture, tab;
    int base = 0;
    size_t pieceBytes = 0, maskBytes = 0;
};
const CutSetup& Cut() {
    static const CutSetup c = [] {
        CutSetup s;
        s.picture = engine::Texture::Create(4096, 4096, {90, 120, 150, 255});
        s.tab = engine::Texture::Create(40, 20, {255, 255, 255, 255});  // a 40-wide tab: base clamps to 80..160
        s.base = 117;  // 4096 / 35 is 117.03 picture pixels a cell: about one picture pixel per mask pixel
        engine::RandomGenerator random(7);
        std::vector<game::PuzzleElement> grid;
        game::PieceCutter::GeneratePuzzlePieces(35, 35, *s.tab, s.base, *s.picture, random, grid);
        for (auto& e : grid) {
            s.pieceBytes += e.texture->data().size() * sizeof(engine::Color32);
            s.maskBytes += e.mask.size() * sizeof(float);
        }
        return s;
    }();
    return c;
}

// Hands the heap's free memory back to the system, so that what is allocated next is new from it. The benchmark
// keeps the heap untrimmed otherwise, and a large block may then be served from memory an earlier benchmark freed.
void FreshHeap() {
    malloc_trim(0);
}

void CutOnce(const CutSetup& c) {
    engine::RandomGenerator random(7);
    std::vector<game::PuzzleElement> grid;
    game::PieceCutter::GeneratePuzzlePieces(35, 35, *c.tab, c.base, *c.picture, random, grid);
    benchmark::DoNotOptimize(grid.data());
}

// Cut after cut, as level follows level: the memory of the last puzzle's pieces is taken again.
void Cut_35x35(benchmark::State& s) {
    const CutSetup& c = Cut();
    for (auto _ : s) CutOnce(c);
}
BENCHMARK(Cut_35x35)->Name("Cut_35x35/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();

// Every cut into memory new from the system, with its page faults, as the first cut after a start; the peak memory
// is measured here.
void Cut_35x35_Fresh(benchmark::State& s) {
    const CutSetup& c = Cut();
    size_t peak = 0;
    for (auto _ : s) {
        s.PauseTiming();
        engine::PixelArena::ReleaseKept();
        FreshHeap();
        heapmeter::ResetPeak();
        const size_t before = heapmeter::current();
        s.ResumeTiming();
        CutOnce(c);
        peak = std::max(peak, heapmeter::peak() - before);
    }
    const double held = double(c.picture->data().size() * 4 + c.pieceBytes + c.maskBytes);
    // the picture is already held before the cut; count it in the peak as the bound does
    s.counters["peak_over_held"] = (double(peak) + double(c.picture->data().size() * 4)) / held;
    s.counters["piece_MiB"] = double(c.pieceBytes) / (1 << 20);
}
BENCHMARK(Cut_35x35_Fresh)->Name("Cut_35x35Fresh/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void Cut_35x35_Memcpy(benchmark::State& s) {
    const CutSetup& c = Cut();
    std::vector<uint8_t> from(c.pieceBytes, 1), to(c.pieceBytes);
    for (auto _ : s) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Cut_35x35_Memcpy)->Name("Cut_35x35/Memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copy into memory new from the system each time, as the first cut's is: the page faults of new memory are
// part of what writing the pieces costs then.
void Cut_35x35_MemcpyFresh(benchmark::State& s) {
    const CutSetup& c = Cut();
    std::vector<uint8_t> from(c.pieceBytes, 1);
    for (auto _ : s) {
        s.PauseTiming();
        FreshHeap();
        s.ResumeTiming();
        std::unique_ptr<uint8_t[]> to(new uint8_t[c.pieceBytes]);
        std::memcpy(to.get(), from.data(), from.size());
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Cut_35x35_MemcpyFresh)->Name("Cut_35x35Fresh/Memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();

// Collects the medians and prints ours / theirs for every pair at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && !(r.run_type == Run::RT_Iteration && r.repetitions <= 1)) continue;
            std::string name = r.run_name.function_name;
            medians_[name] = r.GetAdjustedRealTime();
            if (r.counters.count("peak_over_held")) peakRatio_ = r.counters.at("peak_over_held").value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s %12s %8s\n", "operation", "ours ms", "other ms", "ratio");
        for (auto& [name, ours] : medians_) {
            auto slash = name.find("/Ours");
            if (slash == std::string::npos) continue;
            std::string op = name.substr(0, slash);
            auto cv = medians_.find(op + "/OpenCV");
            if (cv == medians_.end()) cv = medians_.find(op + "/Memcpy");
            if (cv != medians_.end()) {
                std::printf("%-22s %12.3f %12.3f %8.2f\n", op.c_str(), ours, cv->second, ours / cv->second);
            } else
                std::printf("%-22s %12.3f %12s %8s   (%.3f ms per megapixel)\n", op.c_str(), ours, "-", "-",
                            ours / (double(kSide) * kSide / 1e6));
        }
        if (peakRatio_ > 0) std::printf("cut peak memory / (picture + pieces + masks): %.2f\n", peakRatio_);
    }

private:
    std::map<std::string, double> medians_;
    double peakRatio_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Both sides reuse freed memory alike, whatever ran before: blocks up to 32 MiB (the most the C library lets the
    // heap take) come from a heap that is never trimmed. Otherwise a pair's figures depend on which side happened to
    // get fresh memory and pay its page faults. Larger blocks are mapped fresh for both.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    cv::setNumThreads(1);
    engine::Engine engine{engine::EngineOptions{nullptr, 1, true}};
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    bool hasReps = false;
    for (int i = 1; i < argc; ++i) hasReps |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!hasReps) args.push_back(reps.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
