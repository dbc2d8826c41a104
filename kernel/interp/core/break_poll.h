// The Break poll: kernel loops call it so that Break is noticed while a
// command computes. Draining the host's queue means taking a Break request
// (Ctrl-C) from the console into the interpreter's Break words and running
// what the host hooked in (its timers, its idle processing); with no hook
// set the poll still takes the console's Break. The counters and timing
// rules are those of the window layer, so loops behave the same on every
// host.
#pragma once
#include <cstdint>

struct poll_state {
    int32_t calls = 0;              // calls of win_poll and win_pump_pending since the last pump
    uint32_t last_pump = 0;         // millisecond clock at the last pump
    int32_t pumps_now = 0;          // pumps since each routine last ran the idle processing
    int32_t pumps_poll = 0;
    int32_t pumps_counter = 0;
    uint32_t polltime = 10;         // minimum milliseconds between two pumps
    int32_t pollrate[2] = {100, 1000};  // call intervals kernel loops pass to win_poll
    int32_t window_dialog = 0;      // a programmed window dialog is on screen
    uint8_t suspended = 0;          // polling suspended (a command run for the interface)
    uint8_t pump_switch = 0;        // while set, win_pump_pending and win_pump_input do not pump
};

extern poll_state winpoll;

// What the host adds to a pump, set by the host at its start: taking a
// termination signal into the Break request, running the line editor's
// timers, the application's idle processing (non-zero while it has more to
// do) and running the host's pending window events (the timeout is 0: it
// does not wait). Each may be null.
struct poll_host_hooks {
    void (*take_signals)() = nullptr;
    void (*run_timers)() = nullptr;
    int (*idle)(int count) = nullptr;
    int (*pump_events)(int timeout_ms) = nullptr;
};

extern poll_host_hooks poll_host;

// Runs the host's idle processing until it has nothing more to do.
void poll_idle_processing();

// Polls as win_poll(interval) does and answers the Break flag: the test
// that kernel loops make after each poll.
int interp_poll_break(int32_t interval);

// Takes a Break request of the console (Ctrl-C) into the interpreter: the
// Break flag with breaks enabled, else the pending Break. 1 when one was taken.
int win_take_console_break();
// A line starts without a Break: the Break flag is cleared, and so is a
// request held back while breaks were off, unless breaks are still off
// (nobreak around a block or a program): then the request waits for them
// to come back on.
void break_clear_for_line();
// True once Break has been pressed, a Break request of the console taken
// into the interpreter first (kernel thread only): the stop test of reads
// and opens that wait on a pipe, a FIFO or a device.
bool win_break_now();

// Each returns an integer that callers ignore; callers test interp.break_flag.
int win_poll(int32_t interval);
// What n calls of win_poll(interval) do, in one call: a loop that handles
// its items in runs polls once per run, pumping at most once.
int win_poll_n(int32_t interval, int32_t n);
int win_poll_counter(int32_t *counter, int32_t interval);
int win_poll_now();
int win_pump_input();
int win_pump_pending(int32_t interval);
