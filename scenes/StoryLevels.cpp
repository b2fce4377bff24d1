/*
 * Turns the JSON of the story levels into a StoryLevels, checking each value against the house
 * while it is read. Control runs from Read through Level and Objective to small readers for the
 * parts of a step, and they share one DataReader that carries a failure. Some readers return false
 * and others leave the failure to be seen through in.ok(), which the loops test before going on.
 * Shared props come before the levels and a level's props before its objectives, because scenes
 * refer to props by name. The result is complete or absent: after a failure the partly filled
 * value is dropped.
 */
#include "scenes/StoryLevels.h"

#include <algorithm>
#include <set>

#include "scenes/CutsceneReader.h"
#include "scenes/DataReader.h"
#include "scenes/SceneData.h"

namespace scenes {

namespace {

using Kind = StoryLevels::Kind;
using Action = StoryLevels::Action;

// Passed as both the smallest and the largest length of the list, so a file with 19 or 21 levels
// is refused. The message in Read spells the number out and has to change with it.
constexpr int kLevelCount = 20;
// Zero-based, so it means the eighth entry of the list.
constexpr int kCarLevel = 7;  // the only level whose car trigger advances the objectives

const std::initializer_list<std::pair<const char*, Kind>> kKinds = {
    {"cutscene", Kind::Cutscene}, {"walk", Kind::Walk},     {"car", Kind::Car},         {"drive", Kind::Drive},
    {"milk", Kind::Milk},         {"vacuum", Kind::Vacuum}, {"laundry", Kind::Laundry}, {"groceries", Kind::Groceries}};
const std::initializer_list<std::pair<const char*, Action>> kActions = {{"OpenFridge", Action::OpenFridge},
                                                                        {"CloseFridge", Action::CloseFridge},
                                                                        {"BabySick", Action::BabySick},
                                                                        {"PauseFilm", Action::PauseFilm},
                                                                        {"LeaveCar", Action::LeaveCar}};
// These two sets limit what a delivery step may carry; Deliveries picks one by the step's kind, so
// a cloth can't turn up among groceries.
const std::set<std::string> kClothes = {"DirtyClothGreen", "DirtyClothWhite"};
const std::set<std::string> kDeliverables = {"Milk",  "Bread",   "Fruit",    "Cereal",
                                             "Juice", "ToyBall", "ToyBlock", "ToyCar"};

// The array holds C strings, but `name` is a std::string, so the comparison is by text and not by
// pointer. Case counts: "milk" is no hand item.
bool IsHandItem(const std::string& name) {
    return std::find(std::begin(StoryLevels::kHandItems), std::end(StoryLevels::kHandItems), name) !=
           std::end(StoryLevels::kHandItems);
}

// Only what a model file under assets/models can be called: letters, digits, '_' and one folder.
bool IsModelName(const std::string& m) {
    // The prefix has to stand at position 0, and everything after the first slash must be plain
    // characters. "props/Rug" leaves "Rug" and passes; "props/a/b" leaves "a/b" and fails on the
    // second slash, as "props/../x" fails on its dots.
    if (m.rfind("props/", 0) != 0 && m.rfind("characters/", 0) != 0) return false;
    const std::string rest = m.substr(m.find('/') + 1);
    // all_of is true for an empty range, so without the empty test "props/" would pass as a model
    // name.
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Holds references only, so the DataReader and the house must outlive it. What one step passes on
// to the next, whether the vacuum cleaner is in hand, lives in Level and is handed down by
// reference.
struct LevelReader {
    DataReader& in;
    const HouseLayout& house;

    // Resolves a spot's name into a copied position and yaw, so that later users need no lookup in
    // the house. Callers that ignore the result rely on a later in.ok().
    bool PlaceAt(const DataNode& n, StoryLevels::Place& out) {
        if (!in.Text(n, out.spot, "the name of a spot of the house")) return false;
        const auto* spot = house.FindSpot(out.spot);
        if (!spot) return in.Fail(n, "the name of a spot of the house (scenes/data/house.json spots)");
        out.position = spot->position;
        out.yaw = spot->yaw;
        return true;
    }

    // Appends up to 64 strings to `out`; an empty list is accepted. It checks only that they are
    // strings, so the caller must compare them with the names it knows. After a failure `out` can
    // hold a part of the list.
    bool Names(const DataNode& n, std::vector<std::string>& out, const std::string& what) {
        size_t count = 0;
        if (!in.List(n, count, 0, 64)) return false;
        for (size_t i = 0; i < count; ++i)
            if (!in.Text(in.Item(n, i), out.emplace_back(), what)) return false;
        return true;
    }

    bool Prop(const DataNode& n, StoryLevels::Prop& out) {
        if (!in.Object(n) || !in.Text(in.Field(n, "name"), out.name)) return false;
        // Scene lists name props and hand items in the same way, so a prop called "Key" would
        // leave it open which of the two is meant.
        if (IsHandItem(out.name)) return in.Fail(in.Field(n, "name"), "a name that no hand item has");
        const DataNode model = in.Field(n, "model");
        if (!in.Text(model, out.model) || !IsModelName(out.model))
            return in.Fail(model, "a model name like \"props/Rug\" or \"characters/Child\"");
        if (!PlaceAt(in.Field(n, "at"), out.at)) return false;
        if (const DataNode h = in.Field(n, "hidden")) in.Bool(h, out.hidden);
        return in.ok();
    }

    // Reads one step in an order that matters: the kind comes first because the checks on length,
    // dirt spots and deliveries depend on it. `vacuumHeld` comes in as the earlier steps left it
    // and goes out as this step leaves it.
    bool Objective(const DataNode& n, StoryLevels::Objective& o, const std::vector<StoryLevels::Prop>& levelProps,
                   const std::vector<StoryLevels::Prop>& shared, bool& vacuumHeld) {
        if (!in.Object(n) || !in.Text(in.Field(n, "text"), o.text)) return false;
        if (!in.Enum(in.Field(n, "do"), o.kind, kKinds)) return false;
        if (!Where(n, o)) return false;
        if (!SceneLength(n, o)) return false;
        Actions(n, o);
        if (!SceneObjects(n, o, levelProps, shared)) return false;
        if (!HandItems(n, o)) return false;
        HandTargets(n, o);
        if (!ToggleDoor(n, o)) return false;
        if (o.kind == Kind::Vacuum && !DirtSpots(n, o, vacuumHeld)) return false;
        if ((o.kind == Kind::Laundry || o.kind == Kind::Groceries) && !Deliveries(n, o)) return false;
        // Updated after the dirt spots were checked, so a hold counts from the next step on: a
        // vacuum step can't supply its own cleaner, and a step that drops it makes a later vacuum
        // step fail until another one holds it again.
        for (const auto& h : o.hold)
            if (h == "Vacuum") vacuumHeld = true;
        for (const auto& d : o.drop)
            if (d == "Vacuum") vacuumHeld = false;
        return in.ok();
    }

    // Where the step is ("at"), where the player stands for its scene ("mark"), its volume and its animation flag.
    bool Where(const DataNode& n, StoryLevels::Objective& o) {
        if (!PlaceAt(in.Field(n, "at"), o.at)) return false;
        // Copied before the optional "mark" is read, so a step without one has the player stand at
        // the volume itself.
        o.mark = o.at;
        if (const DataNode m = in.Field(n, "mark")) PlaceAt(m, o.mark);
        if (const DataNode s = in.Field(n, "size")) {
            in.Vec3(s, o.size);
            // Tested only if the three numbers were read, so that a malformed value keeps its own
            // message. A side of exactly 20 passes, while 0 or 20.5 fails.
            if (in.ok() &&
                (o.size.x <= 0 || o.size.y <= 0 || o.size.z <= 0 || o.size.x > 20 || o.size.y > 20 || o.size.z > 20))
                in.Fail(s, "three sizes above 0 and up to 20");
        }
        if (const DataNode f = in.Field(n, "flag")) in.Text(f, o.flag, "the name of an animation flag");
        return true;
    }

    // The scene's length: a cutscene's timeline sets it; a scene without one must give it.
    bool SceneLength(const DataNode& n, StoryLevels::Objective& o) {
        // Only these three kinds need a length; the others may leave it at 0.
        const bool scene = o.kind == Kind::Cutscene || o.kind == Kind::Walk || o.kind == Kind::Drive;
        bool lengthGiven = false;
        if (const DataNode c = in.Field(n, "cutscene")) {
            o.cutscene = CutsceneReader::Read(in, c);
            if (!o.cutscene) return false;
            o.length = o.cutscene->length;  // the timeline's length is the scene's
            lengthGiven = true;
        }
        // Skipped when a timeline has set the length: with a timeline of 8 seconds, a "length" of
        // 12 beside it is not read and 8 stays. A number out of range leaves lengthGiven false,
        // and the in.ok() below then keeps its error from being replaced by the one about a
        // missing length.
        if (const DataNode l = in.Field(n, "length"); l && !lengthGiven) lengthGiven = in.Number(l, o.length, 0, 600);
        if (scene && !lengthGiven && in.ok())
            return in.Fail(in.Field(n, "length"), "the scene's length in seconds, from 0 to 600");
        return true;
    }

    // What the scene does to the house part way through, and when.
    void Actions(const DataNode& n, StoryLevels::Objective& o) {
        // Both keys are optional: without them the step has no actions and keeps its default time.
        // One time serves the whole list, up to 8 actions.
        if (const DataNode a = in.Field(n, "actions")) {
            size_t count = 0;
            in.List(a, count, 0, 8);
            for (size_t i = 0; i < count && in.ok(); ++i) in.Enum(in.Item(a, i), o.actions.emplace_back(), kActions);
        }
        if (const DataNode t = in.Field(n, "actionTime")) in.Number(t, o.actionTime, 0, 600);
    }

    // At most one list of what the scene shows, hides, or shows only while it plays: props of the level, shared
    // props or hand items.
    bool SceneObjects(const DataNode& n, StoryLevels::Objective& o, const std::vector<StoryLevels::Prop>& levelProps,
                      const std::vector<StoryLevels::Prop>& shared) {
        // Looks in the hand items, the level's own props and the shared ones. Props of another
        // level are not searched, so a scene can't refer to them.
        auto known = [&](const std::string& name) {
            auto same = [&](const StoryLevels::Prop& p) { return p.name == name; };
            return IsHandItem(name) || std::any_of(levelProps.begin(), levelProps.end(), same) ||
                   std::any_of(shared.begin(), shared.end(), same);
        };
        int lists = 0;
        // The pairs hold pointers to the step's three vectors, so one loop body fills whichever
        // list the key names. The lists are counted here and judged after the loop, so an unknown
        // name is reported before a second list is.
        for (auto [key, list] :
             {std::pair{"show", &o.show}, std::pair{"hide", &o.hide}, std::pair{"during", &o.during}}) {
            const DataNode l = in.Field(n, key);
            if (!l) continue;
            ++lists;
            if (!Names(l, *list, "the name of a prop or a hand item")) return false;
            for (size_t i = 0; i < list->size(); ++i)
                if (!known((*list)[i]))
                    return in.Fail(in.Item(l, i), "the name of a prop of this level or a hand item");
        }
        if (lists > 1) return in.Fail(n, "at most one of \"show\", \"hide\" and \"during\"");
        return true;
    }

    // The hand items the scene puts into the hands or takes out of them: one list at most.
    bool HandItems(const DataNode& n, StoryLevels::Objective& o) {
        // As a step can't have both, the order in which Objective handles hold and drop makes no
        // difference to vacuumHeld.
        if (in.Field(n, "hold") && in.Field(n, "drop")) return in.Fail(n, "at most one of \"hold\" and \"drop\"");
        for (auto [key, list] : {std::pair{"hold", &o.hold}, std::pair{"drop", &o.drop}}) {
            const DataNode l = in.Field(n, key);
            if (!l) continue;
            if (!Names(l, *list, "a hand item")) return false;
            for (size_t i = 0; i < list->size(); ++i)
                if (!IsHandItem((*list)[i]))
                    return in.Fail(in.Item(l, i), "a hand item: \"Milk\", \"Key\", \"Medicine\" or \"Vacuum\"");
        }
        return true;
    }

    // Where each hand reaches to during the scene.
    void HandTargets(const DataNode& n, StoryLevels::Objective& o) {
        // A hand without a key keeps an empty optional, which differs from a target at the origin.
        // A wrong spot name is noticed by the in.ok() at the end of Objective.
        for (auto [key, slot] : {std::pair{"ikRight", &o.ikRight}, std::pair{"ikLeft", &o.ikLeft}})
            if (const DataNode p = in.Field(n, key)) {
                // Assigned rather than emplaced: clang cannot default-construct a nested struct with member
                // initialisers through std::optional's constraints.
                *slot = StoryLevels::Place{};
                PlaceAt(p, **slot);
            }
    }

    // A door of the house the scene swings.
    bool ToggleDoor(const DataNode& n, StoryLevels::Objective& o) {
        const DataNode d = in.Field(n, "toggleDoor");
        if (!d) return true;
        in.Text(d, o.toggleDoor);
        // The name must match a door of the layout exactly. The in.ok() below keeps the error of a
        // value that is no text from being followed by one about an unknown door.
        const bool found = std::any_of(house.doors.begin(), house.doors.end(),
                                       [&](const HouseLayout::Door& door) { return door.name == o.toggleDoor; });
        if (in.ok() && !found) return in.Fail(d, "the name of a door of the house");
        return true;
    }

    // A vacuum step's dirt spots, for the vacuum cleaner an earlier step of the level hands over.
    bool DirtSpots(const DataNode& n, StoryLevels::Objective& o, bool vacuumHeld) {
        if (!vacuumHeld) return in.Fail(in.Field(n, "do"), "a vacuum step after a step that holds the \"Vacuum\"");
        const DataNode spots = in.Field(n, "spots");
        size_t count = 0;
        in.List(spots, count, 1, 16, "a list of 1 to 16 dirt spots");
        for (size_t i = 0; i < count && in.ok(); ++i) {
            auto& item = o.items.emplace_back();
            // The file lists only spots for this step, so the model, which is also the tag, is
            // filled in here.
            item.model = "DirtSpot";
            PlaceAt(in.Item(spots, i), item.at);
        }
        if (const DataNode d = in.Field(n, "duration")) in.Number(d, o.duration, 0.1, 60);
        return true;
    }

    // The clothes or groceries to carry, and where the delivered ones show.
    bool Deliveries(const DataNode& n, StoryLevels::Objective& o) {
        // Laundry and groceries share this reader; the kind decides only which models are allowed
        // and what the message says.
        const bool laundry = o.kind == Kind::Laundry;
        const DataNode items = in.Field(n, "items");
        size_t count = 0;
        // The fourth delivery finishes the chore.
        in.List(items, count, 4, 16, "a list of 4 to 16 items to carry");
        for (size_t i = 0; i < count && in.ok(); ++i) {
            const DataNode it = in.Item(items, i);
            auto& item = o.items.emplace_back();
            if (!in.Object(it) || !in.Text(in.Field(it, "model"), item.model)) return false;
            if (!(laundry ? kClothes : kDeliverables).count(item.model))
                return in.Fail(in.Field(it, "model"),
                               laundry ? "\"DirtyClothGreen\" or \"DirtyClothWhite\""
                                       : "one of \"Milk\", \"Bread\", \"Fruit\", \"Cereal\", \"Juice\", "
                                         "\"ToyBall\", \"ToyBlock\", \"ToyCar\"");
            PlaceAt(in.Field(it, "at"), item.at);
        }
        // Read without asking whether the key is there, as "start" and "at" are, since a delivery
        // step has to say where its things appear.
        PlaceAt(in.Field(n, "display"), o.display);
        return true;
    }

    // `index` is the level's zero-based position in the file and is used only for the car rule.
    // `shared` must be complete by now, because the objectives look names up in it.
    bool Level(const DataNode& n, int index, StoryLevels::Level& level, const std::vector<StoryLevels::Prop>& shared) {
        if (!in.Object(n) || !in.Text(in.Field(n, "name"), level.name)) return false;
        in.Integer(in.Field(n, "timeLevels"), level.timeLevels, 1, 600, "a whole number of minutes from 1 to 600");
        PlaceAt(in.Field(n, "start"), level.start);
        if (const DataNode d = in.Field(n, "closedDoors")) {
            Names(d, level.closedDoors, "the name of a door of the house");
            // Names has checked only the form, so each entry is compared with the house's doors
            // here; an unknown one is reported at its own place in the list.
            for (size_t i = 0; i < level.closedDoors.size() && in.ok(); ++i) {
                const auto& name = level.closedDoors[i];
                if (std::none_of(house.doors.begin(), house.doors.end(),
                                 [&](const HouseLayout::Door& door) { return door.name == name; }))
                    in.Fail(in.Item(d, i), "the name of a door of the house");
            }
        }
        if (const DataNode p = in.Field(n, "props")) {
            size_t count = 0;
            in.List(p, count, 0, 64);
            for (size_t i = 0; i < count && in.ok(); ++i) {
                StoryLevels::Prop prop;
                if (!Prop(in.Item(p, i), prop)) break;
                level.props.push_back(prop);
            }
        }
        const DataNode list = in.Field(n, "objectives");
        size_t count = 0;
        in.List(list, count, 1, 16, "a list of 1 to 16 objectives");
        // Starts anew for each level: a cleaner held at the end of one level doesn't allow a
        // vacuum step at the start of the next.
        bool vacuumHeld = false;
        for (size_t k = 0; k < count && in.ok(); ++k) {
            const DataNode o = in.Item(list, k);
            auto& objective = level.objectives.emplace_back();
            if (!Objective(o, objective, level.props, shared, vacuumHeld)) break;
            if (objective.kind == Kind::Car && index != kCarLevel)
                return in.Fail(in.Field(o, "do"), "a car step only in level index 7, whose rule advances it");
        }
        // Only a finished scene wins a level: the last objective has to be one.
        if (in.ok()) {
            // back() has an element here, since the list must have at least one objective and
            // in.ok() still holds.
            const Kind last = level.objectives.back().kind;
            if (last != Kind::Cutscene && last != Kind::Walk && last != Kind::Drive)
                return in.Fail(in.Item(list, count - 1), "a last objective that is a cutscene, walk or drive step");
        }
        return in.ok();
    }
};

}  // namespace

// `error` is written only on failure. One test at the end is enough, because each loop stops once
// the reader has failed.
std::optional<StoryLevels> StoryLevels::Read(const nlohmann::json& file, const HouseLayout& house, std::string& error) {
    DataReader in(kStoryLevelsFile);
    LevelReader reader{in, house};
    StoryLevels out;
    const DataNode root = in.Root(file);
    in.Object(root, "an object with \"levels\"");
    if (const DataNode p = in.Field(root, "props")) {
        size_t count = 0;
        in.List(p, count, 0, 64);
        for (size_t i = 0; i < count && in.ok(); ++i) {
            Prop prop;
            if (reader.Prop(in.Item(p, i), prop)) out.props.push_back(prop);
        }
    }
    const DataNode levels = in.Field(root, "levels");
    size_t count = 0;
    in.List(levels, count, kLevelCount, kLevelCount, "a list of exactly 20 levels");
    for (size_t i = 0; i < count && in.ok(); ++i)
        reader.Level(in.Item(levels, i), static_cast<int>(i), out.levels.emplace_back(), out.props);
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return out;
}

// Loads the data file and passes it to the overload above. `error` is handed to both stages, so
// the caller reads it in the same way whether loading or checking failed.
std::optional<StoryLevels> StoryLevels::Read(const HouseLayout& house, std::string& error) {
    auto json = ReadDataFile(kStoryLevelsFile, error);
    if (!json) return std::nullopt;
    return Read(*json, house, error);
}

}  // namespace scenes
