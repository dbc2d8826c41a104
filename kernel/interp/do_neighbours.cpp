// Neighbouring services of the do-file runner, as they answer while their
// subsystems are absent.
#include "kernel/interp/do_neighbours.h"

#include "kernel/interp/err_msg.h"

int log_translate(int kind)
{
    // The translators are not part of this build: the subcommand is a
    // command that cannot be found.
    (void)kind;
    return err_report(199);
}
