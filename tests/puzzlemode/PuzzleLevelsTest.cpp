// The puzzle mode's levels file: what the shipped one holds, and how a damaged one is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenes/PuzzleLevels.h"
#include "scenes/SceneData.h"

namespace {

using Json = nlohmann::json;

// Reads the file again on each call, so a test can damage its copy without touching the next
// one's. The parse throws if the file can't be opened or isn't JSON, which fails the calling test.
Json Shipped() {
    return Json::parse(std::ifstream(scenes::DataFolder() / scenes::kPuzzleLevelsFile));
}

// Holds the parser's result against the raw JSON, entry by entry, so the shipped levels can be
// edited without changing this test as long as they stay valid.
TEST(PuzzleLevelsFile, TheShippedFileReadsAsItIsWritten) {
    const Json doc = Shipped();
    std::string error;
    const auto levels = scenes::ParsePuzzleLevels(doc, error);
    ASSERT_TRUE(levels.has_value()) << error;
    // Stops here on a wrong count, because the loop indexes the const document with the parsed
    // size, and an index past the end of a const JSON array is undefined behaviour.
    ASSERT_EQ(levels->size(), static_cast<size_t>(scenes::kPuzzleLevelCount));
    for (size_t i = 0; i < levels->size(); ++i) {
        SCOPED_TRACE(i);
        const Json& e = doc["levels"][i];
        const scenes::PuzzleLevel& l = (*levels)[i];
        EXPECT_EQ(l.picture, e["picture"].get<std::string>());
        EXPECT_EQ(l.columns, e["columns"].get<int>());
        EXPECT_EQ(l.rows, e["rows"].get<int>());
        EXPECT_EQ(l.timeLimit, e["timeLimit"].get<float>());
        EXPECT_EQ(l.hintLimit, e["hintLimit"].get<int>());
        // The one field an entry may leave out: value() gives false for a missing key, and the
        // parser has to agree.
        EXPECT_EQ(l.turnedPieces, e.value("turnedPieces", false));
    }
    std::vector<std::string> errors;
    const auto thumbnails = scenes::ParseLevelThumbnails(doc, errors);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (size_t i = 0; i < thumbnails.size(); ++i) EXPECT_FALSE(thumbnails[i].empty()) << i;
    EXPECT_FALSE(scenes::ParseCreatePictures(doc, error).empty()) << error;
}

// Each case makes one edit to a fresh copy of the shipped file and expects no levels at all, plus
// an error that names the file, the place and the value found. Places count from zero, so
// levels[19] is the last of the 20.
TEST(PuzzleLevelsFile, ADamagedFileIsRefusedWithTheFileThePlaceAndWhatWasThere) {
    const std::string file = "scenes/data/puzzle_levels.json: ";
    struct Case {
        // Takes the document by reference so that a case can replace it whole, as the first one
        // does, as well as edit one field.
        std::function<void(Json&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[](Json& d) { d = Json::array({1}); }, "the top level: expected an object with a list \"levels\", found [1]"},
        {[](Json& d) { d.erase("levels"); }, "levels: expected a list of exactly 20 entries, found nothing"},
        {[](Json& d) { d["levels"].erase(19); },
         "levels: expected a list of exactly 20 entries, found a list of 19 entries"},
        {[](Json& d) { d["levels"] = "all"; }, "levels: expected a list of exactly 20 entries, found \"all\""},
        {[](Json& d) { d["levels"][3] = 3; }, "levels[3]: expected an object, found 3"},
        {[](Json& d) { d["levels"][0] = nullptr; }, "levels[0]: expected an object, found null"},
        {[](Json& d) { d["levels"][5]["picture"] = ""; },
         "levels[5].picture: expected the name of a picture under assets/, found an empty text"},
        {[](Json& d) { d["levels"][5].erase("picture"); },
         "levels[5].picture: expected the name of a picture under assets/, found nothing"},
        {[](Json& d) { d["levels"][0]["columns"] = 1; },
         "levels[0].columns: expected a whole number from 2 to 35, found 1"},
        {[](Json& d) { d["levels"][19]["rows"] = 36; },
         "levels[19].rows: expected a whole number from 2 to 35, found 36"},
        {[](Json& d) { d["levels"][1]["rows"] = 3.5; },
         "levels[1].rows: expected a whole number from 2 to 35, found 3.5"},
        {[](Json& d) { d["levels"][2]["timeLimit"] = -1; },
         "levels[2].timeLimit: expected a whole number from 0 to 86400, found -1"},
        // An unsigned giant must not wrap round to a small count.
        {[](Json& d) { d["levels"][2]["timeLimit"] = 18446744073709551615u; },
         "levels[2].timeLimit: expected a whole number from 0 to 86400, found 18446744073709551615"},
        {[](Json& d) { d["levels"][4]["hintLimit"] = -2; },
         "levels[4].hintLimit: expected a whole number from -1 to 1000, found -2"},
        {[](Json& d) { d["levels"][6]["turnedPieces"] = "yes"; },
         "levels[6].turnedPieces: expected true or false, found \"yes\""},
        // The first fault is the one named, though a later level is damaged too.
        {[](Json& d) {
             // Level 8 is damaged before level 2, so the expected message shows that the order in
             // the list decides, not the order of these edits.
             d["levels"][8]["columns"] = 0;
             d["levels"][2]["hintLimit"] = "many";
         },
         "levels[2].hintLimit: expected a whole number from -1 to 1000, found \"many\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Json doc = Shipped();
        c.change(doc);
        // Fresh for every case, so a text left by the case before can't satisfy the comparison.
        std::string error;
        EXPECT_FALSE(scenes::ParsePuzzleLevels(doc, error).has_value());
        // Compares the whole text, so any change to the parser's wording or to a range has to be
        // made in the table too.
        EXPECT_EQ(error, file + c.message);
    }
}

// The thumbnails are read more leniently than the levels: an entry that isn't an object makes
// ParsePuzzleLevels refuse the file, while here it costs one empty name and one error.
TEST(PuzzleLevelsFile, ABadThumbnailCostsOnlyItsOwnLevel) {
    Json doc = Shipped();
    doc["levels"][3]["thumbnail"] = 42;
    doc["levels"][7].erase("thumbnail");
    // A plain text has no thumbnail field, so the expected error is "found nothing" at
    // levels[9].thumbnail, the same form as for the erased key of level 7.
    doc["levels"][9] = "not a level";
    std::vector<std::string> errors;
    const auto names = scenes::ParseLevelThumbnails(doc, errors);
    ASSERT_EQ(names.size(), static_cast<size_t>(scenes::kPuzzleLevelCount));
    const std::string expected = "expected the name of a picture under assets/, found ";
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "scenes/data/puzzle_levels.json: levels[3].thumbnail: " + expected + "42",
                          "scenes/data/puzzle_levels.json: levels[7].thumbnail: " + expected + "nothing",
                          "scenes/data/puzzle_levels.json: levels[9].thumbnail: " + expected + "nothing",
                      }));
    // Compares two truth values, so it fails both when a damaged level still has a name and when a
    // sound one lost its own.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i].empty(), i == 3 || i == 7 || i == 9) << i;

    // Without a list of levels no tile has a picture, and the reason is said once.
    errors.clear();
    // An empty array at the top has no "levels" key, hence "found nothing".
    const auto none = scenes::ParseLevelThumbnails(Json::array(), errors);
    // The result keeps its full length, one empty name for each level, even when nothing could be
    // read.
    EXPECT_EQ(none, std::vector<std::string>(scenes::kPuzzleLevelCount));
    EXPECT_EQ(errors,
              (std::vector<std::string>{"scenes/data/puzzle_levels.json: levels: expected a list, found nothing"}));
}

}  // namespace
