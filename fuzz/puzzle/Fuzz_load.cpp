// Restores any pair of texts (split at the first newline: in-place list, then loose-piece list) into a 4 x 3
// puzzle, regroups, saves and resets: no crash, and the puzzle stays consistent.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PreparedPuzzle.h"

namespace {
struct World {
    engine::Engine engine{engine::EngineOptions{nullptr, 7}};
    game::PuzzleController* puzzle = nullptr;
    World() {
        engine::Debug::SetStderrEnabled(false);
        puzzle = game::PreparedPuzzle::Build(game::PreparedPuzzle::CheckerPicture(4, 3, 8), 4, 3);
        puzzle->randomizeRotation = true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    auto* p = world.puzzle;
    const std::string key = p->puzzleName();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nl = input.find('\n');
    engine::PlayerPrefs::SetString(key, input.substr(0, nl));
    if (nl != std::string::npos)
        engine::PlayerPrefs::SetString(key + "_Positions", input.substr(nl + 1));
    else
        engine::PlayerPrefs::DeleteKey(key + "_Positions");

    p->LoadProgressWithoutRegrouping(key);
    p->TryToClampAllGroups();
    for (int id : p->movedPieces)
        if (id < 0 || id >= static_cast<int>(p->pieces.size())) std::abort();
    std::vector<int> sorted = p->movedPieces;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) std::abort();
    p->SaveProgress(key);
    p->ResetProgress(key);
    world.engine.Frame(1.0f / 60.0f);  // emptied groups leave
    return 0;
}
