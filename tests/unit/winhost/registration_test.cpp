// What the terminal host registers at start-up reaches the layers below it:
// the Results stream's pauses and the status bar, where the font layer's
// messages go, and the redraw Kavu asks for.
#include "kernel/winhost/registration.h"

#include <gtest/gtest.h>

#include "kernel/interp/core/area_registration.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/kavu/kavu_hooks.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "platform/fonts.h"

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

TEST(WinhostRegistration, FontMessagesGoToTheErrorOutput)
{
    winhost_register();
    EXPECT_EQ(font_hook.report, static_cast<void (*)(const std::string &)>(&err_print));
}

TEST(WinhostRegistration, KavuAsksForTheFullRedraw)
{
    winhost_register();
    const uint8_t flag = gui_full_refresh_flag;
    gui_full_refresh_flag = 0;
    kavu_full_refresh();
    EXPECT_EQ(gui_full_refresh_flag, 1);
    gui_full_refresh_flag = flag;
}
