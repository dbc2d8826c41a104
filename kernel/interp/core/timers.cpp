// The stopwatch timers.
#include "kernel/interp/core/timers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/missing_values.h"
#include "kernel/output/text/disp.h"
#include "platform/clock.h"

// Keeps start counts and accumulated running time for numbered stopwatches in this one shared
// table. Turning a timer on records the clock, and turning it off adds the difference to its
// seconds. Each public routine honours the pending reset before it touches a single timer.
timer_table timers;

namespace {

void reset_check()
{
    // No endless recursion: the -1 branch of timer_clear returns before it would call reset_check.
    if (timers.reset_pending) timer_clear(-1);
}

void clear_one(int i)
{
    timers.seconds[i] = 0;
    timers.starts_lo[i] = 0;
    timers.starts_hi[i] = 0;
    timers.running[i] = 0;
    timers.started_at[i] = 0;
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
uint64_t starts_of(int i) { return (uint64_t)timers.starts_hi[i] << 32 | timers.starts_lo[i]; }

}  // namespace

void timer_clear(int n)
{
    if (n == -1) {
        for (int i = 0; i < TIMER_COUNT; ++i) clear_one(i);
        timers.reset_pending = 0;
        return;
    }
    reset_check();
    if (n >= 1 && n <= TIMER_COUNT) clear_one(n - 1);
}

void timer_on(int n)
{
    reset_check();
    if (n < 1 || n > TIMER_COUNT || timers.running[n - 1]) return;
    const int i = n - 1;
    const uint64_t s = starts_of(i) + 1;
    timers.starts_lo[i] = (uint32_t)s;
    timers.starts_hi[i] = (uint32_t)(s >> 32);
    timers.running[i] = 1;
    timers.started_at[i] = (int32_t)plat_clock_ms();
}

void timer_off(int n)
{
    reset_check();
    if (n < 1 || n > TIMER_COUNT || !timers.running[n - 1]) return;
    const int i = n - 1;
    // The clock wraps after 2^32 milliseconds: the difference is taken
    // modulo 2^32, which stays right across the wrap.
    const uint32_t elapsed = (uint32_t)plat_clock_ms() - (uint32_t)timers.started_at[i];
    timers.running[i] = 0;
    timers.seconds[i] += elapsed / 1000.0;
}

void timer_value(int n, double *seconds_out, double *starts_out)
{
    // For a running timer the seconds cover completed runs only, while the starts already include
    // the current one.
    reset_check();
    if (n < 1 || n > TIMER_COUNT) {
        *seconds_out = missing_double(0);
        *starts_out = missing_double(0);
        return;
    }
    *seconds_out = timers.seconds[n - 1];
    *starts_out = (double)starts_of(n - 1);
}
