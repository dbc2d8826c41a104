// What the core registers for the floors below it: text that the quiet
// level holds back still counts towards the Break poll's pump, so a long
// loop of quiet output notices Break.
#include <gtest/gtest.h>

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

TEST(CoreRegistration, HeldBackTextCountsTowardsThePump)
{
    const uint8_t saved_output = interp.output_level, saved_quiet = interp.quiet_level;
    const int32_t saved_calls = winpoll.calls;
    interp.output_level = 0;
    interp.quiet_level = 5;  // every level held back
    winpoll.calls = 0;
    disp_text("held back");
    disp_kmcl("{txt}held back");
    EXPECT_EQ(winpoll.calls, 2);
    winpoll.calls = saved_calls;
    interp.output_level = saved_output;
    interp.quiet_level = saved_quiet;
}
