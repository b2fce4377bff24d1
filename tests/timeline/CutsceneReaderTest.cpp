/*
 * Checks how the cutscene reader turns a JSON description into a timeline, and what it says when
 * it refuses one. Both tests go through one helper that parses the text and hands the result to
 * the reader with a fixed file name and field path. The first test reads a description that uses
 * all the tracks and inspects the timeline field by field. The second runs a table of descriptions
 * with one mistake each and compares the whole message. No engine, scene or file on disk is
 * involved, so object names such as "Mother" are plain text here and need not exist.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "scenes/CutsceneReader.h"

using game::Timeline;
using Json = nlohmann::json;

namespace {

// Json::parse throws on malformed text, so each test string must be valid JSON; only its content
// may be wrong. The file name and the path passed here come back at the head of every expected
// message, so changing either means changing `at` in the refusal test.
std::optional<Timeline> Read(const std::string& text, std::string& error) {
    return scenes::CutsceneReader::Read(Json::parse(text), "story_levels.json", "levels[4].triggers[2].cutscene",
                                        error);
}

}  // namespace

TEST(CutsceneReader, ReadsEveryTrack) {
    std::string error;
    // "pauseGame" is accepted here only because "clock" is "unscaled"; the refusal table shows the
    // same flag rejected without it.
    auto t = Read(R"({
        "length": 5, "clock": "unscaled", "pauseGame": true, "returnBlend": 0.5,
        "shots": [{"at": 0, "position": [1, 2, 3], "lookAt": [1, 1, 8], "fov": 45},
                  {"at": 2, "position": [0, 2, 0], "lookAt": [0, 1, 5], "blend": 0.8}],
        "characters": [{"at": 0, "until": 2, "object": "Mother", "flag": "Wave"},
                       {"at": 1, "object": "Father", "clip": "Wave"},
                       {"at": 1.5, "object": "Child", "trigger": "Jump"}],
        "objects": [{"at": 0.5, "until": 4, "object": "MilkBottle", "show": true}],
        "ik": [{"at": 1, "until": 3, "object": "Player", "hand": "right", "target": "MilkBottle"}],
        "lines": [{"at": 0.5, "duration": 2, "speaker": "Mother", "text": "Good morning!"},
                  {"at": 2.5, "duration": 1.5, "text": "..."}]
    })",
                  error);
    // Stops the test when nothing was read, because the lines below dereference the optional.
    ASSERT_TRUE(t) << error;
    EXPECT_FLOAT_EQ(t->length, 5);
    EXPECT_EQ(t->clock, Timeline::Clock::Unscaled);
    EXPECT_TRUE(t->pauseGame);
    ASSERT_EQ(t->shots.size(), 2u);
    EXPECT_FLOAT_EQ(t->shots[0].fieldOfView, 45);
    EXPECT_FLOAT_EQ(t->shots[1].blend, 0.8f);
    // Characters, objects and hand bindings share one list: 3 + 1 + 1 = 5. They stand in track
    // order, not in time order: the show cue at 0.5 s comes at index 3, after the trigger cue at
    // 1.5 s.
    ASSERT_EQ(t->cues.size(), 5u);
    using K = Timeline::Cue::Kind;
    EXPECT_EQ(t->cues[0].kind, K::Flag);
    EXPECT_FLOAT_EQ(t->cues[0].until, 2);
    EXPECT_EQ(t->cues[1].kind, K::Clip);
    // A negative `until` marks a cue without an end; it cannot be mistaken for a real end, which
    // has to come after "at".
    EXPECT_LT(t->cues[1].until, 0);  // no end given
    EXPECT_EQ(t->cues[2].kind, K::Trigger);
    EXPECT_EQ(t->cues[3].kind, K::Show);
    EXPECT_EQ(t->cues[4].kind, K::Hand);
    // For a hand cue, `name` carries which hand and `target` the object it reaches for.
    EXPECT_EQ(t->cues[4].name, "right");
    EXPECT_EQ(t->cues[4].target, "MilkBottle");
    ASSERT_EQ(t->lines.size(), 2u);
    EXPECT_EQ(t->lines[0].speaker, "Mother");
    EXPECT_EQ(t->lines[1].speaker, "");
}

// Each bad value is refused whole, and the message names the file, the field's path and what it should be.
TEST(CutsceneReader, RefusesBadDataNamingTheField) {
    // The reader puts the "scenes/data/" folder before the bare file name it is given.
    const std::string at = "scenes/data/story_levels.json: levels[4].triggers[2].cutscene";
    // Messages are compared in full, so a new top-level field also changes the list in the
    // "lenght" case. Ends count as well as starts: a line at 2 lasting 2 would end at 4, past the
    // length of 3, and the message quotes the duration.
    struct Case {
        const char* json;
        std::string error;
    } cases[] = {
        {R"([1, 2])", at + ": expected an object, found [1, 2]"},
        {R"({})", at + ".length: expected a length in seconds above 0 and at most 600, found nothing"},
        {R"({"length": -1})", at + ".length: expected a length in seconds above 0 and at most 600, found -1"},
        {R"({"length": "3"})", at + ".length: expected a length in seconds above 0 and at most 600, found \"3\""},
        {R"({"length": 3, "lenght": 4})", at + ".lenght: expected no such field; the fields here are \"length\", "
                                               "\"clock\", \"pauseGame\", \"returnBlend\", \"shots\", \"characters\", "
                                               "\"objects\", \"ik\", \"lines\", found 4"},
        {R"({"length": 3, "clock": "fast"})", at + ".clock: expected one of \"game\", \"unscaled\", found \"fast\""},
        {R"({"length": 3, "pauseGame": true})",
         at + ".pauseGame: expected false unless \"clock\" is \"unscaled\" (a cutscene on game time would wait "
              "forever for itself), found true"},
        {R"({"length": 3, "shots": [{"at": 4, "position": [0, 0, 0], "lookAt": [0, 0, 1]}]})",
         at + ".shots[0].at: expected a time in seconds from 0 to the cutscene's length (3), found 4"},
        {R"({"length": 3, "shots": [{"at": 1, "position": [0, 0], "lookAt": [0, 0, 1]}]})",
         at + ".shots[0].position: expected three numbers [x, y, z], found [0, 0]"},
        {R"({"length": 3, "shots": [{"at": 2, "position": [0, 0, 0], "lookAt": [0, 0, 1]},
                                     {"at": 1, "position": [0, 0, 0], "lookAt": [0, 0, 1]}]})",
         at + ".shots[1].at: expected a time not before the shot before it (2), found 1"},
        {R"({"length": 3, "shots": [{"at": 1, "position": [1, 1, 1], "lookAt": [1, 1, 1]}]})",
         at + ".shots[0].lookAt: expected a point away from the camera's position, found [1, 1, 1]"},
        {R"({"length": 3, "characters": [{"at": 0, "object": "Mother"}]})",
         at + ".characters[0]: expected exactly one of \"flag\", \"clip\", \"trigger\", found an object"},
        {R"({"length": 3, "characters": [{"at": 0, "object": "Mother", "flag": "Sit", "clip": "Sit"}]})",
         at + ".characters[0]: expected exactly one of \"flag\", \"clip\", \"trigger\", found an object"},
        {R"({"length": 3, "characters": [{"at": 2, "until": 1, "object": "Mother", "flag": "Wave"}]})",
         at + ".characters[0].until: expected a time after \"at\" (2), found 1"},
        {R"({"length": 3, "characters": [{"at": 0, "object": "", "flag": "Wave"}]})",
         at + ".characters[0].object: expected the name of a character in the scene, found an empty text"},
        {R"({"length": 3, "objects": [{"at": 0, "object": "Cup", "show": "yes"}]})",
         at + ".objects[0].show: expected true or false, found \"yes\""},
        {R"({"length": 3, "ik": [{"at": 0, "object": "Player", "hand": "middle", "target": "Cup"}]})",
         at + ".ik[0].hand: expected one of \"right\", \"left\", found \"middle\""},
        {R"({"length": 3, "ik": [{"at": 0, "object": "Player", "hand": "left"}]})",
         at + ".ik[0].target: expected the name of the object the hand reaches for, found nothing"},
        {R"({"length": 3, "lines": [{"at": 2, "duration": 2, "text": "Hi"}]})",
         at + ".lines[0].duration: expected a line that ends within the cutscene's length (3), found 2"},
        {R"({"length": 3, "lines": [{"at": 0, "duration": 2, "text": "Hi"}, {"at": 1, "duration": 1, "text": "Yo"}]})",
         at + ".lines[1].at: expected a time after the line before it has ended (2), found 1"},
        {R"({"length": 3, "lines": [{"at": 0, "duration": 1, "text": ""}]})",
         at + ".lines[0].text: expected the line's text, found an empty text"},
        {R"({"length": 3, "lines": {"at": 0}})", at + ".lines: expected a list, found an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(Read(c.json, error));
        EXPECT_EQ(error, c.error);
    }
}
