/*
 * Checks which addresses Application passes to its URL opener, what it answers and logs, and how
 * the platform and a quit request are kept. The opener and the platform are set on Application
 * itself and outlast a single test, so the fixture installs its own opener before each test and
 * resets both afterwards.
 */
#include "engine/services/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using engine::Application;
using engine::LogLevel;

using namespace engine;

namespace {

// Every test goes through a recording opener: nothing is ever launched.
class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerAnswer;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture object, which is destroyed after TearDown, so
        // it must not stay installed.
        Application::SetUrlOpener(nullptr);
        Application::SetPlatform(engine::RuntimePlatform::Desktop);
    }
    std::vector<std::string> opened;
    // Read at each call through the captured pointer, so a test can change it after SetUp.
    bool openerAnswer = true;
};

}  // namespace

TEST_F(ApplicationTest, OnlyHttpAndHttpsAddressesReachTheOpener) {
    struct Case {
        // A std::string can hold a zero byte: the last case is built with its length, 20
        // characters of address plus the zero and 'x' make 22. From a bare literal it would end at
        // the zero.
        std::string url;
        bool opens;
    };
    // Bytes above 0x7f cannot be refused as such: the UTF-8 letter c3 a9 passes, while the control
    // character c2 9b does not.
    const std::vector<Case> cases = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/A?b=1&c=$(x)", true},  // an argument, never shell text
        {"hTtP://example.com:8080/path#frag", true},
        {"https://example.com/caf\xc3\xa9", true},
        {"", false},
        {"example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"httpx://example.com", false},
        {"https:/example.com", false},
        {"https://", false},
        {"https:///path", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\nnext", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\x1b[2J", false},
        {"https://example.com/\xc2\x9b", false},  // C1 control as UTF-8
        {std::string("https://example.com/\0x", 22), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        engine::ScopedLogCapture log;
        EXPECT_EQ(Application::IsOpenableUrl(c.url), c.opens);
        EXPECT_EQ(Application::OpenURL(c.url), c.opens);
        if (c.opens) {
            // Exactly one entry after both calls: IsOpenableUrl only judges the address, and
            // OpenURL opens it once.
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
            EXPECT_TRUE(log->records().empty());
        } else {
            EXPECT_TRUE(opened.empty());
            // ASSERT rather than EXPECT, since front() below needs at least one record.
            ASSERT_EQ(log->CountContaining(LogLevel::Warning, "OpenURL refused"), 1);
            // The refused text is shown escaped, so it cannot drive the terminal.
            for (char ch : log->records().front().message)
                EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << int(ch);
        }
    }
}

TEST_F(ApplicationTest, OpenURLReportsWhatTheOpenerAnswers) {
    openerAnswer = false;
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    // The address did reach the opener, so the false above is the opener's answer and not a
    // refusal.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(ApplicationTest, PlatformIsWhatWasSet) {
    EXPECT_EQ(Application::platform(), engine::RuntimePlatform::Desktop);
    Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(Application::platform(), engine::RuntimePlatform::Android);
    EXPECT_STREQ(Application::PlatformName(Application::platform()), "android");
}

TEST_F(ApplicationTest, QuitLogsAndAsksTheEngineToStop) {
    // Quit is given no engine and reaches the existing one, so this has to be made first.
    engine::Engine engine;
    engine::ScopedLogCapture log;
    EXPECT_FALSE(engine.quitRequested());
    Application::Quit();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_TRUE(log->Has(LogLevel::Info, "Application quit"));
}
