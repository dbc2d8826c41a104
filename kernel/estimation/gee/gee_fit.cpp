// One panel of the GEE pass: means from the linear predictor, the
// standardised derivative rows D* = A^-1/2 Delta X, the standardised working
// response, and the panel's share of the bread D*'R^-1 D*, of the right-hand
// side D*'R^-1 z* or (scale pass) of the meat and the Pearson scale, with
// scores on request. R^-1 of the panel's filled time slots is kept in
// "12rinv" and rebuilt only when the pattern of slots changes.
#include <cmath>
#include <cstring>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/gee/gee_state.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr double INV_SQRT_2PI = 0.39894228040143267794;

// Break at a poll point: its code, else 0.
int gee_poll()
{
    return interp_poll_break(winpoll.pollrate[1]);
}

// exp() with the kernel's guard: "." above 709 (and for "."), 0 below -709.
inline double gee_exp(double x)
{
    if (!(x <= 709)) return MISS;
    if (x < -709) return 0;
    return std::exp(x);
}

// A value the pass can go on with: finite and below ".".
inline bool gee_usable(double x) { return std::isfinite(x) && x < MISS; }

int gee_diverging()
{
    err_print("estimates diverging\n");
    return 430;
}

// Score factor of the links whose factor depends on the family: the log
// link (and the power link with a zero power), recip, and power.
double gee_q_log(const gee_state *g, double mu, double N)
{
    switch (g->family) {
    case GEE_FAM_GAUSS: return mu;
    case GEE_FAM_POISS: return 1;
    case GEE_FAM_GAMMA: return 1 / mu;
    case GEE_FAM_IGAUSS: return 1 / (mu * mu);
    case GEE_FAM_NBINOM: return 1 / (1 + g->k_nb * mu);
    default: return 1 / (1 - mu / N);
    }
}

double gee_q_recip(const gee_state *g, double mu, double N)
{
    switch (g->family) {
    case GEE_FAM_GAUSS: return -mu * mu;
    case GEE_FAM_POISS: return -mu;
    case GEE_FAM_GAMMA: return -1;
    case GEE_FAM_IGAUSS: return -1 / mu;
    case GEE_FAM_NBINOM: return -1 / (1 / mu + g->k_nb);
    default: return -N / (N / mu - 1);
    }
}

double gee_q_power(const gee_state *g, double mu, double eta, double N)
{
    const double ep = eta * g->pw;
    switch (g->family) {
    case GEE_FAM_GAUSS: return mu / ep;
    case GEE_FAM_POISS: return 1 / ep;
    case GEE_FAM_GAMMA: return 1 / (ep * mu);
    case GEE_FAM_IGAUSS: return 1 / (ep * mu * mu);
    case GEE_FAM_NBINOM: return 1 / ((1 + g->k_nb * eta * eta) * ep);
    default: return 1 / ((1 - mu / N) * ep);
    }
}

// Mean, row factor and score factor of one observation: false when the
// pass must stop ("estimates diverging").
bool gee_link_eval(const gee_state *g, double eta, double N, bool want_q, double *mu_out, double *d_out,
                   double *q_out)
{
    double mu = 0, d = 1, q = 1;
    switch (g->link) {
    case GEE_LINK_LOG: {
        const double e = gee_exp(eta);
        if (!gee_usable(e)) return false;
        mu = e;
        d = mu;
        if (want_q) q = gee_q_log(g, mu, N);
        break;
    }
    case GEE_LINK_LOGIT: {
        const double e = gee_exp(eta);
        mu = N * e / (1 + e);
        d = (1 - mu / N) * mu;
        break;
    }
    case GEE_LINK_RECIP:
        mu = 1 / eta;
        d = -mu * mu;
        if (want_q) q = gee_q_recip(g, mu, N);
        break;
    case GEE_LINK_PROBIT: {
        const double P = normal_cdf(eta);
        if (!gee_usable(P)) return false;
        const double phi = gee_exp(-eta * eta / 2) * INV_SQRT_2PI;
        mu = N * P;
        d = N * phi;
        if (want_q) q = phi / (P * (1 - P));
        break;
    }
    case GEE_LINK_CLOGLOG: {
        const double e = gee_exp(eta);
        if (!gee_usable(e)) return false;
        mu = N * (1 - gee_exp(-e));
        d = gee_exp(eta - e);
        if (want_q) q = e * N / mu;
        break;
    }
    case GEE_LINK_NBINOM: {
        const double e = gee_exp(eta);
        if (!gee_usable(e)) return false;
        mu = g->k_nb * e / (1 - e);
        d = mu / (1 - e);
        break;
    }
    case GEE_LINK_POWER:
        if (std::fabs(g->pw) > 1e-15) {
            if (!gee_usable(eta)) return false;
            mu = bif_pow(eta, 1 / g->pw);
            d = mu / (eta * g->pw);
            if (want_q) q = gee_q_power(g, mu, eta, N);
        } else {
            const double e = gee_exp(eta);
            if (!gee_usable(e)) return false;
            mu = e;
            d = mu;
            if (want_q) q = gee_q_log(g, mu, N);
        }
        break;
    case GEE_LINK_OPOWER:
        if (std::fabs(g->pw) > 1e-15) {
            const double u = 1 + g->pw * eta;
            const double t = bif_pow(u, 1 / g->pw);
            mu = N * t / (1 + t);
            d = N * (t / u) / ((1 + t) * (1 + t));
            if (want_q) q = N / (u * (N * (1 + t) - t));
        } else {
            const double e = gee_exp(eta);
            mu = N * e / (1 + e);
            d = (1 - mu / N) * mu;
        }
        break;
    default:  // identity
        mu = eta;
        d = 1;
        break;
    }
    if (!gee_usable(mu) || !gee_usable(d) || (want_q && !gee_usable(q))) return false;
    *mu_out = mu;
    *d_out = d;
    *q_out = q;
    return true;
}

double gee_variance(const gee_state *g, double mu, double N)
{
    switch (g->family) {
    case GEE_FAM_POISS: return mu;
    case GEE_FAM_BINOM: {
        const double p = mu / N;
        const double pq = p * (1 - p);
        return N * (pq < 1e-24 ? 1e-24 : pq);
    }
    case GEE_FAM_GAMMA: return mu * mu;
    case GEE_FAM_IGAUSS: return mu * mu * mu;
    case GEE_FAM_NBINOM: return mu * (1 + mu / g->k_nb);
    default: return 1;
    }
}

}  // namespace

int gee_rinv_update(gee_state *g, int64_t first, int64_t last)
{
    const int32_t n = g->n;
    uint8_t *flags = g->flags;
    std::memset(flags, 0, static_cast<size_t>(n));
    const dsa_store *s = dsa_sys.cur;
    for (int64_t o = first; o <= last; ++o) {
        int64_t slot = o - first;
        if (g->t_var) {
            // A time slot outside 1..n, not a whole number, or taken twice in
            // the panel leaves no valid inverse to read.
            const double t = dsa_cell_number(s->typ[g->t_var - 1],
                                             dsa_record(s, static_cast<uint64_t>(o)) + s->off[g->t_var - 1]);
            if (!(t >= 1 && t <= n) || t != std::floor(t)) return 9651;
            slot = static_cast<int64_t>(t) - 1;
            if (flags[slot]) return 9651;
        }
        flags[slot] = 1;
    }
    if (std::memcmp(flags, g->pattern, static_cast<size_t>(n)) == 0) return 0;
    std::memcpy(g->pattern, flags, static_cast<size_t>(n));
    int32_t *idx = g->idx;
    int32_t m = 0;
    for (int32_t a = 0; a < n; ++a)
        if (flags[a]) idx[m++] = a;
    double *A = g->work + 4 * g->stride;
    const int64_t ms = g->stride;
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b)
            A[a * ms + b] = a < m && b < m ? mat_el(&g->R, idx[a], idx[b]) : 0.0;
    if (m > 0)
        if (int rc = mat_invsym_sweep(A, 0, m - 1, nullptr, -1)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_store(GEE_RINV_NAME, MAT_SYMMETRIC, A, ms, 0, n - 1, 0, n - 1)) return 950;
    mat_lookup(GEE_RINV_NAME, &g->rinv);
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b) g->rinv_full[a * n + b] = mat_el(&g->rinv, a, b);
    return 0;
}

int gee_fit(gee_state *g, int64_t first, int64_t last)
{
    if (int rc = gee_poll()) return rc;
    const int64_t ni64 = last - first + 1;
    if (ni64 > g->n) return err_report(134);
    const int32_t ni = static_cast<int32_t>(ni64);
    if (int rc = gee_rinv_update(g, first, last)) return rc;

    dsa_store *ds = dsa_sys.cur;
    syntax_ctx *sc = &syntax_global;
    const int64_t ms = g->stride;
    const int32_t k = g->k, p = g->p;
    double *X = g->work + 4 * ms;
    double *z = g->z, *v = g->v, *s = g->s, *q = g->q;
    const bool scale_pass = g->phi_name[0] != 0;
    const bool want_q = g->score_flag != 0;

    // The panel's cells, one record at a time: covariate rows and the
    // constant, the linear predictor, response, denominator and weight.
    const uint32_t *off = ds->off;
    const storage_type *typ = ds->typ;
    auto cell = [&](const char *rec, int v) { return dsa_cell_number(typ[v - 1], rec + off[v - 1]); };
    for (int32_t j = 0; j < ni; ++j) {
        double *row = X + j * ms;
        const int64_t o = first + j;
        const char *rec = dsa_record(ds, static_cast<uint64_t>(o));
        if (g->cols) {
            for (int32_t c = 0; c < k; ++c) row[c] = cell(rec, g->cols[c]);
        } else {
            for (int32_t c = 0; c < k; ++c) row[c] = syn_value(sc, c, o);
        }
        if (g->constant) row[k] = 1.0;
        g->eta[j] = cell(rec, g->mui_var);
        g->yv[j] = cell(rec, g->y_var);
        g->nv[j] = g->need_n ? cell(rec, g->n_var) : 1.0;
        g->wv[j] = cell(rec, g->w_var);
    }

    // Link step: means into mui, rows times d(mu)/d(eta).
    const storage_type mui_type = typ[g->mui_var - 1];
    for (int32_t j = 0; j < ni; ++j) {
        const int64_t o = first + j;
        double mu, d, qj;
        if (!gee_link_eval(g, g->eta[j], g->nv[j], want_q, &mu, &d, &qj)) return gee_diverging();
        if (g->link != GEE_LINK_IDENTITY) {
            dsa_put_number_at(dsa_record(ds, static_cast<uint64_t>(o)) + off[g->mui_var - 1], mui_type, mu);
            double *row = X + j * ms;
            for (int32_t c = 0; c < p; ++c) row[c] *= d;
        }
        if (want_q) q[j] = qj;
        v[j] = mu;  // the mean, until the variance replaces it
    }

    // Working response.
    for (int32_t j = 0; j < ni; ++j) {
        const double y = g->yv[j];
        const double mu = v[j];
        if (scale_pass) {
            z[j] = y - mu;
        } else {
            const double *row = X + j * ms;
            double xb = 0;
            for (int32_t c = 0; c < p; ++c) xb += row[c] * g->b1_row[c];
            z[j] = y + xb - mu;
        }
    }
    if (int rc = gee_poll()) return rc;

    // Variance function and standardisation. A variance at or below 0, or
    // one that is not a number, leaves no usable 1/sqrt(V).
    if (g->family == GEE_FAM_GAUSS) {
        for (int32_t j = 0; j < ni; ++j) v[j] = s[j] = 1;
    } else {
        for (int32_t j = 0; j < ni; ++j) {
            const double vj = gee_variance(g, v[j], g->nv[j]);
            if (!(vj > 0) || !gee_usable(vj)) return gee_diverging();
            v[j] = vj;
            const double sj = 1 / std::sqrt(vj);
            s[j] = sj;
            double *row = X + j * ms;
            for (int32_t c = 0; c < p; ++c) row[c] *= sj;
            z[j] *= sj;
        }
    }

    const double w0 = g->wv[0];
    if (scale_pass) {
        double rr = 0;
        for (int32_t j = 0; j < ni; ++j) rr += z[j] * z[j];
        g->scale += (w0 * w0 * rr) / (ni * w0);
    }

    // C = D*'R^-1 into "0" (p rows, one column per panel position).
    const int32_t n = g->n;
    const double *Ri = g->rinv_full;
    double *C = g->cmat.data;
    auto full_product = [&](double factor) {
        for (int32_t c = 0; c < p; ++c)
            for (int32_t j = 0; j < ni; ++j) {
                double t = 0;
                for (int32_t m = 0; m < ni; ++m) t += X[m * ms + c] * Ri[m * n + j];
                C[c * n + j] = factor * t;
            }
    };
    if (g->corr == GEE_CORR_INDEP) {
        for (int32_t c = 0; c < p; ++c)
            for (int32_t j = 0; j < ni; ++j) C[c * n + j] = X[j * ms + c];
    } else {
        full_product(1.0);
    }
    if (int rc = gee_poll()) return rc;

    double *xx = g->xx_acc, *xy = g->xy_acc;
    if (!scale_pass) {
        const double *wj = g->wv;
        for (int32_t c = 0; c < p; ++c) {
            double t = 0;
            for (int32_t j = 0; j < ni; ++j) t += wj[j] * C[c * n + j] * z[j];
            xy[c] += t;
            for (int32_t c2 = c; c2 < p; ++c2) {
                double u = 0;
                for (int32_t j = 0; j < ni; ++j) u += wj[j] * C[c2 * n + j] * X[j * ms + c];
                xx[c * p + c2] += u;
            }
        }
        return interp.break_flag;
    }

    double wx = w0, wm = w0;  // weights of the bread and of the meat
    if (g->robust) {
        if (g->fwt) {
            full_product(1.0);
        } else {
            full_product(w0);
            wx = wm = 1;
        }
    }
    double *u = g->wts;  // u = D*'R^-1 r
    for (int32_t c = 0; c < p; ++c) {
        double t = 0;
        for (int32_t j = 0; j < ni; ++j) t += C[c * n + j] * z[j];
        u[c] = t;
    }
    for (int32_t c = 0; c < p; ++c)
        for (int32_t c2 = c; c2 < p; ++c2) {
            xy[c * p + c2] += wm * u[c] * u[c2];
            double t = 0;
            for (int32_t j = 0; j < ni; ++j) t += C[c2 * n + j] * X[j * ms + c];
            xx[c * p + c2] += wx * t;
        }

    if (g->score_flag) {
        const storage_type st = ds->typ[g->score_var - 1];
        for (int32_t j = 0; j < ni; ++j) {
            double t = 0;
            for (int32_t m = 0; m < ni; ++m) t += Ri[j * n + m] * z[m];
            const double sc_j = g->link == GEE_LINK_IDENTITY ? s[j] * t : q[j] * v[j] * s[j] * t;
            dsa_put_number_at(dsa_record(ds, static_cast<uint64_t>(first + j)) + off[g->score_var - 1], st, sc_j);
        }
    }
    return interp.break_flag;
}
