// The checked reader every scene data file goes through: what it refuses, and how it names the place.
#include <gtest/gtest.h>

#include <functional>

#include "scenes/DataReader.h"

namespace {

using scenes::DataNode;
using scenes::DataReader;
using Json = nlohmann::json;

enum class Kind { Sleep, Sit };

TEST(DataReader, RefusesWhatDoesNotFitAndNamesTheFileThePathAndTheExpectation) {
    // The message is compared as a whole, so the path, the expected range and the way the found
    // value is printed are all fixed by these cases.
    struct Case {
        const char* text;
        std::function<void(DataReader&, const DataNode&)> read;
        const char* message;  // empty: the read succeeds
    };
    const std::vector<Case> cases = {
        {R"({"a": {"b": [1, 2, "x"]}})",
         [](DataReader& in, const DataNode& r) {
             float v;
             // The path grows with each step: a, then a.b, then a.b[2]. Only the final read checks
             // the value, and it reports the place collected on the way.
             in.Number(in.Item(in.Field(in.Field(r, "a"), "b"), 2), v, 0, 10);
         },
         "scenes/data/t.json: a.b[2]: expected a number from 0 to 10, found \"x\""},
        {R"({"n": 1e300})",
         [](DataReader& in, const DataNode& r) {
             float v;
             in.Number(in.Field(r, "n"), v);  // beyond a float: refused, not turned into infinity
         },
         "scenes/data/t.json: n: expected a number from -1e+09 to 1e+09, found 1e+300"},
        {R"({"n": 18446744073709551615})",
         [](DataReader& in, const DataNode& r) {
             int v;
             // The value is 2^64 - 1, which would narrow to -1. The check has to look at the JSON
             // number itself, or the message would show a value that is not in the file.
             in.Integer(in.Field(r, "n"), v, 0, 600);  // an unsigned giant must not wrap to a small number
         },
         "scenes/data/t.json: n: expected a whole number from 0 to 600, found 18446744073709551615"},
        {R"({"n": 2.5})",
         [](DataReader& in, const DataNode& r) {
             int v;
             // A fraction is refused rather than cut to 2, which would have fitted the range
             // unnoticed.
             in.Integer(in.Field(r, "n"), v, 0, 600);
         },
         "scenes/data/t.json: n: expected a whole number from 0 to 600, found 2.5"},
        {R"({"p": [1, 2e7, 3]})",
         [](DataReader& in, const DataNode& r) {
             engine::Vector3 v;
             // The length is right and one component is out of range, so the path names that
             // component, p[1], and not the whole list.
             in.Vec3(in.Field(r, "p"), v);
         },
         "scenes/data/t.json: p[1]: expected three numbers [x, y, z], found 20000000.0"},
        {R"({"p": [1, 2]})",
         [](DataReader& in, const DataNode& r) {
             engine::Vector3 v;
             // Here the length is wrong, so the list itself is named. A short list of numbers is
             // printed in full.
             in.Vec3(in.Field(r, "p"), v);
         },
         "scenes/data/t.json: p: expected three numbers [x, y, z], found [1, 2]"},
        {R"({"k": "Dance"})",
         [](DataReader& in, const DataNode& r) {
             Kind k;
             in.Enum(in.Field(r, "k"), k, {{"Sleep", Kind::Sleep}, {"Sit", Kind::Sit}});
         },
         R"(scenes/data/t.json: k: expected one of "Sleep", "Sit", found "Dance")"},
        {R"({"list": [1]})",
         [](DataReader& in, const DataNode& r) {
             size_t n;
             // One entry is below the minimum of 2; the number of entries is checked, not what
             // they hold.
             in.List(in.Field(r, "list"), n, 2, 4);
         },
         "scenes/data/t.json: list: expected a list of 2 to 4 entries, found [1]"},
        {R"([])",
         [](DataReader& in, const DataNode& r) {
             std::string s;
             in.Text(in.Field(r, "name"), s);  // a field of something that is not an object: missing
         },
         "scenes/data/t.json: name: expected a non-empty text, found nothing"},
        {R"({"t": ""})",
         [](DataReader& in, const DataNode& r) {
             std::string s;
             // An empty text is refused like a missing one, but the message tells them apart.
             in.Text(in.Field(r, "t"), s);
         },
         "scenes/data/t.json: t: expected a non-empty text, found an empty text"},
        {R"({"a": "x", "b": 3})",
         [](DataReader& in, const DataNode& r) {
             float v;
             in.Number(in.Field(r, "a"), v);
             in.Fail(in.Field(r, "b"), "something else");  // the first failure is the one kept
         },
         "scenes/data/t.json: a: expected a number from -1e+09 to 1e+09, found \"x\""},
        // What was found is kept short: a long text is cut (never inside a letter of several bytes, which would
        // make the message itself invalid text), and a list that is not a few numbers is only counted.
        {R"({"t": "0123456789012345678901234567890123456789tail"})",
         [](DataReader& in, const DataNode& r) {
             bool b;
             // The text has 44 characters. The first 40 are kept, and the dots after the closing
             // quote show that something was left out.
             in.Bool(in.Field(r, "t"), b);
         },
         R"(scenes/data/t.json: t: expected true or false, found "0123456789012345678901234567890123456789"...)"},
        {"{\"t\": \"012345678901234567890123456789012345678\u00e9\"}",
         [](DataReader& in, const DataNode& r) {
             bool b;
             // 39 digits and a two-byte letter make 41 bytes, so a cut at 40 falls inside the
             // letter. The half that remains is replaced by the three-byte replacement character,
             // which keeps the message valid UTF-8.
             in.Bool(in.Field(r, "t"), b);
         },
         "scenes/data/t.json: t: expected true or false, found "
         "\"012345678901234567890123456789012345678\xEF\xBF\xBD\"..."},
        {R"({"l": [[1], [2], "x"], "e": [], "o": {"a": 1}})",
         [](DataReader& in, const DataNode& r) {
             engine::Vector2 v;
             // The entries are nested lists and a text, so the message gives their count instead
             // of printing them.
             in.Vec2(in.Field(r, "l"), v);
         },
         "scenes/data/t.json: l: expected two numbers [x, z], found a list of 3 entries"},
        {R"({"e": []})",
         [](DataReader& in, const DataNode& r) {
             engine::Vector2 v;
             in.Vec2(in.Field(r, "e"), v);
         },
         "scenes/data/t.json: e: expected two numbers [x, z], found a list of 0 entries"},
        {R"({"o": {"a": 1}})",
         [](DataReader& in, const DataNode& r) {
             float v;
             // An object is named only by its kind, and its contents stay out of the message.
             in.Number(in.Field(r, "o"), v, 0, 1);
         },
         "scenes/data/t.json: o: expected a number from 0 to 1, found an object"},
        {R"({"k": "Sit", "n": 600, "p": [0, -1e6, 1e6]})",
         [](DataReader& in, const DataNode& r) {
             Kind k;
             int n;
             engine::Vector3 p;
             // Several reads succeed on one reader and the error stays empty. The value 600 shows
             // that the upper bound is included, and coordinates of a million either way are
             // accepted.
             EXPECT_TRUE(in.Enum(in.Field(r, "k"), k, {{"Sleep", Kind::Sleep}, {"Sit", Kind::Sit}}));
             EXPECT_EQ(k, Kind::Sit);
             EXPECT_TRUE(in.Integer(in.Field(r, "n"), n, 0, 600));
             EXPECT_EQ(n, 600);
             EXPECT_TRUE(in.Vec3(in.Field(r, "p"), p));
             EXPECT_FLOAT_EQ(p.z, 1e6f);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Json j = Json::parse(c.text);
        // A fresh reader for each case, because the first failure sticks. It is given the bare
        // file name and puts scenes/data/ in front of it in messages.
        DataReader in("t.json");
        c.read(in, in.Root(j));
        EXPECT_EQ(in.error(), c.message);
        // ok() and the error text must agree: no message means success, and a message means
        // failure.
        EXPECT_EQ(in.ok(), std::string(c.message).empty());
    }
}

TEST(DataReader, AfterTheFirstFailureEveryReadFailsAndLeavesItsOutputAlone) {
    const Json j = Json::parse(R"({"bad": "x", "good": 4})");
    DataReader in("t.json");
    const DataNode r = in.Root(j);
    float v = -1;
    EXPECT_FALSE(in.Number(in.Field(r, "bad"), v));
    int n = -1;
    // The field holds 4, well within 0 to 10, so the read can fail only because of the earlier
    // error. A loader can therefore make all its reads in a row and check ok() once at the end.
    EXPECT_FALSE(in.Integer(in.Field(r, "good"), n, 0, 10));
    // -1 lies outside the allowed range, so finding it unchanged proves that the output was not
    // written.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(v, -1);
}

}  // namespace
