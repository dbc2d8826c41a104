// Command words that old ado-files call: _gllamm_nom answers the Break
// flag; _xtarm, _xtmka and _xtmkz tell that xtabond is outdated.
#include "kernel/interp/commands.h"

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/text/disp.h"

int cmd_gllamm_nom(int arg)
{
    (void)arg;
    return interp.break_flag;
}

int cmd_xtabond_outdated(int arg)
{
    (void)arg;
    interp.output_level = 3;
    disp_text("you are using an outdated version of xtabond\n");
    disp_text("    to update your ado-files, type -update ado- at the Korva prompt.\n");
    return 499;
}
