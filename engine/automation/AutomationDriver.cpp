/*
 * Serves requests that arrive as one JSON object per line and answers each with one line of JSON.
 * Run and RunFd read bytes and pass them to Take, which cuts them into lines; EndLine gives each
 * line to Handle, which looks up "cmd" in the command table and lets the handler fill in the
 * answer. Handlers act directly on the engine and report bad input by throwing, which Handle turns
 * into an error answer. Once quit_ is set, by the quit command or because the game asked to quit,
 * no further line is served.
 */
#include "engine/automation/AutomationDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <istream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/automation/AutomationArgs.h"
#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/scene/Engine.h"

namespace engine {

using Json = nlohmann::json;
using namespace automation;

namespace {

// There is one hook for the whole process, not one per driver, so setting it and copying it both
// take this mutex.
std::mutex gHookMutex;
AutomationDriver::ScreenshotHook gScreenshotHook;

Json Vec(Vector3 v) {
    return Json::array({v.x, v.y, v.z});
}

// Throws instead of returning null, so callers can use the result without a check. An object that
// is found but no longer alive counts as absent.
GameObject* ObjectArg(const Json& req) {
    const std::string path = StringArg(req, "path");
    GameObject* go = ObjectAtPath(path);
    if (!go || !go->alive()) throw AutomationError("no object at path \"" + path + "\"");
    return go;
}

// Builds the "object" part of the get answer from the transform and the reflected fields of the
// live components. Children are listed by name only, so the answer doesn't grow with the depth of
// the tree below the object.
Json DescribeObject(GameObject& go) {
    Json o;
    o["name"] = go.name;
    o["path"] = ObjectPath(&go);
    o["active"] = go.activeSelf();
    o["activeInHierarchy"] = go.activeInHierarchy();
    o["tag"] = go.tag.str();
    o["layer"] = go.layer;
    const Transform& t = go.transform();
    o["position"] = Vec(t.position());
    o["localPosition"] = Vec(t.localPosition());
    const Quaternion q = t.rotation();
    o["rotation"] = Json::array({q.x, q.y, q.z, q.w});
    o["euler"] = Vec(t.eulerAngles());
    o["localScale"] = Vec(t.localScale());
    o["children"] = Json::array();
    for (const Transform* child : t.children()) o["children"].push_back(child->gameObject().name);
    Json comps = Json::object();
    for (const auto& c : go.components()) {
        if (!c->alive()) continue;
        const TypeInfo& type = c->type();
        Json fields = Json::object();
        for (const FieldInfo& f : type.fields) {
            try {
                // A field without a getter reads as null, and so does one whose getter throws, so
                // a single unreadable field doesn't cost the caller the rest of the object.
                fields[f.name] = f.get ? f.get(*c) : Json();
            } catch (const std::exception&) {
                fields[f.name] = nullptr;
            }
        }
        // Two components of one type on an object: the later ones are numbered so none is hidden.
        std::string key = type.name;
        // Three components of type Door get the keys "Door", "Door (2)" and "Door (3)": n counts
        // up until the key is unused.
        for (int n = 2; comps.contains(key); ++n) key = type.name + " (" + std::to_string(n) + ")";
        comps[key] = std::move(fields);
    }
    o["components"] = std::move(comps);
    return o;
}

// The type is written beside the value because many JSON readers make no difference between 3 and
// 3.0. "list" returns the whole pair, while "get" takes only the value from it.
Json PrefToJson(const PrefValue& v) {
    Json e;
    if (auto* i = std::get_if<int32_t>(&v)) {
        e["type"] = "int";
        e["value"] = *i;
    } else if (auto* f = std::get_if<float>(&v)) {
        e["type"] = "float";
        e["value"] = *f;
    } else {
        e["type"] = "string";
        e["value"] = std::get<std::string>(v);
    }
    return e;
}

// The answer comes when the write is committed; one that is not is an error, though the game keeps the value.
void Committed(const PrefsWriteResult& result) {
    if (result) return;
    throw AutomationError("not saved: " + result.error + " (the value is kept for this run only)");
}

const char* PrefTypeName(const PrefValue& v) {
    return std::holds_alternative<int32_t>(v) ? "int" : std::holds_alternative<float>(v) ? "float" : "string";
}

// Matching is exact and lower case, with both spellings of canceled accepted. An unknown name
// gives nullopt, which TouchCommand turns into an error.
std::optional<TouchPhase> PhaseFromName(const std::string& n) {
    if (n == "began") return TouchPhase::Began;
    if (n == "moved") return TouchPhase::Moved;
    if (n == "stationary") return TouchPhase::Stationary;
    if (n == "ended") return TouchPhase::Ended;
    if (n == "canceled" || n == "cancelled") return TouchPhase::Canceled;
    return std::nullopt;
}

// Copying and writing JSON recurses, so a request nested thousands deep could overflow the stack when its id is
// echoed. No request needs more than a few levels.
constexpr int kMaxNesting = 64;
// Counts open brackets in the raw text, so it can run before the parser builds anything. 64 levels
// pass and the 65th opening bracket is refused. It doesn't check that brackets match, which is
// left to the parser.
bool NestedTooDeeply(const std::string& line) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string and brackets after it still count as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Where a screenshot may go: a plain file name, or a path whose folder, with every link in it followed, is the
// data folder or inside it. The last part is never followed: the picture replaces whatever has that name.
struct Target {
    std::filesystem::path folder;  // resolved, inside the data folder
    std::string name;              // one path component
};

// Returns the folder and name to write to, or nullopt with `error` filled in. With /data as the
// data folder, "shots/a.png" is accepted if /data/shots exists, since no folder is created here,
// while "../a.png" becomes /a.png and is refused.
std::optional<Target> ResolveInDataFolder(const std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::canonical(AppData::Folder(), ec);
    if (ec) {
        error = "the data folder cannot be used: " + ec.message();
        return std::nullopt;
    }
    const fs::path given(file);
    const fs::path full = (given.is_absolute() ? given : base / given).lexically_normal();
    const std::string name = full.filename().string();
    const std::string refusal = "\"file\" must be a file name in the data folder or a path inside it";
    // A path that ends in a slash, such as "shots/", has an empty last part and so names no file.
    if (name.empty() || name == "." || name == "..") {
        error = refusal;
        return std::nullopt;
    }
    const fs::path folder = fs::canonical(full.parent_path(), ec);
    // The comparison goes by path components, not by leading characters: from /data, the folder
    // /data2 gives "../data2" and is refused although its text starts the same. The data folder
    // itself gives ".", which is accepted.
    const fs::path inside = ec ? fs::path() : folder.lexically_relative(base);
    if (ec || inside.empty() || *inside.begin() == "..") {
        error = refusal;
        return std::nullopt;
    }
    return Target{folder, name};
}

// Writes a new file beside the target and renames it over the target, so a reader never sees half a picture and
// no existing file (a link, a pipe) is ever opened.
std::string WriteReplacing(const Target& target, const std::vector<uint8_t>& bytes) {
    // The steps below go through this descriptor, so creating, renaming and removing all happen in
    // the same folder even if its path is renamed or replaced meanwhile.
    const int dir = ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::strerror(errno);
    static std::atomic<unsigned> counter{0};
    // The process id keeps two running games apart and the counter keeps two calls in one process
    // apart, so writes to the same target don't share a temporary file.
    const std::string temp = "." + target.name + ".part-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // O_EXCL makes this fail when the name is already taken, even by a link, so the bytes go only
    // into a file created here.
    const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The reason is copied before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(dir);
        return why;
    }
    std::string why;
    size_t done = 0;
    while (done < bytes.size() && why.empty()) {
        // write may accept only part of the data, so the loop goes on from `done`. A call
        // interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            why = n < 0 ? std::strerror(errno) : "nothing was written";
        else
            done += static_cast<size_t>(n);
    }
    // close can still report a failed write, so it is checked before the rename. Only a file that
    // passed every step replaces the target; after a failure the old picture is still there and
    // the temporary file is removed.
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    if (why.empty() && ::renameat(dir, temp.c_str(), dir, target.name.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) ::unlinkat(dir, temp.c_str(), 0);
    ::close(dir);
    return why;
}

// What `step` and `time` answer with.
void PutTime(Engine& e, Json& ans) {
    ans["time"] = e.timeAsDouble();
    ans["unscaledTime"] = e.unscaledTimeAsDouble();
    ans["timeScale"] = e.timeScale();
    ans["frame"] = e.frameCount();
}

std::string Dump(const Json& j) {
    // Object names and log lines come from content: a broken byte must not turn the answer into an exception.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Log capture starts with the driver, so it is already running when the first request comes in.
AutomationDriver::AutomationDriver(Engine& engine) : engine_(engine), log_(LogCapture::Start()) {
    AddBuiltInCommands();
}

AutomationDriver::~AutomationDriver() {
    log_->Stop();
}

void AutomationDriver::SetScreenshotHook(ScreenshotHook hook) {
    std::lock_guard lock(gHookMutex);
    gScreenshotHook = std::move(hook);
}

// A name that is already in the table gets the new command. The built-in ones are added in the
// constructor, so a later call can replace them too.
void AutomationDriver::AddCommand(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

// Turns one request line into one answer, without the newline. Nesting and NUL bytes are checked
// on the raw text because both matter to the parser itself. Errors found before the request is
// known to be an object carry no id, as there is none to read yet.
std::string AutomationDriver::Handle(const std::string& line) {
    Json answer = Json::object();
    if (NestedTooDeeply(line)) {
        answer["ok"] = false;
        answer["error"] = "nested more than " + std::to_string(kMaxNesting) + " levels deep";
        return Dump(answer);
    }
    // The JSON reader takes a NUL byte for the end of the text, so whatever follows it would be ignored.
    if (line.find('\0') != std::string::npos) {
        answer["ok"] = false;
        answer["error"] = "a request must not contain a NUL byte";
        return Dump(answer);
    }
    // With the third argument false the parser doesn't throw; bad text gives a discarded value
    // instead.
    Json request = Json::parse(line, nullptr, false);
    if (request.is_discarded()) {
        answer["ok"] = false;
        answer["error"] = "not valid JSON";
        return Dump(answer);
    }
    if (!request.is_object()) {
        answer["ok"] = false;
        answer["error"] = "a request must be a JSON object";
        return Dump(answer);
    }
    // The id is echoed as it came, whatever JSON type it has. It is copied before the command runs
    // so that an error answer carries it as well.
    if (request.contains("id")) answer["id"] = request["id"];
    try {
        auto cmdIt = request.find("cmd");
        if (cmdIt == request.end() || !cmdIt->is_string()) throw AutomationError("missing \"cmd\" (a text)");
        auto it = commands_.find(cmdIt->get<std::string>());
        if (it == commands_.end()) throw AutomationError("unknown command \"" + cmdIt->get<std::string>() + "\"");
        it->second(request, answer);
        answer["ok"] = true;
    } catch (const std::exception& e) {
        // Whatever a command hit, the answer says so and the next request is served.
        Json err = Json::object();
        // The error answer is built afresh with only the id kept, since a command that failed
        // halfway may already have put fields into the first one.
        if (answer.contains("id")) err["id"] = answer["id"];
        err["ok"] = false;
        err["error"] = e.what();
        answer = std::move(err);
    } catch (...) {
        Json err = Json::object();
        if (answer.contains("id")) err["id"] = answer["id"];
        err["ok"] = false;
        err["error"] = "the command failed";
        answer = std::move(err);
    }
    // The game itself may have taken the quit path during a command (a quit button clicked, a step).
    if (engine_.quitRequested()) quit_ = true;
    return Dump(answer);
}

// Bytes may be cut at any point: an unfinished line stays in line_ and the next call adds to it.
// If one call ends in {"cmd":"ti and the next starts with me"} and a newline, they form one
// request. Bytes that follow a quitting request are dropped.
void AutomationDriver::Take(const char* data, size_t size, std::ostream& out) {
    // One pass over the bytes: each is looked at once, and of a line only kMaxLineBytes are ever held.
    while (size > 0 && !quit_) {
        const char* nl = static_cast<const char*>(std::memchr(data, '\n', size));
        const size_t part = nl ? static_cast<size_t>(nl - data) : size;
        if (!overlong_) {
            // The length is tested before anything is appended. Once a line passes the limit,
            // overlong_ makes the rest of it be skipped up to its newline, where EndLine answers
            // with an error. The swap gives the memory back, which clear() need not do.
            if (line_.size() + part > kMaxLineBytes) {
                overlong_ = true;
                std::string().swap(line_);
            } else {
                line_.append(data, part);
            }
        }
        if (!nl) return;
        EndLine(out);
        data = nl + 1;
        // The extra 1 is the newline itself, which belongs to neither line.
        size -= part + 1;
    }
}

// Ends the current line and resets the state for the next one. A line of only spaces and tabs gets
// no answer; others get one, flushed at once because the other side may wait for it before sending
// more.
void AutomationDriver::EndLine(std::ostream& out) {
    if (overlong_) {
        overlong_ = false;
        Json answer = {{"ok", false},
                       {"error", "the request is longer than the limit of " + std::to_string(kMaxLineBytes) +
                                     " bytes; it was not read"}};
        out << Dump(answer) << '\n' << std::flush;
        return;
    }
    // A moved-from string may hold anything, so it is cleared to make sure the next line starts
    // empty.
    std::string line = std::move(line_);
    line_.clear();
    // Lets input with CR LF line ends work too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    out << Handle(line) << '\n' << std::flush;
}

// Reads until the stream ends or a request quits, and returns 0 either way.
int AutomationDriver::Run(std::istream& in, std::ostream& out) {
    std::streambuf* source = in.rdbuf();
    char chunk[4096];
    size_t filled = 0;
    // Byte by byte from the stream's own buffer, handed on in chunks: a line ends the chunk so that a request is
    // served as soon as its newline is there.
    for (int c; !quit_ && (c = source->sbumpc()) != std::char_traits<char>::eof();) {
        chunk[filled++] = static_cast<char>(c);
        if (c == '\n' || filled == sizeof chunk) {
            Take(chunk, std::exchange(filled, 0), out);
        }
    }
    // Input may end without a newline. What is left in the chunk first joins line_, and EndLine
    // then serves it as a last request.
    if (!quit_ && filled) Take(chunk, filled, out);
    if (!quit_ && (!line_.empty() || overlong_)) EndLine(out);
    return 0;
}

// `stop` is asked before each wait, and a wait lasts at most 50 ms, so the loop notices it even
// when no input comes. It is also kept in stop_ so that StepCommand can ask it between frames, and
// is cleared before returning.
int AutomationDriver::RunFd(int inFd, std::ostream& out, const std::function<bool()>& stop) {
    stop_ = stop;
    while (!quit_ && !(stop && stop())) {
        pollfd p{inFd, POLLIN, 0};
        const int r = poll(&p, 1, 50);
        // Only a real poll error ends the loop. An interruption by a signal falls through to the
        // next line and goes round again, which asks `stop` straight away.
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        char chunk[65536];
        const ssize_t n = read(inFd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // At the end of input, or on a read error, a line still without its newline is served as
        // the last request.
        if (n <= 0) {
            if (!line_.empty() || overlong_) EndLine(out);
            break;
        }
        Take(chunk, static_cast<size_t>(n), out);
    }
    stop_ = nullptr;
    return 0;
}

// While a stepper is set, "step" calls it in place of Engine::Frame, so it has to run the frame
// itself. An empty one brings Engine::Frame back.
void AutomationDriver::SetFrameStepper(FrameStepper stepper) {
    stepper_ = std::move(stepper);
}

// Each handler is wrapped in a lambda that captures `this`, so built-in and added commands share
// one table and one way of being called. The table therefore belongs to this driver object alone.
void AutomationDriver::AddBuiltInCommands() {
    using Handler = void (AutomationDriver::*)(const Json&, Json&);
    static constexpr std::pair<const char*, Handler> kBuiltIn[] = {
        {"load", &AutomationDriver::LoadCommand},       {"scene", &AutomationDriver::SceneCommand},
        {"step", &AutomationDriver::StepCommand},       {"time", &AutomationDriver::TimeCommand},
        {"pointer", &AutomationDriver::PointerCommand}, {"touch", &AutomationDriver::TouchCommand},
        {"key", &AutomationDriver::KeyCommand},         {"text", &AutomationDriver::TextCommand},
        {"focus", &AutomationDriver::FocusCommand},     {"click", &AutomationDriver::ClickCommand},
        {"call", &AutomationDriver::CallCommand},       {"get", &AutomationDriver::GetCommand},
        {"find", &AutomationDriver::FindCommand},       {"prefs", &AutomationDriver::PrefsCommand},
        {"log", &AutomationDriver::LogCommand},         {"screenshot", &AutomationDriver::ScreenshotCommand},
        {"quit", &AutomationDriver::QuitCommand},
    };
    for (const auto& command : kBuiltIn) {
        const Handler handler = command.second;  // a copy: clang does not capture structured bindings
        AddCommand(command.first, [this, handler](const Json& req, Json& ans) { (this->*handler)(req, ans); });
    }
}

// A text is taken as a scene name and a whole number as a build index, so "2" and 2 ask for
// different things. Either must match a known scene before loading starts, so a wrong request
// leaves the current scene in place.
void AutomationDriver::LoadCommand(const Json& req, Json& ans) {
    Engine& e = engine_;
    const Json& s = Arg(req, "scene");
    std::string name;
    if (s.is_string()) {
        name = s.get<std::string>();
        if (!e.HasScene(name)) throw AutomationError("unknown scene \"" + name + "\"");
    } else if (s.is_number_integer()) {
        // An unsigned number past the int64 range is no build index; it must not wrap to a negative one.
        const bool fits = !s.is_number_unsigned() || s.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
        for (const auto& info : e.scenes())
            if (fits && info.buildIndex == s.get<int64_t>()) name = info.name;
        if (name.empty()) throw AutomationError("no scene with build index " + s.dump());
    } else {
        throw AutomationError("\"scene\" must be a scene name or a build index");
    }
    // Between frames, so the scene can be built at once: the answer comes when it is live.
    e.LoadSceneNow(name);
    ans["name"] = e.activeScene().name;
    ans["buildIndex"] = e.activeScene().buildIndex;
}

void AutomationDriver::SceneCommand(const Json&, Json& ans) {
    Engine& e = engine_;
    ans["name"] = e.activeScene().name;
    ans["buildIndex"] = e.activeScene().buildIndex;
}

// {"frames": 60, "dt": 0.5} asks for 60 frames of half a second each. Without "frames" one frame
// runs; with 0 none does and only the time is reported.
void AutomationDriver::StepCommand(const Json& req, Json& ans) {
    Engine& e = engine_;
    const int64_t frames = Has(req, "frames") ? IntArg(req, "frames", 0, 1000000) : 1;
    double dt = kDefaultFrameTime;
    if (Has(req, "dt")) {
        dt = NumberArg(req, "dt");
        if (!(dt > 0 && dt <= 1)) throw AutomationError("\"dt\" must be more than 0 and at most 1 second");
    }
    // A signal asking the game to quit is seen between frames, so a long step never holds up the quit path.
    bool stopped = false;
    for (int64_t i = 0; i < frames && !e.quitRequested(); ++i) {
        if (stop_ && stop_()) {
            stopped = true;
            break;
        }
        if (stepper_)
            stepper_(static_cast<float>(dt));
        else
            e.Frame(static_cast<float>(dt));
    }
    PutTime(engine_, ans);
    // This field is present only when a quit was asked for. Fewer frames than requested may then
    // have run, which "frame" in the answer shows.
    if (stopped || e.quitRequested()) ans["quitting"] = true;
}

void AutomationDriver::TimeCommand(const Json&, Json& ans) {
    PutTime(engine_, ans);
}

// All arguments are read before the input is touched, so a bad "down" doesn't leave the pointer
// moved. The position is set before the button so that a press lands at the new place. Without
// "down" only the pointer moves.
void AutomationDriver::PointerCommand(const Json& req, Json&) {
    Engine& e = engine_;
    const double x = NumberArg(req, "x"), y = NumberArg(req, "y");
    std::optional<bool> down;
    if (Has(req, "down")) down = BoolArg(req, "down");
    e.input().SetPointer({static_cast<float>(x), static_cast<float>(y)});
    if (down) e.input().SetMouseButton(0, *down);
}

// The touches are handed over as one list after every entry has been checked, so one bad entry
// means none is applied. A touch without "fingerId" takes its place in the list, so the third gets
// 2; a caller that drops one finger from the list should give ids to keep the others apart.
void AutomationDriver::TouchCommand(const Json& req, Json&) {
    Engine& e = engine_;
    const Json& list = Arg(req, "touches");
    if (!list.is_array()) throw AutomationError("\"touches\" must be a list");
    std::vector<Touch> touches;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& t = list[i];
        const std::string where = "touch " + std::to_string(i) + ": ";
        if (!t.is_object()) throw AutomationError(where + "must be an object {x, y, phase, tapCount}");
        try {
            Touch touch;
            touch.fingerId =
                Has(t, "fingerId") ? static_cast<int>(IntArg(t, "fingerId", 0, 1000)) : static_cast<int>(i);
            touch.position = {static_cast<float>(NumberArg(t, "x")), static_cast<float>(NumberArg(t, "y"))};
            if (Has(t, "phase")) {
                auto phase = PhaseFromName(StringArg(t, "phase"));
                if (!phase) throw AutomationError("\"phase\" must be began, moved, stationary, ended or canceled");
                touch.phase = *phase;
            }
            touch.tapCount = Has(t, "tapCount") ? static_cast<int>(IntArg(t, "tapCount", 0, 1000)) : 1;
            touches.push_back(touch);
        } catch (const AutomationError& err) {
            // Adds which touch was wrong to the message of the argument check.
            throw AutomationError(where + err.what());
        }
    }
    e.input().SetTouches(std::move(touches));
}

// Sets the key down or up and nothing more, so a press and its release are two requests.
void AutomationDriver::KeyCommand(const Json& req, Json&) {
    Engine& e = engine_;
    const std::string name = StringArg(req, "key");
    const bool down = BoolArg(req, "down");
    const KeyCode key = KeyCodeFromName(name);
    if (key == KeyCode::None) throw AutomationError("unknown key \"" + name + "\"");
    e.input().SetKey(key, down);
}

void AutomationDriver::TextCommand(const Json& req, Json&) {
    engine_.input().AddText(StringArg(req, "text"));
}

void AutomationDriver::FocusCommand(const Json& req, Json&) {
    Engine& e = engine_;
    e.SetFocus(BoolArg(req, "focused"));
}

// Refuses what a player couldn't click: an object that isn't active, or a Button that is disabled
// or not interactable. The Button is found by type name and used through reflection, so this code
// needs no knowledge of its class.
void AutomationDriver::ClickCommand(const Json& req, Json& ans) {
    GameObject* go = ObjectArg(req);
    // The path is taken before the click, which may destroy, rename or move the object.
    const std::string path = ObjectPath(go);
    if (!go->activeInHierarchy()) throw AutomationError("\"" + path + "\" is not active");
    Component* button = go->GetComponentByTypeName("Button");
    if (!button) throw AutomationError("\"" + path + "\" has no Button");
    const TypeInfo& type = button->type();
    if (!button->enabled()) throw AutomationError("the Button of \"" + path + "\" is disabled");
    // A Button type without a readable "interactable" field passes this check.
    if (const FieldInfo* f = type.Field("interactable"); f && f->get && f->get(*button) == Json(false))
        throw AutomationError("the Button of \"" + path + "\" is not interactable");
    const MethodInfo* click = type.Method("Click");
    if (!click) throw AutomationError("the Button of \"" + path + "\" has no Click operation");
    click->invoke(*button, Json::array());
    ans["path"] = path;
}

// Calls a reflected method directly. Unlike "click", it doesn't ask whether the object is active
// or the component enabled.
void AutomationDriver::CallCommand(const Json& req, Json& ans) {
    GameObject* go = ObjectArg(req);
    const std::string typeName = StringArg(req, "component");
    const std::string methodName = StringArg(req, "method");
    Json args = Json::array();
    if (Has(req, "args")) {
        args = req["args"];
        if (!args.is_array()) throw AutomationError("\"args\" must be a list");
    }
    Component* c = go->GetComponentByTypeName(typeName);
    if (!c) throw AutomationError("\"" + ObjectPath(go) + "\" has no " + typeName);
    const MethodInfo* m = c->type().Method(methodName);
    if (!m) throw AutomationError(typeName + " has no operation \"" + methodName + "\"");
    Json result;
    try {
        result = m->invoke(*c, args);
    } catch (const std::invalid_argument& err) {
        // A wrong argument list is answered with the expected types, such as "Door.Open(int,
        // bool): " before the reason. Other exceptions go on to Handle unchanged.
        std::string sig;
        for (const auto& a : m->argTypes) sig += (sig.empty() ? "" : ", ") + a;
        throw AutomationError(typeName + "." + methodName + "(" + sig + "): " + err.what());
    }
    // A method whose result is null leaves "value" out of the answer.
    if (!result.is_null()) ans["value"] = std::move(result);
}

void AutomationDriver::GetCommand(const Json& req, Json& ans) {
    ans["object"] = DescribeObject(*ObjectArg(req));
}

// One test is chosen from the request and then run over the engine's live objects. Names and tags
// must match exactly. Finding nothing gives an empty list, not an error.
void AutomationDriver::FindCommand(const Json& req, Json& ans) {
    Engine& e = engine_;
    // Each true adds 1, so naming none or several of the three gives a sum other than 1.
    const int given = Has(req, "name") + Has(req, "tag") + Has(req, "type");
    if (given != 1) throw AutomationError("give exactly one of \"name\", \"tag\" or \"type\"");
    std::function<bool(const GameObject&)> match;
    if (Has(req, "name")) {
        const std::string v = StringArg(req, "name");
        match = [v](const GameObject& g) { return g.name == v; };
    } else if (Has(req, "tag")) {
        const std::string v = StringArg(req, "tag");
        match = [v](const GameObject& g) { return g.tag == v; };
    } else {
        const std::string v = StringArg(req, "type");
        match = [v](const GameObject& g) { return g.GetComponentByTypeName(v) != nullptr; };
    }
    Json paths = Json::array();
    for (const GameObject* go : e.objects())
        if (go->alive() && match(*go)) paths.push_back(ObjectPath(go));
    ans["paths"] = std::move(paths);
}

// Works on the same store the game uses. "list" returns before the key is read, while the other
// operations need one. An optional "type" must be one of the three names whichever of them is
// asked for.
void AutomationDriver::PrefsCommand(const Json& req, Json& ans) {
    Engine& e = engine_;
    const std::string op = StringArg(req, "op");
    PrefsStore& store = e.prefs();
    if (op == "list") {
        Json entries = Json::object();
        for (const auto& [k, v] : store.List()) entries[k] = PrefToJson(v);
        ans["entries"] = std::move(entries);
        return;
    }
    const std::string key = StringArg(req, "key");
    std::optional<std::string> type;
    if (Has(req, "type")) {
        type = StringArg(req, "type");
        if (*type != "int" && *type != "float" && *type != "string")
            throw AutomationError("\"type\" must be int, float or string");
    }
    if (op == "get") {
        auto v = store.Get(key);
        // Read with another type than it was written with, a key reads as absent, as in the game.
        if (v && type && *type != PrefTypeName(*v)) v.reset();
        ans["present"] = v.has_value();
        // An absent key is no error: "present" is false and "value" is null.
        ans["value"] = v ? PrefToJson(*v)["value"] : Json();
        if (v) ans["type"] = PrefTypeName(*v);
    } else if (op == "has") {
        ans["value"] = store.Has(key);
    } else if (op == "delete") {
        Committed(store.Delete(key));
    } else if (op == "set") {
        const Json& value = Arg(req, "value");
        // Without a type the value decides: 3 is stored as an int and 3.5 as a float. Anything
        // else is taken for a string, so true is then refused for not being a text.
        if (!type) type = value.is_number_integer() ? "int" : value.is_number() ? "float" : "string";
        if (*type == "int") {
            if (!value.is_number_integer()) throw AutomationError("\"value\" must be a whole number for type int");
            // The parser keeps whole numbers without a minus sign as unsigned, so each kind is
            // compared in its own type. 3000000000 is refused by the first test and -3000000000 by
            // the second.
            if (value.is_number_unsigned() ? value.get<uint64_t>() > INT32_MAX
                                           : (value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX))
                throw AutomationError("\"value\" does not fit a 32-bit int");
            Committed(store.Set(key, static_cast<int32_t>(value.get<int64_t>())));
        } else if (*type == "float") {
            if (!value.is_number() || !std::isfinite(value.get<double>()))
                throw AutomationError("\"value\" must be a number for type float");
            // Past the float range the value would be stored as an infinity.
            if (std::fabs(value.get<double>()) > std::numeric_limits<float>::max())
                throw AutomationError("\"value\" does not fit a 32-bit float");
            // A whole number is accepted for type float as well, so 3 with that type is stored as
            // 3.0.
            Committed(store.Set(key, static_cast<float>(value.get<double>())));
        } else {
            if (!value.is_string()) throw AutomationError("\"value\" must be a text for type string");
            Committed(store.Set(key, value.get<std::string>()));
        }
    } else {
        throw AutomationError("\"op\" must be get, set, has, delete or list");
    }
}

void AutomationDriver::LogCommand(const Json&, Json& ans) {
    Json lines = Json::array();
    for (const LogLine& l : log_->TakeNew()) lines.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
    ans["lines"] = std::move(lines);
}

// The file name is resolved before the hook runs, so a refused path costs no picture, and nothing
// is written unless the hook succeeds.
void AutomationDriver::ScreenshotCommand(const Json& req, Json& ans) {
    const std::string file = StringArg(req, "file");
    if (file.empty()) throw AutomationError("\"file\" must not be empty");
    if (file.find('\0') != std::string::npos) throw AutomationError("\"file\" must not contain a NUL byte");
    ScreenshotHook hook;
    {
        // The hook is copied under the lock and called after it is released, so a slow picture
        // doesn't block SetScreenshotHook, and a hook may call that itself.
        std::lock_guard lock(gHookMutex);
        hook = gScreenshotHook;
    }
    if (!hook) throw AutomationError("no renderer");
    std::string error;
    const auto target = ResolveInDataFolder(file, error);
    if (!target) throw AutomationError(error);
    std::vector<uint8_t> png;
    // The hook fills in the picture and returns an empty text on success, or the reason it failed.
    error = hook(png);
    if (!error.empty()) throw AutomationError(error);
    error = WriteReplacing(*target, png);
    if (!error.empty()) throw AutomationError("cannot write \"" + file + "\": " + error);
    ans["file"] = file;
}

// The answer to this request is still written, because EndLine writes it after Handle returns.
// Further lines that came in the same chunk are not served.
void AutomationDriver::QuitCommand(const Json&, Json&) {
    Engine& e = engine_;
    e.Quit();
    quit_ = true;
}

}  // namespace engine
