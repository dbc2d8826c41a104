// What kernel commands ask of a factor-variable list beside their
// standard-syntax context: the levels over the command's sample, the
// context's operated temporaries handed to the list's records, and a
// dataset variable holding the values of one design column.
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/interp/core/break_poll.h"

// A negative result is a negated error code and any other value is the variable's number, which is
// how fvlist_column_source reads it.
int fv_delete_var_new(storage_type type) { return varname_error_pending(type, false); }

// The totals come first because the weight sum feeds each later pass. State 4 is set only once all
// passes succeed, so after an error n_obs and sum_weights may be new while the state is not raised
// here.
int syn_fv_levels(syntax_ctx *ctx, fvlist *fv, int touse, int wvar)
{
    double sumw = 0;
    int64_t n = 0;
    if (int rc = sample_totals(ctx, touse, wvar, &sumw, &n)) return rc;
    fv->n_obs = n;
    fv->sum_weights = sumw;
    if (fv->n_svars > 0) {
        std::vector<double> work;
        try {
            work.assign(2 * static_cast<size_t>(fv->n_svars), 0);
        } catch (...) {
            return err_report(950);
        }
        if (int rc = svar_means(ctx, fv, touse, wvar, sumw, fv->n_svars, work.data())) return rc;
    }
    if (int rc = fvlist_fvar_levels(ctx, fv, true, touse, wvar, sumw)) return rc;
    if (int rc = fvlist_iterm_cells(ctx, fv, touse, wvar, sumw)) return rc;
    fv->state = 4;
    return 0;
}

// Varlist entries are used up in order, plain variables first and then factors, and a record whose
// var is 0 or less takes none. With plain variables 3, 0, 7, one factor 5 and a varlist of 3, 12,
// 5, only the 7 changes, to 12. var_base is left alone.
int fvlist_vars_from_syn(syntax_ctx *ctx, fvlist *fv)
{
    if (int rc = syntax_tsop_to_temp(ctx)) return rc;
    int k = 0;
    auto take = [&](int32_t *var) {
        if (*var <= 0) return 0;
        if (k >= ctx->var_count) return err_report(103);
        *var = ctx->varlist[k++];
        return 0;
    };
    for (int i = 0; i < fv->n_svars; ++i)
        if (int rc = take(&fv->svars[i]->var)) return rc;
    for (int i = 0; i < fv->n_fvars; ++i)
        if (int rc = take(&fv->fvars[i]->var)) return rc;
    return 0;
}

namespace {

// Variable numbers start at 1 and typ at 0, so callers must rule out numbers of 0 or less first.
storage_type type_of(int var) { return dsa_sys.mirror.typ[var - 1]; }

}  // namespace

storage_type fvcol_storage_type(const fv_ivar *col)
{
    const fv_term *t = col->term;
    switch (t->kind) {
    case FVT_VAR: {
        const auto *s = static_cast<const fv_svar *>(t->record);
        if (s->var_base <= 0) return ST_DOUBLE;
        return ts_op_storage_type(type_of(s->var_base), s->has_tsop ? &s->tsop : nullptr);
    }
    case FVT_FACTOR: case FVT_LATENT: return ST_BYTE;
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        if (it->ncont == 0) return ST_BYTE;
        // A single continuous part lends the column its own operated type; two or more fall
        // through to double.
        if (it->ncont == 1) {
            const fv_svar *s = it->svar[0];
            if (s->var_base <= 0) return ST_DOUBLE;
            return ts_op_storage_type(type_of(s->var_base), s->has_tsop ? &s->tsop : nullptr);
        }
        return ST_DOUBLE;
    }
    default: return ST_DOUBLE;
    }
}

int fvlist_column_source(syntax_ctx *ctx, fvlist *fv, int j, int *var)
{
    const fv_ivar *col = fv->ivars[j];
    if (col->term->kind == FVT_VAR) {
        const auto *s = static_cast<const fv_svar *>(col->term->record);
        // Such a column already exists in the dataset, so *var can name an existing variable and
        // not a new one.
        if (!col->omitted && !s->has_tsop && s->var > 0) {
            *var = s->var;
            return 0;
        }
    }
    const storage_type type = fvcol_storage_type(col);
    const int v = fv_delete_var_new(type);
    if (v < 0) return -v;
    dsa_store *s = dsa_sys.cur;
    // The range is cut to observations 1 to N; rows outside it get no value here.
    const int64_t first = ctx->first < 1 ? 1 : ctx->first;
    const int64_t last = ctx->last > static_cast<int64_t>(dsa_sys.mirror.N) ? static_cast<int64_t>(dsa_sys.mirror.N)
                                                                            : ctx->last;
    constexpr int64_t B = 4096;
    std::vector<double> values(B);
    // Blocks keep the buffer small: rows 1 to 5000 go as 1 to 4096 and then 4097 to 5000. An empty
    // range writes nothing.
    for (int64_t lo = first; lo <= last; lo += B) {
        const int64_t hi = lo + B - 1 < last ? lo + B - 1 : last;
        fvlist_column_values(fv, j, lo, hi, values.data(), false);
        dsa_put_number_run(s, v, lo, type, values.data(), hi - lo + 1);
    }
    *var = v;
    return interp_poll_break(winpoll.pollrate[0]);
}
