// Running a program and reading what it writes: the exit status, both of
// its output streams in one text cut at the bytes kept, the variables
// dropped from its environment, a program that cannot be started, and a
// host that has its children reaped unasked (SA_NOCLDWAIT), whose setting
// comes back afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

struct run_case {
    const char *script;
    size_t keep;
    int status;
    const char *output;
};

TEST(RunOutput, StatusAndOutput)
{
    setenv("KORVA_RUN_OUTPUT_DROPPED", "gone", 1);
    setenv("KORVA_RUN_OUTPUT_KEPT", "here", 1);
    const run_case cases[] = {
        {"echo out; echo err >&2; exit 3", 100, 3, "out\nerr\n"},
        {"printf 0123456789", 4, 0, "0123"},
        {"echo \"${KORVA_RUN_OUTPUT_DROPPED:-none} $KORVA_RUN_OUTPUT_KEPT\"", 100, 0, "none here\n"},
        {"read x && echo read; echo end", 100, 0, "end\n"},
        {"kill -9 $$", 100, 128 + 9, ""},
    };
    for (const run_case &c : cases) {
        std::string out = "stale";
        EXPECT_EQ(plat_run_output({"/bin/sh", "-c", c.script}, {"KORVA_RUN_OUTPUT_DROPPED"}, &out, c.keep), c.status)
            << c.script;
        EXPECT_EQ(out, c.output) << c.script;
    }
    std::string out = "stale";
    EXPECT_EQ(plat_run_output({"/nonexistent/program"}, {}, &out, 100), -1);
    EXPECT_EQ(plat_run_output({}, {}, &out, 100), -1);
    EXPECT_EQ(out, "");
}

TEST(RunOutput, ChildrenReapedUnaskedStillGiveTheirStatus)
{
    struct sigaction nowait {}, saved {}, after {};
    nowait.sa_handler = SIG_DFL;
    nowait.sa_flags = SA_NOCLDWAIT;
    sigemptyset(&nowait.sa_mask);
    ASSERT_EQ(sigaction(SIGCHLD, &nowait, &saved), 0);
    std::string out;
    EXPECT_EQ(plat_run_output({"/bin/sh", "-c", "echo x; exit 5"}, {}, &out, 100), 5);
    EXPECT_EQ(out, "x\n");
    sigaction(SIGCHLD, nullptr, &after);
    EXPECT_TRUE(after.sa_flags & SA_NOCLDWAIT);
    sigaction(SIGCHLD, &saved, nullptr);
}

}  // namespace
