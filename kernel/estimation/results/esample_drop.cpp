// Moving "(e)" behind the ordinary variables; see esample_drop.h.
#include "kernel/estimation/results/esample_drop.h"

#include "kernel/data/store/dsa_views.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/syntax_ctx.h"

int esample_var_drop()
{
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr)
        return 0;
    int v = varname_find_last_e();
    int K = (int)s->K;
    if (v <= 0)
        return K;
    // Views renumber only when the variable really moves: one that is
    // last already keeps its place, and views naming it keep it too.
    if (v != K) {
        dsa_move_var(v, K, syntax_global.varlist, syntax_global.var_count);
        dsa_views_drop_var(v);
    }
    return K - 1;
}
