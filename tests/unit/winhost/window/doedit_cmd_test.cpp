// doedit and projmanager hand the do-file editor the file's full name: the
// default extension added only to a name without one, "~" expanded, web
// addresses refused; projmanager opens an existing project with the
// current folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/winhost/window/doedit_windows.h"
#include "platform/paths.h"
#include "tests/unit/data/test_dataset.h"

namespace {

std::vector<std::string> opened;
std::vector<std::string> projects;

// A bare doedit passes a null path, stored as "(new)" because a std::string cannot be built from
// null.
void *open_doc(const char *path)
{
    opened.push_back(path ? path : "(new)");
    return nullptr;
}

// Joins both arguments with "|" so that one comparison checks the project and its folder together.
void *open_project(const char *project, const char *folder)
{
    projects.push_back(std::string(project) + "|" + folder);
    return nullptr;
}

class DoeditCmd : public ::testing::Test {
protected:
    std::string cwd;
    void SetUp() override
    {
        ASSERT_NE(test_dataset_start(0), nullptr);
        ASSERT_EQ(plat_getcwd(cwd), 0);
        doedit_windows.open = open_doc;
        doedit_windows.open_file = open_project;
        opened.clear();
        projects.clear();
    }
    // The hooks are global, so a default-built set replaces them before another test can reach
    // these recorders.
    void TearDown() override { doedit_windows = doedit_windows_hooks(); }
};

TEST_F(DoeditCmd, NamesReachTheEditor)
{
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    std::string h = home;
    // Drops a trailing slash so that the expected name has just one: "/home/u/" gives
    // "/home/u/prog.do".
    if (h.size() > 1 && h.back() == '/')
        h.pop_back();
    const struct {
        const char *line;
        std::string path;
    } cases[] = {
        {"doedit", "(new)"},
        {"doedit analysis", cwd + "/analysis.do"},
        {"doedit notes.txt", cwd + "/notes.txt"},
        {"doedit using analysis", cwd + "/analysis.do"},
        {"doedit \"two words\"", cwd + "/two words.do"},
        {"doedit /tmp/x.ado", "/tmp/x.ado"},
        {"doedit ~/prog", h + "/prog.do"},
    };
    for (const auto &c : cases) {
        opened.clear();
        std::string out;
        EXPECT_EQ(test_run_line(c.line, &out), 0) << c.line << ": " << out;
        // Must stop the test on failure, since the next line reads opened[0].
        ASSERT_EQ(opened.size(), 1u) << c.line;
        EXPECT_EQ(opened[0], c.path) << c.line;
    }
}

TEST_F(DoeditCmd, RefusedLinesOpenNothing)
{
    const struct {
        const char *line;
        int rc;
        const char *message;
    } cases[] = {
        {"doedit http://example.com/a.do", 632, "web filename not supported in this context\n"},
        {"doedit x-y.z://a", 632, ""},   // "." ends the scheme: no web address
        {"doedit x in 1", 101, "in range not allowed\n"},
        {"doedit x, replace", 101, "options not allowed\n"},
        {"projmanager", 100, "using required\n"},
        {"projmanager ftp://host/p", 632, "web filename not supported in this context\n"},
    };
    for (const auto &c : cases) {
        // The row that does open a file leaves an entry here, which would fail the next row's
        // check for an empty list.
        opened.clear();
        projects.clear();
        std::string out;
        const int rc = test_run_line(c.line, &out);
        // Code 632 with an empty message marks the row whose scheme is not valid; its 632 is not
        // the code expected, which is 0.
        if (c.rc == 632 && !*c.message) {
            // Not a web address: opened as a file.
            EXPECT_EQ(rc, 0) << c.line;
            EXPECT_EQ(opened.size(), 1u) << c.line;
            continue;
        }
        EXPECT_EQ(rc, c.rc) << c.line;
        EXPECT_EQ(out, c.message) << c.line;
        EXPECT_TRUE(opened.empty()) << c.line;
        EXPECT_TRUE(projects.empty()) << c.line;
    }
}

TEST_F(DoeditCmd, ExistingProjectOpensWithTheCurrentFolder)
{
    const std::string dir = test_temp_dir("korva_proj_");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(test_write_file(dir + "/mine.krpr", "<korvaproject/>\n"));
    // The name is typed without its extension, yet the hook must get "mine.krpr", and the folder
    // with a slash at its end.
    EXPECT_EQ(test_run_line("projmanager " + dir + "/mine"), 0);
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0], dir + "/mine.krpr|" + cwd + "/");
    test_remove_dir(dir);
}

}  // namespace
