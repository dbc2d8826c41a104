// Neighbouring services of the do-file runner, as they answer while their
// subsystems are absent.
#include "kernel/interp/do_neighbours.h"

#include "kernel/interp/err_msg.h"

int32_t preserve_level()
{
    // preserve does not exist in this build, so no unit ever preserved.
    return 0;
}

int preserve_restore(int flag)
{
    (void)flag;
    return 0;
}

void trace_program_boundary(const char *name, const char *file, int depth, int end)
{
    // The trace's boundary lines come with the program subsystem's trace
    // settings (set tracedepth, the indent of nested programs), which this
    // build does not have; trace shows the program's lines only.
    (void)name;
    (void)file;
    (void)depth;
    (void)end;
}

int log_translate(int kind)
{
    // The translators are not part of this build: the subcommand is a
    // command that cannot be found.
    (void)kind;
    return err_report(199);
}
