// The window layer's command handler: dropped during start-up, hidden
// commands queued, Break, and programmable-menu entry texts.
#include "kernel/winhost/console/win_command.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/app_link.h"

namespace {

class WinCommand : public ::testing::Test {
protected:
    int32_t progress = ksettings.kernel_progress;
    void SetUp() override
    {
        ASSERT_EQ(kbd_ring_setup(256), 0);
        ksettings.kernel_progress = 20;
    }
    void TearDown() override
    {
        kbd_ring_release();
        ksettings.kernel_progress = progress;
        interp.break_flag = 0;
    }
    static std::string queued()
    {
        std::string s;
        while (kbd_ring_count() > 0)
            s += (char)kbd_read_char();
        return s;
    }
};

TEST_F(WinCommand, QueuedCommands)
{
    struct row {
        uint32_t command;
        const char *bytes;
    };
    const row rows[] = {
        {86, "\xff" "edit\r"},
        {87, "\xff" "browse\r"},
        {269, "\xff" "varmanage\r"},
        {33187, "\xff" "varmanage\r"},
        {103, "\xff" "cls\r"},
        {124, "update query\r"},
        {154, ""},
        {173, ""},
        {146, ""},          // the About box: no window on this host
        {5001, ""},         // a graph window by number
        {0x10000u | 86, "\xff" "edit\r"},   // an accelerator runs the same action
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(win_command(nullptr, r.command, 0), 0);
        EXPECT_EQ(queued(), r.bytes);
    }
}

namespace {
int menu_calls[3];
int menu_answer = 0;
int menu_hook(int mode)
{
    ++menu_calls[mode + 1];
    return menu_answer;
}
}  // namespace

// With a Data Editor host the Edit and Browse items go to it first; only
// when it has no window open is the command typed. The Window menu's entry
// always goes to the host.
TEST_F(WinCommand, DataEditorMenuItemsAskTheHost)
{
    app_link.data_editor_menu = menu_hook;
    const struct {
        uint32_t command;
        int answer;
        const char *bytes;
        int mode;
    } rows[] = {
        {86, 1, "", 1}, {87, 1, "", 0}, {86, 0, "\xff" "edit\r", 1}, {87, 0, "\xff" "browse\r", 0}, {263, 0, "", -1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.command);
        menu_calls[0] = menu_calls[1] = menu_calls[2] = 0;
        menu_answer = r.answer;
        EXPECT_EQ(win_command(nullptr, r.command, 0), 0);
        EXPECT_EQ(queued(), r.bytes);
        EXPECT_EQ(menu_calls[r.mode + 1], 1);
    }
    app_link.data_editor_menu = nullptr;
    EXPECT_EQ(win_command(nullptr, 263, 0), 0);
    EXPECT_EQ(queued(), "\xff" "edit\r");
}

TEST_F(WinCommand, DroppedBeforeStartupEnds)
{
    ksettings.kernel_progress = 18;
    win_command(nullptr, 86, 0);
    EXPECT_EQ(kbd_ring_count(), 0);
    ksettings.kernel_progress = 19;
    win_command(nullptr, 86, 0);
    EXPECT_GT(kbd_ring_count(), 0);
}

TEST_F(WinCommand, BreakFollowsTheBreakEnable)
{
    int32_t saved = interp.breaks_enabled;
    interp.breaks_enabled = 1;
    win_command(nullptr, 89, 0);
    EXPECT_EQ(interp.break_flag, 1);
    interp.breaks_enabled = 0;
    win_command(nullptr, 89, 0);
    EXPECT_EQ(interp.break_flag, 0);
    interp.breaks_enabled = saved;
}

TEST_F(WinCommand, MenuEntryTexts)
{
    struct row {
        const char *text;
        const char *bytes;
        int rc;
    };
    // A DB entry opens the dialog by name: without the definition file
    // along the ado-path the dialog layer answers 601.
    const row rows[] = {
        {"summarize", "\xff" "summarize\r", 0},
        {"XEQ something", "", 0},
        {"CHECK something", "", 0},
        {"DB nosuchdialog, __NAME(main)", "", 601},
        {"DB nosuchdialog, __NAME main", "", 0},
        {"DBX", "\xff" "DBX\r", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(win_menu_entry_run(0, r.text), r.rc);
        EXPECT_EQ(queued(), r.bytes);
    }
    // An entry that does not exist does nothing.
    win_command(nullptr, WIN_MENU_ENTRY_FIRST + 5, 0);
    EXPECT_EQ(kbd_ring_count(), 0);
}

}  // namespace
