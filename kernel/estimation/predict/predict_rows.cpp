// What every prediction engine shares: the column map from the
// coefficient stripe, the filling of one design row at an observation, the
// formulas of the statistics, the store into the new variable and the list
// of observations that pass `if`. Every routine here reads the dataset, the
// coefficient row and the variance buffer only; the _mt forms keep all
// per-observation values in the caller's row state, so worker threads can
// run them side by side.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/interp/parse/tsop.h"

namespace {

constexpr double MISS = 0x1p1023;   // the system missing value "."

inline bool is_missing(double x) { return !(x < MISS); }

// The value of plain variable v at obs, every missing code as a missing
// double.
inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// The address of record r: through the observation index when it covers
// r, else by the segment, remembered in rs for the records that follow.
inline const char *record(const dsa_store *s, uint64_t r, predict_row_state *rs)
{
    const dsa_fsa &f = s->fsa;
    if (f.on && r < f.n) return dsa_record(s, r);
    if (rs->seg_store != s || r < rs->seg_first || r >= rs->seg_end) {
        const uint64_t seg = r / s->n_per_S;
        rs->seg_store = s;
        rs->seg_first = seg * s->n_per_S;
        rs->seg_end = rs->seg_first + s->n_per_S;
        rs->seg_base = s->seg[seg];
    }
    return rs->seg_base + (r - rs->seg_first) * s->width;
}

// The dependent variable's value into rs when the statistic needs it;
// false when it is missing.
template <class Cell>
bool dep_value(const predict_ctx *ctx, int64_t obs, const Cell &at, predict_row_state *rs)
{
    if (!ctx->needs_dep) return true;
    if (ctx->depvar <= 0) return false;
    const double y = ctx->depop ? ts_op_value_mt(ctx->depop, ctx->depvar, obs) : at(ctx->depvar);
    if (is_missing(y)) return false;
    rs->dep_value = y;
    return true;
}

// Offset, design row and dependent value into rs; false at the first
// missing value (rs->skip then stays set).
template <bool FV>
bool fill_values(const predict_ctx *ctx, int64_t obs, const int32_t *map, predict_row_state *rs)
{
    // The observation's record is found once; plain cells are read at
    // their offsets in it.
    const dsa_store *s = dsa_sys.cur;
    const char *rec = record(s, static_cast<uint64_t>(obs), rs);
    rs->rec = rec;
    const storage_type *typ = s->typ;
    const auto *off = s->off;
    auto at = [typ, off, rec](int v) { return dsa_cell_number(typ[v - 1], rec + off[v - 1]); };
    if (ctx->offset_var > 0) {
        double o = at(ctx->offset_var);
        if (is_missing(o)) return false;
        if (ctx->offset_log) {
            if (!(o > 0)) return false;
            o = std::log(o);
        }
        rs->offset_value = o;
    }
    double *row = rs->row;
    const int n = ctx->design_columns;
    if (!FV && ctx->col_off) {
        // Every column a double at a fixed place in the record, or 1, or 0.
        const int32_t *co = ctx->col_off;
        const double *b = ctx->coef;
        double xb = 0;
        for (int i = 0; i < n; ++i) {
            const int32_t o = co[i];
            double x;
            if (o >= 0) std::memcpy(&x, rec + o, sizeof x);
            else x = o == PREDICT_COL_ONE ? 1.0 : 0.0;
            if (is_missing(x)) return false;
            row[i] = x;
            xb += x * b[i];
        }
        rs->xb_sum = xb;
        return dep_value(ctx, obs, at, rs);
    }
    ts_operator *const *ops = ctx->col_ops;
    const int constant_var = ctx->constant_var;
    const fvlist *fv = ctx->fv;
    for (int i = 0; i < n; ++i) {
        const int32_t m = map[i];
        double x;
        if (m < 0) {
            x = 0;
        } else if (m == 0) {
            x = constant_var > 0 ? at(constant_var) : 1.0;
        } else if (FV) {
            x = fvlist_column_value(fv, m - 1, obs);
        } else {
            const ts_operator *op = ops ? ops[i] : nullptr;
            x = op ? ts_op_value_mt(op, m, obs) : at(m);
        }
        if (is_missing(x)) return false;
        row[i] = x;
    }
    return dep_value(ctx, obs, at, rs);
}

// The probability of a positive outcome or the relative hazard of an index.
double probability(int32_t kind, double index)
{
    switch (kind) {
    case 3:
        return normal_cdf(index);
    case 4: {
        if (index >= 18) return 1.0;
        if (index < -709) return 0.0;
        const double e = std::exp(index);
        return e / (1 + e);
    }
    case 5:
        if (index > 709) return MISS;
        if (index < -709) return 0.0;
        return std::exp(index);
    default:
        return MISS;
    }
}

// The linear prediction of the row, or the rule's verdict (+-1e37) for an
// observation a perfect-prediction rule covers; MISS for a covered
// observation without `rules`.
double index_of(const predict_ctx *ctx, int64_t obs, const double *row, double offset, const double *xb_sum)
{
    for (int r = 0; r < ctx->rule_count; ++r) {
        const predict_rule &rule = ctx->rules[r];
        const double v = cell(rule.var, obs);
        if (!is_missing(v) && v == rule.value) continue;
        if (!ctx->use_rules) return MISS;
        bool positive;
        if (rule.kind == 1) positive = rule.outcome != 0;
        else if (rule.kind == 2) positive = v > rule.value;
        else positive = v < rule.value;
        return positive ? 1e37 : -1e37;
    }
    double xb = 0;
    if (xb_sum) {
        xb = *xb_sum;
    } else {
        const double *b = ctx->coef;
        for (int i = 0; i < ctx->columns; ++i) xb += row[i] * b[i];
    }
    if (ctx->offset_var > 0) xb += offset;
    return xb;
}

// The leverage of a regression whose variance was formed about the means
// c (its constant's row is -V_ss c and its corner 1/N + c'V_ss c): with
// u = x_s - x_c c it is u'V_ss u + x_c^2 / N, which does not cancel the
// terms of the means' squares that x V x' does for a covariate far from
// zero.
double leverage_centred(const predict_ctx *ctx, const double *x)
{
    const int n = ctx->columns - 1;
    const int64_t stride = ctx->stride;
    const double xc = x[n];
    const double *c = ctx->centre;
    double h = 0;
    for (int i = 0; i < n; ++i) {
        const double ui = x[i] - xc * c[i];
        const double *Vi = ctx->variance + static_cast<int64_t>(i) * stride;
        double s = ui * ui * Vi[i];
        const double twoui = 2 * ui;
        for (int j = i + 1; j < n; ++j) s += twoui * (x[j] - xc * c[j]) * Vi[j];
        h += s;
    }
    return h + xc * xc * ctx->inv_n;
}

// The design row in the fit's centred coordinates: u = P x, each entry
// the sum of P's high parts, then of its low parts, so that a covariate
// less its mean is formed exactly. x has ctx->columns values; the
// coordinates past them read 0.
void centred_row(const predict_ctx *ctx, const double *x, double *u)
{
    const est_centring_view &c = *ctx->cen;
    const int k = c.k, n = ctx->columns;
    for (int r = 0; r < k; ++r) {
        double s = 0, t = 0;
        for (int32_t e = c.row_start[static_cast<size_t>(r)]; e < c.row_start[static_cast<size_t>(r) + 1]; ++e) {
            const int32_t j = c.col[static_cast<size_t>(e)];
            if (j >= n) continue;
            s += c.val_hi[static_cast<size_t>(e)] * x[j];
            t += c.val_lo[static_cast<size_t>(e)] * x[j];
        }
        u[r] = s + t;
    }
}

// The leverage u Vc u' of a centred row, over the upper triangle.
double leverage_of_centred(const predict_ctx *ctx, const double *u)
{
    const int k = ctx->cen->k;
    const double *V = ctx->cen->Vc.data();
    double h = 0;
    for (int i = 0; i < k; ++i) {
        const double ui = u[i];
        if (ui == 0) continue;
        const double *Vi = V + static_cast<int64_t>(i) * k;
        double s = ui * ui * Vi[i];
        const double twoui = 2 * ui;
        for (int j = i + 1; j < k; ++j) s += twoui * u[j] * Vi[j];
        h += s;
    }
    return h;
}

// x V x' over the upper triangle, row by row.
double leverage(const predict_ctx *ctx, const double *x)
{
    if (ctx->centre && ctx->columns > 0) return leverage_centred(ctx, x);
    const int n = ctx->columns;
    const int64_t stride = ctx->stride;
    double h = 0;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        const double *Vi = ctx->variance + static_cast<int64_t>(i) * stride;
        double s = xi * xi * Vi[i];
        const double twoxi = 2 * xi;
        // Four terms a step, still added one after another in column order.
        int j = i + 1;
        for (; j + 3 < n; j += 4) {
            s += twoxi * x[j] * Vi[j];
            s += twoxi * x[j + 1] * Vi[j + 1];
            s += twoxi * x[j + 2] * Vi[j + 2];
            s += twoxi * x[j + 3] * Vi[j + 3];
        }
        for (; j < n; ++j) s += twoxi * x[j] * Vi[j];
        h += s;
    }
    return h;
}

double stat_value(const predict_ctx *ctx, int64_t obs, const double *row, double offset, double dep, bool skip,
                  const double *xb_sum, double *scratch)
{
    if (skip) return MISS;
    // With the fit's centred coordinates the leverage, and the linear
    // prediction of the residuals beside it, are formed there.
    const bool centred = ctx->cen && ctx->needs_variance;
    if (centred) centred_row(ctx, row, scratch);
    double index = MISS;
    if (ctx->needs_index) {
        index = index_of(ctx, obs, row, offset, xb_sum);
        if (is_missing(index)) return MISS;
        if (centred && !ctx->cen->coef.empty() && index != 1e37 && index != -1e37) {
            const double *c = ctx->cen->coef.data();
            double xb = 0;
            for (int r = 0; r < ctx->cen->k; ++r) xb += scratch[r] * c[r];
            index = ctx->offset_var > 0 ? xb + offset : xb;
        }
    }
    const double resid = ctx->needs_dep ? dep - index : MISS;
    const double h = !ctx->needs_variance ? 0.0 : centred ? leverage_of_centred(ctx, scratch) : leverage(ctx, row);
    const double scale = ctx->scale;
    const bool scale_ok = !is_missing(scale);
    double r;
    switch (ctx->statistic) {
    case PREDICT_XB: r = index; break;
    case PREDICT_RESIDUALS: r = resid; break;
    case PREDICT_HAT: r = h; break;
    case PREDICT_PR: r = probability(ctx->kind, index); break;
    case PREDICT_STDP: r = h < 0 || !scale_ok ? MISS : scale * std::sqrt(h); break;
    case PREDICT_STDF: r = 1 + h < 0 || !scale_ok ? MISS : scale * std::sqrt(1 + h); break;
    case PREDICT_STDR: r = 1 - h < 0 || !scale_ok ? MISS : scale * std::sqrt(1 - h); break;
    case PREDICT_RSTANDARD: {
        if (1 - h < 0 || !scale_ok) return MISS;
        const double s = scale * std::sqrt(1 - h);
        r = s == 0 ? MISS : resid / s;
        break;
    }
    case PREDICT_COOKSD: {
        if (!scale_ok) return MISS;
        const double div = (1 - h) * (ctx->rank * ctx->s2 * (1 - h));
        r = div == 0 ? MISS : h * resid * resid / div;
        break;
    }
    case PREDICT_RSTUDENT: {
        if (h == 1 || !ctx->studentizable) return MISS;
        const double v = ctx->loo_variance - resid * resid / ((1 - h) * ctx->df_less_one);
        if (v == 0) return MISS;
        const double t = (1 - h) * v;
        if (t < 0) return MISS;
        r = resid / std::sqrt(t);
        break;
    }
    default: r = MISS; break;
    }
    // Anything that is no number (an overflow, 0/0) counts as ".".
    return r < MISS && r > -HUGE_VAL ? r : MISS;
}

}  // namespace

int predict_var_lookup(const char *name)
{
    const dsa_mirror &m = dsa_sys.mirror;
    const int v = varname_lookup(name, 1, false, m.nam, static_cast<int>(m.K));
    if (v < 0) return v;
    if (v == 0 || v > static_cast<int>(m.K)) return -err_variable_not_found(name);
    return v;
}

void predict_ctx_init(predict_ctx *ctx)
{
    std::memset(ctx, 0, sizeof *ctx);
    ctx->eq1 = -1;
    ctx->eq2 = -1;
    ctx->scale = 1;
    ctx->stride = ksettings.matsize;
}

void predict_ctx_release(predict_ctx *ctx)
{
    delete ctx->cen;
    ctx->cen = nullptr;
    std::free(ctx->cen_u);
    ctx->cen_u = nullptr;
    std::free(ctx->centre);
    ctx->centre = nullptr;
    std::free(ctx->col_ops);
    ctx->col_ops = nullptr;
    std::free(ctx->col_off);
    ctx->col_off = nullptr;
    if (ctx->fv) {
        fvlist_free(ctx->fv, true);
        if (ctx->syn && ctx->syn->fvlist == ctx->fv) ctx->syn->fvlist = nullptr;
        ctx->fv = nullptr;
    }
}

int predict_col_ops_alloc(predict_ctx *ctx)
{
    if (ctx->col_ops) return 0;
    const size_t n = static_cast<size_t>(ksettings.matsize > 0 ? ksettings.matsize : 1);
    ctx->col_ops = static_cast<ts_operator **>(std::calloc(n, sizeof(ts_operator *)));
    return ctx->col_ops ? 0 : err_report(909);
}

bool predict_stripe_has_fv(const ms_stripe *ms)
{
    return ms && (ms->nfterms || ms->niterms || ms->nLterms || ms->nfnterms || ms->nomit);
}

int predict_colmap_plain(predict_ctx *ctx, const ms_stripe *ms, int first, int end, int32_t *map)
{
    if (int rc = predict_col_ops_alloc(ctx)) return rc;
    for (int j = first; j < end; ++j) {
        if (!ms || j >= ms->nel) return err_report(1000);
        char prefix[1400], name[1400];
        if (int rc = ms_level_prefix(ms, j, 0, prefix)) return rc == 1000 ? err_report(1000) : rc;
        if (int rc = ms_element_plain_name(ms, j, prefix, name)) return err_report(rc);
        ctx->col_ops[j] = nullptr;
        if (std::strcmp(name, "_cons") == 0) {
            map[j] = 0;
            continue;
        }
        const int v = predict_var_lookup(name);
        if (v < 0) return -v;
        map[j] = v;
        if (!prefix[0]) continue;
        ts_operator op{};
        if (int rc = ts_op_reread(&op, prefix)) return rc;
        if (!ts_op_is_active(&op)) continue;
        // Interned in the command's table of operators (at most 100).
        if (int rc = syntax_intern_tsop(ctx->syn, 0, &op)) return rc;
        ctx->col_ops[j] = ctx->syn->var_refs[0].op;
        ctx->ops_in_use = 1;
    }
    return 0;
}

int predict_colmap_fv_range(const fvlist *fv, const ms_stripe *ms, int first, int end, int32_t *map)
{
    for (int i = first; i < end; ++i) {
        if (!fv || fv->state <= 4) {
            err_print("internal FV error: FV information not complete\n");
            return 171;
        }
        if (i >= fv->n_ivars) {
            err_print("internal FV error: out of range for FV ivars\n");
            return 174;
        }
        // A variable of the term that no longer exists has already failed
        // the list's builder with its message and 111.
        char name[1400];
        const bool cons = ms_element_plain_name(ms, i, "", name) == 0 && std::strcmp(name, "_cons") == 0;
        map[i] = cons ? 0 : i + 1;
    }
    return 0;
}

int predict_colmap_fv(predict_ctx *ctx, const ms_stripe *ms, int eq1, int eq2, int32_t *map)
{
    const int top = eq2 > eq1 ? eq2 : eq1;
    int first = 0, end = 0;
    if (int rc = ms_eq_range(ms, top, 0, &first, &end)) return rc;
    fvlist *fv = nullptr;
    bool has_ts = false;
    if (int rc = fvlist_from_stripe(ms, 0, ms_run_of_element(ms, end), false, true, &fv, &has_ts)) return rc;
    fv->state = 5;
    ctx->fv = fv;
    if (ctx->syn) ctx->syn->fvlist = fv;
    if (has_ts) ctx->ops_in_use = 1;
    if (int rc = ms_eq_range(ms, eq1, 0, &first, &end)) return rc;
    if (int rc = predict_colmap_fv_range(fv, ms, first, end, map)) return rc;
    if (eq2 != -1) {
        if (int rc = ms_eq_range(ms, eq2, 0, &first, &end)) return rc;
        if (int rc = predict_colmap_fv_range(fv, ms, first, end, map)) return rc;
    }
    return 0;
}

int predict_col_offsets(predict_ctx *ctx, const int32_t *map)
{
    std::free(ctx->col_off);
    ctx->col_off = nullptr;
    if (ctx->fv) return 0;
    const dsa_store *s = dsa_sys.cur;
    const int n = ctx->design_columns;
    for (int i = 0; i < n; ++i) {
        const int32_t m = map[i];
        if (n != ctx->columns) return 0;
        if (m == 0 && ctx->constant_var > 0) return 0;
        if (m > 0 && (s->typ[m - 1] != ST_DOUBLE || (ctx->col_ops && ctx->col_ops[i]))) return 0;
    }
    ctx->col_off = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * static_cast<size_t>(n > 0 ? n : 1)));
    if (!ctx->col_off) return err_report(909);
    for (int i = 0; i < n; ++i) {
        const int32_t m = map[i];
        ctx->col_off[i] = m < 0 ? PREDICT_COL_ZERO : m == 0 ? PREDICT_COL_ONE : static_cast<int32_t>(s->off[m - 1]);
    }
    return 0;
}

int predict_tsset_if_needed(const predict_ctx *ctx)
{
    if (!ctx->ops_in_use && !ctx->depop) return 0;
    return ts_load_tsset();
}

void predict_fill_row_mt(const predict_ctx *ctx, int64_t obs, const int32_t *map, predict_row_state *rs)
{
    rs->skip = 1;
    if (fill_values<false>(ctx, obs, map, rs)) rs->skip = 0;
}

void predict_fill_row_fv_mt(const predict_ctx *ctx, int64_t obs, const int32_t *map, predict_row_state *rs)
{
    rs->skip = 1;
    if (fill_values<true>(ctx, obs, map, rs)) rs->skip = 0;
}

namespace {

template <bool FV>
void fill_own(predict_ctx *ctx, int64_t obs, const int32_t *map)
{
    ctx->skip = 1;
    ctx->own.rec = nullptr;
    const syntax_ctx *syn = ctx->syn;
    if (syn && syn->has_if && expr_eval_obs(ctx->syn, syn->if_expr, obs) == 0) return;
    predict_row_state &rs = ctx->own;
    rs.row = ctx->row;
    const bool ok = fill_values<FV>(ctx, obs, map, &rs);
    ctx->offset_value = rs.offset_value;
    ctx->dep_value = rs.dep_value;
    if (ok) ctx->skip = 0;
}

}  // namespace

void predict_fill_row(predict_ctx *ctx, int64_t obs, const int32_t *map)
{
    if (ctx->fv) fill_own<true>(ctx, obs, map);
    else fill_own<false>(ctx, obs, map);
}

void predict_fill_row_fv(predict_ctx *ctx, int64_t obs, const int32_t *map) { fill_own<true>(ctx, obs, map); }

double predict_stat_value(predict_ctx *ctx, int64_t obs)
{
    return stat_value(ctx, obs, ctx->row, ctx->offset_value, ctx->dep_value, ctx->skip != 0,
                      ctx->col_off ? &ctx->own.xb_sum : nullptr, ctx->cen_u);
}

double predict_stat_value_mt(const predict_ctx *ctx, int64_t obs, const predict_row_state *rs)
{
    return stat_value(ctx, obs, rs->row, rs->offset_value, rs->dep_value, rs->skip != 0,
                      ctx->col_off ? &rs->xb_sum : nullptr, rs->scratch ? rs->scratch : ctx->cen_u);
}

double predict_centred_blocks(const predict_ctx *ctx, const double *x, int32_t k, int32_t e, int32_t a, double *u)
{
    const est_centring_view &c = *ctx->cen;
    // z's entry j: x in block e, less x in block a.
    auto z = [x, k, e, a](int32_t j) {
        const int32_t blk = j / k, i = j % k;
        return (blk == e ? x[i] : 0.0) - (a >= 0 && blk == a ? x[i] : 0.0);
    };
    for (int32_t r = 0; r < c.k; ++r) {
        double s = 0, t = 0;
        for (int32_t q = c.row_start[static_cast<size_t>(r)]; q < c.row_start[static_cast<size_t>(r) + 1]; ++q) {
            const double zj = z(c.col[static_cast<size_t>(q)]);
            if (zj == 0) continue;
            s += c.val_hi[static_cast<size_t>(q)] * zj;
            t += c.val_lo[static_cast<size_t>(q)] * zj;
        }
        u[r] = s + t;
    }
    return leverage_of_centred(ctx, u);
}

void predict_store(const predict_ctx *ctx, int64_t obs, double x)
{
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, ctx->newvar, static_cast<uint64_t>(obs), s->typ[ctx->newvar - 1], x);
}

void predict_store_row(const predict_ctx *ctx, const predict_row_state *rs, double x)
{
    const dsa_store *s = dsa_sys.cur;
    dsa_put_number_at(const_cast<char *>(rs->rec) + s->off[ctx->newvar - 1], s->typ[ctx->newvar - 1], x);
}

int64_t predict_obs_list(predict_ctx *ctx, int64_t *list, int64_t first, int64_t last)
{
    const syntax_ctx *syn = ctx->syn;
    const bool test = syn && syn->has_if;
    int64_t n = 0;
    for (int64_t o = first; o <= last; ++o) {
        if (test && expr_eval_obs(ctx->syn, syn->if_expr, o) == 0) {
            predict_store(ctx, o, MISS);
            continue;
        }
        list[n++] = o;
    }
    return n;
}
