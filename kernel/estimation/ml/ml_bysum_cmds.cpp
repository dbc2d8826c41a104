// mlmatbysum and _mlmatbysum; see ml_bysum_cmds.h.
#include "kernel/estimation/ml/ml_bysum_cmds.h"

#include <new>
#include <string>
#include <vector>

#include "kernel/data/dsa_store.h"
#include "kernel/data/dsa_types.h"
#include "kernel/estimation/ml/ml_bysums.h"
#include "kernel/estimation/ml/ml_env.h"
#include "kernel/estimation/ml/ml_store.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/opt_lookup.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/std_syntax.h"

namespace {

struct bysum_args {
    std::string sname, mname;
    int by = 0, a = 0, b = 0, c = 0;
    int eq1 = 1, eq2 = 1;
};

// One variable named in an option: 0 absent, else its number; an option
// naming no single variable is marked incorrectly specified.
int one_var_option(parse_ctx *tok, syntax_ctx *ctx, const char *name, int min)
{
    std::vector<int32_t> vars;
    const int n = opt_varlist_arg(tok, ctx, name, min, &vars, 0);
    if (n == 1) return vars[0];
    if (n > 1 && interp.opt_last_matched) ctx->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
    return 0;
}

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
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    a->by = one_var_option(tok, ctx, "by", 2);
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
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    a->by = one_var_option(tok, ctx, "by", 2);
    if (!a->by) {
        err_print("_mlmatbysum: option -by()- required\n");
        return 198;
    }
    a->a = one_var_option(tok, ctx, "a", 1);
    a->b = one_var_option(tok, ctx, "b", 1);
    a->c = one_var_option(tok, ctx, "c", 1);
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
    const std::string t1 = ml_eq_text(a.eq1), t2 = ml_eq_text(a.eq2);
    ml_bysum_spec s;
    s.ctx = ctx;
    if (int rc = ml_sample_var(&s.sample_var)) return rc;
    if (int rc = ml_weight_var(&s.wvar)) return rc;
    s.by_var = a.by;
    s.a_var = a.a;
    s.b_var = a.b;
    s.c_var = a.c;
    ctx->var_count = 0;
    const int64_t ms = ksettings.matsize;
    int hc1 = 0, hc2 = 0;
    if (a.eq1 == a.eq2) {
        if (int rc = ml_eq_vars(ctx, t1.c_str(), 0, s.sample_var, &hc1)) return rc;
        s.a = ml_column_count(ctx);
        if (s.a >= ms) return err_report(908);
    } else {
        if (int rc = ml_eq_vars(ctx, t1.c_str(), 1, s.sample_var, &hc1)) return rc;
        s.a = ml_column_count(ctx);
        if (s.a >= ms) return err_report(908);
        if (int rc = ml_eq_vars(ctx, t2.c_str(), 2, s.sample_var, &hc2)) return rc;
        s.c = ml_column_count(ctx) - s.a;
        if (s.c >= ms) return err_report(908);
        s.cons_c = s.c > 0 && ml_column_is_constant(ctx, s.a + s.c - 1);
    }
    s.cons_a = s.a > 0 && ml_column_is_constant(ctx, s.a - 1);
    std::vector<double> H;
    try {
        H.assign(static_cast<size_t>(ms * ms), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    bool missing = false;
    if (int rc = ml_bysum_run(s, H.data(), ms, &missing)) return rc;
    if (s.c == 0) return mlmatsum_store(ctx, s.a, hc1 != 0, H.data(), a.mname.c_str(), missing, a.sname.c_str());
    return mlmatsum_store_cross(ctx, s.a, hc1 != 0, s.c, hc2 != 0, H.data(), a.mname.c_str(), missing,
                                a.sname.c_str());
}

int run(bool options_form)
{
    syntax_ctx *ctx = &interp.syntax;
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
