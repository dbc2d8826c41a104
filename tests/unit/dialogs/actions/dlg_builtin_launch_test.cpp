// The built-in dialog commands: each sends its main-window command (or
// shows the value-label manager), takes no argument, and opens nothing in
// batch mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "tests/unit/data/test_dataset.h"

namespace {

// Types the built-in dialog commands as command lines and checks what reaches the host. The
// fixture swaps the host's hooks for lambdas that note main-window command numbers and value-label
// manager calls in one static record, and puts the saved hooks and batch setting back afterwards.
// Each test then looks at both the return code and the record, since a refused command must leave
// the record empty.
struct host_calls {
    std::vector<int> commands;
    int managers = 0;
};
host_calls &calls()
{
    static host_calls c;
    return c;
}

class BuiltinDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        store = test_dataset_start(0);
        ASSERT_NE(store, nullptr);
        calls() = host_calls{};
        // The whole hook table is saved before the first change, so a test may replace further
        // hooks, such as msgbox, without restoring them itself.
        saved_host = dlg_host;
        saved_batch = ksettings.batch_mode;
        ksettings.batch_mode = 0;
        dlg_host.main_window = [] { return (dlg_window)this_window(); };
        dlg_host.main_command = [](int c) { calls().commands.push_back(c); };
        dlg_host.value_label_manager = [] { ++calls().managers; };
    }
    void TearDown() override
    {
        dlg_host = saved_host;
        ksettings.batch_mode = saved_batch;
        dsa_destroy(store);
    }
    // The address of a static int serves as a window handle that is not null; nothing in the
    // fixture reads through it.
    static void *this_window()
    {
        static int w;
        return &w;
    }
    dsa_store *store = nullptr;
    dlg_host_hooks saved_host;
    int32_t saved_batch = 0;
};

TEST_F(BuiltinDialogs, EachOpensItsDialog)
{
    const struct {
        const char *word;
        int command;   // 0: the value-label manager
    } cases[] = {
        {"about_dlg", 146}, {"do_dlg", 143},   {"search_dlg", 121},     {"log_dlg", 79},
        {"save_dlg", 162},  {"use_dlg", 160},  {"labeldefine_dlg", 0},
    };
    for (const auto &c : cases) {
        // A fresh record per word lets the checks below demand exactly one launch, and none of the
        // other kind.
        calls() = host_calls{};
        EXPECT_EQ(test_run_line(c.word), 0) << c.word;
        if (c.command) {
            ASSERT_EQ(calls().commands.size(), 1u) << c.word;
            EXPECT_EQ(calls().commands[0], c.command) << c.word;
            EXPECT_EQ(calls().managers, 0) << c.word;
        } else {
            EXPECT_TRUE(calls().commands.empty()) << c.word;
            EXPECT_EQ(calls().managers, 1) << c.word;
        }
    }
}

// An argument, or even a lone comma, gives 198, and a shortened name gives 199. In batch mode
// "use_dlg x" gives 8002 and not 198, so the batch refusal takes precedence over the syntax error.
TEST_F(BuiltinDialogs, ArgumentsAbbreviationsAndBatchMode)
{
    std::string out;
    EXPECT_EQ(test_run_line("use_dlg x", &out), 198);
    EXPECT_EQ(out, "invalid syntax\n");
    EXPECT_EQ(test_run_line("about_dlg ,"), 198);
    EXPECT_EQ(test_run_line("use_dl"), 199) << "typed in full only";
    EXPECT_TRUE(calls().commands.empty());

    ksettings.batch_mode = 1;
    for (const char *line : {"about_dlg", "do_dlg", "labeldefine_dlg", "log_dlg", "save_dlg", "search_dlg",
                             "use_dlg", "use_dlg x"}) {
        err_capture cap;
        EXPECT_EQ(cmd_exec_builtin_string(line), 8002) << line;
        EXPECT_EQ(cap.text(), "request ignored because of batch mode\n") << line;
    }
    EXPECT_TRUE(calls().commands.empty());
    EXPECT_EQ(calls().managers, 0);
}

// Typed in the Command window, the line runs with the interpreter marked
// busy by the main loop (and by the command itself): the value-label
// manager still opens, with no busy box, and the marks are kept.
TEST_F(BuiltinDialogs, ValueLabelManagerOpensFromItsOwnCommand)
{
    // Static so that the lambda can count without a capture. The initializer runs only once, hence
    // the separate assignment.
    static int boxes = 0;
    boxes = 0;
    dlg_host.msgbox = [](int, dlg_window, const char *, const char *, const char *const *) {
        ++boxes;
        return 0;
    };
    // All four combinations of the two marks are tried, and each mark must read the same after the
    // command as before it.
    for (const int busy : {0, 1})
        for (const int main_busy : {0, 1}) {
            calls() = host_calls{};
            boxes = 0;
            interp.busy = (uint8_t)busy;
            interp.main_busy = (uint8_t)main_busy;
            EXPECT_EQ(test_run_line("labeldefine_dlg"), 0) << busy << main_busy;
            EXPECT_EQ(calls().managers, 1) << busy << main_busy;
            EXPECT_EQ(boxes, 0) << busy << main_busy;
            EXPECT_EQ(interp.busy, busy);
            EXPECT_EQ(interp.main_busy, main_busy);
        }
    // TearDown does not touch these marks, and interp outlives the test.
    interp.busy = interp.main_busy = 0;
}

// The other hooks stay installed, so the empty record is due to the missing main window alone. The
// commands still return 0.
TEST_F(BuiltinDialogs, NothingWithoutAMainWindow)
{
    dlg_host.main_window = nullptr;
    for (const char *word : {"about_dlg", "use_dlg", "labeldefine_dlg"})
        EXPECT_EQ(test_run_line(word), 0) << word;
    EXPECT_TRUE(calls().commands.empty());
    EXPECT_EQ(calls().managers, 0);
}

}  // namespace
