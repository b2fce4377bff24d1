/*
 * Turns a cutscene's JSON into a game::Timeline, or into nothing when a check fails. The header is
 * read first, because the times in the lists are checked against the length it fills in; the
 * shots, characters, objects, hands and lines then append to the same Timeline. The item methods
 * return nothing: a failure stays in the shared DataReader, and Read asks for it once at the end
 * and drops the partly filled Timeline.
 */
#include "scenes/CutsceneReader.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

namespace scenes {

namespace {

using game::Timeline;

// Stream formatting keeps the messages short: 2.5 prints as "2.5", where std::to_string would give
// "2.500000". It keeps six significant digits, so 123.4567 prints as "123.457".
std::string Seconds(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// The checks of one cutscene, over the scenes' data reader: the first failure is kept and every later read fails.
class Reader {
public:
    explicit Reader(DataReader& in) : in_(in) {}
    // Borrowed, so the caller's reader must outlive this object. Failures are recorded there,
    // which is how the caller gets to see them.
    DataReader& in_;

    // Only the listed keys: a misspelt one would otherwise be dropped without a word.
    bool Keys(const DataNode& n, std::initializer_list<const char*> allowed) {
        // The type check has to come first: it.key() throws in the JSON library when the value is
        // not an object.
        if (!in_.Object(n)) return false;
        for (auto it = n.value->begin(); it != n.value->end(); ++it) {
            bool known = false;
            for (const char* k : allowed) known = known || it.key() == k;
            if (known) continue;
            std::string all;
            for (const char* k : allowed) all += (all.empty() ? "" : ", ") + std::string("\"") + k + "\"";
            return in_.Fail(in_.Field(n, it.key()), "no such field; the fields here are " + all);
        }
        return true;
    }

    bool Time(const DataNode& n, float& out, float length) {
        return in_.Number(n, out, 0, length,
                          "a time in seconds from 0 to the cutscene's length (" + Seconds(length) + ")");
    }
    // Same range as Time; only the message differs, as this number is a duration and not a moment.
    bool Span(const DataNode& n, float& out, float length) {
        return in_.Number(n, out, 0, length, "seconds from 0 to the cutscene's length (" + Seconds(length) + ")");
    }

    // `until`, when given, comes after `at` and within the cutscene.
    bool Until(const DataNode& cue, float at, float length, float& until) {
        const DataNode n = in_.Field(cue, "until");
        // An absent "until" leaves the output as it was and counts as success, unless an earlier
        // read has failed.
        if (!n || !in_.ok()) return in_.ok();
        if (!Time(n, until, length)) return false;
        // Strictly after: with "at" 2, an "until" of 2 is refused and 2.5 passes. "at" must
        // therefore be read before this is called.
        return until > at || in_.Fail(n, "a time after \"at\" (" + Seconds(at) + ")");
    }

    // Calls each(item) for every entry of the list `key` of `n` (absent: none).
    template <class F>
    void List(const DataNode& n, const char* key, F each) {
        const DataNode list = in_.Field(n, key);
        size_t count = 0;
        if (!list || !in_.List(list, count)) return;
        // ok() is asked before each item, so the items after the first bad one are not visited.
        for (size_t i = 0; i < count && in_.ok(); ++i) each(in_.Item(list, i));
    }

    // The cutscene's length and clock, whether it pauses the game, and the blend back to the follow camera.
    bool Header(const DataNode& j, Timeline& t) {
        // False comes back only for a wrong key or a bad length. A bad clock, pauseGame or
        // returnBlend still returns true and is caught by the ok() test at the end of Read.
        if (!Keys(j, {"length", "clock", "pauseGame", "returnBlend", "shots", "characters", "objects", "ik", "lines"}))
            return false;
        if (!in_.Number(in_.Field(j, "length"), t.length, 0.05, 600, "a length in seconds above 0 and at most 600"))
            return false;
        // Must be read before pauseGame, whose check looks at t.clock. Without a "clock" that
        // check uses the Timeline's default.
        if (const DataNode c = in_.Field(j, "clock"))
            in_.Enum(c, t.clock, {{"game", Timeline::Clock::Game}, {"unscaled", Timeline::Clock::Unscaled}});
        if (const DataNode p = in_.Field(j, "pauseGame");
            p && in_.Bool(p, t.pauseGame) && t.pauseGame && t.clock != Timeline::Clock::Unscaled)
            in_.Fail(p,
                     "false unless \"clock\" is \"unscaled\" (a cutscene on game time would wait forever for itself)");
        if (const DataNode b = in_.Field(j, "returnBlend")) Span(b, t.returnBlend, t.length);
        return true;
    }

    // A camera shot, in time order after the one before it.
    void Shot(const DataNode& s, Timeline& t) {
        const float L = t.length;
        Timeline::Shot shot;
        if (!Keys(s, {"at", "position", "lookAt", "fov", "blend"})) return;
        Time(in_.Field(s, "at"), shot.at, L);
        in_.Vec3(in_.Field(s, "position"), shot.position);
        in_.Vec3(in_.Field(s, "lookAt"), shot.lookAt);
        if (const DataNode f = in_.Field(s, "fov"))
            in_.Number(f, shot.fieldOfView, 5, 150, "a field of view in degrees from 5 to 150");
        if (const DataNode b = in_.Field(s, "blend")) Span(b, shot.blend, L);
        // The comparisons below need values that were really read; after a failed read they would
        // judge defaults.
        if (!in_.ok()) return;
        // Equal times pass: after a shot at 3, another at 3 is accepted and one at 2.9 is refused.
        // Comparing with the last shot alone is enough, as that one was checked against its own
        // predecessor.
        if (!t.shots.empty() && shot.at < t.shots.back().at)
            in_.Fail(in_.Field(s, "at"), "a time not before the shot before it (" + Seconds(t.shots.back().at) + ")");
        else if ((shot.position - shot.lookAt).sqrMagnitude() < 1e-8f)
            in_.Fail(in_.Field(s, "lookAt"), "a point away from the camera's position");
        t.shots.push_back(shot);
    }

    // A character's cue: exactly one of an animation flag (with its value), a clip, or a gesture played once.
    void Character(const DataNode& c, Timeline& t) {
        const float L = t.length;
        Timeline::Cue cue;
        if (!Keys(c, {"at", "until", "object", "flag", "value", "clip", "trigger"})) return;
        Time(in_.Field(c, "at"), cue.at, L);
        Until(c, cue.at, L, cue.until);
        in_.Text(in_.Field(c, "object"), cue.object, "the name of a character in the scene");
        const DataNode flag = in_.Field(c, "flag"), clip = in_.Field(c, "clip"), gesture = in_.Field(c, "trigger");
        // Each node counts 1 when present, so "flag" with "clip" gives 2 and none of them gives 0,
        // both refused. After an earlier failure the count is skipped and a branch below still
        // runs, but Read discards the cue.
        if (in_.ok() && int(bool(flag)) + int(bool(clip)) + int(bool(gesture)) != 1) {
            in_.Fail(c, "exactly one of \"flag\", \"clip\", \"trigger\"");
            return;
        }
        if (flag) {
            cue.kind = Timeline::Cue::Kind::Flag;
            in_.Text(flag, cue.name, "the name of an animation flag");
            if (const DataNode v = in_.Field(c, "value")) in_.Bool(v, cue.value);
        } else if (clip) {
            cue.kind = Timeline::Cue::Kind::Clip;
            in_.Text(clip, cue.name, "the name of an animation clip");
        } else {
            cue.kind = Timeline::Cue::Kind::Trigger;
            in_.Text(gesture, cue.name, "the name of a gesture");
            // An "until" of 0 or more means one was given.
            if (in_.ok() && cue.until >= 0) in_.Fail(in_.Field(c, "until"), "no end: a gesture plays once by itself");
        }
        // Keys lets "value" through for all three kinds, so a clip or gesture that carries one is
        // refused here.
        if (const DataNode v = in_.Field(c, "value"); in_.ok() && v && !flag)
            in_.Fail(v, "no value: only a flag has one");
        t.cues.push_back(cue);
    }

    // An object shown or hidden from `at` (until `until`, when given).
    void ObjectCue(const DataNode& o, Timeline& t) {
        const float L = t.length;
        Timeline::Cue cue;
        cue.kind = Timeline::Cue::Kind::Show;
        if (!Keys(o, {"at", "until", "object", "show"})) return;
        Time(in_.Field(o, "at"), cue.at, L);
        Until(o, cue.at, L, cue.until);
        in_.Text(in_.Field(o, "object"), cue.object, "the name of an object in the scene");
        in_.Bool(in_.Field(o, "show"), cue.value);
        // Characters, objects and hands share t.cues, filled list by list and not sorted by time:
        // a character's cue at 9 stands before an object's cue at 1.
        t.cues.push_back(cue);
    }

    // A hand of a character reaching for an object.
    void HandCue(const DataNode& h, Timeline& t) {
        const float L = t.length;
        Timeline::Cue cue;
        cue.kind = Timeline::Cue::Kind::Hand;
        if (!Keys(h, {"at", "until", "object", "hand", "target"})) return;
        Time(in_.Field(h, "at"), cue.at, L);
        Until(h, cue.at, L, cue.until);
        in_.Text(in_.Field(h, "object"), cue.object, "the name of a character with a hand binding");
        // The side is stored in the cue's name, the field that holds the flag, clip or gesture in
        // a character's cue.
        in_.Enum(in_.Field(h, "hand"), cue.name, {{"right", std::string("right")}, {"left", std::string("left")}});
        in_.Text(in_.Field(h, "target"), cue.target, "the name of the object the hand reaches for");
        t.cues.push_back(cue);
    }

    // A line of dialogue, within the cutscene and after the line before it has ended.
    void Line(const DataNode& l, Timeline& t) {
        const float L = t.length;
        Timeline::Line line;
        if (!Keys(l, {"at", "duration", "speaker", "text"})) return;
        Time(in_.Field(l, "at"), line.at, L);
        in_.Number(in_.Field(l, "duration"), line.duration, 0.05, L,
                   "seconds above 0, within the cutscene's length (" + Seconds(L) + ")");
        if (const DataNode s = in_.Field(l, "speaker"))
            in_.Text(s, line.speaker, "the speaker's name, or no \"speaker\"");
        in_.Text(in_.Field(l, "text"), line.text, "the line's text");
        if (!in_.ok()) return;
        // The small tolerance absorbs float rounding when a line ends exactly with the cutscene.
        // With a length of 3, a line at 2.5 lasting 0.6 ends at 3.1 and is refused.
        if (line.at + line.duration > L + 1e-4f)
            in_.Fail(in_.Field(l, "duration"), "a line that ends within the cutscene's length (" + Seconds(L) + ")");
        else if (!t.lines.empty() && line.at < t.lines.back().at + t.lines.back().duration - 1e-4f)
            in_.Fail(in_.Field(l, "at"), "a time after the line before it has ended (" +
                                             Seconds(t.lines.back().at + t.lines.back().duration) + ")");
        t.lines.push_back(line);
    }
};

}  // namespace

std::optional<Timeline> CutsceneReader::Read(DataReader& in, const DataNode& j) {
    Reader r(in);
    Timeline t;
    if (!r.Header(j, t)) return std::nullopt;
    r.List(j, "shots", [&](const DataNode& s) { r.Shot(s, t); });
    r.List(j, "characters", [&](const DataNode& c) { r.Character(c, t); });
    r.List(j, "objects", [&](const DataNode& o) { r.ObjectCue(o, t); });
    r.List(j, "ik", [&](const DataNode& h) { r.HandCue(h, t); });
    r.List(j, "lines", [&](const DataNode& l) { r.Line(l, t); });
    // Also covers a reader that had already failed before this call.
    if (!in.ok()) return std::nullopt;
    return t;
}

std::optional<Timeline> CutsceneReader::Read(const nlohmann::json& cutscene, const std::string& file,
                                             const std::string& path, std::string& error) {
    DataReader in(file);
    auto t = Read(in, DataNode{&cutscene, path});
    // Assigned on success too, so text the caller had in it is replaced.
    error = in.error();
    return t;
}

}  // namespace scenes
