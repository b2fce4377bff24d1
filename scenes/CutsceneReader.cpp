#include "scenes/CutsceneReader.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scenes/SceneData.h"

namespace scenes {

namespace {

using Json = nlohmann::json;
using game::Timeline;

std::string Seconds(float s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// The first failure wins; every later read fails at once, so a whole object reads in a row.
class Reader {
public:
    Reader(std::string label, std::string& error) : label_(std::move(label)), error_(error) {}

    bool Fail(const std::string& place, const std::string& expected) {
        if (error_.empty()) error_ = label_ + ": " + place + ": expected " + expected;
        return false;
    }
    bool ok() const { return error_.empty(); }

    // Only the listed keys: a misspelt one would otherwise be dropped without a word.
    bool Keys(const Json& j, const std::string& place, std::initializer_list<const char*> allowed) {
        if (!j.is_object()) return Fail(place, "an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : allowed) known = known || it.key() == k;
            if (!known) {
                std::string all;
                for (const char* k : allowed) all += (all.empty() ? "" : ", ") + std::string("\"") + k + "\"";
                return Fail(place + "." + it.key(), "no such field; the fields here are " + all);
            }
        }
        return ok();
    }

    bool Number(const Json& j, const char* key, const std::string& place, float& out, double lo, double hi,
                const std::string& expected, bool required) {
        if (!ok()) return false;
        if (!j.contains(key)) return required ? Fail(place + "." + key, expected) : true;
        const Json& v = j[key];
        if (!v.is_number()) return Fail(place + "." + key, expected);
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) return Fail(place + "." + key, expected);
        out = static_cast<float>(d);
        return true;
    }

    bool Time(const Json& j, const char* key, const std::string& place, float& out, float length, bool required) {
        return Number(j, key, place, out, 0, length,
                      "a time in seconds from 0 to the cutscene's length (" + Seconds(length) + ")", required);
    }

    bool Text(const Json& j, const char* key, const std::string& place, std::string& out, const std::string& expected,
              bool required) {
        if (!ok()) return false;
        if (!j.contains(key)) return required ? Fail(place + "." + key, expected) : true;
        const Json& v = j[key];
        if (!v.is_string() || v.get<std::string>().empty()) return Fail(place + "." + key, expected);
        out = v.get<std::string>();
        return true;
    }

    bool Bool(const Json& j, const char* key, const std::string& place, bool& out, bool required) {
        if (!ok()) return false;
        if (!j.contains(key)) return required ? Fail(place + "." + key, "true or false") : true;
        if (!j[key].is_boolean()) return Fail(place + "." + key, "true or false");
        out = j[key].get<bool>();
        return true;
    }

    bool Vector(const Json& j, const char* key, const std::string& place, engine::Vector3& out) {
        if (!ok()) return false;
        const std::string where = place + "." + key;
        if (!j.contains(key)) return Fail(where, "three numbers [x, y, z]");
        const Json& v = j[key];
        if (!v.is_array() || v.size() != 3) return Fail(where, "three numbers [x, y, z]");
        float c[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) || std::fabs(v[i].get<double>()) > 1e6)
                return Fail(where, "three numbers [x, y, z]");
            c[i] = v[i].get<float>();
        }
        out = {c[0], c[1], c[2]};
        return true;
    }

    // A list under `key` (absent: empty); calls each(item, place) for every entry.
    template <class F>
    bool List(const Json& j, const char* key, const std::string& place, F each) {
        if (!ok() || !j.contains(key)) return ok();
        const Json& v = j[key];
        if (!v.is_array()) return Fail(place + "." + key, "a list");
        for (size_t i = 0; i < v.size() && ok(); ++i) each(v[i], place + "." + key + "[" + std::to_string(i) + "]");
        return ok();
    }

    // `until`, when given, comes after `at` and within the cutscene.
    bool Until(const Json& j, const std::string& place, float at, float length, float& until) {
        if (!ok() || !j.contains("until")) return ok();
        if (!Time(j, "until", place, until, length, true)) return false;
        if (until <= at) return Fail(place + ".until", "a time after \"at\" (" + Seconds(at) + ")");
        return true;
    }

private:
    std::string label_;
    std::string& error_;
};

}  // namespace

std::optional<Timeline> CutsceneReader::Read(const Json& j, const std::string& file, const std::string& path,
                                             std::string& error) {
    error.clear();
    Reader in(DataFileLabel(file), error);
    Timeline t;
    if (!in.Keys(j, path,
                 {"length", "clock", "pauseGame", "returnBlend", "shots", "characters", "objects", "ik", "lines"}))
        return std::nullopt;
    in.Number(j, "length", path, t.length, 0.05, 600, "a length in seconds above 0 and at most 600", true);
    if (!in.ok()) return std::nullopt;
    const float L = t.length;

    if (j.contains("clock")) {
        const Json& c = j["clock"];
        if (c == "game")
            t.clock = Timeline::Clock::Game;
        else if (c == "unscaled")
            t.clock = Timeline::Clock::Unscaled;
        else
            in.Fail(path + ".clock", "one of \"game\", \"unscaled\"");
    }
    in.Bool(j, "pauseGame", path, t.pauseGame, false);
    if (in.ok() && t.pauseGame && t.clock != Timeline::Clock::Unscaled)
        in.Fail(path + ".pauseGame",
                "false unless \"clock\" is \"unscaled\" (a cutscene on game time would wait forever for itself)");
    in.Number(j, "returnBlend", path, t.returnBlend, 0, L,
              "seconds from 0 to the cutscene's length (" + Seconds(L) + ")", false);

    in.List(j, "shots", path, [&](const Json& s, const std::string& place) {
        Timeline::Shot shot;
        if (!in.Keys(s, place, {"at", "position", "lookAt", "fov", "blend"})) return;
        in.Time(s, "at", place, shot.at, L, true);
        in.Vector(s, "position", place, shot.position);
        in.Vector(s, "lookAt", place, shot.lookAt);
        in.Number(s, "fov", place, shot.fieldOfView, 5, 150, "a field of view in degrees from 5 to 150", false);
        in.Number(s, "blend", place, shot.blend, 0, L, "seconds from 0 to the cutscene's length (" + Seconds(L) + ")",
                  false);
        if (!in.ok()) return;
        if (!t.shots.empty() && shot.at < t.shots.back().at)
            in.Fail(place + ".at", "a time not before the shot before it (" + Seconds(t.shots.back().at) + ")");
        else if ((shot.position - shot.lookAt).sqrMagnitude() < 1e-8f)
            in.Fail(place + ".lookAt", "a point away from the camera's position");
        t.shots.push_back(shot);
    });

    in.List(j, "characters", path, [&](const Json& c, const std::string& place) {
        Timeline::Cue cue;
        if (!in.Keys(c, place, {"at", "until", "object", "flag", "value", "clip", "trigger"})) return;
        in.Time(c, "at", place, cue.at, L, true);
        in.Until(c, place, cue.at, L, cue.until);
        in.Text(c, "object", place, cue.object, "the name of a character in the scene", true);
        const int kinds = int(c.contains("flag")) + int(c.contains("clip")) + int(c.contains("trigger"));
        if (in.ok() && kinds != 1) {
            in.Fail(place, "exactly one of \"flag\", \"clip\", \"trigger\"");
            return;
        }
        if (c.contains("flag")) {
            cue.kind = Timeline::Cue::Kind::Flag;
            in.Text(c, "flag", place, cue.name, "the name of an animation flag", true);
            in.Bool(c, "value", place, cue.value, false);
        } else if (c.contains("clip")) {
            cue.kind = Timeline::Cue::Kind::Clip;
            in.Text(c, "clip", place, cue.name, "the name of an animation clip", true);
        } else {
            cue.kind = Timeline::Cue::Kind::Trigger;
            in.Text(c, "trigger", place, cue.name, "the name of a gesture", true);
            if (in.ok() && cue.until >= 0) in.Fail(place + ".until", "no end: a gesture plays once by itself");
        }
        if (in.ok() && c.contains("value") && cue.kind != Timeline::Cue::Kind::Flag)
            in.Fail(place + ".value", "no value: only a flag has one");
        t.cues.push_back(cue);
    });

    in.List(j, "objects", path, [&](const Json& o, const std::string& place) {
        Timeline::Cue cue;
        cue.kind = Timeline::Cue::Kind::Show;
        if (!in.Keys(o, place, {"at", "until", "object", "show"})) return;
        in.Time(o, "at", place, cue.at, L, true);
        in.Until(o, place, cue.at, L, cue.until);
        in.Text(o, "object", place, cue.object, "the name of an object in the scene", true);
        in.Bool(o, "show", place, cue.value, true);
        t.cues.push_back(cue);
    });

    in.List(j, "ik", path, [&](const Json& h, const std::string& place) {
        Timeline::Cue cue;
        cue.kind = Timeline::Cue::Kind::Hand;
        if (!in.Keys(h, place, {"at", "until", "object", "hand", "target"})) return;
        in.Time(h, "at", place, cue.at, L, true);
        in.Until(h, place, cue.at, L, cue.until);
        in.Text(h, "object", place, cue.object, "the name of a character with a hand binding", true);
        in.Text(h, "hand", place, cue.name, "one of \"right\", \"left\"", true);
        if (in.ok() && cue.name != "right" && cue.name != "left")
            in.Fail(place + ".hand", "one of \"right\", \"left\"");
        in.Text(h, "target", place, cue.target, "the name of the object the hand reaches for", true);
        t.cues.push_back(cue);
    });

    in.List(j, "lines", path, [&](const Json& l, const std::string& place) {
        Timeline::Line line;
        if (!in.Keys(l, place, {"at", "duration", "speaker", "text"})) return;
        in.Time(l, "at", place, line.at, L, true);
        in.Number(l, "duration", place, line.duration, 0.05, L,
                  "seconds above 0, within the cutscene's length (" + Seconds(L) + ")", true);
        in.Text(l, "speaker", place, line.speaker, "the speaker's name, or no \"speaker\" field", false);
        in.Text(l, "text", place, line.text, "the line's text", true);
        if (!in.ok()) return;
        if (line.at + line.duration > L + 1e-4f)
            in.Fail(place + ".duration", "a line that ends within the cutscene's length (" + Seconds(L) + ")");
        else if (!t.lines.empty() && line.at < t.lines.back().at + t.lines.back().duration - 1e-4f)
            in.Fail(place + ".at", "a time after the line before it has ended (" +
                                       Seconds(t.lines.back().at + t.lines.back().duration) + ")");
        t.lines.push_back(line);
    });

    if (!in.ok()) return std::nullopt;
    return t;
}

}  // namespace scenes
