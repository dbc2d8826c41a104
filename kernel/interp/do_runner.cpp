// Units of lines. The do-file runner with its levels, local macros and
// do-file reader is not part of this build: a unit cannot be started, which
// is reported as the failure to start it (the code of an unrecognized
// command, since the command that needed it cannot run).
#include "kernel/interp/do_runner.h"

#include "kernel/interp/err_msg.h"

int do_run(int mode, int class_member_flag)
{
    (void)mode;
    (void)class_member_flag;
    return err_report(199);
}
