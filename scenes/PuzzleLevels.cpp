/*
 * Reads the puzzle levels, the create panel's picture names and the level thumbnails, all from one
 * JSON file. Each Load function reads the file and hands the document to its Parse function, which
 * checks it through DataReader. Levels and create pictures are all or nothing, while thumbnails
 * fail one by one and leave the others usable.
 */
#include "scenes/PuzzleLevels.h"

#include <nlohmann/json.hpp>

#include "scenes/DataReader.h"
#include "scenes/SceneData.h"

namespace scenes {

namespace {
constexpr const char* kPictureName = "the name of a picture under assets/";
}  // namespace

std::optional<std::vector<PuzzleLevel>> ParsePuzzleLevels(const nlohmann::json& doc, std::string& error) {
    DataReader in(kPuzzleLevelsFile);
    const DataNode root = in.Root(doc);
    const DataNode list = in.Field(root, "levels");
    size_t count = 0;
    in.Object(root, "an object with a list \"levels\"");
    // The same number is given as least and most, so the list must have exactly kPuzzleLevelCount
    // levels.
    in.List(list, count, kPuzzleLevelCount, kPuzzleLevelCount);
    std::vector<PuzzleLevel> out;
    for (size_t i = 0; in.ok() && i < count; ++i) {
        const DataNode e = in.Item(list, i);
        PuzzleLevel d;
        int timeLimit = 0;
        in.Object(e);
        in.Text(in.Field(e, "picture"), d.picture, kPictureName);
        in.Integer(in.Field(e, "columns"), d.columns, 2, 35);
        in.Integer(in.Field(e, "rows"), d.rows, 2, 35);
        // At most 86400, a day in seconds. It is read as a whole number and converted below, which
        // a float holds exactly in this range.
        in.Integer(in.Field(e, "timeLimit"), timeLimit, 0, 24 * 3600);
        in.Integer(in.Field(e, "hintLimit"), d.hintLimit, -1, 1000);
        // An optional field: when it is absent, the default from PuzzleLevel stays.
        if (const DataNode turned = in.Field(e, "turnedPieces")) in.Bool(turned, d.turnedPieces);
        d.timeLimit = static_cast<float>(timeLimit);
        out.push_back(d);
    }
    // The reader carries its failure along, so one test here covers the calls above, and a single
    // bad field discards all levels.
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<PuzzleLevel>> LoadPuzzleLevels(std::string& error) {
    auto doc = ReadDataFile(kPuzzleLevelsFile, error);
    if (!doc) return std::nullopt;
    return ParsePuzzleLevels(*doc, error);
}

// An empty list is valid and a failure returns an empty list too, so only `error` tells them
// apart.
std::vector<std::string> ParseCreatePictures(const nlohmann::json& doc, std::string& error) {
    DataReader in(kPuzzleLevelsFile);
    const DataNode list = in.Field(in.Root(doc), "createPictures");
    size_t count = 0;
    in.List(list, count, 0, kMaxCreatePictures,
            "a list of at most " + std::to_string(kMaxCreatePictures) + " picture names under assets/");
    std::vector<std::string> out(count);
    for (size_t i = 0; i < count; ++i) in.Text(in.Item(list, i), out[i], kPictureName);
    if (!in.ok()) {
        error = in.error();
        return {};
    }
    return out;
}

std::vector<std::string> LoadCreatePictures(std::string& error) {
    auto doc = ReadDataFile(kPuzzleLevelsFile, error);
    if (!doc) return {};
    return ParseCreatePictures(*doc, error);
}

std::vector<std::string> ParseLevelThumbnails(const nlohmann::json& doc, std::vector<std::string>& errors) {
    std::vector<std::string> out(kPuzzleLevelCount);
    DataReader top(kPuzzleLevelsFile);
    const DataNode list = top.Field(top.Root(doc), "levels");
    size_t count = 0;
    // No length is asked for, unlike in ParsePuzzleLevels, so a list with too few or too many
    // levels still yields thumbnails.
    if (!top.List(list, count)) {
        errors.push_back(top.error());
        return out;
    }
    // Slot i belongs to level i. Levels beyond the last slot are ignored, and slots beyond a short
    // list stay empty without an error.
    for (size_t i = 0; i < count && i < out.size(); ++i) {
        // A reader of its own for each level, so that one bad thumbnail does not stop the next.
        DataReader in(kPuzzleLevelsFile);
        if (!in.Text(in.Field(in.Item(list, i), "thumbnail"), out[i], kPictureName)) errors.push_back(in.error());
    }
    return out;
}

std::vector<std::string> LoadLevelThumbnails(std::vector<std::string>& errors) {
    std::string error;
    auto doc = ReadDataFile(kPuzzleLevelsFile, error);
    if (!doc) {
        errors.push_back(error);
        // Full length even on failure, so that callers can index the result by level.
        return std::vector<std::string>(kPuzzleLevelCount);
    }
    return ParseLevelThumbnails(*doc, errors);
}

}  // namespace scenes
