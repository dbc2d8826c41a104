// This build has no pairwise hierarchical engine: a request for one answers
// as a command that is not built in does.
#include "kernel/estimation/cluster/cluster_hier.h"

#include "kernel/interp/core/interp_state.h"
#include "kernel/output/disp.h"

namespace {

int not_built()
{
    interp.output_level = 3;
    disp_kmcl_header();
    disp_text("command ");
    disp_kmcl("{bf}");
    disp_text(interp.command_word);
    disp_kmcl("{sf}");
    disp_text(" is unrecognized\n");
    return 199;
}

}  // namespace

int cluster_hier(int32_t, double, int32_t, const char *) { return not_built(); }
