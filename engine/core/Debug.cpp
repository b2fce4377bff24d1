/*
 * Sends each message to standard error, when that is enabled, and then to the registered sinks.
 * Log, LogWarning and LogError funnel into Debug::Write, which calls the sinks from a snapshot of
 * the shared list. LogCapture keeps its lines in memory with a read mark for TakeNew, while
 * FileLogSink appends them to a file. The sink list has its own mutex, and both sinks here guard
 * their own data with another.
 */
#include "engine/core/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {

namespace {
std::mutex gSinksMutex;
// Built on first use, so a sink can be added during another file's static initialisation. Callers
// hold gSinksMutex while they use the reference.
std::vector<std::shared_ptr<LogSink>>& Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}
std::atomic<bool> gStderr{true};
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Debug::Write(LogLevel level, const std::string& message) {
    if (gStderr.load()) {
        const char* prefix = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warning] " : "";
        std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
    }
    // Copying under the lock and calling outside it lets a sink log, add or remove sinks without
    // deadlock. The copied pointers keep a sink alive if it is removed meanwhile; it may still get
    // this message.
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(gSinksMutex);
        sinks = Sinks();
    }
    for (auto& s : sinks) s->Write(level, message);
}

void Debug::Log(const std::string& m, const Object*) {
    Write(LogLevel::Info, m);
}
void Debug::LogWarning(const std::string& m, const Object*) {
    Write(LogLevel::Warning, m);
}
void Debug::LogError(const std::string& m, const Object*) {
    Write(LogLevel::Error, m);
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(gSinksMutex);
    Sinks().push_back(std::move(sink));
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(gSinksMutex);
    auto& s = Sinks();
    // Removes every entry for this sink, so one added twice is gone after one call.
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Debug::SetStderrEnabled(bool on) {
    gStderr = on;
}

std::shared_ptr<LogCapture> LogCapture::Start() {
    auto c = std::make_shared<LogCapture>();
    // The list shares ownership: dropping the returned pointer does not end the capture, only
    // removal from the list does.
    Debug::AddSink(c);
    return c;
}

void LogCapture::Stop() {
    Debug::RemoveSink(shared_from_this());
}

void LogCapture::Write(LogLevel level, const std::string& text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, text});
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<LogLine> LogCapture::TakeNew() {
    std::lock_guard lock(mutex_);
    // With 5 lines stored and taken_ at 3, this returns the last two and moves the mark to 5.
    std::vector<LogLine> out(lines_.begin() + static_cast<long>(taken_), lines_.end());
    taken_ = lines_.size();
    return out;
}

bool LogCapture::Contains(const std::string& text) const {
    // Matches a whole line exactly, not a part of one.
    return Count(text) > 0;
}

int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    // The mark must go back with the lines, or TakeNew would start past the end.
    taken_ = 0;
}

FileLogSink::FileLogSink(const std::string& path) {
    // A failed open leaves file_ null, and Write then drops its lines silently.
    file_ = std::fopen(path.c_str(), "a");
}
FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}
void FileLogSink::Write(LogLevel level, const std::string& text) {
    if (!file_) return;
    std::lock_guard lock(mutex_);
    std::fprintf(file_, "%s\t%s\n", LogLevelName(level), text.c_str());
    // Flushed per line so that the log survives a later crash of the process.
    std::fflush(file_);
}

}  // namespace engine
