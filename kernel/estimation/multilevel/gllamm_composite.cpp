// The composite step of _gllamm_fl: for component i = 1 .. comp, each
// observation whose rounded HG_ind value is i receives the sum over its
// cluster (a run of neighbouring observations equal on every cluster()
// variable) of mean x HG_co<i>, a term with a missing factor counting 0.
// The sums go to a "_delete" variable first, so every component reads the
// means the link step wrote; the copy into the mean variable honours the
// if condition. Serial.
#include <string>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/multilevel/gllamm.h"
#include "kernel/estimation/multilevel/gllamm_internal.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/data/store/varname.h"

namespace {

// A new double "_delete" variable without name checks: its number, or minus
// the creation's code.
int new_scratch()
{
    const uint8_t saved = interp.varname_internal;
    interp.varname_internal = 1;
    const int rc = varname_check_new("_delete", ST_DOUBLE);
    interp.varname_internal = saved;
    if (rc) return -rc;
    return static_cast<int>(dsa_sys.cur->K);
}

}  // namespace

int gllamm_composite(const gllamm_fl_args *a)
{
    const int ind = gllamm_global_missing("HG_ind");
    if (ind < 0) return -ind;
    const int scratch = new_scratch();
    if (scratch < 0) return -scratch;
    syntax_ctx *sc = &syntax_global;
    const int64_t first = sc->first, last = sc->last;
    if (last < first) return interp.break_flag;
    const gll_col mean = gll_column(a->mean), indc = gll_column(ind), out = gll_column(scratch);

    for (int32_t i = 1; i <= a->comp; ++i) {
        const int w = gllamm_macro_var_n("HG_co", i, -1, -1);
        if (w < 0) return -w;
        const gll_col wc = gll_column(w);
        auto prod = [&](int64_t o) {
            const char *rec = gll_rec(o);
            const double m = gll_get(rec, mean), x = gll_get(rec, wc);
            return gll_missing(m) || gll_missing(x) ? 0.0 : m * x;
        };
        auto store = [&](int64_t from, int64_t to, double acc) {
            for (int64_t q = from; q <= to; ++q) {
                char *rec = gll_rec(q);
                if (sf_round_to_int(gll_get(rec, indc)) == i) gll_put(rec, out, acc);
            }
        };
        int64_t start = first;
        double acc = prod(first);
        for (int64_t o = first + 1; o <= last; ++o) {
            win_poll(gll_poll_rate());
            if (gll_differs(a->cluster, a->cluster_n, o - 1, o)) {
                store(start, o - 1, acc);
                start = o;
                acc = prod(o);
            } else {
                acc += prod(o);
            }
        }
        store(start, last, acc);
    }
    for (int64_t o = first; o <= last; ++o) {
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, o) == 0) continue;
        char *rec = gll_rec(o);
        gll_put(rec, mean, gll_get(rec, out));
    }
    return interp.break_flag;
}
