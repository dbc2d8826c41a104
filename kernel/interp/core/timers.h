// The kernel's 100 stopwatch timers. The timer command and the Kavu timer
// built-ins reach them through the four routines below.
#pragma once
#include <cstdint>

constexpr int TIMER_COUNT = 100;

// Timer n is entry n - 1. Every routine first clears all timers while
// reset_pending is set, so the timers start cleared.
struct timer_table {
    double seconds[TIMER_COUNT] = {};    // accumulated running time
    uint32_t starts_lo[TIMER_COUNT] = {};  // how many times started, as two halves
    uint32_t starts_hi[TIMER_COUNT] = {};
    uint8_t running[TIMER_COUNT] = {};
    int32_t started_at[TIMER_COUNT] = {};  // millisecond clock at the last start
    uint8_t reset_pending = 1;
};
extern timer_table timers;

// n in 1..100 clears that timer; -1 clears all of them. Other n do nothing.
void timer_clear(int n);
// Starts timer n unless it runs already (a running timer is not counted again).
void timer_on(int n);
// Stops timer n and adds the time it ran; a stopped timer is left alone.
void timer_off(int n);
// Seconds and starts of timer n; both missing for n outside 1..100.
void timer_value(int n, double *seconds_out, double *starts_out);
