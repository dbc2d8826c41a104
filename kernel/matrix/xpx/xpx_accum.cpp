// Cross-product accumulation: sample marking, the dispatcher, the
// observation checks, the "(obs=" line, the means table and the
// covariance and correlation matrix of the factor command; see xpx_accum.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xpx/xpx_accum.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/matrix/xaccum/xaccum.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;

void text_style()
{
    interp.output_level = 1;
    disp_set_style();
}

// "(obs=" N ")": N as an integer, or under importance weights by "%12.0g".
void print_obs_line(double N, bool iw)
{
    std::string n;
    if (iw) {
        n = text_trim(dfmt_number("%12.0g", N, 0));
    } else {
        char buf[32];
        const int64_t v = N > -0x1p63 && N < 0x1p63 ? static_cast<int64_t>(N) : INT64_MIN;
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        n = buf;
    }
    text_style();
    disp_text(("(obs=" + n + ")\n").c_str());
}

// The format of column j: "%9.0g", or the variable's format merged with it.
std::string column_format(const syntax_ctx *ctx, int j, bool use_formats)
{
    if (!use_formats) return "%9.0g";
    const char *f = syn_column_format(ctx, j);
    if (!f || !*f) return "%9.0g";
    char out[64];
    dfmt_merge_widths("%9.0g", f, out);
    return out;
}

// The table of means, standard deviations, minima and maxima; 0 or 1 when
// a line end reported Break.
int print_means_table(const syntax_ctx *ctx, const double *out, const float *mins, const float *maxs, int k,
                      bool deviations, bool use_formats)
{
    const int64_t ms = ksettings.matsize;
    text_style();
    if (disp_text("\n")) return 1;
    char head[64];
    std::snprintf(head, sizeof head, "%13s%13s%13s%13s", "Mean", "Std. Dev.", "Min", "Max");
    disp_text_mode("    Variable {c |}", 1);
    disp_text(head);
    if (disp_text("\n")) return 1;
    disp_text_mode("{hline 13}{c +}{hline 52}", 1);
    if (disp_text("\n")) return 1;
    const double N = out[0];
    for (int i = 1; i <= k; ++i) {
        if (matrix_hook.row_stub) matrix_hook.row_stub(ctx, nullptr, i - 1, -1);
        text_style();
        disp_text(" ");
        const double S = out[i], D = out[i * ms + i];
        const double mean = S / N;
        double var = D / (N - 1.0);
        if (!deviations) var -= mean * mean * (N / (N - 1.0));
        const double sd = var < 0.0 ? MISS : std::sqrt(var);
        const std::string f = column_format(ctx, i - 1, use_formats);
        interp.output_level = 0;
        disp_set_style();
        std::string row = "   ";
        row += dfmt_number(f.c_str(), mean, 0);
        row += "    ";
        row += dfmt_number(f.c_str(), sd, 0);
        row += "    ";
        row += dfmt_number(f.c_str(), static_cast<double>(mins[i]), 0);
        row += "    ";
        row += dfmt_number(f.c_str(), static_cast<double>(maxs[i]), 0);
        disp_text(row.c_str());
        if (disp_text("\n")) return 1;
    }
    text_style();
    if (disp_text("\n")) return 1;
    return 0;
}

bool uses_engine(const syntax_ctx *ctx, const xaccum_opts *opts)
{
    return !opts->oldbuildraw && (opts->absorb_var != 0 || xpx_list_has_operators(ctx));
}

}  // namespace

void print_sum_of_wgt(double total)
{
    text_style();
    const std::string n = text_trim(dfmt_number("%18.0gc", total, 0));
    disp_text(("(sum of wgt is " + n + ")\n").c_str());
}

int xpx_accum(syntax_ctx *ctx, xaccum_opts *opts, double *out)
{
    const size_t bytes = ksettings.matsize > 0 ? static_cast<size_t>(ksettings.matsize) * sizeof(float) : 1;
    float *mins = static_cast<float *>(mem_alloc(bytes));
    float *maxs = static_cast<float *>(mem_alloc(bytes));
    int rc;
    if (!mins || !maxs) rc = err_report(909);
    else rc = xpx_accum_run(ctx, opts, out, mins, maxs);
    mem_free(mins);
    mem_free(maxs);
    return rc;
}

int xpx_accum_run(syntax_ctx *ctx, xaccum_opts *opts, double *out, float *mins, float *maxs)
{
    out[0] = 0.0;
    const bool iw = ctx->has_weight && ctx->weight_kind == WEIGHT_IW;
    // Any weight total is accepted only for importance weights without
    // deviations.
    if (!(iw && !opts->deviations)) touse.touse_nocheck = 0;
    // The marker and the kernels (plain or the engine, which read plain
    // values) read operated columns from temporaries that hold their values,
    // so that an observation whose lag or lead is missing leaves the sample.
    if (ctx->tsop_count > 0 || (ctx->fvlist && ctx->fvlist->has_tsop))
        if (int rc = syn_fv_tsop_temps(ctx)) return rc;
    const int var_s = opts->absorb_var ? opts->absorb_var : opts->extra_var;
    if (int rc = touse_mark(ctx, opts->reuse_marker, 3, 0, var_s, 0)) return rc;
    if (int rc = syn_fv_expand(ctx, touse.touse_var, touse.touse_weight_var, opts->absorb_var != 0)) return rc;
    const int k = xpx_column_count(ctx);
    if (k > ksettings.matsize - opts->reserve_rows - 1) return err_report(908);
    opts->fv_getter = 1;
    if (int rc = xpx_accum_dispatch(ctx, opts, out, mins, maxs)) return rc;
    const double N = out[0];
    if (!touse.touse_nocheck && (iw ? N <= 0.0 : N <= 1.0)) {
        err_report(2000);
        return 2000;
    }
    if (!iw && (N < -0x1p63 || N > 0x1p63)) return err_report(1400);
    if ((opts->show_obs || opts->show_means) && interp.quiet_level < 3) print_obs_line(N, iw);
    if (interp_poll_break(winpoll.pollrate[0])) return 1;
    if (opts->show_means && !iw && !(ctx->virtual_columns && ctx->fvlist))
        if (print_means_table(ctx, out, mins, maxs, k, opts->deviations, opts->use_formats)) return 1;
    return interp.break_flag ? 1 : 0;
}

int xpx_accum_dispatch(syntax_ctx *ctx, xaccum_opts *opts, double *out, float *mins, float *maxs)
{
    // Callers that come here directly have not been through the size check
    // of xpx_accum_run; the kernels index up to k.
    const int k = xpx_column_count(ctx);
    if (k > ksettings.matsize - opts->reserve_rows - 1) return err_report(908);
    if (uses_engine(ctx, opts)) {
        opts->marker_var = touse.touse_outcome_var;
        if (ctx->has_weight) {
            opts->wgt_kind = ctx->weight_kind;
            opts->wgt_var = touse.touse_weight_var;
        }
        return syn_accum_xx(ctx, opts, out, mins, maxs);
    }
    xpx.getter = opts->fv_getter ? syn_value : syn_value_ts;
    const int fcm = opts->first_col_mode == 2 ? 2 : 1;
    if (par_processors() == 1)
        return xpx_serial(ctx, nullptr, out, mins, maxs, opts->show_means, fcm, opts->deviations, opts->quiet_sumw);
    return xpx_parallel(ctx, nullptr, out, mins, maxs, opts->show_means, fcm, opts->deviations, opts->quiet_sumw);
}

int xpx_corr_matrix(double *out, bool show_means, bool use_formats, bool centre, bool cov_only)
{
    syntax_ctx *ctx = &syntax_global;
    xaccum_opts opts{};
    opts.reuse_marker = 1;
    opts.show_obs = 1;
    opts.use_formats = use_formats;
    opts.show_means = show_means;
    opts.first_col_mode = 1;
    // The products are of deviations from the means: raw products of a
    // variable far from zero (a level of 1e7, say) lose its spread to
    // cancellation when the means are taken off afterwards.
    opts.deviations = 1;
    if (int rc = xpx_accum(ctx, &opts, out)) return rc;
    const int64_t ms = ksettings.matsize;
    const double N = out[0];
    const int k = ctx->var_count;
    // A column whose deviations are no more than the rounding of its mean
    // (1e-12 of its level) is constant in the sample: its variance is 0.
    for (int i = 1; i <= k; ++i) {
        const double m = out[i] / N, ss = out[i * ms + i];
        if (!(ss > 1e-24 * (ss + N * m * m)))
            for (int j = 1; j <= k; ++j) out[i * ms + j] = out[j * ms + i] = 0.0;
    }
    // Covariances with divisor N - 1, or without centring the second
    // moments about 0 scaled by N / (N - 1).
    for (int i = 1; i <= k; ++i) out[i] /= N;
    for (int i = 1; i <= k; ++i) {
        for (int j = 1; j <= i; ++j) {
            double c = out[i * ms + j];
            if (!centre) c += N * out[i] * out[j];
            c /= N - 1.0;
            out[i * ms + j] = c;
            out[j * ms + i] = c;
        }
    }
    if (!centre)
        for (int i = 1; i <= k; ++i) out[i] = 0.0;
    if (!cov_only) {
        for (int j = 1; j <= k; ++j) {
            const double v = out[j * ms + j];
            const double sd_j = v < 0.0 ? MISS : std::sqrt(v);
            out[j * ms + j] = sd_j;
            for (int m = 1; m < j; ++m) {
                const double d = out[m * ms + m] * sd_j;
                const double r = d == 0.0 ? MISS : out[j * ms + m] / d;
                out[j * ms + m] = r;
                out[m * ms + j] = r;
            }
        }
    }
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}
