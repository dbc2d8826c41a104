// Predictions after the version-10 anova and the current MANOVA models: the
// design row of an observation comes from the model's terms. For every
// term the observation's levels pick the cell whose recorded levels they
// equal in single precision (a missing level, a continuous variable's,
// matches any value), and the cell's column receives the product of the
// term's continuous variables (1 without any); no matching cell gives a
// missing prediction. After the anova the regression statistics follow;
// after MANOVA the linear prediction, residual, standard error and
// standard error of the difference of one or two equations.
//
// The terms are copied once per call into plain arrays, so the loops
// allocate nothing per observation; serial and parallel loops compute
// every observation with the same formulas in the same order.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/predict/predict_models.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/estimation/predict/predict_cmd.h"
#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int STRIPE_KIND = 49;

inline bool is_missing(double x) { return !(x < MISS); }

inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// One term: its variables (positions in the variable map) with their
// continuous markers, and its cells in the design's cell arrays.
struct pm_term {
    int nv = 0;
    int32_t pos[ANOVA_MAX_VARS] = {};
    uint8_t cont[ANOVA_MAX_VARS] = {};
    int32_t first = 0, ncells = 0;
};

// A model's design as the row filling reads it.
struct pm_design {
    std::vector<pm_term> terms;
    std::vector<int32_t> index;   // per cell: its design-row index, -1 for none
    std::vector<float> levels;    // per cell ANOVA_MAX_VARS levels
    std::vector<int32_t> varmap;  // per model variable: its dataset variable
    int32_t cons = -1;            // design-row index of the constant, -1 none
    int32_t columns = 0;          // design-row length (one equation)
    bool manova = false;
    int32_t eq = 0, eq2 = -1;     // MANOVA: the equation, and stddp's other one
    int32_t ndeps = 0;            // MANOVA: the equations
};

inline bool level_missing(float x) { return !(x < anova_missing_f32()); }

// The design of a version-10 anova model: cells count from 1 after the
// constant (design index col - 1) or from 2 without one (col - 2); the
// constant is column 0.
int design_anova10(const anova10_model *m, pm_design *d)
{
    const int lo = m->constant ? 1 : 0;
    d->cons = m->constant ? 0 : -1;
    for (int32_t t = anova10_model_term_next(m, -1); t >= 0; t = anova10_model_term_next(m, t)) {
        pm_term pt;
        pt.nv = anova10_term_nv(m, t);
        if (pt.nv < 1 || pt.nv > ANOVA_MAX_VARS) return err_report(909);
        for (int j = 0; j < pt.nv; ++j) {
            pt.pos[j] = anova10_term_pos(m, t, j);
            if (pt.pos[j] < 0 || pt.pos[j] >= m->nvars) return err_report(909);
            pt.cont[j] = m->kinds[(size_t)pt.pos[j]] == 1 ? 1 : 0;
        }
        pt.first = (int32_t)d->index.size();
        pt.ncells = anova10_term_ncells(m, t);
        // The cells must lie inside the record (a damaged model has none).
        if (pt.ncells < 0 || (int64_t)anova10_cell_offset(m, t, 0) - t + (int64_t)pt.ncells * (4 + 8 * pt.nv) >
                                 (int64_t)anova10_term_len(m, t))
            return err_report(909);
        for (int32_t c = 0; c < pt.ncells; ++c) {
            const int32_t i = anova10_cell_col(m, t, c) - (m->constant ? 1 : 2);
            d->index.push_back(i >= lo && i < d->columns ? i : -1);
            for (int j = 0; j < ANOVA_MAX_VARS; ++j)
                d->levels.push_back(j < pt.nv ? anova10_cell_value(m, t, c, j) : 0.0f);
        }
        d->terms.push_back(pt);
    }
    return 0;
}

// The design of a MANOVA model: in memory a cell's column is the design
// index + 1, and the constant is the last column of each equation.
int design_manova(const manova_model *mm, pm_design *d)
{
    const anova_model *m = &mm->am;
    const int hi = d->columns - (m->constant ? 1 : 0);
    d->cons = m->constant ? d->columns - 1 : -1;
    for (int32_t t = anova_term_next(m, -1); t >= 0; t = anova_term_next(m, t)) {
        pm_term pt;
        pt.nv = anova_term_nv(m, t);
        if (pt.nv < 1 || pt.nv > ANOVA_MAX_VARS) return err_report(909);
        for (int j = 0; j < pt.nv; ++j) {
            pt.pos[j] = anova_term_pos(m, t, j);
            if (pt.pos[j] < 0 || pt.pos[j] >= m->nvars) return err_report(909);
            pt.cont[j] = anova_term_kind(m, t, j) == 1 ? 1 : 0;
        }
        pt.first = (int32_t)d->index.size();
        pt.ncells = anova_term_ncells(m, t);
        if (pt.ncells < 0 || (int64_t)anova_cell_offset(m, t, 0) - t + (int64_t)pt.ncells * (4 + 8 * pt.nv) >
                                 (int64_t)anova_term_len(m, t))
            return err_report(909);
        for (int32_t c = 0; c < pt.ncells; ++c) {
            const int32_t i = anova_cell_col(m, t, c) - 1;
            d->index.push_back(i >= 0 && i < hi ? i : -1);
            const int32_t off = anova_cell_offset(m, t, c);
            for (int j = 0; j < ANOVA_MAX_VARS; ++j)
                d->levels.push_back(j < pt.nv ? anova_rdf32(&m->terms[(size_t)off + 8 + 8 * j]) : 0.0f);
        }
        d->terms.push_back(pt);
    }
    return 0;
}

// The variable map from the stripe naming the model's variables.
int map_variables(const ms_stripe *vn, int32_t nvars, pm_design *d)
{
    d->varmap.assign((size_t)(nvars > 0 ? nvars : 1), 0);
    for (int32_t i = 0; i < nvars; ++i) {
        char name[1400] = "";
        if (i >= vn->nel || ms_element_varname(vn, i, name)) name[0] = '\0';
        const int v = predict_var_lookup(name);
        if (v < 0) return -v;
        d->varmap[(size_t)i] = v;
    }
    return 0;
}

// The observation's design row, offset and dependent value; false at the
// first missing value or when a term has no cell for its levels.
bool fill(const predict_ctx *ctx, const pm_design &d, int64_t obs, predict_row_state *rs)
{
    if (ctx->offset_var > 0) {
        double o = cell(ctx->offset_var, obs);
        if (is_missing(o)) return false;
        if (ctx->offset_log) {
            if (!(o > 0)) return false;
            o = std::log(o);
        }
        rs->offset_value = o;
    }
    double *row = rs->row;
    for (int32_t i = 0; i < d.columns; ++i) row[i] = 0;
    if (d.cons >= 0) {
        const double c = ctx->constant_var > 0 ? cell(ctx->constant_var, obs) : 1.0;
        if (is_missing(c)) return false;
        row[d.cons] = c;
    }
    float lv[ANOVA_MAX_VARS];
    for (const pm_term &t : d.terms) {
        double p = 1;
        for (int j = 0; j < t.nv; ++j) {
            const double x = cell(d.varmap[(size_t)t.pos[j]], obs);
            if (is_missing(x)) return false;
            if (t.cont[j]) p *= x;
            lv[j] = (float)x;
        }
        int32_t at = -1;
        for (int32_t c = 0; c < t.ncells && at < 0; ++c) {
            const float *L = &d.levels[(size_t)(t.first + c) * ANOVA_MAX_VARS];
            bool same = true;
            for (int j = 0; j < t.nv && same; ++j) same = level_missing(L[j]) || L[j] == lv[j];
            if (same) at = c;
        }
        if (at < 0) return false;
        const int32_t i = d.index[(size_t)(t.first + at)];
        if (i < 0) return false;
        row[i] = p;
    }
    if (ctx->needs_dep) {
        if (ctx->depvar <= 0) return false;
        const double y = cell(ctx->depvar, obs);
        if (is_missing(y)) return false;
        rs->dep_value = y;
    }
    return true;
}

// x V x' over the block of equations (a, c) of the MANOVA variance.
double quad(const predict_ctx *ctx, const double *x, int32_t k, int32_t a, int32_t c)
{
    double q = 0;
    for (int32_t i = 0; i < k; ++i) {
        const double *Vi = ctx->variance + (int64_t)(a * k + i) * ctx->stride + (int64_t)c * k;
        double s = 0;
        for (int32_t j = 0; j < k; ++j) s += Vi[j] * x[j];
        q += x[i] * s;
    }
    return q;
}

// The MANOVA statistic of the row.
double stat_manova(const predict_ctx *ctx, const pm_design &d, const predict_row_state *rs)
{
    if (rs->skip) return MISS;
    const int32_t k = d.columns, e = d.eq;
    if (ctx->statistic == PREDICT_STDDP && d.eq2 == e) return 0;
    double index = MISS;
    if (ctx->needs_index) {
        index = 0;
        const double *b = ctx->coef + (int64_t)e * k;
        for (int32_t j = 0; j < k; ++j) index += rs->row[j] * b[j];
        if (ctx->offset_var > 0) index += rs->offset_value;
    }
    double q = 0;
    if (ctx->needs_variance && k > 0 && ctx->cen && ctx->cen->k == d.ndeps * k) {
        // The fit's variance in its centred coordinates: a covariate far
        // from zero leaves the form its digits.
        q = predict_centred_blocks(ctx, rs->row, k, e, ctx->statistic == PREDICT_STDDP ? d.eq2 : -1,
                                   rs->scratch ? rs->scratch : ctx->cen_u);
    } else if (ctx->needs_variance && k > 0) {
        q = quad(ctx, rs->row, k, e, e);
        if (ctx->statistic == PREDICT_STDDP && d.eq2 >= 0) {
            const int32_t a = d.eq2;
            q += quad(ctx, rs->row, k, a, a) - 2 * quad(ctx, rs->row, k, e, a);
        }
    }
    double r;
    switch (ctx->statistic) {
    case PREDICT_XB: r = index; break;
    case PREDICT_RESIDUALS: r = ctx->needs_dep ? rs->dep_value - index : MISS; break;
    case PREDICT_STDP:
    case PREDICT_STDDP: r = q < 0 ? MISS : std::sqrt(q); break;
    case PREDICT_HAT: r = q; break;
    default: r = MISS; break;
    }
    return r < MISS && r > -HUGE_VAL ? r : MISS;
}

double value(const predict_ctx *ctx, const pm_design &d, int64_t obs, predict_row_state *rs)
{
    rs->skip = fill(ctx, d, obs, rs) ? 0 : 1;
    return d.manova ? stat_manova(ctx, d, rs) : predict_stat_value_mt(ctx, obs, rs);
}

int chunk(const predict_ctx *ctx, const int32_t *, const int64_t *list, int64_t lo, int64_t hi, int32_t thread,
          predict_row_state *rs, int64_t *missing, void *data)
{
    const pm_design &d = *static_cast<const pm_design *>(data);
    int32_t counter = 0;
    int64_t miss = 0;
    for (int64_t k = lo; k < hi; ++k) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) {
            *missing = miss;
            return 1;
        }
        const double x = value(ctx, d, list[k], rs);
        if (is_missing(x)) ++miss;
        predict_store(ctx, list[k], x);
    }
    *missing = miss;
    return 0;
}

int serial(predict_ctx *ctx, const pm_design &d)
{
    int64_t first, last;
    predict_in_range(ctx, &first, &last);
    const syntax_ctx *syn = ctx->syn;
    predict_row_state rs{};
    rs.row = ctx->row;
    int64_t miss = 0;
    for (int64_t obs = first; obs <= last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        double x = MISS;
        if (!(syn && syn->has_if && expr_eval_obs(ctx->syn, syn->if_expr, obs) == 0)) x = value(ctx, d, obs, &rs);
        if (is_missing(x)) ++miss;
        predict_store(ctx, obs, x);
    }
    ctx->missing += miss;
    return 0;
}

int run(predict_ctx *ctx, const pm_design &d)
{
    if (par_processors() == 1) return serial(ctx, d);
    return predict_run_parallel(ctx, nullptr, d.columns, chunk, const_cast<pm_design *>(&d));
}

// Set-up shared by the engines: the coefficients, the stripe of model
// variables and the new variable's check against it.
int setup(int newvar, const char *stripe, predict_ctx *ctx, int32_t *cols, const ms_stripe **vn)
{
    ctx->newvar = newvar;
    ctx->fv = nullptr;
    ctx->col_off = nullptr;
    int32_t rows = 0;
    if (int rc = predict_copy_coefficients(ctx, &rows, cols)) return rc;
    *vn = ms_find_stripe(stripe, STRIPE_KIND);
    if (!*vn) return err_report(301);
    return predict_check_newvar(newvar, *vn);
}

}  // namespace

int predict_anova10(int newvar, const void *record, predict_ctx *ctx)
{
    std::unique_ptr<anova10_model, void (*)(anova10_model *)> m(anova10_model_load(record), anova10_model_free);
    if (!m) return err_report(909);
    int32_t cols = 0;
    const ms_stripe *vn = nullptr;
    if (int rc = setup(newvar, "vn", ctx, &cols, &vn)) return rc;
    pm_design d;
    try {
        d.columns = cols;
        if (int rc = design_anova10(m.get(), &d)) return rc;
        if (int rc = map_variables(vn, m->nvars, &d)) return rc;
    } catch (...) {
        return err_report(909);
    }
    ctx->columns = ctx->design_columns = cols;
    return run(ctx, d);
}

namespace {

// The prediction of a manova fit of either form (m: its model, stripe the
// name of its variable stripe): the design of one equation (design fills
// it from the model's cells), its variables, and for the statistics that
// need it the equation's dependent variable, by its name in "_bn".
template <class Model, class Design>
int predict_manova_fit(int newvar, const Model &m, const char *stripe, predict_ctx *ctx, Design design)
{
    int32_t cols = 0;
    const ms_stripe *vn = nullptr;
    if (int rc = setup(newvar, stripe, ctx, &cols, &vn)) return rc;
    const ms_stripe *bn = ms_find_stripe("_bn", STRIPE_KIND);
    if (!bn) return err_report(301);
    const int32_t k = m.am.ncols + (m.am.constant ? 1 : 0);
    if (k < 1 || m.ndeps < 1 || (int64_t)k * m.ndeps != cols) return err_report(503);
    pm_design d;
    d.manova = true;
    d.columns = k;
    d.ndeps = m.ndeps;
    d.eq = ctx->eq1 >= 0 && ctx->eq1 < m.ndeps ? ctx->eq1 : 0;
    d.eq2 = ctx->statistic == PREDICT_STDDP && ctx->eq2 >= 0 && ctx->eq2 < m.ndeps ? ctx->eq2 : -1;
    try {
        if (int rc = design(&d)) return rc;
        if (int rc = map_variables(vn, m.am.nvars, &d)) return rc;
    } catch (...) {
        return err_report(909);
    }
    if (ctx->needs_dep) {
        const ms_element *el = d.eq < bn->nel && bn->heap ? bn->heap[d.eq].h_el : nullptr;
        const std::string name = el && el->eq ? el->eq->eq : "";
        const int v = predict_var_lookup(name.c_str());
        if (v < 0) return -v;
        ctx->depvar = v;
        ctx->depop = nullptr;
    }
    ctx->columns = ctx->design_columns = k;
    return run(ctx, d);
}

}  // namespace

int predict_manova(int newvar, const void *record, predict_ctx *ctx)
{
    std::unique_ptr<manova_model, void (*)(manova_model *)> m(manova_model_load(record), manova_model_free);
    if (!m) return err_report(909);
    return predict_manova_fit(newvar, *m, "mvns", ctx, [&](pm_design *d) { return design_manova(m.get(), d); });
}

int predict_manova10(int newvar, const void *record, predict_ctx *ctx)
{
    std::unique_ptr<manova10_model, void (*)(manova10_model *)> m(manova10_model_load(record), manova10_model_free);
    if (!m) return err_report(909);
    // The record's cells count as a version-10 anova's (in memory 2 + j, the
    // constant first), so that design serves.
    return predict_manova_fit(newvar, *m, "mvn", ctx, [&](pm_design *d) { return design_anova10(&m->am, d); });
}
