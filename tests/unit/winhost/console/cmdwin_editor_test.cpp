// The command-window keys over a host's editing component (the desktop
// program's Command window): clearing, history recall and the saved line,
// function-key texts, submission, the first line's length, and the main
// window's delivery of menu keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/console/kbd_ring.h"

namespace {

// A stand-in editor: its text and the undo flag of each replacement.
struct fake_editor {
    std::string text;
    std::vector<int> keep_undo;
};
fake_editor ed;

std::string get_text() { return ed.text; }
void set_text(const char *t, int keep_undo)
{
    ed.text = t ? t : "";
    ed.keep_undo.push_back(keep_undo);
}
void insert(const char *t) { ed.text += t ? t : ""; }

struct EditorTest : ::testing::Test {
    void SetUp() override
    {
        ed = fake_editor{};
        ASSERT_EQ(kbd_ring_setup(256), 0);
        ASSERT_EQ(mac_capacity_ensure(), 0);
        command_window_editor.get_text = get_text;
        command_window_editor.set_text = set_text;
        command_window_editor.insert = insert;
        cmdwin.history_pos = 0;
        cmdwin.saved_line.clear();
        cmdwin.modifiers = 0;
        if (interp.line_cap == 0)
            interp.line_cap = 1024;
    }
    void TearDown() override
    {
        command_window_editor = command_window_editor_t{};
        kbd_ring_release();
    }
    std::string drain()
    {
        std::string out;
        while (kbd_ring_count() > 0)
            out.push_back((char)kbd_read_char());
        return out;
    }
};

TEST_F(EditorTest, EscapeEmptiesTheLine)
{
    ed.text = "regress y x";
    EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_ESCAPE), 0);
    EXPECT_EQ(ed.text, "");
    EXPECT_EQ(drain(), "");
}

TEST_F(EditorTest, HistoryKeepsTheTypedLine)
{
    // A fresh ring: the two commands are the whole history.
    ASSERT_EQ(history_setup(1024), 0);
    history_push("summarize");
    history_push("describe");
    ed.text = "half typ";
    cmdwin_keydown(CMDWIN_VK_PRIOR);
    EXPECT_EQ(ed.text, "describe");
    cmdwin_keydown(CMDWIN_VK_PRIOR);
    EXPECT_EQ(ed.text, "summarize");
    // Past the oldest command the oldest stays shown.
    cmdwin_keydown(CMDWIN_VK_PRIOR);
    EXPECT_EQ(ed.text, "summarize");
    cmdwin_keydown(CMDWIN_VK_PRIOR);
    EXPECT_EQ(ed.text, "summarize");
    cmdwin_keydown(CMDWIN_VK_NEXT);
    EXPECT_EQ(ed.text, "describe");
    // Back at the line being typed: put back without undo history.
    cmdwin_keydown(CMDWIN_VK_NEXT);
    EXPECT_EQ(ed.text, "half typ");
    ASSERT_FALSE(ed.keep_undo.empty());
    EXPECT_EQ(ed.keep_undo.back(), 0);
    EXPECT_EQ(ed.keep_undo.front(), 1);   // recalled lines keep it
    history_release();
}

TEST_F(EditorTest, FunctionKeyTextsInsertOrSubmit)
{
    struct row {
        const char *value;
        const char *editor;
        const char *ring;
    } rows[] = {
        {"describe ", "describe ", ""},        // inserted only
        {"list;", "", "list\r"},               // ";" submits
    };
    for (const row &r : rows) {
        ed.text.clear();
        drain();
        ASSERT_EQ(mac_store("F3", r.value), 0);
        EXPECT_EQ(cmdwin_keydown(CMDWIN_VK_F1 + 2), 0);
        EXPECT_EQ(ed.text, r.editor) << r.value;
        EXPECT_EQ(drain(), r.ring) << r.value;
    }
}

TEST_F(EditorTest, SubmitPushesTheTextAndEmpties)
{
    ed.text = "tabulate foreign";
    cmdwin_submit();
    EXPECT_EQ(drain(), "tabulate foreign\r");
    EXPECT_EQ(ed.text, "");
    cmdwin_put_text("use auto");
    EXPECT_EQ(ed.text, "use auto");
    EXPECT_EQ(drain(), "");
}

TEST_F(EditorTest, FirstLineLength)
{
    struct row {
        const char *text;
        int length;
    } rows[] = {{"", 0}, {"abc", 3}, {"ab\ncd", 2}, {"x\r\ny", 1}};
    for (const row &r : rows) {
        ed.text = r.text;
        EXPECT_EQ(cmdwin_first_line_length(), r.length) << r.text;
    }
    command_window_editor = command_window_editor_t{};
    EXPECT_EQ(cmdwin_first_line_length(), 0);   // no Command window
}

TEST_F(EditorTest, WithoutEditorTextIsQueued)
{
    command_window_editor = command_window_editor_t{};
    cmdwin_put_text("display 1");
    EXPECT_EQ(drain(), "display 1");
}

long sent_message = 0;
long deliver(unsigned message, uintptr_t wparam, intptr_t) { return sent_message = (long)message + (long)wparam; }

TEST(MainWindowSend, ReachesTheMainWindowOnlyWhenThere)
{
    EXPECT_EQ(win_send_uncaptured(0x104, 'F', 0), 0);
    win_main_send = deliver;
    EXPECT_EQ(win_send_uncaptured(0x104, 'F', 0), 0x104 + 'F');
    EXPECT_EQ(sent_message, 0x104 + 'F');
    win_main_send = nullptr;
}

}  // namespace
