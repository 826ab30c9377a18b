#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Log;
using engine::LogLevel;
using engine::LogRecord;
using engine::LogSink;

// Writes a line of its own from inside Write, once, and notes what it was handed before and
// after doing so.
class EchoSink : public LogSink {
  public:
    void Write(const LogRecord& record) override {
        seen.push_back(record.message);
        if (!echoed) {
            echoed = true;
            Log::Warning("echo of " + record.message);
        }
        after.push_back(record.message);
    }
    bool echoed = false;
    std::vector<std::string> seen, after;
};

// Takes itself off the log, and puts another sink on, while a line goes out.
class LeavingSink : public LogSink {
  public:
    void Write(const LogRecord& record) override {
        ++writes;
        last = record.message;
        if (self) Log::RemoveSink(self);
        self.reset();
        if (next) Log::AddSink(next);
        next.reset();
    }
    int writes = 0;
    std::string last;
    std::shared_ptr<LeavingSink> self, next;
};

TEST(Log, ALineWrittenFromASinkReachesEverySinkAndLeavesTheOuterLineWhole) {
    engine::ScopedLogCapture capture;
    auto echo = std::make_shared<EchoSink>();
    Log::AddSink(echo);
    // Longer than any short-string buffer, so a shared record would show the overwrite.
    const std::string outer = "the first line, long enough to live on the heap of its own";
    Log::Info(outer);
    Log::Info("a second");
    Log::RemoveSink(echo);

    EXPECT_EQ(echo->seen, (std::vector<std::string>{outer, "echo of " + outer, "a second"}));
    // The echo is done before the outer line's Write returns, and the outer record is still
    // the outer line then.
    EXPECT_EQ(echo->after, (std::vector<std::string>{"echo of " + outer, outer, "a second"}));
    // The capture came first: it has the outer line before the echo.
    ASSERT_EQ(capture->records().size(), 3u);
    EXPECT_EQ(capture->records()[0].message, outer);
    EXPECT_EQ(capture->records()[1].level, LogLevel::Warning);
    EXPECT_EQ(capture->records()[1].message, "echo of " + outer);
    EXPECT_EQ(capture->records()[2].message, "a second");
}

TEST(Log, SinksAddedOrRemovedWhileWritingTakeEffectFromTheNextLine) {
    engine::ScopedLogCapture capture;
    auto leaving = std::make_shared<LeavingSink>();
    auto late = std::make_shared<LeavingSink>();
    leaving->self = leaving;
    leaving->next = late;
    Log::AddSink(leaving);

    Log::Info("one");
    EXPECT_EQ(leaving->writes, 1);
    EXPECT_EQ(late->writes, 0);  // put on during the line: not handed it
    Log::Info("two");
    EXPECT_EQ(leaving->writes, 1);
    EXPECT_EQ(late->writes, 1);
    EXPECT_EQ(late->last, "two");
    Log::RemoveSink(late);
    Log::Info("three");
    EXPECT_EQ(late->writes, 1);
    EXPECT_EQ(capture->Messages(LogLevel::Info), (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
