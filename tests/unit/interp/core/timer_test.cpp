// The timers' routines: counting starts, values outside the range, and the
// time across the wrap of the 32-bit millisecond clock.
#include "kernel/interp/core/timers.h"

#include <gtest/gtest.h>

#include "kernel/data/store/dsa_types.h"
#include "platform/clock.h"

namespace {

TEST(Timers, StartsStopsAndValues)
{
    timer_clear(-1);
    double secs = 0, starts = 0;
    timer_on(3);
    timer_on(3);   // already running: not counted again
    timer_off(3);
    timer_on(3);
    timer_off(3);
    timer_value(3, &secs, &starts);
    EXPECT_EQ(starts, 2);
    EXPECT_GE(secs, 0);
    for (int n : {0, 101, -1}) {
        timer_value(n, &secs, &starts);
        EXPECT_EQ(secs, missing_double(0)) << n;
        EXPECT_EQ(starts, missing_double(0)) << n;
    }
    timer_clear(3);
    timer_value(3, &secs, &starts);
    EXPECT_EQ(starts, 0);
    timer_off(4);   // never started: nothing happens
    timer_value(4, &secs, &starts);
    EXPECT_EQ(secs, 0);
}

// A timer started just before the clock wrapped to 0 adds the time since
// then, not a negative or enormous amount.
TEST(Timers, ElapsedTimeAcrossTheClockWrap)
{
    timer_clear(-1);
    const uint32_t now = plat_clock_ms();
    timer_on(1);
    timers.started_at[0] = (int32_t)(now - 1500u);   // as if started 1.5 s ago
    timer_off(1);
    double secs = 0, starts = 0;
    timer_value(1, &secs, &starts);
    EXPECT_GE(secs, 1.5);
    EXPECT_LT(secs, 100.0);
    // A start stamp just below the wrap, read now that the clock is small.
    timer_clear(1);
    timer_on(1);
    timers.started_at[0] = (int32_t)(0xFFFFFFFFu - 499u + now);   // 500 ms before now, across 2^32
    timer_off(1);
    timer_value(1, &secs, &starts);
    EXPECT_GE(secs, 0.5);
    EXPECT_LT(secs, 100.0);
}

}  // namespace
