// The terminal host's registration sets the hooks of the layers below it
// that no other test goes through: where the font layer's messages go, and
// the redraw Kavu asks for.
#include "kernel/winhost/registration.h"

#include <gtest/gtest.h>

#include "kernel/interp/core/err_msg.h"
#include "kernel/kavu/kavu_hooks.h"
#include "kernel/winhost/app_link.h"
#include "platform/fonts.h"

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
