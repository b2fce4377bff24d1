// Committed writes a second on the file store: each Set is its own transaction, as the game does it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace {

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dv-prefs-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("level" + std::to_string(i) + "_best");
    return keys;
}

// A new value every time, over a set of keys the size of a real save, so no write is skipped as unchanged.
void BM_SetInt(benchmark::State& state) {
    Folder folder;
    auto store = engine::SqlitePrefsStore::Open(folder.path);
    const auto keys = Keys(static_cast<int>(state.range(0)));
    int32_t value = 0;
    size_t i = 0;
    for (auto _ : state) {
        store->Set(keys[i], ++value);
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt)->Arg(100)->Arg(5000)->UseRealTime();

void BM_SetString(benchmark::State& state) {
    Folder folder;
    auto store = engine::SqlitePrefsStore::Open(folder.path);
    const auto keys = Keys(100);
    std::string text(static_cast<size_t>(state.range(0)), 'a');
    size_t i = 0;
    for (auto _ : state) {
        text[i % text.size()]++;
        store->Set(keys[i % keys.size()], text);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->Arg(32)->Arg(4096)->UseRealTime();

// Save after every write: the cost of a full flush to disk, the upper bound of a game that saves too often.
void BM_SetAndSave(benchmark::State& state) {
    Folder folder;
    auto store = engine::SqlitePrefsStore::Open(folder.path);
    int32_t value = 0;
    for (auto _ : state) {
        store->Set("coins", ++value);
        store->Save();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetAndSave)->UseRealTime();

void BM_Get(benchmark::State& state) {
    Folder folder;
    auto store = engine::SqlitePrefsStore::Open(folder.path);
    const auto keys = Keys(1000);
    for (size_t i = 0; i < keys.size(); ++i) store->Set(keys[i], static_cast<int32_t>(i));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->Get(keys[i]));
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Get);

}  // namespace
