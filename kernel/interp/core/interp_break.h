// The Break tests commands and kernel loops make: what a command returns
// once its work is done, and the poll a loop makes between items so that a
// Break pressed meanwhile is taken in.
#pragma once
#include <cstdint>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

// 1 once Break has been pressed, else 0: the return code of a command that
// ends without a fault of its own.
inline int interp_break_code() { return interp.break_flag ? 1 : 0; }

// The Break flag as it stands, non-zero once Break has been pressed. Callers
// that pass the flag on as their return code get its own value.
inline int interp_break_flag() { return interp.break_flag; }

// The Break flag after a poll of the window system that pumps once every
// interval calls: winpoll.pollrate[0] for a loop that polls once per item,
// pollrate[1] for the steps inside an item. Non-zero once Break has been
// pressed; the flag's own value, so callers may pass it on as their return
// code or test it as a truth value. The poll does nothing on a worker
// thread of a parallel region.
inline int interp_poll_break(int32_t interval)
{
    win_poll(interval);
    return interp_break_flag();
}

// The same at the kernel loops' usual interval, winpoll.pollrate[0].
inline int interp_poll_break() { return interp_poll_break(winpoll.pollrate[0]); }
