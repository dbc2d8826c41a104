/*
 * Checks that the interpreter's global state starts at quiet level 0.
 */
#include <gtest/gtest.h>
#include "kernel/interp/interp_state.h"

TEST(InterpState, StartsQuietLevelZero)
{
    EXPECT_EQ(interp.quiet_level, 0);
}
