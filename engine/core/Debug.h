#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

const char* LogLevelName(LogLevel level);

// Where log lines go. Sinks are process-wide; the engine adds a file sink in the data folder.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, const std::string& text) = 0;
};

// The debug log. Messages are written exactly as given, markup included.
class Debug {
public:
    static void Log(const std::string& message, const Object* context = nullptr);
    static void LogWarning(const std::string& message, const Object* context = nullptr);
    static void LogError(const std::string& message, const Object* context = nullptr);
    static void Write(LogLevel level, const std::string& message);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Standard error is on by default; headless bots and tests may turn it off.
    static void SetStderrEnabled(bool on);
};

// Collects every line while alive; tests read it line by line.
class LogCapture : public LogSink, public std::enable_shared_from_this<LogCapture> {
public:
    static std::shared_ptr<LogCapture> Start();
    ~LogCapture() override = default;
    void Stop();
    void Write(LogLevel level, const std::string& text) override;
    std::vector<LogLine> lines() const;
    // Lines since the last call of TakeNew.
    std::vector<LogLine> TakeNew();
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    size_t taken_ = 0;
};

// Appends every line to a file (the data folder's log).
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(LogLevel level, const std::string& text) override;
    bool ok() const { return file_ != nullptr; }

private:
    std::mutex mutex_;
    FILE* file_ = nullptr;
};

}  // namespace engine
