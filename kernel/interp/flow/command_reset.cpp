#include "kernel/interp/flow/command_reset.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/varname.h"

void command_reset_language()
{
    interp.committed_vars = (int32_t)dsa_sys.mirror.K;
    syntax_ctx_reset(&syntax_global);
    // A refused creation of a "_delete" temporary (maxvar full, say) ends
    // with the command that met it.
    varname_error_pending(0, false);
}
