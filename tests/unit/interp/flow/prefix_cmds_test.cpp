#include "kernel/interp/flow/prefix_cmds.h"

#include <gtest/gtest.h>

#include "kernel/interp/core/interp_state.h"

namespace {

// A Break requested while breaks are off is held and delivered when they
// are switched on again; switching to the current setting changes nothing.
TEST(BreakEnable, HoldsAndDeliversABreak)
{
    interp.breaks_enabled = 1;
    interp.breaks_held = 0;
    interp.break_flag = 0;
    interp.pending_break = 0;
    EXPECT_EQ(break_enable(1), 1);
    EXPECT_EQ(break_enable(0), 1);
    EXPECT_EQ(interp.breaks_enabled, 0);
    EXPECT_EQ(interp.breaks_held, 1);
    interp.break_flag = 1;  // a request arrives while off
    EXPECT_EQ(break_enable(0), 0);
    EXPECT_EQ(interp.break_flag, 1) << "no change when already off";
    break_enable(1);
    interp.break_flag = 0;
    break_enable(0);
    interp.pending_break = 1;  // the poller holds a request back
    EXPECT_EQ(break_enable(1), 0);
    EXPECT_EQ(interp.break_flag, 1) << "the held request is delivered";
    EXPECT_EQ(interp.pending_break, 0);
    EXPECT_EQ(interp.breaks_held, 0);
    interp.break_flag = 0;
}

TEST(GuiCommand, RefusedWhileBusy)
{
    interp.busy = 1;
    int rc = -7;
    EXPECT_FALSE(cmd_exec_for_gui("display 1", &rc, 0));
    EXPECT_EQ(rc, -7) << "nothing ran";
    interp.busy = 0;
    interp.gui_command = 1;
    EXPECT_FALSE(cmd_exec_for_gui("display 1", &rc, 0));
    interp.gui_command = 0;
}

}  // namespace
