// The terminal host's answers: message boxes print their texts and answer
// the default button; without a main window nothing is sent or shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/interp/core/host_services.h"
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

// Without a Command window or a host keyboard, the Command window's text and
// the dialog's queued bytes reach the kernel's keyboard hooks, the submit
// as a carriage return; the clipboard refuses; windows stay untouched.
TEST_F(DialogHost, TerminalCommandWindowAndKeyboardQueueThroughTheKernel)
{
    static std::string queued;
    queued.clear();
    const host_services saved_host = host;
    host.push_text = [](const char *t) { queued += t; };
    host.push_key = [](unsigned char c) { queued += (char)c; };
    dlg_cmdwin_put_text("regress y x");
    dlg_cmdwin_submit();
    dlg_kbd_push_char(0xFF);
    dlg_kbd_push_text("summarize");
    dlg_kbd_push_char(13);
    host = saved_host;
    EXPECT_EQ(queued, std::string("regress y x\r\xFFsummarize\r"));
    EXPECT_NE(dlg_clipboard_set_text("x"), 0);
    EXPECT_EQ(dlg_review_level(0), 0);
    EXPECT_EQ(dlg_review_level(1), 0);
    dlg_set_window_text((dlg_window)0x10, "t");
    dlg_close_window((dlg_window)0x10);
    dlg_data_editor_changed();
    dlg_data_editor_refresh();
}

// A set hook is used instead of the terminal answer.
TEST_F(DialogHost, HooksReplaceTheTerminalAnswers)
{
    static std::vector<std::string> calls;
    calls.clear();
    dlg_host.cmdwin_put_text = [](const char *t) { calls.push_back(std::string("put ") + t); };
    dlg_host.cmdwin_submit = [] { calls.push_back("submit"); };
    dlg_host.clipboard_set_text = [](const char *t) {
        calls.push_back(std::string("clip ") + t);
        return 0;
    };
    dlg_host.set_window_text = [](dlg_window, const char *t) { calls.push_back(std::string("text ") + t); };
    dlg_host.close_window = [](dlg_window) { calls.push_back("close"); };
    dlg_cmdwin_put_text("list");
    dlg_cmdwin_submit();
    EXPECT_EQ(dlg_clipboard_set_text("describe"), 0);
    dlg_set_window_text(nullptr, "ignored without a window");
    dlg_set_window_text((dlg_window)0x20, "mpg");
    dlg_close_window(nullptr);
    dlg_close_window((dlg_window)0x20);
    EXPECT_EQ(calls, (std::vector<std::string>{"put list", "submit", "clip describe", "text mpg", "close"}));
}
