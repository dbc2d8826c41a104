// window manage: what each subcommand asks of the desktop program's windows
// (the op, text and numbers its hook receives), the main title kept, batch
// mode, and renaming a kept graph.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/winmanage_cmd.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// One call of the window_manage hook, copied so that it can be checked after the command has
// ended.
struct request {
    int op;
    // Keeps a null text apart from an empty one: "forward results" sends null, "forward log" sends
    // "".
    std::optional<std::string> text;
    // For a move, the first two numbers are the position and the last two the size; -1 marks a
    // number not given. For WM_MAIN_COMMAND the first number is the command, such as 300 for
    // "prefs combined".
    int32_t n[4];
};
// The hook is a plain function pointer without a context argument, so it shares its records with
// the tests through this variable.
std::vector<request> requests;

// Reads four numbers on every call, so the caller must pass an array of at least four, even where
// the op uses none of them. Returns 0, which the commands take as success.
int record(int op, const char *text, const int32_t *numbers)
{
    request r{op, text ? std::optional<std::string>(text) : std::nullopt, {numbers[0], numbers[1], numbers[2], numbers[3]}};
    requests.push_back(r);
    return 0;
}

class WindowManageRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the test's body, but TearDown still runs.
        ASSERT_NE(test_dataset_start(0), nullptr);
        app_link.window_manage = record;
        requests.clear();
    }
    // Puts back the process-wide state that the tests change. It also runs after an ASSERT has
    // ended a body early, so the tests need not reset batch mode, the title or the hook
    // themselves.
    void TearDown() override
    {
        app_link.window_manage = nullptr;
        ksettings.batch_mode = 0;
        winmanage_state.main_title.clear();
    }
};

TEST_F(WindowManageRequests, EachSubcommandAsksForItsWindow)
{
    const struct {
        // The words after "window manage". Several are shortened or alternative forms, such as
        // "posit", "viewe" and "help", and must reach the same op as the full word.
        const char *line;
        int op;
        const char *text;   // null: no text
        // "size results 800 600" fills only the last two and gives {-1, -1, 800, 600}; "posit
        // viewer 10 20 300 400" fills all four.
        int32_t n[4];
    } cases[] = {
        {"forward results", WM_FORWARD_RESULTS, nullptr, {-1, -1, -1, -1}},
        {"forward review", WM_FORWARD_REVIEW, nullptr, {-1, -1, -1, -1}},
        {"forward variable", WM_FORWARD_VARIABLES, nullptr, {-1, -1, -1, -1}},
        {"forward variables", WM_FORWARD_VARIABLES, nullptr, {-1, -1, -1, -1}},
        {"forward dialog", WM_FORWARD_DIALOG, nullptr, {-1, -1, -1, -1}},
        {"forward doeditor", WM_FORWARD_DOEDITOR, nullptr, {-1, -1, -1, -1}},
        {"forward viewer \"My page\"", WM_FORWARD_VIEWER, "My page", {-1, -1, -1, -1}},
        {"forward log", WM_FORWARD_VIEWER, "", {-1, -1, -1, -1}},
        {"forward help h1", WM_FORWARD_VIEWER, "h1", {-1, -1, -1, -1}},
        {"close review", WM_CLOSE_REVIEW, nullptr, {-1, -1, -1, -1}},
        {"close variables", WM_CLOSE_VARIABLES, nullptr, {-1, -1, -1, -1}},
        {"close doeditor", WM_CLOSE_DOEDITOR, nullptr, {-1, -1, -1, -1}},
        {"close viewer v2", WM_CLOSE_VIEWER, "v2", {-1, -1, -1, -1}},
        {"print view v3", WM_PRINT_VIEWER, "v3", {-1, -1, -1, -1}},
        {"minimize", WM_MINIMIZE, nullptr, {-1, -1, -1, -1}},
        {"restore", WM_RESTORE, nullptr, {-1, -1, -1, -1}},
        {"update variable", WM_UPDATE_VARIABLES, nullptr, {-1, -1, -1, -1}},
        {"prefs default", WM_MAIN_COMMAND, nullptr, {299, -1, -1, -1}},
        {"prefs widescreen", WM_MAIN_COMMAND, nullptr, {299, -1, -1, -1}},
        {"prefs combined", WM_MAIN_COMMAND, nullptr, {300, -1, -1, -1}},
        {"prefs maximized", WM_MAIN_COMMAND, nullptr, {301, -1, -1, -1}},
        {"prefs compact", WM_MAIN_COMMAND, nullptr, {302, -1, -1, -1}},
        {"prefs load mine", WM_PREFS_LOAD, "mine", {-1, -1, -1, -1}},
        {"prefs save \"my set\"", WM_PREFS_SAVE, "my set", {-1, -1, -1, -1}},
        // Position keeps the size, size the position.
        {"position results 10 20", WM_MOVE_RESULTS, nullptr, {10, 20, -1, -1}},
        {"posit viewer 10 20 300 400", WM_MOVE_VIEWER, nullptr, {10, 20, 300, 400}},
        {"position help 0 5", WM_MOVE_VIEWER, nullptr, {0, 5, -1, -1}},
        {"size results 800 600", WM_MOVE_RESULTS, nullptr, {-1, -1, 800, 600}},
        {"size viewe 640 480", WM_MOVE_VIEWER, nullptr, {-1, -1, 640, 480}},
    };
    for (const auto &c : cases) {
        // Without this the records of earlier lines would add up and the count of one below would
        // fail from the second line on.
        requests.clear();
        std::string out;
        EXPECT_EQ(test_run_line(std::string("window manage ") + c.line, &out), 0) << c.line << ": " << out;
        // An ASSERT, since the next step reads requests[0], which does not exist when the hook was
        // not called.
        ASSERT_EQ(requests.size(), 1u) << c.line;
        const request &r = requests[0];
        EXPECT_EQ(r.op, c.op) << c.line;
        if (c.text) {
            ASSERT_TRUE(r.text.has_value()) << c.line;
            EXPECT_EQ(*r.text, c.text) << c.line;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.n[k], c.n[k]) << c.line << " number " << k;
    }
}

// No line here may reach the hook, whether it is refused or, like "forward command", accepted with
// 0 and no message.
TEST_F(WindowManageRequests, RefusedLinesAskNothing)
{
    const struct {
        const char *line;
        // 198 means that something is missing, 101 that a word is not accepted. A position takes
        // two or four numbers: "1 2 3" gives 198, while in "1 2 3 4 5" the fifth is refused with
        // 101.
        int rc;
        // A 101 message names the word that was refused: "position graph -1 -1" stops at the first
        // "-1", "position graphs 1 2" already at "graphs".
        const char *message;
    } cases[] = {
        {"", 198, "invalid syntax\n"},
        {"forward command", 0, ""},
        {"forward", 198, "invalid syntax\n"},
        {"forward resultsx", 101, "resultsx not allowed\n"},
        {"close review now", 101, "now not allowed\n"},
        {"position graph -1 -1", 101, "-1 not allowed\n"},
        {"position results 10", 198, "invalid syntax\n"},
        {"position results 1 2 3", 198, "invalid syntax\n"},
        {"position results 1 2 3 4 5", 101, "5 not allowed\n"},
        {"position resul 1 +2", 101, "+2 not allowed\n"},
        {"position graphs 1 2", 101, "graphs not allowed\n"},
        {"size viewer 100", 198, "invalid syntax\n"},
        {"plotarea viewer 100 100", 101, "viewer not allowed\n"},
        {"print log", 101, "log not allowed\n"},
        {"print vie", 101, "vie not allowed\n"},
        {"prefs", 198, "invalid syntax\n"},
        {"maintitle", 198, "invalid syntax\n"},
        {"maintitle \"\"", 198, "invalid syntax\n"},
        {"minimize now", 101, "now not allowed\n"},
        {"forward viewer a b", 101, "b not allowed\n"},
    };
    for (const auto &c : cases) {
        requests.clear();
        std::string out;
        EXPECT_EQ(test_run_line(std::string("window manage ") + c.line, &out), c.rc) << c.line;
        // The whole output is compared, so an empty message also demands that the line print
        // nothing.
        EXPECT_EQ(out, c.message) << c.line;
        EXPECT_TRUE(requests.empty()) << c.line;
    }
}

// At version 600 "print log" prints a viewer by name; at the version the tests normally run with,
// the table above expects "log not allowed".
TEST_F(WindowManageRequests, PrintLogOnlyForOldPrograms)
{
    const int16_t saved = interp.version;
    interp.version = 600;
    EXPECT_EQ(test_run_line("window manage print log L1"), 0);
    // TearDown does not restore the version, so it goes back before the first ASSERT, which could
    // leave the test early.
    interp.version = saved;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].op, WM_PRINT_VIEWER);
    EXPECT_EQ(requests[0].text.value_or("?"), "L1");
}

TEST_F(WindowManageRequests, MainTitleIsKeptAndReset)
{
    EXPECT_EQ(test_run_line("window manage maintitle \"Survey 2024\""), 0);
    EXPECT_EQ(winmanage_state.main_title, "Survey 2024");
    EXPECT_EQ(test_run_line("window manage maintitle reset"), 0);
    EXPECT_EQ(winmanage_state.main_title, "");
    // One request for each of the two commands; the indexes 0 and 1 below rely on this count.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text.value_or("?"), "Survey 2024");
    // reset asks for the title the program started with: no text.
    EXPECT_EQ(requests[1].op, WM_MAINTITLE);
    EXPECT_FALSE(requests[1].text.has_value());
    // The longest quoted word there is: its 5,290 bytes are the title.
    const std::string title(5290, 't');
    // Runs after the count was checked, as it adds a third request. Comparing the whole title
    // shows any cut on the way through the parser.
    EXPECT_EQ(test_run_line("window manage maintitle \"" + title + "\""), 0);
    EXPECT_EQ(winmanage_state.main_title, title);
}

TEST_F(WindowManageRequests, BatchModeNotesAndDoesNothing)
{
    ksettings.batch_mode = 1;
    std::string out;
    // A bare "subwin" and one with a made-up word get the same note and 0, so batch mode is looked
    // at before the subcommand is judged.
    for (const char *line : {"window manage forward results", "subwin", "subwin frobnicate", "window manage maintitle x"}) {
        EXPECT_EQ(test_run_line(line, &out), 0) << line;
        EXPECT_EQ(out, "request ignored because of batch mode\n") << line;
    }
    // The records are not cleared between the lines, so this covers all four of them.
    EXPECT_TRUE(requests.empty());
    // The title is not even stored: "maintitle x" leaves it empty.
    EXPECT_EQ(winmanage_state.main_title, "");
}

TEST_F(WindowManageRequests, DocklabelPrintsItsNote)
{
    err_capture cap;
    // The note is the command's own output, returned with 0, and nothing is asked of the desktop
    // program.
    EXPECT_EQ(cmd_exec_builtin_string("window manage docklabel"), 0);
    EXPECT_EQ(cap.text(), "(-window manage docklabel- irrelevant in this version of Korva)\n");
    EXPECT_TRUE(requests.empty());
}

// Renaming a kept graph: the window's title follows; a name another graph
// has, or one that is no valid name, is refused and leaves both graphs
// alone; the window order does not change.
TEST(WindowManageGraphs, RenameKeepsNamesUnique)
{
    // This test does without the fixture and its hook: the graph subcommands are checked by their
    // effect on the device list.
    ASSERT_NE(test_dataset_start(0), nullptr);
    // The graphics setting outlives the test, so it is put back at the end.
    const auto saved = set_shared.graphics;
    set_shared.graphics = 1;
    gr_device *a = gr_device_new(GR_KIND_WINDOW);
    gr_device *b = gr_device_new(GR_KIND_WINDOW);
    ASSERT_TRUE(a && b);
    std::snprintf(a->name, sizeof a->name, "ga");
    std::snprintf(b->name, sizeof b->name, "gb");
    graph_window_show(a, true);
    // gb is shown last and so is the active graph. Renaming ga must not change that, which the
    // check of gr_active_device after the rename confirms.
    graph_window_show(b, true);
    EXPECT_EQ(test_run_line("window manage rename graph ga gc"), 0);
    EXPECT_STREQ(a->name, "gc");
    EXPECT_STREQ(a->scr_title, "gc");
    EXPECT_EQ(gr_active_device(1), b);
    std::string out;
    // A name in use gives 110, a malformed one 198. The names are compared again afterwards, since
    // a refused rename must not have written anything.
    EXPECT_EQ(test_run_line("window manage rename graph gc gb", &out), 110);
    EXPECT_EQ(out, "gb already defined\n");
    EXPECT_STREQ(a->name, "gc");
    EXPECT_STREQ(b->name, "gb");
    const std::string long_name(33, 'n');   // one character past a name's 32
    EXPECT_EQ(test_run_line("window manage rename graph gc " + long_name, &out), 198);
    EXPECT_EQ(out, long_name + " invalid name\n");
    // A name may not begin with a digit.
    EXPECT_EQ(test_run_line("window manage rename graph gc 1bad", &out), 198);
    EXPECT_EQ(out, "1bad invalid name\n");
    EXPECT_STREQ(a->name, "gc");
    // The same name again is no conflict.
    EXPECT_EQ(test_run_line("window manage rename graph gc gc"), 0);
    // An unknown old name is no error: the command returns 0 and prints nothing, unlike a bad new
    // name.
    EXPECT_EQ(test_run_line("window manage rename graph nosuch gz", &out), 0);
    EXPECT_EQ(out, "");
    // forward makes the named graph the active one; close then closes it.
    EXPECT_EQ(test_run_line("window manage forward graph gc"), 0);
    EXPECT_EQ(gr_active_device(1), a);
    // Without a name the active graph is closed, here gc, which was just brought forward; gb then
    // becomes active again.
    EXPECT_EQ(test_run_line("window manage close graph"), 0);
    // The closed graph is looked up by name, as the pointer a must not be followed once its device
    // is closed.
    EXPECT_EQ(gr_find_device("gc", 1), nullptr);
    EXPECT_EQ(gr_active_device(1), b);
    // gb is still open here; freeing all devices keeps it from showing up in later tests.
    gr_device_free_all();
    set_shared.graphics = saved;
}

}  // namespace
