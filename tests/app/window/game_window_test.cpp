/*
 * Checks how many raster threads ChooseRasterThreads picks for the cores the process may run on,
 * and what it leaves in LP_NUM_THREADS, the variable llvmpipe reads. The fixture saves the
 * affinity and the variable, cases narrow the cores with UseCores, and TearDown puts both back for
 * later tests in the process.
 */
#include "app/window/game_window.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <string>

namespace {

// The process's own cores for the length of a case, and LP_NUM_THREADS as it was.
class RasterThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
        // Copied into a string, since the pointer from getenv may not outlive the unsetenv below.
        if (const char* v = std::getenv("LP_NUM_THREADS")) before_ = v;
        unsetenv("LP_NUM_THREADS");
    }
    void TearDown() override {
        sched_setaffinity(0, sizeof saved_, &saved_);
        if (before_.empty())
            unsetenv("LP_NUM_THREADS");
        else
            setenv("LP_NUM_THREADS", before_.c_str(), 1);
    }
    // Runs on the first `count` of the cores it had (false where it had fewer).
    bool UseCores(int count) {
        cpu_set_t set;
        CPU_ZERO(&set);
        int taken = 0;
        // Picks from the cores the process had, which need not start at 0: allowed only 4 and 6,
        // UseCores(1) takes 4.
        for (int c = 0; c < CPU_SETSIZE && taken < count; ++c)
            if (CPU_ISSET(c, &saved_)) {
                CPU_SET(c, &set);
                ++taken;
            }
        // With too few cores the affinity is not touched.
        return taken == count && sched_setaffinity(0, sizeof set, &set) == 0;
    }
    cpu_set_t saved_{};
    std::string before_;
};

TEST_F(RasterThreads, FewCoresGetTwiceAsManyThreadsUnlessTheUserChose) {
    ASSERT_TRUE(UseCores(1));
    EXPECT_EQ(app::window::ChooseRasterThreads(), 2);
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "2");

    setenv("LP_NUM_THREADS", "3", 1);
    // The 0 means that nothing was chosen, and the user's 3 stays.
    EXPECT_EQ(app::window::ChooseRasterThreads(), 0);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
}

TEST_F(RasterThreads, ManyCoresAreLeftToTheDriver) {
    if (!UseCores(5)) GTEST_SKIP() << "fewer than five cores here";
    EXPECT_EQ(app::window::ChooseRasterThreads(), 0);
    EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr);
}

}  // namespace
