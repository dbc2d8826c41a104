// _ms_means, _ms_chainrule and _ms_dzb_dx: the sample means of the design
// columns a coefficient stripe names, the linear forms that carry a
// constant or a never-zero column (for the chain rule of derivatives), and
// the coefficients of the derivative of each linear form with respect to
// one covariate. Each rebuilds a factor-variable list from the stripe.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/commands.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe_cmds/ms_cmd_common.h"
#include "kernel/matrix/stripe_cmds/ms_cmds.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"
#include "kernel/interp/parse/tsop.h"

namespace {

constexpr const char *FVIGNORE_NAME = "<ms_means>";
constexpr int FVIGNORE_KIND = 11;
constexpr const char *DZB_NAME = "<ms_dzb_dx>";

struct list_release {
    syntax_ctx *ctx;
    ~list_release() { fvlist_reset_slot(ctx, 0); }
};

// A plain name with eclass: b, _b, V and VCE the estimation results, any
// other name an e() matrix; without it a global matrix.
struct named_stripe {
    ms_stripe *ms = nullptr;
    bool estimation = false;
    int matrix_class = MAT_CLASS_GLOBAL;
    std::string matrix_name;
};

void find_named(const std::string &word, bool eclass, named_stripe *out)
{
    if (eclass && (word == "b" || word == "_b" || word == "V" || word == "VCE")) {
        out->estimation = true;
        out->matrix_class = MAT_CLASS_EST;
        out->matrix_name = "_b";
        out->ms = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    } else {
        out->matrix_class = eclass ? MAT_CLASS_E : MAT_CLASS_GLOBAL;
        out->matrix_name = word;
        out->ms = ms_find_stripe(word.c_str(), eclass ? 29 : 11);
    }
}

int present(const named_stripe &ns)
{
    if (!ns.ms) return ns.estimation ? err_report(301) : ms_report_matrix_not_found();
    return ms_check_present(ns.ms);
}

void sample_settings(syntax_ctx *ctx, bool weights)
{
    ctx->varlist_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = SYNTAX_ALLOWED;
    ctx->in_setting = SYNTAX_ALLOWED;
    ctx->weight_setting = weights ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
}

// The matrix word, then the sample of the command (if, in and, for
// _ms_means, weights) with the options; the context's list released
// first.
int sample_command_start(parse_ctx *pc, syntax_ctx *ctx, bool weights, std::string *word)
{
    if (int rc = ms_matarg_word(pc, word, 129, true)) return rc;
    fvlist_reset_slot(ctx, 0);
    sample_settings(ctx, weights);
    return syntax_parse(pc, ctx);
}

// The fvignore() copy of a stripe, dropped when the holder goes.
struct fvignore_copy {
    ms_stripe *ms = nullptr;
    ~fvignore_copy()
    {
        if (ms) ms_drop(FVIGNORE_NAME, FVIGNORE_KIND, 0);
    }
};

bool is_cons_element(const ms_stripe *ms, int i)
{
    const ms_element *el = ms->heap[i].h_el;
    return el->term && el->term->type == MS_TT_simple && ms_term_name(el->term) == "_cons";
}

}  // namespace

int ms_equation_range(const ms_stripe *ms, const char *eqspec, int *first, int *end, int *eq)
{
    *first = 0;
    *end = ms->nel;
    *eq = 1;
    if (!ms_has_equations(ms)) return 0;
    parse_ctx local{};
    if (int rc = ms_find_eq(&local, ms, eqspec, 0, eq)) return rc;
    if (*eq < 0) return err_equation_not_found(eqspec);
    return ms_eq_range(ms, *eq, 0, first, end);
}

int cmd_ms_means(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    std::string word;
    list_release release{ctx};
    if (int rc = sample_command_start(pc, ctx, true, &word)) return rc;
    char eqspec[MS_EQ_MAX + 2] = "";
    opt_string_arg_raw(pc, ctx, "equation", 2, eqspec, sizeof eqspec);
    const bool eclass = opt_switch(pc, ctx, "eclass", 1, 0) == 1;
    const bool fill0 = opt_switch(pc, ctx, "fill0", 4, 0) == 1;
    const bool ignoreomit = opt_switch(pc, ctx, "ignoreomit", 10, 0) == 1;
    const bool allownotfound = opt_switch(pc, ctx, "allownotfound", 13, 0) == 1;
    const bool sumonly = opt_switch(pc, ctx, "sumonly", 7, 0) == 1;
    const int64_t fvignore = opt_long_arg(pc, ctx, "fvignore", 8, 0);
    if (fvignore < INT32_MIN || fvignore > INT32_MAX) return err_report(198);
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    named_stripe ns;
    find_named(word, eclass, &ns);
    if (int rc = present(ns)) return rc;
    ms_stripe *ms = ns.ms;
    fvignore_copy copy;
    if (fvignore >= 1) {
        ms_drop(FVIGNORE_NAME, FVIGNORE_KIND, 0);
        copy.ms = ms_create(FVIGNORE_NAME, FVIGNORE_KIND, ms->nel);
        if (!copy.ms) return err_report(950);
        if (int rc = ms_copy_fvignore(copy.ms, ms, static_cast<int>(fvignore))) return rc;
        ms = copy.ms;
    }
    int first = 0, end = 0, eq = 0;
    if (int rc = ms_equation_range(ms, eqspec[0] ? eqspec : "#1", &first, &end, &eq)) return rc;
    fvlist *fv = nullptr;
    bool has_ts = false;
    if (int rc = fvlist_from_stripe(ms, ms_run_of_element(ms, first), ms_run_of_element(ms, end), allownotfound, true,
                                    &fv, &has_ts))
        return rc;
    ctx->fvlist = fv;
    fv->ignore_omitted = ignoreomit ? 1 : 0;
    fv->sums_only = sumonly ? 1 : 0;
    if (fv->n_ivars == 0) return err_report(171);
    if (int rc = fvlist_means(ctx, fv, 0, 0)) return rc;
    if (fv->n_ivars != end - first) return err_report(198);
    // Everything the results need is read from the stripe before r() is
    // cleared: the stripe may be one of r().
    const int k = fill0 ? ms->nel : fv->n_ivars;
    std::vector<double> means;
    try {
        means.assign(static_cast<size_t>(k), 0.0);
    } catch (...) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    const int at = fill0 ? first : 0;
    for (int i = 0; i < fv->n_ivars; ++i)
        if (ignoreomit || !ms->heap[first + i].h_el->omit) means[static_cast<size_t>(at + i)] = fvcol_mean(fv, i);
    const double N = ctx->has_weight && ctx->weight_kind == WEIGHT_FW ? fv->sum_weights : static_cast<double>(fv->n_obs);
    ms_stripe_hold hold;
    if (int rc = hold.take(ms, ms_kind_of(ms))) return err_report(rc);
    const ms_stripe *src = hold.get();
    ret_clear();
    const int from = fill0 ? 0 : first, to = fill0 ? src->nel : end;
    if (int rc = ms_store_r_matrix("means", means.data(), 1, k, ms_one_name("", "r1"),
                                   [&](ms_stripe *cs) { return ms_copy_range(cs, src, from, to, 0); }))
        return err_report(rc);
    ret_set_scalar("N", N, RESULT_VISIBLE);
    return 0;
}

int cmd_ms_chainrule(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    std::string word;
    list_release release{ctx};
    if (int rc = sample_command_start(pc, ctx, false, &word)) return rc;
    const bool eclass = opt_switch(pc, ctx, "eclass", 1, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    named_stripe ns;
    find_named(word, eclass, &ns);
    if (int rc = present(ns)) return rc;
    ms_stripe_hold hold;
    if (int rc = hold.take(ns.ms, ms_kind_of(ns.ms))) return err_report(rc);
    const ms_stripe *ms = hold.get();
    ret_clear();
    // The linear forms: (first, end, free parameter).
    struct form {
        int first, end;
        bool freeparm;
    };
    std::vector<form> forms;
    if (!ms_has_equations(ms)) {
        forms.push_back({0, ms->nel, false});
    } else {
        for (int i = 0; i < ms->nel;) {
            if (ms->heap[i].h_el->freeparm) {
                forms.push_back({i, i + 1, true});
                ++i;
                continue;
            }
            int end = i;
            ms_eq_end(ms, i, &end);
            if (end <= i) end = i + 1;
            forms.push_back({i, end, false});
            i = end;
        }
    }
    const size_t nf = forms.size();
    std::vector<double> table;
    try {
        table.assign(nf * 3, 0.0);
    } catch (...) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t lo = ctx->has_in && ctx->first > 0 ? ctx->first : 1;
    const int64_t hi = ctx->has_in && ctx->last < N ? ctx->last : N;
    std::vector<uint8_t> in;
    try {
        in.assign(static_cast<size_t>(N > 0 ? N : 0) + 1, 0);
    } catch (...) {
        err_print("op. sys. refuses to provide memory\n");
        return 909;
    }
    for (int64_t o = lo; o <= hi; ++o) in[static_cast<size_t>(o)] = !ctx->has_if || expr_eval_obs(ctx, ctx->if_expr, o) != 0;
    bool cons_flag = true, any = false, all = true;
    for (size_t j = 0; j < nf; ++j) {
        const form &f = forms[j];
        double *row = &table[j * 3];
        row[0] = f.first + 1;
        row[1] = f.end;
        if (!f.freeparm && is_cons_element(ms, f.end - 1)) {
            row[2] = f.end;
        } else {
            cons_flag = false;
            fvlist *fv = nullptr;
            bool has_ts = false;
            if (int rc = fvlist_from_stripe(ms, ms_run_of_element(ms, f.first), ms_run_of_element(ms, f.end), false,
                                            true, &fv, &has_ts))
                return rc;
            ctx->fvlist = fv;
            if (fv->has_tsop)
                if (int rc = ts_load_tsset()) return rc;
            for (int c = 0; c < fv->n_ivars && row[2] == 0; ++c) {
                bool ok = true;
                double sum = 0;
                for (int64_t o = lo; o <= hi && ok; ++o) {
                    if (!in[static_cast<size_t>(o)]) continue;
                    const double v = fvlist_column_value(fv, c, o);
                    if (v == 0 || v >= MS_MISSING) ok = false;
                    sum += v;
                }
                if (ok && (sum < -1e-7 || sum > 1e-7)) row[2] = f.first + 1 + c;
            }
            fvlist_reset_slot(ctx, 0);
            ctx->fvlist = nullptr;
            if (interp.break_flag) return 1;
        }
        any = any || row[2] != 0;
        all = all && row[2] != 0;
    }
    ret_set_scalar("any", any ? 1 : 0, RESULT_VISIBLE);
    ret_set_scalar("all", all ? 1 : 0, RESULT_VISIBLE);
    ret_set_scalar("_cons", cons_flag ? 1 : 0, RESULT_VISIBLE);
    if (nf > 0)
        if (int rc = ms_store_r_matrix("chainrule", table.data(), static_cast<int>(nf), 3, ms_numbered("r"),
                                       ms_numbered("c")))
            return err_report(rc);
    return 0;
}

int cmd_ms_dzb_dx(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *ctx = &syntax_global;
    ctx->fv_setting = 3;
    ctx->tsops_setting = SYNTAX_ALLOWED;
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->if_setting = SYNTAX_NOT_ALLOWED;
    ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    ctx->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(pc, ctx)) return rc;
    if (ctx->var_count > 1) {
        err_print("too many variables specified\n");
        return 103;
    }
    char matarg[130] = "";
    opt_string_arg_raw(pc, ctx, "matrix", 3, matarg, sizeof matarg);
    const bool eclass = opt_switch(pc, ctx, "eclass", 1, 0) == 1;
    if (int rc = opt_report_leftover(pc, ctx)) return rc;
    if (!matarg[0]) {
        err_print("option matrix() required\n");
        return 198;
    }
    // The target: the variable's operator (without its period) and name.
    const int var = ctx->varlist[0];
    std::string target_op;
    if (ctx->var_refs && ctx->var_refs[0].op) target_op = ts_op_text(ctx->var_refs[0].op, false);
    const std::string target = dsa_sys.mirror.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT;
    named_stripe ns;
    find_named(matarg, eclass, &ns);
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = ns.matrix_class;
    matrix_handle h;
    const double *b = ns.ms ? mat_lookup(ns.matrix_name.c_str(), &h) : nullptr;
    matst.matrix_class = saved;
    if (!ns.ms || !b) return ms_report_matrix_not_found();
    if (int rc = ms_check_present(ns.ms)) return rc;
    ms_stripe_hold hold;
    if (int rc = hold.take(ns.ms, ms_kind_of(ns.ms))) return err_report(rc);
    const ms_stripe *ms = hold.get();
    const int k = ms->nel;
    std::vector<double> coef(static_cast<size_t>(k), 0.0);
    for (int i = 0; i < k && i < h.cols; ++i) coef[static_cast<size_t>(i)] = b[i];
    ms_desc_scope desc_scope;
    ms_eldesc *desc = desc_scope.p;
    if (!desc) return err_report(950);
    auto matches = [&](const ms_part &p) {
        return target == p.name && (target_op.empty() || target_op == p.op);
    };
    auto make_cons = [](ms_eldesc *s) {
        std::string eq = s->eq, prefix = s->eqprefix;
        const double value = s->eqvalue;
        ms_desc_clear(s);
        ms_text_copy(s->eq, eq.c_str(), MS_EQ_MAX);
        ms_text_copy(s->eqprefix, prefix.c_str(), MS_EQPREFIX_MAX);
        s->eqvalue = value;
        s->type = MS_TT_simple;
        s->nvars = 1;
        ms_part_reset(&s->vars[0]);
        ms_text_copy(s->vars[0].name, "_cons", MS_NAME_MAX);
    };
    // Each element's derivative element and value, built in a work stripe
    // before r() is cleared.
    std::vector<double> values(static_cast<size_t>(k), 0.0);
    ms_drop(DZB_NAME, FVIGNORE_KIND, 0);
    ms_stripe *work = ms_create(DZB_NAME, FVIGNORE_KIND, k);
    if (!work) return err_report(950);
    struct work_drop {
        ~work_drop() { ms_drop(DZB_NAME, FVIGNORE_KIND, 0); }
    } wd;
    ms_eldesc *e = desc;
    for (int i = 0; i < k; ++i) {
        if (int rc = ms_get_desc(ms, i, e)) return rc;
        const double bi = coef[static_cast<size_t>(i)];
        if (e->type == MS_TT_simple) {
            const bool hit = matches(e->vars[0]);
            make_cons(e);
            values[static_cast<size_t>(i)] = hit ? bi : 0;
        } else if (e->type == MS_TT_interaction) {
            int count = 0, last = -1;
            for (int v = 0; v < e->nvars; ++v)
                if (matches(e->vars[v])) {
                    ++count;
                    last = v;
                }
            if (count == 0) {
                make_cons(e);
            } else {
                for (int v = last + 1; v < e->nvars; ++v) e->vars[v - 1] = e->vars[v];
                --e->nvars;
                if (e->nfacs == 0 && e->nvars <= 1) {
                    if (e->nvars == 0) make_cons(e);
                    else e->type = MS_TT_simple;
                } else if (e->nfacs == 1 && e->nvars == 0) {
                    e->type = MS_TT_factor;
                }
                values[static_cast<size_t>(i)] = bi * count;
            }
        } else {
            make_cons(e);
        }
        if (int rc = ms_append_desc(work, e)) return err_report(rc == 1000 ? 950 : rc);
    }
    ret_clear();
    if (int rc = ms_store_r_matrix("b", values.data(), 1, k, ms_one_name("", "r1"),
                                   [&](ms_stripe *cs) { return ms_copy_range(cs, work, 0, k, 0); }))
        return err_report(rc);
    return 0;
}
