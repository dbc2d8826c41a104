// Cox regression: the partial likelihood evaluator. One pass walks the
// record order: an entry adds the subject's risk w exp(eta) (and, with
// derivatives, its first and second moments) to the risk-set sums of its
// stratum, an exit removes it, and each set of failures tied at one time
// adds its term by the Breslow or the Efron rule. The sums are compensated
// (Neumaier) except while fast_sums is set.
#include <cmath>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double COX_MISSING = 0x1p1023;
constexpr double COX_EXP_MAX = 709.782712893384;   // log of the largest double

struct cox_sums {
    int k = 0;
    bool comp = true;
    neumaier_sum s0;
    std::vector<neumaier_sum> s1, s2;   // s2: lower triangle, row i at i(i+1)/2
    void reset()
    {
        s0 = {};
        for (auto &v : s1) v = {};
        for (auto &v : s2) v = {};
    }
    void put(neumaier_sum &s, double x) const
    {
        if (comp) s.add(x);
        else s.s += x;
    }
    // Adds r (negative to remove) times the moments of x.
    void add(double r, const double *x, bool deriv)
    {
        put(s0, r);
        if (!deriv) return;
        size_t t = 0;
        for (int i = 0; i < k; ++i) {
            const double v = r * x[i];
            put(s1[static_cast<size_t>(i)], v);
            for (int l = 0; l <= i; ++l) put(s2[t++], v * x[l]);
        }
    }
};

}  // namespace

double cox_obs_x(const cox_state *st, int64_t i, double gamma, const double *b, double *x)
{
    const size_t ii = static_cast<size_t>(i);
    double eta = 0;
    const double *xr = st->x.data() + ii * static_cast<size_t>(st->p);
    for (int c = 0; c < st->p; ++c) {
        x[c] = xr[c];
        eta += xr[c] * b[c];
    }
    if (st->n_tvc) {
        const double *zr = st->z.data() + ii * static_cast<size_t>(st->n_tvc);
        for (int j = 0; j < st->n_tvc; ++j) {
            const double v = zr[j] * gamma;
            x[st->p + j] = v;
            eta += v * b[st->p + j];
        }
    }
    if (st->n_groups) {
        const int base = st->p + st->n_tvc;
        const int h = st->group[ii];
        for (int j = 0; j < st->n_groups; ++j) x[base + j] = 0;
        if (h >= 1 && h <= st->n_groups) {
            x[base + h - 1] = 1;
            eta += b[base + h - 1];
        }
    }
    if (!st->offset.empty()) eta += st->offset[ii];
    return eta;
}

bool cox_risk(double w, double eta, double *r)
{
    if (!(eta <= COX_EXP_MAX)) return false;
    *r = w * std::exp(eta);
    return std::isfinite(*r);
}

namespace {

double cox_w(const cox_state *st, int64_t i) { return st->w.empty() ? 1.0 : st->w[static_cast<size_t>(i)]; }

}  // namespace

int cox_lnf_state(cox_state *st, const double *b, double *f, double *g, double *H, int64_t stride, int deriv)
{
    const int k = st->k();
    const bool dv = deriv != 0;
    const bool tvc = st->n_tvc > 0;
    cox_sums S;
    S.k = k;
    S.comp = !st->fast_sums;
    S.s1.resize(static_cast<size_t>(k));
    S.s2.resize(static_cast<size_t>(k) * (k + 1) / 2);
    std::vector<double> x(static_cast<size_t>(k) + 1), xsum(static_cast<size_t>(k) + 1), mu(static_cast<size_t>(k) + 1);
    std::vector<double> d1, d2;
    std::vector<double> hl(static_cast<size_t>(k) * (k + 1) / 2, 0.0);   // Hessian of f, lower triangle
    for (int i = 0; i < k; ++i) g[i] = 0;
    neumaier_sum loglik;
    bool missing = false;
    const int64_t nrec = st->n_recs();
    int64_t sstart = 1;
    // Under the exact partial likelihood the record list holds the risk set.
    const bool exactp = st->ties == COX_EXACTP, exactm = st->ties == COX_EXACTM;
    if (exactp) cox_list_reset(st);

    // The term of one risk set at sums S for failures of total weight W, mean
    // covariates xs / W: adds to loglik (without the eta part) and g, H.
    auto risk_term = [&](double wt, const double *xs) -> bool {
        const double s0 = S.s0.value();
        if (!(s0 > 0) || !std::isfinite(s0)) return false;
        loglik.add(-wt * std::log(s0));
        if (!dv) return true;
        for (int i = 0; i < k; ++i) mu[static_cast<size_t>(i)] = S.s1[static_cast<size_t>(i)].value() / s0;
        size_t t = 0;
        for (int i = 0; i < k; ++i) {
            g[i] -= xs[i] - wt * mu[static_cast<size_t>(i)];
            for (int l = 0; l <= i; ++l, ++t)
                hl[t] += wt * (S.s2[t].value() / s0 - mu[static_cast<size_t>(i)] * mu[static_cast<size_t>(l)]);
        }
        return true;
    };

    int64_t pos = 1;
    while (pos <= nrec && !missing) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const cox_rec r = cox_rec_at(st, pos);
        if (cox_stratum_starts(st, pos)) {
            S.reset();
            sstart = pos;
            if (exactp) st->list_head = 0;
        }
        const uint8_t kind = cox_rec_kind(st, r);
        if (kind == COX_ENTRY || (kind == COX_CENSOR && !tvc)) {
            if (!tvc) {
                double rk;
                const double eta = cox_obs_x(st, r.i, 0, b, x.data());
                if (!cox_risk(cox_w(st, r.i), eta, &rk)) {
                    missing = true;
                    break;
                }
                S.add(kind == COX_ENTRY ? rk : -rk, x.data(), dv);
                if (exactp) {
                    if (kind == COX_ENTRY) cox_list_push(st, r.i + 1);
                    else cox_list_unlink(st, r.i + 1);
                }
            }
            ++pos;
            continue;
        }
        if (kind != COX_FAIL) {
            ++pos;
            continue;
        }
        // The set of failures tied at this time: positions pos .. q-1.
        const double T = cox_rec_time(st, r);
        int64_t q = pos + 1;
        while (q <= nrec) {
            const cox_rec rq = cox_rec_at(st, q);
            if (cox_rec_kind(st, rq) != COX_FAIL || cox_rec_time(st, rq) != T) break;
            ++q;
        }
        const int64_t m = q - pos;
        if (m > 1) st->ties_found = 1;
        const double gamma = tvc ? cox_rec_factor(st, r) : 0;
        if (tvc) {
            // The covariates change with time: the risk set at T from the
            // stratum's records before this set.
            S.reset();
            for (int64_t u = sstart; u < pos && !missing; ++u) {
                const cox_rec ru = cox_rec_at(st, u);
                double rk;
                const double eta = cox_obs_x(st, ru.i, gamma, b, x.data());
                if (!cox_risk(cox_w(st, ru.i), eta, &rk)) missing = true;
                else S.add(cox_rec_kind(st, ru) == COX_ENTRY ? rk : -rk, x.data(), dv);
            }
            if (missing) break;
        }
        // The failures' totals and risks.
        double W = 0;
        neumaier_sum etasum;
        for (int i = 0; i < k; ++i) xsum[static_cast<size_t>(i)] = 0;
        std::vector<double> risks(static_cast<size_t>(m));
        std::vector<double> xs_each;
        if (m > 1 && st->ties == COX_EFRON) xs_each.resize(static_cast<size_t>(m * k));
        for (int64_t u = pos; u < q; ++u) {
            const cox_rec ru = cox_rec_at(st, u);
            const double wu = cox_w(st, ru.i);
            const double eta = cox_obs_x(st, ru.i, gamma, b, x.data());
            double rk;
            if (!cox_risk(wu, eta, &rk)) {
                missing = true;
                break;
            }
            risks[static_cast<size_t>(u - pos)] = rk;
            W += wu;
            etasum.add(wu * eta);
            for (int i = 0; i < k; ++i) xsum[static_cast<size_t>(i)] += wu * x[static_cast<size_t>(i)];
            if (!xs_each.empty())
                for (int i = 0; i < k; ++i) xs_each[static_cast<size_t>((u - pos) * k + i)] = x[static_cast<size_t>(i)];
        }
        if (missing) break;
        // The failures out of the risk-set sums (and the list).
        auto take_out = [&]() {
            for (int64_t u = q - 1; u >= pos; --u) {
                const cox_rec ru = cox_rec_at(st, u);
                cox_obs_x(st, ru.i, gamma, b, x.data());
                S.add(-risks[static_cast<size_t>(u - pos)], x.data(), dv);
                if (exactp) cox_list_unlink(st, ru.i + 1);
            }
        };
        if (exactp && m > 1) {
            const int rc = cox_ties_exactp(st, m, b, deriv, etasum.value(), xsum.data(), &loglik, g, hl.data(), &missing);
            if (rc) return rc;
            if (missing) break;
            take_out();
        } else if (exactm && (m > 1 || W != 1)) {
            // The survivors' sums, then the probability that the failures
            // precede them all.
            take_out();
            std::vector<double> s1(static_cast<size_t>(k) + 1), s2(S.s2.size() + 1);
            for (int i = 0; i < k; ++i) s1[static_cast<size_t>(i)] = S.s1[static_cast<size_t>(i)].value();
            for (size_t t = 0; t < S.s2.size(); ++t) s2[t] = S.s2[t].value();
            const int rc = cox_ties_exactm(st, pos, q, b, deriv, S.s0.value(), s1.data(), s2.data(), &loglik, g,
                                           hl.data(), &missing);
            if (rc) return rc;
            if (missing) break;
        } else if (m == 1 || st->ties != COX_EFRON) {
            loglik.add(etasum.value());
            if (!risk_term(W, xsum.data())) {
                missing = true;
                break;
            }
            take_out();
        } else {
            loglik.add(etasum.value());
            // Efron: m steps, each taking another m-th of the failures' total
            // risk D out of the sums, at the mean weight W / m.
            const double md = static_cast<double>(m);
            neumaier_sum D0;
            std::vector<neumaier_sum> D1(static_cast<size_t>(k)), D2(S.s2.size());
            for (int64_t j = 0; j < m; ++j) {
                const double rho = -risks[static_cast<size_t>(j)] / md;
                S.put(D0, rho);
                if (!dv) continue;
                const double *xj = xs_each.data() + j * k;
                size_t t = 0;
                for (int i = 0; i < k; ++i) {
                    const double v = xj[i] * rho;
                    S.put(D1[static_cast<size_t>(i)], v);
                    for (int l = 0; l <= i; ++l) S.put(D2[t++], v * xj[l]);
                }
            }
            const double wbar = W / md;
            std::vector<double> xm(static_cast<size_t>(k) + 1);
            for (int i = 0; i < k; ++i) xm[static_cast<size_t>(i)] = xsum[static_cast<size_t>(i)] / md;
            for (int64_t s = 0; s < m; ++s) {
                if (!risk_term(wbar, xm.data())) {
                    missing = true;
                    break;
                }
                S.put(S.s0, D0.value());
                if (dv) {
                    for (int i = 0; i < k; ++i) S.put(S.s1[static_cast<size_t>(i)], D1[static_cast<size_t>(i)].value());
                    for (size_t t = 0; t < D2.size(); ++t) S.put(S.s2[t], D2[t].value());
                }
            }
            if (missing) break;
        }
        pos = q;
    }
    if (missing) {
        *f = COX_MISSING;
        return interp.break_flag;
    }
    if (st->n_groups > 0) {
        // The gamma frailty penalty on the group coefficients and the
        // correction that makes the result the frailty model's marginal
        // likelihood.
        const double nu = 1.0 / st->theta;
        const int base = st->p + st->n_tvc;
        for (int h = 0; h < st->n_groups; ++h) {
            const double bj = b[base + h];
            const double e = bj <= COX_EXP_MAX ? std::exp(bj) : COX_MISSING;
            loglik.add((bj - e) * nu);
            if (dv) {
                g[base + h] -= (1 - e) * nu;
                const size_t t = static_cast<size_t>(base + h) * (base + h + 1) / 2 + static_cast<size_t>(base + h);
                hl[t] += e * nu;
            }
        }
        std::vector<double> Dh(static_cast<size_t>(st->n_groups), 0.0);
        for (int64_t i = 0; i < st->n_obs; ++i) {
            if (st->exit_kind[static_cast<size_t>(i)] != COX_FAIL) continue;
            const int h = st->group[static_cast<size_t>(i)];
            if (h >= 1 && h <= st->n_groups) Dh[static_cast<size_t>(h - 1)] += cox_w(st, i);
        }
        for (int h = 0; h < st->n_groups; ++h) {
            const double o = nu + Dh[static_cast<size_t>(h)];
            loglik.add((1 - std::log(o)) * o + std::log(nu) * nu + std::lgamma(o) - std::lgamma(nu));
        }
    }
    const double ll = loglik.value();
    *f = std::isfinite(ll) ? -ll : COX_MISSING;
    if (dv) {
        size_t t = 0;
        for (int i = 0; i < k; ++i)
            for (int l = 0; l <= i; ++l, ++t) {
                H[i * stride + l] = hl[t];
                H[l * stride + i] = hl[t];
            }
    }
    return interp.break_flag;
}

int cox_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    (void)ctx;
    return cox_lnf_state(cox_current, b, f, g, H, setting_matsize(), deriv);
}
