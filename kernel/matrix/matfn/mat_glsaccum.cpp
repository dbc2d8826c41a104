// matrix glsaccum and matrix opaccum: sums over the pairs of observations
// of each group of a group variable (the data sorted by it, so that a group
// is one run of observations); see mat_accum.h.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_accum.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int GLSMAT_VAR_BYTES = 128;

parse_ctx *tok() { return &interp.parse; }

bool is_missing(double v) { return !(v < MISS); }

// The string bytes of var at obs (a str# up to its NUL, a strL whole).
std::string string_at(int var, int64_t obs)
{
    int64_t len = 0;
    bool binary = false;
    const char *p = dsa_str_cell_bytes(dsa_sys.cur, var, static_cast<uint64_t>(obs), &len, &binary);
    return std::string(p ? p : "", static_cast<size_t>(len > 0 ? len : 0));
}

// The row of W an observation uses: its row variable truncated toward zero;
// above the rows of W the last row, below 1, at or beyond 2^31 in size, or
// missing the first. 0-based.
int32_t w_index(int rowvar, int64_t obs, int32_t limit)
{
    const double v = dsa_cell_number(dsa_sys.cur->typ[rowvar - 1],
                                     dsa_cell_at(dsa_sys.cur, rowvar, static_cast<uint64_t>(obs)));
    if (is_missing(v) || !(v > -0x1p31 && v < 0x1p31)) return 0;
    const int64_t r = static_cast<int64_t>(std::trunc(v));
    if (r < 1) return 0;
    if (r > limit) return limit - 1;
    return static_cast<int32_t>(r - 1);
}

// The group variable: required, one variable, the first of the sort order.
int group_option(syntax_ctx *ctx, int *var)
{
    std::vector<int32_t> vars;
    const int n = opt_varlist_arg(tok(), ctx, "group", 2, &vars, 0);
    if (n == 0) return err_on_or_off("group");
    if (n > 1) return err_report(103);
    *var = vars[0];
    const int32_t *srt = dsa_sys.mirror.srt;
    if (!srt || srt[0] != *var) return err_report(5);
    return 0;
}

// The stored observations of the current group: regressors (k each), the
// index into W, and the multiplier of the observation (square-root weight
// or opvar value).
struct group_rows {
    int k = 0;
    std::vector<double> x;
    std::vector<int32_t> row;
    std::vector<double> mult;
    size_t n = 0;
    void reset() { n = 0; }
    double *push(int32_t r, double m)
    {
        if (x.size() < (n + 1) * static_cast<size_t>(k)) x.resize((n + 1) * static_cast<size_t>(k) * 2);
        if (row.size() < n + 1) {
            row.resize((n + 1) * 2);
            mult.resize((n + 1) * 2);
        }
        row[n] = r;
        mult[n] = m;
        return x.data() + n++ * static_cast<size_t>(k);
    }
    const double *at(size_t i) const { return x.data() + i * static_cast<size_t>(k); }
};

// Adds the pairs of observation j (the last stored) with every stored
// observation i of its group to the lower triangle of result (row stride
// matsize): (x_i[m] x_j[l] + x_j[m] x_i[l]) O for i before j, x_i[m] x_j[l]
// O for j itself. A pair whose multiplier is missing makes every entry it
// reaches missing (stored as "." at the end).
void add_pairs(double *result, const group_rows &g, const std::vector<double> *W, int32_t wcols, bool weighted)
{
    const int64_t ms = ksettings.matsize;
    const int k = g.k;
    const size_t j = g.n - 1;
    const double *xj = g.at(j);
    for (size_t i = 0; i <= j; ++i) {
        const double *xi = g.at(i);
        // glsaccum: W[row_j, row_i], times the square-root weights of i
        // and j; opaccum: e_i e_j.
        double O;
        bool O_missing = is_missing(g.mult[i]) || is_missing(g.mult[j]);
        if (W) {
            O = (*W)[static_cast<size_t>(g.row[j]) * static_cast<size_t>(wcols) + static_cast<size_t>(g.row[i])];
            O_missing = O_missing || is_missing(O);
            if (weighted) O = O * g.mult[i] * g.mult[j];
        } else {
            O = g.mult[i] * g.mult[j];
        }
        for (int l = 0; l < k; ++l) {
            double *dst = result + l * ms;
            if (i != j) {
                for (int m = 0; m <= l; ++m) {
                    const double p = xi[m] * xj[l] + xj[m] * xi[l];
                    if (O_missing) {
                        if (p != 0.0) dst[m] = INFINITY;
                    } else {
                        dst[m] += p * O;
                    }
                }
            } else {
                for (int m = 0; m <= l; ++m) {
                    const double p = xi[m] * xj[l];
                    if (O_missing) {
                        if (p != 0.0) dst[m] = INFINITY;
                    } else {
                        dst[m] += p * O;
                    }
                }
            }
        }
    }
}

// Stores the lower triangle as "<mat1>" with its stripes, after making
// every overflowed or missing sum ".".
int store_result(double *result, int k, bool cons)
{
    const int64_t ms = ksettings.matsize;
    for (int l = 0; l < k; ++l)
        for (int m = 0; m <= l; ++m) result[l * ms + m] = accum_clean(result[l * ms + m]);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store(MAT_SCRATCH1, MAT_SYMMETRIC, result, ms, 0, k - 1, 0, k - 1)) return 950;
    if (int rc = accum_stripe(MAT_SCRATCH1, 1, cons)) return rc;
    return accum_stripe(MAT_SCRATCH1, 0, cons);
}

// A glsmat() matrix: a global matrix that exists and is symmetric, copied
// out in full.
int glsmat_load(const std::string &name, std::vector<double> *W, int32_t *dim)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (!mat_lookup(name.c_str(), &h)) return mat_not_found(name.c_str());
    if (!mat_is_symmetric(name.c_str(), MAT_CLASS_GLOBAL)) return err_report(505);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    try {
        W->assign(static_cast<size_t>(h.rows) * static_cast<size_t>(h.cols), 0.0);
    } catch (...) {
        return err_report(909);
    }
    for (int32_t r = 0; r < h.rows; ++r)
        for (int32_t c = 0; c < h.cols; ++c) (*W)[static_cast<size_t>(r) * static_cast<size_t>(h.cols) + c] = mat_el(&h, r, c);
    *dim = h.cols;
    return 0;
}

struct pair_job {
    bool gls = false;
    int group = 0;
    int rowvar = 0;
    int opvar = 0;
    int wvar = 0;              // glsmat() variable, 0 for a matrix
    std::string wname;
    bool cons = true;
    int nvars = 0;
};

// The main pass of both: pairs within every group. With weights the
// weight variable's values become their square roots (analytic weights
// scaled to mean 1 first; a negative value's root is missing).
int pair_pass(syntax_ctx *ctx, const pair_job &job, double *result, double *x_cur, int64_t *count, double *S)
{
    const int64_t ms = ksettings.matsize;
    const int k = job.nvars + (job.cons ? 1 : 0);
    for (int l = 0; l < k; ++l)
        for (int m = 0; m <= l; ++m) result[l * ms + m] = 0.0;
    xpx_reader rd;
    rd.open(ctx, syn_value, job.nvars, 1);
    const bool weighted = job.gls && rd.weighted;
    const bool aw = weighted && ctx->weight_kind == WEIGHT_AW;
    double mean_w = 0.0;
    if (weighted) {
        double total = 0.0;
        int64_t n = 0;
        for (int64_t obs = ctx->first; obs <= ctx->last; ++obs) {
            const char *rec = rd.record(obs);
            if (!rd.in_sample(rec)) continue;
            total += rd.weight(rec);
            ++n;
        }
        *S = total;
        mean_w = n > 0 ? total / static_cast<double>(n) : 0.0;
    }
    std::vector<double> W;
    int32_t wdim = 0;
    if (job.gls && !job.wvar)
        if (int rc = glsmat_load(job.wname, &W, &wdim)) return rc;
    group_state gs;
    group_same(&gs, job.group, -1);
    group_rows g;
    g.k = k;
    int64_t n = 0;
    dsa_store *store = dsa_sys.cur;
    for (int64_t j = ctx->first; j <= ctx->last; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const char *rec = rd.record(j);
        if (!rd.in_sample(rec)) continue;
        ++n;
        double mult = 1.0;
        if (weighted) {
            double w = rd.weight(rec);
            if (aw) w /= mean_w;
            mult = w < 0.0 || is_missing(w) ? MISS : std::sqrt(w);
            dsa_put_double(store, rd.weight_var, static_cast<uint64_t>(j), mult);
        } else if (!job.gls) {
            mult = dsa_cell_number(store->typ[job.opvar - 1], dsa_cell_at(store, job.opvar, static_cast<uint64_t>(j)));
        }
        const bool same = group_same(&gs, job.group, j);
        if (!same || g.n == 0) {
            g.reset();
            if (job.gls && job.wvar) {
                const std::string name = string_at(job.wvar, j);
                if (int rc = glsmat_load(name, &W, &wdim)) return rc;
            }
        }
        const int32_t r = job.gls ? w_index(job.rowvar, j, wdim) : 0;
        double *xr = g.push(r, mult);
        rd.columns(rec, j, x_cur, 1, job.nvars + 1);
        for (int c = 0; c < job.nvars; ++c) xr[c] = x_cur[c + 1];
        if (job.cons) xr[k - 1] = 1.0;
        add_pairs(result, g, job.gls ? &W : nullptr, wdim, weighted);
    }
    *count = n;
    return 0;
}

}  // namespace

bool group_same(group_state *g, int var, int64_t obs)
{
    const storage_type t = dsa_sys.cur->typ[var - 1];
    if (obs < 0) {
        g->var = var;
        g->kind = t == ST_STRL ? 2 : storage_type_is_str(t) ? 1 : 0;
        g->text.clear();
        g->number = MISS;
        return false;
    }
    if (g->kind == 0) {
        const double v = dsa_cell_number(t, dsa_cell_at(dsa_sys.cur, var, static_cast<uint64_t>(obs)));
        if (v == g->number) return true;
        g->number = v;
        return false;
    }
    std::string v = string_at(var, obs);
    if (v == g->text) return true;
    g->text = std::move(v);
    return false;
}

// ---- matrix glsaccum ---------------------------------------------------------------------

namespace {

int gls_parse(syntax_ctx *ctx, std::string *target, pair_job *job)
{
    if (int rc = accum_prologue(target, false, true)) return rc;
    if (ksettings.matsize < ctx->var_count + 1) return err_report(908);
    if (int rc = syntax_tsop_to_temp(ctx)) return rc;
    job->gls = true;
    job->nvars = ctx->var_count;
    job->cons = opt_switch(tok(), ctx, "noconstant", 3, 0) != 1;
    if (int rc = group_option(ctx, &job->group)) return rc;
    char buf[260] = "";
    opt_string_arg(tok(), ctx, "glsmat", 2, buf, sizeof buf, 1);
    if (!buf[0]) return err_on_or_off("glsmat");
    result_clear_all();
    job->wname = buf;
    const int v = varname_find_exact(buf);
    if (v > 0) {
        const storage_type t = dsa_sys.cur->typ[v - 1];
        const bool short_str = storage_type_is_str(t) && static_cast<int>(t) <= GLSMAT_VAR_BYTES;
        if (t != ST_STRL && !short_str) return err_report(198);
        job->wvar = v;
    } else {
        if (int rc = mat_name_check(buf, true)) return rc;
        std::vector<double> W;
        int32_t dim = 0;
        if (int rc = glsmat_load(buf, &W, &dim)) return rc;
    }
    std::vector<int32_t> rows;
    const int n = opt_varlist_arg(tok(), ctx, "row", 1, &rows, 0);
    if (n == 0) return err_on_or_off("row");
    if (n > 1) return err_report(103);
    job->rowvar = rows[0];
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    if (!job->cons && job->nvars == 0) return err_report(198);
    return 0;
}

int gls_finish(syntax_ctx *ctx, const pair_job &job, double *result, double *x_cur)
{
    if (int rc = touse_mark(ctx, 0, 3, 0, job.group, 0)) return rc;
    // A strL naming the matrices must be short enough in every sample
    // observation.
    if (job.wvar && dsa_sys.cur->typ[job.wvar - 1] == ST_STRL) {
        xpx_reader rd;
        rd.open(ctx, syn_value, 0, 1);
        for (int64_t obs = ctx->first; obs <= ctx->last; ++obs)
            if (rd.in_sample(rd.record(obs)) && string_at(job.wvar, obs).size() > GLSMAT_VAR_BYTES)
                return err_report(198);
    }
    int64_t n = 0;
    double S = 0.0;
    if (int rc = pair_pass(ctx, job, result, x_cur, &n, &S)) return rc;
    const int k = job.nvars + (job.cons ? 1 : 0);
    if (int rc = store_result(result, k, job.cons)) return rc;
    double N = static_cast<double>(n);
    if (ctx->has_weight) {
        legacy_result_set(2, S);
        ret_set_scalar("sum_w", S, RESULT_VISIBLE);
        if (ctx->weight_kind != WEIGHT_AW) N = S;
    }
    legacy_result_set(1, N);
    ret_set_scalar("N", N, RESULT_VISIBLE);
    return 0;
}

}  // namespace

int glsaccum_run(double *result, double *x_cur, double *x_partner)
{
    (void)x_partner;
    syntax_ctx *ctx = &syntax_global;
    std::string target;
    pair_job job;
    if (int rc = gls_parse(ctx, &target, &job)) return rc;
    if (int rc = gls_finish(ctx, job, result, x_cur)) return rc;
    if (int rc = accum_publish(target, MAT_SCRATCH1)) return rc;
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

namespace {

// The three work areas of the pair commands: the result's lower triangle
// (matsize x matsize) and two vectors of matsize doubles.
template <typename F>
int with_work_areas(F run)
{
    const int64_t ms = ksettings.matsize > 0 ? ksettings.matsize : 1;
    double *result = static_cast<double *>(mem_alloc(static_cast<size_t>(ms * ms) * sizeof(double)));
    double *a = static_cast<double *>(mem_alloc(static_cast<size_t>(ms + 1) * sizeof(double)));
    double *b = static_cast<double *>(mem_alloc(static_cast<size_t>(ms + 1) * sizeof(double)));
    int rc = !result || !a || !b ? err_report(909) : run(result, a, b);
    mem_free(result);
    mem_free(a);
    mem_free(b);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}

}  // namespace

int mat_glsaccum_cmd() { return with_work_areas(glsaccum_run); }

// ---- matrix opaccum ---------------------------------------------------------------------

int opaccum_run(double *result, double *x_cur, double *x_partner)
{
    (void)x_partner;
    syntax_ctx *ctx = &syntax_global;
    std::string target;
    if (int rc = accum_prologue(&target, false, false)) return rc;
    if (ksettings.matsize < ctx->var_count + 1) return err_report(908);
    if (int rc = syntax_tsop_to_temp(ctx)) return rc;
    pair_job job;
    job.nvars = ctx->var_count;
    job.cons = opt_switch(tok(), ctx, "noconstant", 3, 0) != 1;
    if (int rc = group_option(ctx, &job.group)) return rc;
    std::vector<int32_t> op;
    const int n_op = opt_varlist_arg(tok(), ctx, "opvar", 2, &op, 0);
    if (n_op == 0) {
        err_print("option opvar() required\n");
        return 100;
    }
    if (n_op > 1) return err_report(103);
    job.opvar = op[0];
    if (int rc = opt_report_leftover(tok(), ctx)) return rc;
    if (!job.cons && job.nvars == 0) return err_report(198);
    if (int rc = touse_mark(ctx, 0, 3, job.opvar, job.group, 0)) return rc;
    result_clear_all();
    int64_t n = 0;
    double S = 0.0;
    if (int rc = pair_pass(ctx, job, result, x_cur, &n, &S)) return rc;
    if (int rc = store_result(result, job.nvars + (job.cons ? 1 : 0), job.cons)) return rc;
    legacy_result_set(1, static_cast<double>(n));
    ret_set_scalar("N", static_cast<double>(n), RESULT_VISIBLE);
    if (int rc = accum_publish(target, MAT_SCRATCH1)) return rc;
    return interp_poll_break(winpoll.pollrate[0]) ? 1 : 0;
}

int mat_opaccum_cmd()
{
    return with_work_areas([](double *r, double *a, double *b) {
        const int rc = opaccum_run(r, a, b);
        if (rc) result_clear_all();
        return rc;
    });
}
