// The terminal host's answers: message boxes print their texts and answer
// the default button; without a main window nothing is sent or shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Each test starts from the terminal host (no hook set) and leaves the
// hooks as it found them.
class DialogHost : public testing::Test {
protected:
    void SetUp() override
    {
        saved = dlg_host;
        dlg_host = dlg_host_hooks{};
    }
    void TearDown() override { dlg_host = saved; }
    dlg_host_hooks saved{};
};

struct printed {
    int answer;
    std::string text;
};

printed box(int icon, const char *text, const char *detail, const char *const *labels = nullptr)
{
    err_capture cap;
    const int answer = dlg_msgbox(icon, nullptr, text, detail, labels);
    return {answer, cap.text()};
}

TEST_F(DialogHost, TerminalMessageBoxesPrintAndAnswerTheDefault)
{
    const char *const yes_no[] = {"Yes", "No", nullptr};
    struct row {
        int icon;
        const char *text, *detail;
        const char *const *labels;
        const char *want;
    };
    const row rows[] = {
        {DLG_ICON_ERROR, "Main text.", "More about it.", nullptr, "Main text.\nMore about it.\n"},
        {DLG_ICON_INFO, "First line\nsecond line", nullptr, nullptr, "First line\nsecond line\n"},
        {DLG_ICON_QUESTION, "Go on?", nullptr, yes_no, "Go on?\n"},
        {DLG_ICON_WARNING, "", "Only a detail", nullptr, "Only a detail\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        const printed p = box(r.icon, r.text, r.detail, r.labels);
        EXPECT_EQ(p.answer, 0) << "the default button";
        EXPECT_EQ(p.text, r.want);
    }
}

// The error icon prints at the error level: a quiet level that hides
// ordinary text (2) still shows it.
TEST_F(DialogHost, ErrorIconPrintsAtTheErrorLevel)
{
    kmcl_capture cap;
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 2;
    kmcl_capture_begin(&cap);
    dlg_msgbox(DLG_ICON_ERROR, nullptr, "Bad", "Worse");
    dlg_msgbox(DLG_ICON_INFO, nullptr, "Plain", nullptr);
    const std::vector<std::string> lines = kmcl_capture_end(&cap);
    interp.quiet_level = quiet;
    EXPECT_EQ(lines, (std::vector<std::string>{"Bad", "Worse"}));
}

TEST_F(DialogHost, WithoutAMainWindowNothingIsSent)
{
    static int sent = 0;
    sent = 0;
    dlg_host.main_command = [](int) { ++sent; };
    dlg_main_command(DLG_MAIN_ABOUT);
    EXPECT_EQ(sent, 0);
    dlg_host.main_window = []() -> dlg_window { return (dlg_window)0x1; };
    dlg_main_command(DLG_MAIN_ABOUT);
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(dlg_window_alive((dlg_window)0x1)) << "no window is alive without the host's answer";
    EXPECT_EQ(dlg_graph_editor_debug_level(), 0);
}

}  // namespace
