// Our image operations against OpenCV doing the same work on one 2048 x 2048 RGBA picture, single-threaded, in the
// same process: the same channels out (four, alpha kept where ours keeps it), by the fastest OpenCV route to that
// result, every result's memory from the same allocator as ours (so both sides get the same kind of pages). Each pair
// is "<Operation>/Ours" and "<Operation>/OpenCV"; the table at the end gives the ratio of their medians
// (ours / OpenCV). Operations without a counterpart report milliseconds per megapixel. The cut runs on the game's
// own pictures, tab image and base size.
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
#include "engine/io/app/Assets.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/generation/PieceCutter.h"
#include "game/puzzle/imaging/TextureUtility.h"

using game::TextureUtility;

namespace {

constexpr int kSide = 2048;

// Every OpenCV matrix takes its pixels where our textures take theirs (engine::PixelArena, as PixelBuffer does): the
// same alignment, and large pages for the same sizes. OpenCV's own allocator would put its results on small pages
// where ours are on large ones, or the other way round, and the pair would compare page faults rather than work.
class ArenaMatAllocator : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP)
                    total = step[i];
                else
                    step[i] = total;
            }
            total *= static_cast<size_t>(sizes[i]);
        }
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar*>(data0 ? data0 : engine::PixelArena::Allocate(total));
        u->size = total;
        if (data0) u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }
    void deallocate(cv::UMatData* u) const override {
        if (!u) return;
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) engine::PixelArena::Free(u->origdata);
        delete u;
    }
};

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

// Our Contrast and Negative: the mean colour, then one table per channel (alpha kept) from it. The same in OpenCV:
// cv::mean, a four-channel table and cv::LUT.
void ChannelMapCv(cv::Mat& out, float k) {
    const cv::Scalar m = cv::mean(PictureMat());
    cv::Mat table(1, 256, CV_8UC4);
    for (int v = 0; v < 256; ++v) {
        cv::Vec4b& t = table.at<cv::Vec4b>(v);
        for (int c = 0; c < 3; ++c) t[c] = cv::saturate_cast<uchar>(m[c] + k * (v - m[c]));
        t[3] = static_cast<uchar>(v);
    }
    cv::LUT(PictureMat(), table, out);
}

// Our Grayscale writes four channels, grey in the three colours and alpha kept. OpenCV's quickest way to that result:
// the grey in one channel (cvtColor), then one pass that writes it three times beside the picture's alpha
// (mixChannels). A single cv::transform with a 4 x 4 matrix does it in one pass too, but in floats, several times
// slower.
void GreyCv(cv::Mat& out) {
    cv::Mat grey;
    cv::cvtColor(PictureMat(), grey, cv::COLOR_RGBA2GRAY);
    out.create(PictureMat().size(), CV_8UC4);
    const cv::Mat in[] = {grey, PictureMat()};
    const int fromTo[] = {0, 0, 0, 1, 0, 2, 4, 3};
    cv::mixChannels(in, 2, &out, 1, fromTo, 4);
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
PAIR(Grayscale, TextureUtility::Grayscale(Picture()), GreyCv(out))
// Four channels in (cvtColor reads RGBA straight to HSV) and four out (dcn 4): the round trip without extra passes.
PAIR(ChangeHSB, TextureUtility::ChangeHSB(Picture(), 0.1f, 0.1f, 0.1f), {
    cv::Mat hsv;
    cv::cvtColor(PictureMat(), hsv, cv::COLOR_RGB2HSV_FULL);
    hsv += cv::Scalar(25, 25, 25);
    cv::cvtColor(hsv, out, cv::COLOR_HSV2RGB_FULL, 4);
})
PAIR(Contrast, TextureUtility::Contrast(Picture(), 1.5f), ChannelMapCv(out, 1.5f))
PAIR(Negative, TextureUtility::Negative(Picture()), ChannelMapCv(out, -2.0f))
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

// --- the cut: the game's pictures into 35 x 35 pieces with the game's tab and base size, against one memcpy of every
// byte the pieces hold ---

constexpr int kGameBaseSize = 200;  // PuzzleGenerator_Runtime's elementBaseSize, which the scenes keep

std::shared_ptr<engine::Texture> Asset(const std::string& relative) {
    std::string error;
    auto bytes = engine::Assets::Read(relative, error);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    auto decoded = engine::ImageCodec::DecodeAny(*bytes);
    if (!decoded) {
        std::fprintf(stderr, "assets/%s: %s\n", relative.c_str(), decoded.error.c_str());
        std::exit(1);
    }
    return decoded.texture;
}

struct CutSetup {
    std::vector<std::shared_ptr<engine::Texture>> pictures;
    std::shared_ptr<engine::Texture> tab;
    int cols = 35, rows = 35;
    size_t pieceBytes = 0;
};

void CutAll(const CutSetup& c) {
    for (const auto& picture : c.pictures) {
        engine::RandomGenerator random(7);
        std::vector<game::PuzzleElement> grid;
        game::PieceCutter::GeneratePuzzlePieces(c.cols, c.rows, *c.tab, kGameBaseSize, *picture, random, grid);
        benchmark::DoNotOptimize(grid.data());
    }
}

// The level pictures (every file under assets/pictures the levels use) into 35 x 35, or one large photo-like picture,
// as a player's own picture from "create your own" may be, into 35 x 35 or 100 x 100 (the huge puzzle).
const CutSetup& Cut(int which) {
    static const auto make = [](bool big, int grid) {
        CutSetup s;
        s.cols = s.rows = grid;
        s.tab = Asset("puzzle/tab.png");
        if (big) {
            s.pictures.push_back(engine::Texture::Create(4096, 4096, {90, 120, 150, 255}));
        } else {
            for (const char* name : {"astronaut", "balloons", "brick", "camera", "chelsea", "city", "coffee", "coins",
                                     "flowers", "grass", "gravel", "ihc", "mandala", "moon", "quilt", "sea", "sunset"})
                s.pictures.push_back(Asset(std::string("pictures/") + name + ".png"));
        }
        for (const auto& picture : s.pictures) {
            engine::RandomGenerator random(7);
            std::vector<game::PuzzleElement> grid;
            game::PieceCutter::GeneratePuzzlePieces(s.cols, s.rows, *s.tab, kGameBaseSize, *picture, random, grid);
            for (auto& e : grid) s.pieceBytes += e.texture->data().size() * sizeof(engine::Color32);
        }
        return s;
    };
    static const CutSetup level = make(false, 35), photo = make(true, 35), huge = make(true, 100);
    return which == 0 ? level : which == 1 ? photo : huge;
}

// Hands the heap's free memory back to the system, so that what is allocated next is new from it. The benchmark
// keeps the heap untrimmed otherwise, and a large block may then be served from memory an earlier benchmark freed.
void FreshHeap() {
    engine::PixelArena::ReleaseKept();
    malloc_trim(0);
}

// Cut after cut, as level follows level: the memory of the last puzzle's pieces is taken again.
void CutWarm(benchmark::State& s, int which) {
    const CutSetup& c = Cut(which);
    for (auto _ : s) CutAll(c);
    s.counters["piece_MiB"] = double(c.pieceBytes) / (1 << 20);
}

// Every cut into memory new from the system, with its page faults, as the first cut after a start. The memory the
// cut holds beyond the pieces it makes (the outline being drawn, the grid's bookkeeping) is measured at its peak.
void CutFresh(benchmark::State& s, int which) {
    const CutSetup& c = Cut(which);
    size_t peak = 0;
    for (auto _ : s) {
        s.PauseTiming();
        FreshHeap();
        heapmeter::ResetPeak();
        const size_t before = heapmeter::current();
        s.ResumeTiming();
        CutAll(c);
        peak = std::max(peak, heapmeter::peak() - before);
    }
    // the pieces of one picture are held at once; the largest picture's bound the peak
    s.counters["beyond_pieces_KiB"] = std::max(0.0, double(peak) - double(c.pieceBytes) / c.pictures.size()) / 1024;
    s.counters["piece_MiB"] = double(c.pieceBytes) / (1 << 20);
}

// One copy of every piece byte, its destination taken as the cut takes its pieces' memory: one block for the batch
// from the same arena, so with the same kind of pages.
void CopyPieces(const CutSetup& c, const std::vector<uint8_t>& from) {
    const engine::PixelArena::Scope batch(engine::PixelArena::RoundedSize(c.pieceBytes));
    engine::PixelBuffer to(c.pieceBytes / sizeof(engine::Color32));
    std::memcpy(to.data(), from.data(), to.size() * sizeof(engine::Color32));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

void MemcpyWarm(benchmark::State& s, int which) {
    const CutSetup& c = Cut(which);
    std::vector<uint8_t> from(c.pieceBytes, 1);
    for (auto _ : s) CopyPieces(c, from);
}

void MemcpyFresh(benchmark::State& s, int which) {
    const CutSetup& c = Cut(which);
    std::vector<uint8_t> from(c.pieceBytes, 1);
    for (auto _ : s) {
        s.PauseTiming();
        FreshHeap();
        s.ResumeTiming();
        CopyPieces(c, from);
    }
}

#define CUT_PAIR(NAME, LARGE)                                                                                         \
    BENCHMARK_CAPTURE(CutWarm, NAME, LARGE)->Name(#NAME "/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();       \
    BENCHMARK_CAPTURE(MemcpyWarm, NAME, LARGE)->Name(#NAME "/Memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();  \
    BENCHMARK_CAPTURE(CutFresh, NAME, LARGE)->Name(#NAME "Fresh/Ours")->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE(MemcpyFresh, NAME, LARGE)                                                                       \
        ->Name(#NAME "Fresh/Memcpy")                                                                                  \
        ->Unit(benchmark::kMillisecond)                                                                               \
        ->UseRealTime();

CUT_PAIR(Cut_Levels35x35, 0)
CUT_PAIR(Cut_4096_35x35, 1)
CUT_PAIR(Cut_4096_100x100, 2)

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
            if (r.counters.count("beyond_pieces_KiB")) beyond_[name] = r.counters.at("beyond_pieces_KiB").value;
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
        for (auto& [name, kib] : beyond_)
            std::printf("%s: memory held beyond the pieces during the cut, at its peak: %.1f KiB\n", name.c_str(), kib);
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> beyond_;
};

}  // namespace

int main(int argc, char** argv) {
    // Both sides reuse freed memory alike, whatever ran before: blocks up to 32 MiB (the most the C library lets the
    // heap take) come from a heap that is never trimmed. Otherwise a pair's figures depend on which side happened to
    // get fresh memory and pay its page faults. Larger blocks are mapped fresh for both.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    cv::setNumThreads(1);
    static ArenaMatAllocator arena;
    cv::Mat::setDefaultAllocator(&arena);
    engine::Engine engine{engine::EngineOptions{nullptr, 1}};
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
