#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "game/story/timeline/Timeline.h"
#include "scenes/DataReader.h"

namespace scenes {

// Reads a cutscene timeline from its JSON object, checking every field; object names stay names for the builder
// to bind. On failure returns nothing and the reader keeps the error naming the file, the field's path and what
// was expected, e.g. "scenes/data/story_levels.json: levels[4].triggers[2].cutscene.shots[1].at: expected a time
// in seconds from 0 to the cutscene's length (4)".
class CutsceneReader {
public:
    static std::optional<game::Timeline> Read(DataReader& in, const DataNode& cutscene);
    // The same for a cutscene standing alone at `path` of data file `file`.
    static std::optional<game::Timeline> Read(const nlohmann::json& cutscene, const std::string& file,
                                              const std::string& path, std::string& error);
};

}  // namespace scenes
