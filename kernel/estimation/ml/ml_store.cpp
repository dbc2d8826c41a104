// Storing the evaluator sums; see ml_store.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/ml/ml_store.h"

#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"

namespace {

// Turns the buffers filled by the evaluator sums into named global matrices. Each store drops the
// old matrix, marks element [1,1] in the caller's buffer if an observation was missing, stores the
// values and then attaches row and column names. The scalar is marked last, so it is set only once
// the matrix is complete. Failures in storing or naming go through failed(), which drops the
// half-built matrix and passes the code on.
constexpr double MISS = 0x1p1023;

// Stripe `which` of the global matrix name: context columns
// first..first+n-1, the last of them "_cons" when has_constant.
int column_stripe(syntax_ctx *ctx, const char *name, int which, int first, int n, bool has_constant)
{
    ms_stripe *ms = ms_create_for_matrix(name, MAT_CLASS_GLOBAL, which, n);
    if (!ms) return 950;
    // The constant is named separately from the context columns: first = 3, n = 3 with a constant
    // names columns 3 and 4, then "_cons".
    const int plain = n - (has_constant ? 1 : 0);
    return syn_stripe_names(ctx, ms, nullptr, first, first + plain, 0, has_constant ? 1 : 0);
}

int mark_missing(bool missing, const char *scalarname)
{
    // Without a missing value the scalar is left untouched, not reset.
    if (!missing) return 0;
    return scalar_define_num(scalarname, MISS);
}

// A failed store leaves neither the matrix nor a same-named scalar.
int failed(const char *name, int rc)
{
    if (rc) mat_drop_global(name);
    return rc;
}

}  // namespace

int mlvecsum_store(syntax_ctx *ctx, int k, bool has_constant, double *g, const char *name, bool missing,
                   const char *scalarname)
{
    mat_drop_global(name);
    // The mark has to be in the buffer before mat_store reads it, so the caller's g is changed.
    if (missing) g[0] = MISS;
    if (!mat_store(name, MAT_FULL, g, 1, 0, 0, 0, k - 1)) return failed(name, 950);
    ms_stripe *rs = ms_create_for_matrix(name, MAT_CLASS_GLOBAL, 0, 1);
    if (!rs) return failed(name, 950);
    if (int rc = ms_fill_numbered(rs, "r")) return failed(name, rc);
    if (interp.break_flag) return 1;
    if (int rc = column_stripe(ctx, name, 1, 0, k, has_constant)) return failed(name, rc);
    return mark_missing(missing, scalarname);
}

int mlmatsum_store(syntax_ctx *ctx, int k, bool has_constant, double *H, const char *name, bool missing,
                   const char *scalarname)
{
    mat_drop_global(name);
    if (missing) H[0] = MISS;
    // Rows in H lie matsize apart, however small k is.
    if (!mat_store(name, MAT_SYMMETRIC, H, ksettings.matsize, 0, k - 1, 0, k - 1)) return failed(name, 950);
    if (int rc = column_stripe(ctx, name, 0, 0, k, has_constant)) return failed(name, rc);
    if (int rc = column_stripe(ctx, name, 1, 0, k, has_constant)) return failed(name, rc);
    return mark_missing(missing, scalarname);
}

int mlmatsum_store_cross(syntax_ctx *ctx, int a, bool has_constant1, int c, bool has_constant2, double *H,
                         const char *name, bool missing, const char *scalarname)
{
    mat_drop_global(name);
    if (missing) H[0] = MISS;
    if (!mat_store(name, MAT_FULL, H, ksettings.matsize, 0, a - 1, 0, c - 1)) return failed(name, 950);
    if (int rc = column_stripe(ctx, name, 0, 0, a, has_constant1)) return failed(name, rc);
    // The second equation's columns follow the first's in the context: with a = 3 and c = 2 the
    // column names start at context column 3.
    if (int rc = column_stripe(ctx, name, 1, a, c, has_constant2)) return failed(name, rc);
    return mark_missing(missing, scalarname);
}
