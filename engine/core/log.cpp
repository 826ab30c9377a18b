#include "engine/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

struct LogState {
    std::vector<std::shared_ptr<LogSink>> sinks;
    const Log::ClockSource* clock = nullptr;
    // The outermost write's record and the sinks it walks, kept from one line to the next so
    // that a line allocates nothing once they have grown. A line written from inside a sink
    // uses its own.
    LogRecord record;
    std::vector<std::shared_ptr<LogSink>> walking;
    int depth = 0;
};

LogState& State() {
    // Built on first use, so logging from another file's static initialiser finds it ready.
    static LogState state;
    return state;
}

// Fills the record and hands it to each sink of the list. A sink may add or remove sinks while
// writing, so the list is a copy of the sinks.
void Deliver(LogState& state, LogLevel level, std::string_view message, LogRecord& record,
             std::vector<std::shared_ptr<LogSink>>& sinks) {
    if (state.clock) {
        record.frame = state.clock->LogFrame();
        record.time = state.clock->LogTime();
        record.unscaled = state.clock->LogUnscaled();
    } else {
        record.frame = 0;
        record.time = 0.0;
        record.unscaled = 0.0;
    }
    record.level = level;
    record.message.assign(message.data(), message.size());
    for (auto& sink : sinks) sink->Write(record);
    // Let go of the sinks now, as the copy used to; the room stays.
    sinks.clear();
}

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

// Descriptor 2 is stderr, the stream Write prints to. It is asked once, so a later redirection
// does not change the colouring.
ConsoleSink::ConsoleSink(LogLevel minLevel) : minLevel_(minLevel), colour_(isatty(2) != 0) {}

void ConsoleSink::Write(const LogRecord& record) {
    if (record.level < minLevel_) return;
    const char* colour = "";
    const char* reset = "";
    if (colour_) {
        reset = "\033[0m";
        colour = record.level == LogLevel::Error     ? "\033[31m"
                 : record.level == LogLevel::Warning ? "\033[33m"
                                                     : "";
    }
    // The message is passed as an argument, not as the format, so a percent sign in game text
    // prints as it stands.
    std::fprintf(stderr, "%s[%s] %s%s\n", colour, LogLevelName(record.level),
                 record.message.c_str(), reset);
}

// Binary mode keeps newlines as single bytes. If the open fails, file_ is null and Write drops its
// records.
JsonLinesSink::JsonLinesSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

JsonLinesSink::~JsonLinesSink() {
    if (file_) std::fclose(file_);
}

std::string JsonLinesSink::Format(const LogRecord& record) {
    // The ordered variant keeps keys in insertion order; plain json would sort them by name.
    nlohmann::ordered_json line;
    line["frame"] = record.frame;
    line["time"] = record.time;
    line["unscaled"] = record.unscaled;
    line["level"] = LogLevelName(record.level);
    line["message"] = record.message;
    // Messages are game text; replace rather than throw on a stray invalid byte.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesSink::Write(const LogRecord& record) {
    if (!file_) return;
    std::string text = Format(record);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), file_);
    // Flushed after each record so that lines already written are not lost in stdio's buffer if
    // the process crashes.
    std::fflush(file_);
}

int LogCapture::Count(LogLevel level, std::string_view message) const {
    return static_cast<int>(std::count_if(
        records_.begin(), records_.end(),
        [&](const LogRecord& r) { return r.level == level && r.message == message; }));
}

// An empty fragment is found in every message, so it counts all records of the level.
int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
            return r.level == level && r.message.find(fragment) != std::string::npos;
        }));
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.level == level) out.push_back(r.message);
    return out;
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (state.depth > 0) {
        // A sink writing a line of its own: the kept record and list are in use.
        LogRecord record;
        std::vector<std::shared_ptr<LogSink>> sinks = state.sinks;
        Deliver(state, level, message, record, sinks);
        return;
    }
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } inside(state.depth);
    // Copy-assigning into the kept list reuses its room.
    state.walking = state.sinks;
    Deliver(state, level, message, state.record, state.walking);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& sinks = State().sinks;
    // Matches by pointer and drops every entry for that sink, even if it was added twice. An
    // unknown sink changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
    State().sinks.clear();
}

void Log::SetClockSource(const ClockSource* source) {
    State().clock = source;
}

ScopedLogCapture::ScopedLogCapture() : capture_(std::make_shared<LogCapture>()) {
    Log::AddSink(capture_);
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(capture_);
}

}  // namespace engine
