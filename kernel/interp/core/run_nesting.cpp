// The one bound of commands running commands.
#include "kernel/interp/core/run_nesting.h"

#include "kernel/interp/core/err_msg.h"
#include "platform/stack_room.h"

namespace {

int open_levels = 0;

}  // namespace

int run_nest_enter()
{
    // A level keeps twice the room that the readers and runners inside it
    // keep for themselves, so that the bound, not one of theirs, stops a
    // runaway recursion.
    if (open_levels >= RUN_NEST_MAX || plat_stack_room() < 2 * plat_stack_reserve())
        return err_report(1000);
    ++open_levels;
    return 0;
}

void run_nest_leave()
{
    if (open_levels > 0)
        --open_levels;
}

int run_nest_depth() { return open_levels; }
