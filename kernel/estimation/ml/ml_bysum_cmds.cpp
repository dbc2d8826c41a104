// The panel sums of the ml evaluators:
//
//   mlmatbysum scalarname matrixname a b [c] [if], by(varname) [eq(#[,#])]
//   _mlmatbysum scalarname matrixname [if], by(varname) a(varname)
//       b(varname) [c(varname) eq(#[,#])]
//
// For every group of consecutive observations with equal by() values:
// d = sum of a*w (a missing a counting 0) and v = sum of b*x over the
// group's sample observations with complete values, and H += d*v*v'
// (lower triangle, one equation); with two equations v1 = sum of b*x1,
// v2 = sum of c*x2 and the block H += d*v1*v2'. Results are stored as
// mlmatsum stores them. mlmatbysum requires the data sorted by by().
#include "kernel/estimation/commands.h"

#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/ml/ml_bysums.h"
#include "kernel/estimation/ml/ml_env.h"
#include "kernel/estimation/ml/ml_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

struct bysum_args {
    std::string sname, mname;
    int by = 0, a = 0, b = 0, c = 0;
    int eq1 = 1, eq2 = 1;
};

bool is_string_var(int v)
{
    const storage_type t = dsa_sys.mirror.typ[v - 1];
    return storage_type_is_str(t) || t == ST_STRL;
}

int parse_mlmatbysum(syntax_ctx *ctx, bysum_args *a)
{
    parse_ctx *tok = &interp.parse;
    if (int rc = ml_name_token(tok, &a->sname)) return rc;
    if (int rc = ml_name_token(tok, &a->mname)) return rc;
    ml_syntax_elements(ctx, SYNTAX_REQUIRED, SYNTAX_NOT_ALLOWED);
    if (int rc = syntax_parse(tok, ctx)) return rc;
    a->by = opt_one_var(tok, ctx, "by", 2);
    if (!a->by) {
        err_print("mlmatbysum: option -by()- required\n");
        return 198;
    }
    if (is_string_var(a->by)) {
        err_print("mlmatbysum: string variable not allowed in -by()- option\n");
        return 109;
    }
    const int32_t *srt = dsa_sys.cur->srt;
    if (!srt || srt[0] != a->by) {
        err_print("mlmatbysum: data not sorted\n");
        return 5;
    }
    const int n = ctx->var_count;
    if (n < 2) return err_report(102);
    if (n > 3) return err_report(103);
    a->a = ctx->varlist[0];
    a->b = ctx->varlist[1];
    a->c = n == 3 ? ctx->varlist[2] : 0;
    ml_eq_pair_option(tok, ctx, "equations", &a->eq1, &a->eq2);
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    if (a->eq1 == a->eq2 && n == 3) {
        err_print("mlmatbysum: only two variables allowed when equation numbers are equal\n");
        return 103;
    }
    if (a->eq1 != a->eq2 && n == 2) {
        err_print("mlmatbysum: three variables required when equation numbers are not equal\n");
        return 102;
    }
    return 0;
}

int parse__mlmatbysum(syntax_ctx *ctx, bysum_args *a)
{
    parse_ctx *tok = &interp.parse;
    if (int rc = ml_name_token(tok, &a->sname)) return rc;
    if (int rc = ml_name_token(tok, &a->mname)) return rc;
    ml_syntax_elements(ctx, SYNTAX_NOT_ALLOWED, SYNTAX_NOT_ALLOWED);
    if (int rc = syntax_parse(tok, ctx)) return rc;
    a->by = opt_one_var(tok, ctx, "by", 2);
    if (!a->by) {
        err_print("_mlmatbysum: option -by()- required\n");
        return 198;
    }
    a->a = opt_one_var(tok, ctx, "a", 1);
    a->b = opt_one_var(tok, ctx, "b", 1);
    a->c = opt_one_var(tok, ctx, "c", 1);
    ml_eq_pair_option(tok, ctx, "equations", &a->eq1, &a->eq2);
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    if (a->eq1 == a->eq2 && a->c) {
        err_print("_mlmatbysum: option c() not allowed when equation numbers equal\n");
        return 198;
    }
    // Without the variables of the sum there is nothing to read.
    if (!a->a || !a->b || (a->eq1 != a->eq2 && !a->c)) return err_report(198);
    return 0;
}

int body(syntax_ctx *ctx, const bysum_args &a)
{
    if (int rc = ml_eq_check(a.eq1)) return rc;
    if (a.eq2 != a.eq1)
        if (int rc = ml_eq_check(a.eq2)) return rc;
    ml_bysum_spec s;
    s.ctx = ctx;
    if (int rc = ml_sample_var(&s.sample_var)) return rc;
    if (int rc = ml_weight_var(&s.wvar)) return rc;
    s.by_var = a.by;
    s.a_var = a.a;
    s.b_var = a.b;
    s.c_var = a.c;
    ml_eq_pair eqs;
    if (int rc = ml_eq_pair_vars(ctx, a.eq1, a.eq2, s.sample_var, &eqs)) return rc;
    s.a = eqs.a;
    s.c = eqs.c;
    s.cons_a = eqs.cons_a;
    s.cons_c = eqs.cons_c;
    const int64_t ms = ksettings.matsize;
    std::vector<double> H;
    try {
        H.assign(static_cast<size_t>(ms * ms), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    bool missing = false;
    if (int rc = ml_bysum_run(s, H.data(), ms, &missing)) return rc;
    if (s.c == 0) return mlmatsum_store(ctx, s.a, eqs.hc1 != 0, H.data(), a.mname.c_str(), missing, a.sname.c_str());
    return mlmatsum_store_cross(ctx, s.a, eqs.hc1 != 0, s.c, eqs.hc2 != 0, H.data(), a.mname.c_str(), missing,
                                a.sname.c_str());
}

int run(bool options_form)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    bysum_args a;
    int rc = options_form ? parse__mlmatbysum(ctx, &a) : parse_mlmatbysum(ctx, &a);
    if (rc == 0) rc = body(ctx, a);
    ml_columns_release(ctx);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

}  // namespace

int cmd_mlmatbysum(int) { return run(false); }

int cmd__mlmatbysum(int) { return run(true); }
