// Resetting the file associations: the tool gets its three arguments, is
// waited for, and a tool that does not end is given up at the limit (and
// ended) while the host's events keep being pumped; a missing tool is not
// waited for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/file_assoc.h"
#include "platform/process.h"
#include "tests/unit/data/test_dataset.h"

namespace {

int pumps = 0;
int count_pump(int)
{
    ++pumps;
    return 0;
}

class FileAssoc : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = test_temp_dir("korva_assoc_");
        ASSERT_FALSE(dir.empty());
        pumps = 0;
        app_link.pump = count_pump;
    }
    void TearDown() override
    {
        app_link.pump = nullptr;
        file_assoc_settings = file_assoc_settings_t();
        test_remove_dir(dir);
    }
    // A stub tool with that shell body, made executable.
    std::string tool(const std::string &body, bool executable = true)
    {
        const std::string path = dir + "/tool.sh";
        EXPECT_TRUE(test_write_file(path, "#!/bin/sh\n" + body + "\n"));
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }
    std::string read(const std::string &name)
    {
        std::ifstream in(dir + "/" + name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(FileAssoc, ToolGetsItsArgumentsAndIsWaitedFor)
{
    file_assoc_settings.tool = tool("sleep 0.2; printf '%s\\n' \"$#\" \"$@\" > \"" + dir + "/args\"");
    EXPECT_TRUE(file_assoc_reset());
    std::string self;
    ASSERT_EQ(plat_self_exe(self), 0);
    // Written before the reset returned: it waited for the tool.
    EXPECT_EQ(read("args"), "3\nRESET_FILE_ASSOC\n" + self + "\nKorva15\n");
    EXPECT_GT(pumps, 0);
}

TEST_F(FileAssoc, ToolsOutcomeIsNotExamined)
{
    file_assoc_settings.tool = tool("exit 3");
    EXPECT_TRUE(file_assoc_reset());
}

// The first pump waits until the stuck tool has written its process number,
// so that a loaded machine cannot end the tool before it has started.
std::string pid_path;
int pump_after_tool_started(int)
{
    if (pumps++ == 0) {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(pid_path);
            std::string line;
            if (std::getline(in, line) && !line.empty())
                break;
            usleep(10000);
        }
    }
    return 0;
}

TEST_F(FileAssoc, StuckToolIsGivenUpAtTheLimitWhilePumping)
{
    pid_path = dir + "/pid";
    app_link.pump = pump_after_tool_started;
    file_assoc_settings.tool = tool("echo $$ > \"" + pid_path + ".tmp\"; mv \"" + pid_path + ".tmp\" \"" + pid_path + "\"; exec sleep 30");
    file_assoc_settings.wait_limit_ms = 800;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file_assoc_reset());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The wait counts whole milliseconds of its own clock from a start a
    // little after this one's, so it may end a millisecond short by this one.
    EXPECT_GE(ms, 799);
    EXPECT_LT(ms, 15000);
    // Pumped all along, not once at the end.
    EXPECT_GE(pumps, 5);
    // The tool was ended: its process is gone.
    const std::string pid = read("pid");
    ASSERT_FALSE(pid.empty());
    struct stat st;
    EXPECT_NE(stat(("/proc/" + pid.substr(0, pid.find('\n'))).c_str(), &st), 0);
}

TEST_F(FileAssoc, MissingOrUnrunnableToolIsNotWaitedFor)
{
    file_assoc_settings.tool = dir + "/none";
    EXPECT_FALSE(file_assoc_reset());
    file_assoc_settings.tool = tool("exit 0", false);
    EXPECT_FALSE(file_assoc_reset());
    EXPECT_EQ(pumps, 0);
}

// window manage associate reports a failed reset in its own words and
// succeeds either way.
TEST_F(FileAssoc, AssociateReportsAFailedReset)
{
    ASSERT_NE(test_dataset_start(0), nullptr);
    std::string out;
    file_assoc_settings.tool = dir + "/none";
    EXPECT_EQ(test_run_line("window manage associate", &out), 0);
    EXPECT_EQ(out, "file associations failed to reset\n");
    file_assoc_settings.tool = tool("exit 0");
    EXPECT_EQ(test_run_line("window manage associate", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(test_run_line("window manage associate now", &out), 101);
    EXPECT_EQ(out, "now not allowed\n");
}

TEST_F(FileAssoc, ShippedToolLiesInTheUtilitiesFolder)
{
    const std::string path = file_assoc_tool_path();
    const std::string suffix = "/utilities/KorvaAdministrativeTools";
    ASSERT_GT(path.size(), suffix.size());
    EXPECT_EQ(path.substr(path.size() - suffix.size()), suffix);
}

}  // namespace
