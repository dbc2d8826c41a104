// What the terminal host registers at start-up reaches the layers below it.
#include <gtest/gtest.h>

#include "kernel/interp/core/area_registration.h"
#include "kernel/output/disp.h"
#include "kernel/output/kmcl_terminal.h"
#include "kernel/winhost/gui_status.h"
#include "kernel/winhost/kbd_ring.h"

TEST(WinhostRegistration, TheOutputLayerReachesTheHostThroughItsHooks)
{
    areas_register();
    // The Results stream pauses on the host's keyboard.
    EXPECT_EQ(terminal_hook.get_key, &kbd_get_char);
    // The display primitives' status texts go to the host's status bar.
    EXPECT_NE(status_bar.note, nullptr);
    EXPECT_EQ(status_bar.show, &gui_status_set_text);
    EXPECT_NE(status_bar.show_cwd, nullptr);
}
