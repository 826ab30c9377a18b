#pragma once
// The engine log: three levels and any number of sinks. Game texts go through it exactly as
// written; every record carries the frame and both clocks so a JSON log of a seeded run is
// identical byte for byte between runs.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogRecord {
    std::uint64_t frame = 0;
    double time = 0.0;      // scaled game time
    double unscaled = 0.0;  // unscaled time since the run started
    LogLevel level = LogLevel::Info;
    std::string message;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

// Console: level-coloured when the stream is a terminal. Records below minLevel are dropped.
class ConsoleSink : public LogSink {
  public:
    explicit ConsoleSink(LogLevel minLevel = LogLevel::Info);
    void Write(const LogRecord& record) override;

  private:
    LogLevel minLevel_;
    bool colour_;
};

// One JSON object a line: {"frame":…,"time":…,"unscaled":…,"level":…,"message":…}
class JsonLinesSink : public LogSink {
  public:
    // Opens (truncates) the file; ok() tells whether that worked.
    explicit JsonLinesSink(const std::string& path);
    ~JsonLinesSink() override;
    bool ok() const { return file_ != nullptr; }
    void Write(const LogRecord& record) override;
    static std::string Format(const LogRecord& record);

  private:
    std::FILE* file_ = nullptr;
};

// Keeps every record in memory, for tests.
class LogCapture : public LogSink {
  public:
    void Write(const LogRecord& record) override { records_.push_back(record); }
    const std::vector<LogRecord>& records() const { return records_; }
    void Clear() { records_.clear(); }
    // Number of records with exactly this level and message.
    int Count(LogLevel level, std::string_view message) const;
    bool Has(LogLevel level, std::string_view message) const { return Count(level, message) > 0; }
    // Number of records of this level whose message contains the fragment.
    int CountContaining(LogLevel level, std::string_view fragment) const;
    // Messages of one level, in order.
    std::vector<std::string> Messages(LogLevel level) const;

  private:
    std::vector<LogRecord> records_;
};

class Log {
  public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    // Where records take their frame and times from; the engine sets it while it runs.
    struct ClockSource {
        virtual ~ClockSource() = default;
        virtual std::uint64_t LogFrame() const = 0;
        virtual double LogTime() const = 0;
        virtual double LogUnscaled() const = 0;
    };
    static void SetClockSource(const ClockSource* source);
};

// Adds a capture sink for the lifetime of the object (tests).
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    LogCapture& operator*() { return *capture_; }
    LogCapture* operator->() { return capture_.get(); }

  private:
    std::shared_ptr<LogCapture> capture_;
};

}  // namespace engine
