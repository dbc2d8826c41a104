// The terminal host's registration sets the hooks of the layers below it
// that no other test goes through: where the font layer's messages go.
#include "kernel/winhost/registration.h"

#include <gtest/gtest.h>

#include "kernel/interp/core/err_msg.h"
#include "platform/fonts.h"

TEST(WinhostRegistration, FontMessagesGoToTheErrorOutput)
{
    winhost_register();
    EXPECT_EQ(font_hook.report, static_cast<void (*)(const std::string &)>(&err_print));
}
