// Polling and pumping with the call counters, the poll interval and the
// idle processing every 51st pump.
#include "kernel/interp/core/break_poll.h"

#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/interp/core/interp_state.h"
#include "platform/clock.h"
#include "platform/console.h"

poll_state winpoll;
poll_host_hooks poll_host;

namespace {

bool on_worker_thread()
{
#ifdef _OPENMP
    return omp_in_parallel() && omp_get_thread_num() != 0;
#else
    return false;
#endif
}

void drain_queue()
{
    win_take_console_break();
    if (poll_host.run_timers)
        poll_host.run_timers();
    // A desktop host's windows stay responsive while a command computes.
    if (poll_host.pump_events)
        poll_host.pump_events(0);
}

// Steps 4 to 6 of the pollers: pump at most once per polltime, and run the
// idle processing on the 51st pump.
void pump_timed(int32_t *pump_counter)
{
    uint32_t now = plat_clock_ms();
    if (now - winpoll.last_pump < winpoll.polltime)
        return;
    winpoll.last_pump = now;
    drain_queue();
    if (++*pump_counter > 50) {
        *pump_counter = 0;
        poll_idle_processing();
    }
}

}  // namespace

void poll_idle_processing()
{
    if (!poll_host.idle)
        return;
    for (int count = 0; poll_host.idle(count); ++count) {
    }
}

int win_take_console_break()
{
    if (poll_host.take_signals)
        poll_host.take_signals();
    if (!console_take_break())
        return 0;
    if (interp.breaks_enabled)
        interp.break_flag = 1;
    else
        interp.pending_break = 1;
    return 1;
}

void break_clear_for_line()
{
    interp.break_flag = 0;
    if (interp.breaks_enabled)
        interp.pending_break = 0;
}

int win_poll(int32_t interval)
{
    if (on_worker_thread())
        return 0;
    if (++winpoll.calls < interval || winpoll.window_dialog)
        return 0;
    winpoll.calls = 0;
    pump_timed(&winpoll.pumps_poll);
    return 0;
}

int win_poll_n(int32_t interval, int32_t n)
{
    if (on_worker_thread() || n <= 0)
        return 0;
    winpoll.calls += n;
    if (winpoll.calls < interval || winpoll.window_dialog)
        return 0;
    winpoll.calls = 0;
    pump_timed(&winpoll.pumps_poll);
    return 0;
}

int win_poll_counter(int32_t *counter, int32_t interval)
{
    if (*counter < 0)
        *counter = 0;
    if (++*counter < interval || winpoll.window_dialog)
        return 0;
    *counter = 0;
    pump_timed(&winpoll.pumps_counter);
    return 0;
}

int interp_poll_break(int32_t interval)
{
    win_poll(interval);
    return interp.break_flag;
}

bool win_break_now()
{
    if (console_break_pending()) win_take_console_break();
    return interp.break_flag != 0;
}

int win_poll_now()
{
    if (on_worker_thread() || winpoll.window_dialog)
        return 0;
    winpoll.calls = 0;
    pump_timed(&winpoll.pumps_now);
    return 0;
}

int win_pump_input()
{
    if (winpoll.suspended || winpoll.pump_switch || on_worker_thread() || winpoll.window_dialog)
        return 0;
    // Input that has arrived is handled at once, without the time limit.
    if (console_break_pending()) {
        drain_queue();
        return 0;
    }
    return win_poll_now();
}

int win_pump_pending(int32_t interval)
{
    if (winpoll.suspended || winpoll.pump_switch || on_worker_thread())
        return 0;
    if (interval != 0 && ++winpoll.calls < interval)
        return 0;
    return win_pump_input();
}
