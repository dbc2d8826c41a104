// summarize, detail; see summarize_detail.h.
#include "kernel/estimation/summary/summarize_detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/pctile.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/summary/summarize_cmd.h"
#include "kernel/interp/core/text_cursor.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/interp/core/parallel.h"

summ_detail_state summ_detail{sort_index_by_var};

namespace {

constexpr double MISS = 0x1p1023;
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int ERR_NOT_ALLOWED = 25;
constexpr int TITLE_WIDTH = 61;   // the report's width
constexpr int LABEL_LINE = 50;    // bytes of a title line

bool usable(double x) { return x < MISS; }
std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }
std::string num(const char *fmt, double x) { return dfmt_number(fmt, x, 0); }
int text(const std::string &t) { return disp_text_at(LEVEL_TEXT, t); }
int result(const std::string &t) { return disp_text_at(LEVEL_RESULT, t); }
bool quiet() { return interp.quiet_level >= 3; }

const char *var_name_of(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// A title line centred in the report's width (none when longer).
int centred(const std::string &line)
{
    return text(blanks((TITLE_WIDTH - static_cast<int>(line.size())) / 2) + line + "\n");
}

// The title of row i: the design column's or operated variable's name
// centred, then the label text in lines of at most 50 bytes, then the
// rule. 0 or 9710.
int detail_title(syntax_ctx *ctx, int i, int var)
{
    std::string label;
    char buf[VARLAB_BUF_SIZE];
    if (ctx->virtual_columns && ctx->fvlist) {
        workbuf_scope scratch(mac_capacity());
        if (!scratch.p) return 9710;
        std::string name;
        fvcol_name(ctx->fvlist->ivars[i], &name, mac_capacity(), true, true);
        text("\n");
        centred(name);
        const int v = fvlist_column_var(ctx->fvlist, i);
        if (v > 0) label = var_label_get(v, buf);
    } else if (ctx->var_refs[i].op && ts_op_is_active(ctx->var_refs[i].op)) {
        const int v = ctx->var_refs[i].var;
        text("\n");
        centred(std::string(ts_op_text(ctx->var_refs[i].op, true)) + var_name_of(v));
        label = var_label_get(v, buf);
    } else {
        text("\n");
        label = var_label_get(var, buf);
        if (label.empty()) label = var_name_of(var);
    }
    text_cursor c = text_cursor_new(label.c_str());
    while (text_cursor_next_word(&c, LABEL_LINE, 1) > 0) centred(std::string(c.start, static_cast<size_t>(c.length)));
    disp_kmcl_at(LEVEL_TEXT, "{hline 61}\n");
    return 0;
}

// label, b+4 blanks, the percentile, b+6 blanks and the extreme value.
void detail_pctile_line(const char *label, const char *vf, double p, const double *extreme, int b)
{
    text(std::string(label) + blanks(b + 4));
    std::string t = num(vf, p) + blanks(b + 6);
    if (extreme) t += num(vf, *extreme);
    result(t);
}

void detail_stat_label(int before, const char *label, int after)
{
    text(blanks(before) + label + blanks(after));
    interp.output_level = LEVEL_RESULT;
}

// The weight at an observation, or its refusal: 1 for a use, 0 for an
// observation left out, -402 or -401 after the message.
int weight_at(syntax_ctx *ctx, int64_t obs, double *w)
{
    *w = 1.0;
    if (!ctx->has_weight) return 1;
    *w = expr_eval_obs(ctx, ctx->exp_expr, obs);
    if (!usable(*w) || *w == 0) return 0;
    if (*w < 0 && ctx->weight_kind != WEIGHT_IW) return -err_report(402);
    if (ctx->weight_kind == WEIGHT_FW && std::floor(*w) != *w) return -err_report(401);
    return 1;
}

// One row's numbers: what the report prints and posts.
struct detail_numbers {
    int64_t n = 0;
    double N = 0, Wt = 0, sum = 0, mean = MISS;
    double Var = MISS, sd = MISS, skew = MISS, kurt = MISS;
    double small[4] = {MISS, MISS, MISS, MISS}, large[4] = {MISS, MISS, MISS, MISS};
    double p[9] = {1, 5, 10, 25, 50, 75, 90, 95, 99};
};

// Variance, standard deviation, skewness and kurtosis from the sums of the
// second pass.
void detail_moments(double SS, double S3, double S4, detail_numbers *d)
{
    const double N = d->N, Wt = d->Wt;
    if (N > 1) {
        const double m2 = SS / Wt, m3 = S3 / Wt, m4 = S4 / Wt;
        d->Var = N / (N - 1) * m2;
        d->sd = d->Var < 0 ? MISS : std::sqrt(d->Var);
        if (m2 > 0) {
            d->skew = m3 / std::sqrt(m2 * m2 * m2);
            d->kurt = m4 / (m2 * m2);
        }
    }
}

// A row without used observations: its three results and the note.
int detail_none(double N)
{
    result_clear_all();
    ret_set_scalar("N", N, RESULT_VISIBLE);
    legacy_result_set(1, N);
    ret_set_scalar("sum_w", 0, RESULT_VISIBLE);
    legacy_result_set(2, 0);
    ret_set_scalar("sum", 0, RESULT_VISIBLE);
    legacy_result_set(18, 0);
    text("no observations\n");
    return 0;
}

// The report's lines (unless quietly) and the results of a row with used
// observations. 0, or 1 when the output stream reports Break.
int detail_report(syntax_ctx *ctx, const char *vf, const detail_numbers &d)
{
    const double N = d.N, Wt = d.Wt, mean = d.mean, sd = d.sd;
    const double *p = d.p, *small = d.small, *large = d.large;
    if (!quiet()) {
        int b = 0;
        std::string f = vf;
        if (f.compare(0, 2, "%d") == 0) {
            const std::string t = num(f.c_str(), p[0]);
            if (t.size() <= 9) b = 9 - static_cast<int>(t.size());
            else f = "%d";
        }
        const char *v = f.c_str();
        const int k = fmt_kind(v);
        const char *sd_format = k >= FMT_KIND_TC_LEAP && k <= FMT_KIND_TB ? "%9.0g" : v;
        const char *moment_format = f.compare(0, 2, "%d") == 0 || f.compare(0, 2, "%t") == 0 ? "%9.0g" : v;
        const bool fw = ctx->has_weight && ctx->weight_kind == WEIGHT_FW;
        auto end = []() { return disp_text_at(LEVEL_TEXT, "\n"); };
        struct line {
            const char *label;
            double p;
            const double *extreme;
        };
        text("      Percentiles      Smallest\n");
        detail_pctile_line(" 1%", v, p[0], &small[0], b);
        if (end()) return 1;
        detail_pctile_line(" 5%", v, p[1], &small[1], b);
        if (end()) return 1;
        detail_pctile_line("10%", v, p[2], &small[2], b);
        text(blanks(7) + "Obs" + blanks(9));
        result(num("%11.0fc", N));
        if (end()) return 1;
        detail_pctile_line("25%", v, p[3], &small[3], b);
        text(blanks(7) + "Sum of Wgt." + blanks(1));
        result(num(fw ? "%11.0fc" : "%11.0gc", Wt));
        if (end()) return 1;
        if (end()) return 1;
        detail_pctile_line("50%", v, p[4], nullptr, b);
        detail_stat_label(16 - b, "Mean", b + 10);
        result(num(v, mean));
        if (end()) return 1;
        text(blanks(24) + "Largest" + blanks(7) + "Std. Dev." + blanks(5));
        result(num(sd_format, sd));
        if (end()) return 1;
        detail_pctile_line("75%", v, p[5], &large[3], b);
        if (end()) return 1;
        const line stats[3] = {{"90%", p[6], &large[2]}, {"95%", p[7], &large[1]}, {"99%", p[8], &large[0]}};
        const char *names[3] = {"Variance", "Skewness", "Kurtosis"};
        const double values[3] = {d.Var, d.skew, d.kurt};
        for (int j = 0; j < 3; ++j) {
            detail_pctile_line(stats[j].label, v, stats[j].p, stats[j].extreme, b);
            text(blanks(7) + names[j] + blanks(6));
            result(num(moment_format, values[j]));
            if (end()) return 1;
        }
    }

    result_clear_all();
    const struct {
        const char *name;
        int slot;
        double value;
    } posts[] = {{"N", 1, N},          {"sum_w", 2, Wt},     {"mean", 3, mean},   {"Var", 4, d.Var},
                 {"sd", 0, sd},        {"skewness", 14, d.skew}, {"kurtosis", 15, d.kurt}, {"sum", 18, d.sum},
                 {"min", 5, small[0]}, {"max", 6, large[0]}, {"p1", 16, p[0]},    {"p5", 7, p[1]},
                 {"p10", 8, p[2]},     {"p25", 9, p[3]},     {"p50", 10, p[4]},   {"p75", 11, p[5]},
                 {"p90", 12, p[6]},    {"p95", 13, p[7]},    {"p99", 17, p[8]}};
    for (const auto &r : posts) {
        ret_set_scalar(r.name, r.value, RESULT_VISIBLE);
        if (r.slot) legacy_result_set(r.slot, r.value);
    }
    return 0;
}

}  // namespace

int summarize_detail(syntax_ctx *ctx, int i, int var, bool format)
{
    dsa_store *s = dsa_sys.cur;
    const int index = varname_error_pending(ST_DOUBLE, true);
    if (index < 0) return -index;
    s = dsa_sys.cur;

    // First pass: the used observations, in order, into the index column.
    neumaier_sum W, S;
    int64_t count = 0;
    const int64_t N_obs = static_cast<int64_t>(dsa_sys.mirror.N);
    const int64_t first = ctx->first < 1 ? 1 : ctx->first;
    const int64_t last = ctx->last > N_obs ? N_obs : ctx->last;
    for (int64_t o = first; o <= last; ++o) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, o) == 0) continue;
        const double x = expr_cell_number(var, o);
        double w;
        const int use = weight_at(ctx, o, &w);
        if (use < 0) return -use;
        if (!use || !usable(x)) continue;
        W.add(w);
        S.add(w * x);
        ++count;
        dsa_put_double(s, index, static_cast<uint64_t>(count), static_cast<double>(o));
    }
    detail_numbers d;
    const int64_t n = d.n = count;
    d.N = static_cast<double>(count);
    d.Wt = ctx->has_weight ? W.value() : d.N;
    if (ctx->has_weight && ctx->weight_kind == WEIGHT_FW && usable(d.Wt)) d.N = std::floor(d.Wt + 0.5);
    d.sum = S.value();
    const double Wt = d.Wt;

    char vf[64];
    summarize_row_format(ctx, i, format, vf);
    if (!quiet())
        if (int rc = detail_title(ctx, i, var)) return rc;

    if (n == 0) return detail_none(d.N);

    // Second pass over the used observations: the central moments.
    const double mean = d.mean = S.value() / Wt;
    neumaier_sum SS;
    double S3 = 0, S4 = 0;
    for (int64_t k = 1; k <= n; ++k) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const int64_t o = dsa_get_double_as_int(s, index, static_cast<uint64_t>(k));
        double w;
        const int use = weight_at(ctx, o, &w);
        if (use < 0) return -use;
        const double dv = expr_cell_number(var, o) - mean;
        const double wdd = w * dv * dv;
        SS.add(wdd);
        S4 += dv * wdd * dv;
        S3 += wdd * dv;
    }
    detail_moments(SS.value(), S3, S4, &d);

    if (int rc = summ_detail.sort_index(ctx, var, index, 1, n)) return rc;
    auto at = [&](int64_t k) {
        if (k < 1 || k > n) return MISS;
        return expr_cell_number(var, dsa_get_double_as_int(s, index, static_cast<uint64_t>(k)));
    };
    for (int j = 0; j < 4; ++j) {
        d.small[j] = at(1 + j);
        d.large[j] = at(n - j);
    }
    if (int rc = pctile_kernel(ctx, var, index, n, 0, 100, Wt, 9, d.p)) return rc;
    return detail_report(ctx, vf, d);
}

int summarize_detail_all(syntax_ctx *ctx, bool format)
{
    if (ctx->has_weight && ctx->weight_kind == WEIGHT_IW) return err_msg_arg("iweights", ERR_NOT_ALLOWED, 101);
    const int rows = summarize_row_count(ctx);
    for (int i = 0; i < rows; ++i) {
        const uint32_t kept = dsa_sys.cur->K;
        int var = 0;
        int rc = summarize_row_source(ctx, i, &var);
        if (rc == 0) rc = summarize_detail(ctx, i, var, format);
        if (dsa_sys.cur->K > kept) dsa_drop_vars_after(dsa_sys.cur, kept, 1);
        if (rc) {
            result_clear_all();
            return rc;
        }
    }
    return interp.break_flag;
}
