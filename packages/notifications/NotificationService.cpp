/*
 * Keeps permissions, channels and pending notifications in memory and mirrors them to a JSON file.
 * Calls that need stored state lock the mutex and go through EnsureLoaded, which reads the file on
 * first use, and changes to that state are written back by Save straight away. A channel has to be
 * registered before Schedule accepts a notification for it. No timer runs here: a notification
 * counts as shown when List is called at or after its fire time, which removes it from the
 * schedule and the file.
 */
#include "packages/notifications/NotificationService.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/TestResets.h"
#include "engine/io/app/AppData.h"

namespace packages::notifications {

// Tests start from launch values.
[[maybe_unused]] const bool kTestResetRegistered = engine::RegisterTestReset(&NotificationService::ResetForTests);

using engine::Debug;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
NotificationService* gInstance = nullptr;

Json ToJson(const Channel& c) {
    return {
        {"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", static_cast<int>(c.importance)}};
}

// The keys must match those Load reads. The fire time is stored as calendar text, so it keeps its
// wall-clock meaning if the device's time zone changes between runs.
Json ToJson(const Notification& n) {
    return {{"id", n.id},
            {"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"channel", n.channel},
            {"fireTime", n.fireTime.ToString()}};
}

// Throws instead of returning a default, so that one missing or mistyped field makes Load reject
// the whole file. A value that is not an object has no keys and ends up here too.
std::string Str(const Json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return j[key].get<std::string>();
}
}  // namespace

NotificationService& NotificationService::Instance() {
    if (!gInstance) gInstance = new NotificationService();
    return *gInstance;
}

void NotificationService::ResetForTests() {
    NotificationService& s = Instance();
    std::lock_guard lock(s.mutex_);
    // Clearing this flag is what makes the next use read the file again; the containers are
    // emptied as well, so nothing from the previous test remains.
    s.loaded_ = false;
    s.granted_.clear();
    s.channels_.clear();
    s.scheduled_.clear();
    s.nextId_ = 1;
    s.clock_ = nullptr;
    s.answer_ = true;
    s.requests_ = 0;
    s.fileOverride_.reset();
}

void NotificationService::SetClock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

LocalDateTime NotificationService::Now() const {
    std::lock_guard lock(mutex_);
    // The clock runs with the mutex held. The mutex is recursive, so a clock that calls back into
    // the service on the same thread does not deadlock.
    return clock_ ? clock_() : LocalDateTime::Now();
}

// Load and Save call this while their callers already hold the mutex, so the mutex has to stay
// recursive.
fs::path NotificationService::file() const {
    std::lock_guard lock(mutex_);
    return fileOverride_ ? *fileOverride_ : engine::AppData::Folder() / kFileName;
}

void NotificationService::SetFile(std::optional<fs::path> file) {
    std::lock_guard lock(mutex_);
    fileOverride_ = std::move(file);
    // The state in memory belongs to the previous file, so the next use must load from the new
    // one. An empty optional goes back to the file in the data folder.
    loaded_ = false;
}

void NotificationService::EnsureLoaded() const {
    if (!loaded_) Load();
}

void NotificationService::Load() const {
    // Set before reading, so a missing or unreadable file is not tried again on each call. The
    // members are emptied first, so an early return or a failed parse leaves an empty schedule
    // with ids starting at 1.
    loaded_ = true;
    granted_.clear();
    channels_.clear();
    scheduled_.clear();
    nextId_ = 1;
    const fs::path path = file();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    // With exceptions off, bad JSON comes back as a discarded value. An empty file does too, and
    // is therefore treated as unreadable rather than as an empty schedule.
    Json j = Json::parse(in, nullptr, false);
    try {
        if (j.is_discarded() || !j.is_object()) throw std::runtime_error("it is not a JSON object");
        // Everything is read into locals and moved into the members only after the last check, so
        // a file that fails halfway leaves no partial state.
        std::set<std::string> granted;
        std::vector<Channel> channels;
        std::vector<Notification> scheduled;
        int nextId = j.value("nextId", 1);
        for (const auto& p : j.value("granted", Json::array())) {
            if (!p.is_string()) throw std::runtime_error("a granted permission is not a text");
            granted.insert(p.get<std::string>());
        }
        for (const auto& c : j.value("channels", Json::array())) {
            // The importance is clamped before the cast so that it names a real enumerator: a
            // stored 9 becomes 4 (High) and -2 becomes 0 (None).
            Channel ch{Str(c, "id"), Str(c, "name"), Str(c, "description"),
                       static_cast<Importance>(std::clamp(c.value("importance", 3), 0, 4))};
            channels.push_back(std::move(ch));
        }
        for (const auto& s : j.value("scheduled", Json::array())) {
            Notification n;
            if (!s.contains("id") || !s["id"].is_number_integer()) throw std::runtime_error("a notification has no id");
            n.id = s["id"].get<int>();
            n.title = Str(s, "title");
            n.text = Str(s, "text");
            n.smallIcon = Str(s, "smallIcon");
            n.largeIcon = Str(s, "largeIcon");
            n.channel = Str(s, "channel");
            auto t = LocalDateTime::Parse(Str(s, "fireTime"));
            if (!t) throw std::runtime_error("a fire time is not a date and time");
            n.fireTime = *t;
            // Keeps new ids above the loaded ones even when the stored counter is behind: with
            // nextId 3 and a notification of id 7, the next id is 8.
            nextId = std::max(nextId, n.id + 1);
            scheduled.push_back(std::move(n));
        }
        granted_ = std::move(granted);
        channels_ = std::move(channels);
        scheduled_ = std::move(scheduled);
        nextId_ = nextId;
    } catch (const std::exception& e) {
        // Keep the unreadable file for a look later, and start from a clean schedule.
        fs::path aside = path;
        aside += ".corrupt";
        fs::rename(path, aside, ec);
        Debug::LogError("Notifications: the schedule file " + path.filename().string() + " could not be read (" +
                        e.what() + "); it was kept as " + aside.filename().string() +
                        " and the schedule starts empty.");
    }
}

void NotificationService::Save() const {
    Json j;
    j["nextId"] = nextId_;
    j["granted"] = Json::array();
    for (const auto& p : granted_) j["granted"].push_back(p);
    j["channels"] = Json::array();
    for (const auto& c : channels_) j["channels"].push_back(ToJson(c));
    j["scheduled"] = Json::array();
    for (const auto& n : scheduled_) j["scheduled"].push_back(ToJson(n));
    const fs::path path = file();
    // Write beside and rename over, so a crash mid-write leaves the old schedule whole.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Text that is not valid UTF-8 gets replacement characters; the default handler would
        // throw here and the save would be lost.
        out << j.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        if (!out) {
            Debug::LogWarning("Notifications: could not write " + path.filename().string() +
                              "; the schedule is kept for this run only.");
            return;
        }
    }
    // The inner block has closed the stream by now, so the temporary file is complete before it
    // takes the real name.
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) Debug::LogWarning("Notifications: could not replace " + path.filename().string() + ": " + ec.message());
}

bool NotificationService::HasPermission(const std::string& permission) const {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    return granted_.count(permission) > 0;
}

void NotificationService::RequestPermission(const std::string& permission) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    // Refused requests count too. A refusal neither removes an earlier grant nor writes the file.
    ++requests_;
    if (!answer_) {
        Debug::Log("Notifications: permission " + permission + " refused.");
        return;
    }
    granted_.insert(permission);
    Save();
}

void NotificationService::SetPermissionAnswer(bool grant) {
    std::lock_guard lock(mutex_);
    answer_ = grant;
}

int NotificationService::permissionRequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void NotificationService::RegisterChannel(const Channel& channel) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    if (channel.id.empty()) {
        Debug::LogWarning("Notifications: a channel needs an identifier; not registered.");
        return;
    }
    // Registering a known id replaces that channel in place, so ids stay unique and the order is
    // kept. Notifications refer to a channel by id, so those already scheduled stay attached to
    // it.
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](const Channel& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Save();
}

std::vector<Channel> NotificationService::channels() const {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    return channels_;
}

int NotificationService::Schedule(Notification n) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    if (!n.fireTime.valid()) {
        Debug::LogWarning("Notifications: \"" + n.title + "\" has an impossible fire time; not scheduled.");
        return -1;
    }
    if (std::none_of(channels_.begin(), channels_.end(), [&](const Channel& c) { return c.id == n.channel; })) {
        Debug::LogWarning("Notifications: channel \"" + n.channel + "\" is not registered; \"" + n.title +
                          "\" not scheduled.");
        return -1;
    }
    // The id is taken only after both checks pass, so a refused notification uses none up. Ids
    // start at 1 and cannot be confused with the -1 of a refusal.
    n.id = nextId_++;
    scheduled_.push_back(n);
    Save();
    return n.id;
}

void NotificationService::CancelAll() {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    // The id counter is left alone, so ids of cancelled notifications are not given out again.
    // Channels and permissions stay.
    scheduled_.clear();
    Save();
}

// Does not lock or load around its use of the schedule; the caller must have done both, as List
// does.
void NotificationService::DeliverDue() {
    const LocalDateTime now = Now();
    // Moves pending notifications to the front and due ones to the back, each group in its old
    // order. The comparison is strict, so one set for 20:00:00 is already due when the clock reads
    // 20:00:00.
    auto due = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                     [&](const Notification& n) { return n.fireTime > now; });
    // Nothing is due, so the file is not rewritten on each listing.
    if (due == scheduled_.end()) return;
    for (auto it = due; it != scheduled_.end(); ++it)
        Debug::Log("Notifications: shown \"" + it->title + "\" (" + it->fireTime.ToString() + ").");
    scheduled_.erase(due, scheduled_.end());
    Save();
}

std::vector<Notification> NotificationService::List() {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    DeliverDue();
    auto out = scheduled_;
    // Sorts the copy, so the stored schedule keeps the order of scheduling. Equal fire times also
    // stay in that order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Notification& a, const Notification& b) { return a.fireTime < b.fireTime; });
    return out;
}

}  // namespace packages::notifications
