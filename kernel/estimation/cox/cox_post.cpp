// Cox regression after the fit: risk scores, the baseline functions, the
// martingale residuals and the score and Schoenfeld residuals. Each pass
// walks the record order keeping the compensated sums of its stratum's
// risk set (and, where the residuals need the members, the record list);
// with time-varying covariates the risk set is rebuilt at every failure
// time with the covariates at that time.
//
// Without time-varying covariates the martingale and score residuals take
// their terms member by member instead: one walk of the record order keeps
// each failure group's sums, and every sample index then adds the terms of
// the groups it is at risk for, in group order, exactly as the walks of the
// record list would have added them. Each index's value is one serial sum,
// so the indices are shared among the threads and the residuals are the
// same for any thread count.
#include <cmath>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double MISS = COX_MISSING_VALUE;

double wt_of(const cox_state *st, int64_t i) { return st->w.empty() ? 1.0 : st->w[static_cast<size_t>(i)]; }

// The covariate vector (k values) and linear predictor of sample index i at
// time factor gamma.
double obs_x(const cox_state *st, int64_t i, double gamma, const double *b, double *x)
{
    const size_t ii = static_cast<size_t>(i);
    double eta = 0;
    for (int c = 0; c < st->p; ++c) {
        x[c] = st->x[ii * static_cast<size_t>(st->p) + static_cast<size_t>(c)];
        eta += x[c] * b[c];
    }
    for (int j = 0; j < st->n_tvc; ++j) {
        x[st->p + j] = st->z[ii * static_cast<size_t>(st->n_tvc) + static_cast<size_t>(j)] * gamma;
        eta += x[st->p + j] * b[st->p + j];
    }
    const int base = st->p + st->n_tvc;
    for (int h = 0; h < st->n_groups; ++h) x[base + h] = 0;
    if (st->n_groups) {
        const int h = st->group[ii];
        if (h >= 1 && h <= st->n_groups) {
            x[base + h - 1] = 1;
            eta += b[base + h - 1];
        }
    }
    if (!st->offset.empty()) eta += st->offset[ii];
    return eta;
}

// w exp(eta) with the exponent guard: missing above 709, 0 below -709.
double risk_of(double w, double eta)
{
    if (!(eta <= 709)) return MISS;
    if (eta < -709) return 0;
    return w * std::exp(eta);
}

bool is_miss(double v) { return !(v < MISS); }

// The risk set of one stratum: compensated sums of r and r x (over the
// first m covariates) and, when kept, the record list of its members.
struct riskset {
    int m = 0;
    bool keep_list = false;
    neumaier_sum s0;
    std::vector<neumaier_sum> s1;
    bool missing = false;
    void reset(cox_state *st)
    {
        s0 = {};
        for (auto &v : s1) v = {};
        missing = false;
        if (keep_list) st->list_head = 0;
    }
    void add(cox_state *st, int64_t i, double r, const double *x, bool entry)
    {
        if (is_miss(r)) missing = true;
        const double sr = entry ? r : -r;
        s0.add(sr);
        for (int c = 0; c < m; ++c) s1[static_cast<size_t>(c)].add(sr * x[c]);
        if (keep_list) {
            if (entry) cox_list_push(st, i + 1);
            else cox_list_unlink(st, i + 1);
        }
    }
};

// One walk of the record order, calling group(pos, q, gamma) at each set
// of tied failures (positions pos .. q-1) with rs holding the risk set
// that the failures see; after the call the walk takes the failures out.
// r holds the time-invariant risk scores; xb is scratch of k values.
template <class F>
int walk(cox_state *st, const double *b, const std::vector<double> &r, riskset &rs, F group)
{
    const int k = st->k();
    const bool tvc = st->n_tvc > 0;
    std::vector<double> x(static_cast<size_t>(k) + 1);
    rs.s1.assign(static_cast<size_t>(rs.m), neumaier_sum{});
    if (rs.keep_list) cox_list_reset(st);
    const int64_t nrec = st->n_recs();
    int64_t sstart = 1;
    int64_t pos = 1;
    while (pos <= nrec) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        const cox_rec rec = cox_rec_at(st, pos);
        if (cox_stratum_starts(st, pos)) {
            rs.reset(st);
            sstart = pos;
        }
        const uint8_t kind = cox_rec_kind(st, rec);
        if (kind != COX_FAIL) {
            if (!tvc) {
                // The covariates only for the sums that need them.
                if (rs.m > 0) obs_x(st, rec.i, 0, b, x.data());
                rs.add(st, rec.i, r[static_cast<size_t>(rec.i)], x.data(), kind == COX_ENTRY);
            }
            ++pos;
            continue;
        }
        const double T = cox_rec_time(st, rec);
        int64_t q = pos + 1;
        while (q <= nrec) {
            const cox_rec rq = cox_rec_at(st, q);
            if (cox_rec_kind(st, rq) != COX_FAIL || cox_rec_time(st, rq) != T) break;
            ++q;
        }
        const double gamma = tvc ? cox_rec_factor(st, rec) : 0;
        if (tvc) {
            rs.reset(st);
            for (int64_t u = sstart; u < pos; ++u) {
                const cox_rec ru = cox_rec_at(st, u);
                const double eta = obs_x(st, ru.i, gamma, b, x.data());
                rs.add(st, ru.i, risk_of(wt_of(st, ru.i), eta), x.data(), cox_rec_kind(st, ru) == COX_ENTRY);
            }
        }
        // The failures were added at their entries (or by the rebuild).
        group(pos, q, gamma);
        for (int64_t u = q - 1; u >= pos; --u) {
            const cox_rec ru = cox_rec_at(st, u);
            const double eta = obs_x(st, ru.i, gamma, b, x.data());
            const double ru_r = tvc ? risk_of(wt_of(st, ru.i), eta) : r[static_cast<size_t>(ru.i)];
            rs.add(st, ru.i, ru_r, x.data(), false);
        }
        pos = q;
    }
    return 0;
}

// The risk of sample index i at a failure time with factor gamma.
double risk_at(const cox_state *st, const double *b, const std::vector<double> &r, int64_t i, double gamma,
               std::vector<double> &x)
{
    if (st->n_tvc == 0) return r[static_cast<size_t>(i)];
    return risk_of(wt_of(st, i), obs_x(st, i, gamma, b, x.data()));
}

// The failures of records [pos, q) at a failure time: their total risk D0,
// total weight W and risk-weighted covariate sums D1 (its first D1.size()
// columns), added in record order.
void failure_moments(const cox_state *st, const double *b, const std::vector<double> &r, int64_t pos, int64_t q,
                     double gamma, std::vector<double> &x, std::vector<double> &xg, double *D0, double *W,
                     std::vector<double> &D1)
{
    const size_t mm = D1.size();
    *D0 = 0;
    *W = 0;
    for (size_t c = 0; c < mm; ++c) D1[c] = 0;
    for (int64_t u = pos; u < q; ++u) {
        const int64_t i = cox_rec_at(st, u).i;
        const double ri = risk_at(st, b, r, i, gamma, x);
        obs_x(st, i, gamma, b, xg.data());
        *D0 += ri;
        *W += wt_of(st, i);
        for (size_t c = 0; c < mm; ++c) D1[c] += ri * xg[c];
    }
}

// The conditional baseline survival alpha at a failure time: the closed
// form for one failure, else the root of sum r_q / (1 - alpha^e_q) = S.
double base_alpha(const std::vector<double> &rr, const std::vector<double> &ee, double S, bool testb)
{
    if (rr.size() == 1 && !testb) return std::pow(1 - rr[0] / S, 1 / ee[0]);
    auto F = [&](double a) {
        double s = 0;
        for (size_t q = 0; q < rr.size(); ++q) s += rr[q] / (1 - std::pow(a, ee[q]));
        return s - S;
    };
    double lo = 0, hi = 1, mid = 0.5, f = 0;
    for (;;) {
        mid = (hi + lo) * 0.5;
        f = F(mid);
        if (f < 0) {
            if (f > -1e-7 * S) break;
            lo = mid;
        } else {
            if (f < 1e-7 * S) break;
            hi = mid;
        }
        if (hi - lo < 1e-64 || hi - lo < 1e-15 * lo) break;
    }
    if (mid < 0.1) {
        double f0 = -S;
        for (double v : rr) f0 += v;
        if (std::fabs(f) > std::fabs(f0)) return 0;
    }
    return mid;
}

// The failure groups that reach each sample index. Index i is at risk for
// the groups first[i] .. last[i]-1: those starting after its entry record
// and at or before its exit record (a failure's own group is its last).
// start holds the position of each group's first failure. False when some
// exit record comes before its entry record, where the list walk is the
// rule.
bool group_spans(const cox_state *st, const std::vector<int64_t> &start, std::vector<int64_t> *first,
                 std::vector<int64_t> *last)
{
    const size_t n = static_cast<size_t>(st->n_obs);
    first->assign(n, -1);
    last->assign(n, -1);
    size_t g = 0;
    const int64_t nrec = st->n_recs();
    for (int64_t pos = 1; pos <= nrec; ++pos) {
        while (g < start.size() && start[g] <= pos) ++g;
        const cox_rec rec = cox_rec_at(st, pos);
        const size_t i = static_cast<size_t>(rec.i);
        if (!rec.exit) {
            (*first)[i] = static_cast<int64_t>(g);
        } else {
            if ((*first)[i] < 0) return false;
            (*last)[i] = static_cast<int64_t>(g);
        }
    }
    return true;
}

// Sample indices below this many per thread stay on one thread.
constexpr int64_t MEMBER_MIN_CHUNK = 2048;

// body(lo, hi) over the sample indices 0 .. n-1, on the processors' threads
// in contiguous runs when there are enough of them; 1 after a Break.
template <class F>
int by_members(int64_t n, F body)
{
    struct job_t {
        F *body;
        int32_t poll = 0;
    } job{&body};
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, MEMBER_MIN_CHUNK, &chunk, &parallel);
    const int32_t T = parallel && par.threads > 1 ? par.threads : 1;
    if (T == 1) chunk = n;
    // Runs of at most 4096 indices, so that the first thread polls between
    // them and a Break stops the others soon.
    constexpr int64_t run = 4096;
    par_for_chunks(n, chunk, T, [](int64_t lo, int64_t hi, int32_t piece, void *data) {
        job_t *j = static_cast<job_t *>(data);
        for (int64_t a = lo; a < hi; a += run) {
            if (piece == 0) win_poll_counter(&j->poll, 1);
            if (__atomic_load_n(&interp.break_flag, __ATOMIC_RELAXED)) return;
            (*j->body)(a, a + run < hi ? a + run : hi);
        }
    }, &job);
    par.threads = par_processors();
    return interp.break_flag ? 1 : 0;
}

// The martingale residuals member by member (no time-varying covariates):
// false when the record order needs the list walk instead.
bool mgale_by_member(cox_state *st, const double *b, const std::vector<double> &r, std::vector<double> *m, int *rc)
{
    // Each group: its time, size, share of the expected failures and, per
    // step, the risk sum that the step divides by.
    std::vector<int64_t> start, step0, size;
    std::vector<double> time, share, Ssum;
    riskset rs;
    *rc = walk(st, b, r, rs, [&](int64_t pos, int64_t q, double) {
        const double S = rs.s0.value();
        const int64_t d = q - pos;
        const bool efron = st->ties == COX_EFRON && d > 1;
        double D = 0, W = 0;
        for (int64_t u = pos; u < q; ++u) {
            const int64_t l = cox_rec_at(st, u).i;
            D += r[static_cast<size_t>(l)];
            W += wt_of(st, l);
        }
        const int64_t steps = efron ? d : 1;
        start.push_back(pos);
        size.push_back(d);
        time.push_back(cox_rec_time(st, cox_rec_at(st, pos)));
        share.push_back(W / static_cast<double>(steps));
        step0.push_back(static_cast<int64_t>(Ssum.size()));
        for (int64_t s = 0; s < steps; ++s)
            Ssum.push_back(efron ? S - static_cast<double>(s) / static_cast<double>(d) * D : S);
    });
    if (*rc) return true;
    std::vector<int64_t> first, last;
    if (!group_spans(st, start, &first, &last)) return false;
    const bool efron_ties = st->ties == COX_EFRON;
    // Every group takes one step (phi is then 1) unless Efron ties are tied.
    const bool one_step = Ssum.size() == start.size();
    *rc = by_members(st->n_obs, [&](int64_t lo, int64_t hi) {
        for (int64_t i = lo; i < hi; ++i) {
            const size_t ii = static_cast<size_t>(i);
            const bool fails = st->exit_kind[ii] == COX_FAIL;
            const double ti = st->t_exit[ii], ri = r[ii];
            double v = 0;
            const int64_t gl = last[ii];
            if (one_step) {
                // One step a group and phi 1: the term is share r / S.
                const double *sh = share.data(), *Sg = Ssum.data();
                for (int64_t g = first[ii]; g < gl - 1; ++g) v -= sh[g] * ri / Sg[g];
                if (gl > first[ii]) {
                    // A failure gets its own weight before its group's term.
                    if (fails) v += wt_of(st, i);
                    v -= sh[gl - 1] * ri / Sg[gl - 1];
                }
                (*m)[ii] = v;
                continue;
            }
            for (int64_t g = first[ii]; g < gl; ++g) {
                const size_t gg = static_cast<size_t>(g);
                const int64_t d = size[gg];
                const bool efron = efron_ties && d > 1;
                // A failure gets its own weight before its group's terms.
                if (fails && g == gl - 1) v += wt_of(st, i);
                const int64_t steps = efron ? d : 1;
                const double sh = share[gg];
                const bool tied = efron && fails && ti == time[gg];
                for (int64_t s = 0; s < steps; ++s) {
                    const double Ss = Ssum[static_cast<size_t>(step0[gg] + s)];
                    double phi = 1;
                    if (tied) phi = static_cast<double>(d - s) / static_cast<double>(d);
                    v -= phi * sh * ri / Ss;
                }
            }
            (*m)[ii] = v;
        }
    });
    return true;
}

// The efficient score residuals member by member (no time-varying
// covariates), the Schoenfeld residuals with them when sch is not null:
// false when the record order needs the list walk instead.
bool esr_by_member(cox_state *st, const double *b, const std::vector<double> &r, std::vector<double> *esr,
                   std::vector<double> *sch, int *rc)
{
    const int mcol = st->p;
    const size_t mm = static_cast<size_t>(mcol);
    std::vector<double> x(static_cast<size_t>(st->k()) + 1), xg(static_cast<size_t>(st->k()) + 1);
    // Each group: its time, size, failures' weight and risk sum; per stage
    // its risk sum and the covariate means; the stages' average of those.
    std::vector<int64_t> start, stage0, size;
    std::vector<double> time, gW, gS, Ssum, xbar_all, mean_all;
    std::vector<double> xbar(mm), mean(mm), D1(mm);
    riskset rs;
    rs.m = mcol;
    *rc = walk(st, b, r, rs, [&](int64_t pos, int64_t q, double gamma) {
        const double S = rs.s0.value();
        const int64_t d = q - pos;
        const bool efron = st->ties == COX_EFRON && d > 1;
        const int64_t stages = efron ? d : 1;
        double D0 = 0, W = 0;
        for (size_t c = 0; c < mm; ++c) mean[c] = 0;
        failure_moments(st, b, r, pos, q, gamma, x, xg, &D0, &W, D1);
        start.push_back(pos);
        size.push_back(d);
        time.push_back(cox_rec_time(st, cox_rec_at(st, pos)));
        gW.push_back(W);
        gS.push_back(S);
        stage0.push_back(static_cast<int64_t>(Ssum.size()));
        for (int64_t s = 0; s < stages; ++s) {
            const double f = efron ? static_cast<double>(s) / static_cast<double>(d) : 0.0;
            const double Ss = S - f * D0;
            for (size_t c = 0; c < mm; ++c) {
                xbar[c] = (rs.s1[c].value() - f * D1[c]) / Ss;
                mean[c] += xbar[c] / static_cast<double>(stages);
            }
            Ssum.push_back(Ss);
            xbar_all.insert(xbar_all.end(), xbar.begin(), xbar.end());
        }
        mean_all.insert(mean_all.end(), mean.begin(), mean.end());
        if (sch)
            for (int64_t u = pos; u < q; ++u) {
                const int64_t i = cox_rec_at(st, u).i;
                obs_x(st, i, gamma, b, xg.data());
                for (size_t c = 0; c < mm; ++c) (*sch)[static_cast<size_t>(i) * mm + c] += xg[c] - mean[c];
            }
    });
    if (*rc) return true;
    std::vector<int64_t> first, last;
    if (!group_spans(st, start, &first, &last)) return false;
    const bool efron_ties = st->ties == COX_EFRON;
    // Every group has one stage unless Efron ties are tied.
    const bool one_step = Ssum.size() == start.size();
    *rc = by_members(st->n_obs, [&](int64_t lo, int64_t hi) {
        std::vector<double> xi(static_cast<size_t>(st->k()) + 1);
        for (int64_t i = lo; i < hi; ++i) {
            const size_t ii = static_cast<size_t>(i);
            const bool fails = st->exit_kind[ii] == COX_FAIL;
            const double ti = st->t_exit[ii], ri = r[ii];
            obs_x(st, i, 0, b, xi.data());
            double *e = esr->data() + ii * mm;
            if (one_step) {
                // One stage a group: the Breslow factor r W / S.
                for (int64_t g = first[ii]; g < last[ii]; ++g) {
                    const size_t gg = static_cast<size_t>(g);
                    const double fac = ri * gW[gg] / gS[gg];
                    const double *xb = xbar_all.data() + gg * mm;
                    for (size_t c = 0; c < mm; ++c) e[c] -= (xi[c] - xb[c]) * fac;
                }
            }
            for (int64_t g = one_step ? last[ii] : first[ii]; g < last[ii]; ++g) {
                const size_t gg = static_cast<size_t>(g);
                const int64_t d = size[gg];
                const bool efron = efron_ties && d > 1;
                const int64_t stages = efron ? d : 1;
                const double W = gW[gg], S = gS[gg];
                const bool tied = efron && fails && ti == time[gg];
                for (int64_t s = 0; s < stages; ++s) {
                    const size_t k = static_cast<size_t>(stage0[gg] + s);
                    const double Ss = Ssum[k];
                    const double *xb = xbar_all.data() + k * mm;
                    const double wbar = W / static_cast<double>(d);
                    double c_us = 1;
                    if (tied) c_us = static_cast<double>(d - s) / static_cast<double>(d);
                    const double fac = efron ? ri * c_us * wbar / Ss : ri * W / S;
                    for (size_t c = 0; c < mm; ++c) e[c] -= (xi[c] - xb[c]) * fac;
                }
            }
            // A failure's own term comes after its group's.
            if (fails && last[ii] > first[ii]) {
                const double *mu = mean_all.data() + static_cast<size_t>(last[ii] - 1) * mm;
                const double wi = wt_of(st, i);
                for (size_t c = 0; c < mm; ++c) e[c] += wi * (xi[c] - mu[c]);
            }
        }
    });
    return true;
}

}  // namespace

void cox_risk_scores(const cox_state *st, const double *b, std::vector<double> *r)
{
    std::vector<double> x(static_cast<size_t>(st->k()) + 1);
    r->assign(static_cast<size_t>(st->n_obs), 0.0);
    for (int64_t i = 0; i < st->n_obs; ++i) {
        // The time-invariant score: the time-varying terms at factor 0.
        (*r)[static_cast<size_t>(i)] = risk_of(wt_of(st, i), obs_x(st, i, 0, b, x.data()));
    }
}

int cox_baseline(cox_state *st, const double *b, std::vector<double> *surv, std::vector<double> *hc,
                 std::vector<double> *chaz, bool testb)
{
    const size_t n = static_cast<size_t>(st->n_obs);
    for (std::vector<double> *v : {surv, hc, chaz})
        if (v) v->assign(n, MISS);
    std::vector<double> r, x(static_cast<size_t>(st->k()) + 1);
    cox_risk_scores(st, b, &r);
    riskset rs;
    double H = 0, Sv = 1;
    const int64_t nrec = st->n_recs();
    // One failure group: the survivor factor, hazard contribution and
    // cumulative-hazard step of its time, given to all its failures.
    auto group = [&](int64_t pos, int64_t q, double gamma) {
        const double S = rs.s0.value();
        const bool bad = rs.missing;
        std::vector<double> rr, ee;
        double W = 0;
        for (int64_t u = pos; u < q; ++u) {
            const cox_rec ru = cox_rec_at(st, u);
            const double ri = risk_at(st, b, r, ru.i, gamma, x);
            const double wi = wt_of(st, ru.i);
            rr.push_back(ri);
            ee.push_back(ri / wi);
            W += wi;
            if (is_miss(ri)) Sv = H = MISS;
        }
        const int64_t d = q - pos;
        double h = 0;
        // A survivor that has gone missing stays missing for the rest of
        // the stratum, while the hazard contributions and the cumulative
        // hazard go on from their own sums.
        auto times = [](double v, double a) { return is_miss(v) || !(a >= 0) ? MISS : v * a; };
        auto less1 = [](double a) { return a >= 0 ? 1 - a : MISS; };
        if (bad) {
            Sv = H = h = MISS;
        } else if (d == 1 || st->ties != COX_EFRON) {
            const double a = base_alpha(rr, ee, S, testb);
            Sv = times(Sv, a);
            h = less1(a);
            if (!is_miss(H)) H += W / S;
        } else {
            const double D = [&] { double s = 0; for (double v : rr) s += v; return s; }();
            const double ebar = W / static_cast<double>(d);
            double P = 1, hs = 0, Q = 0;
            for (int64_t s = 0; s < d; ++s) {
                const double Ss = S - static_cast<double>(s) / static_cast<double>(d) * D;
                const size_t j = static_cast<size_t>(s);
                const double a = base_alpha({rr[j]}, {ee[j]}, Ss, testb);
                P = times(P, a);
                hs = is_miss(hs) || is_miss(less1(a)) ? MISS : hs + less1(a);
                Q += ebar / Ss;
            }
            if (!is_miss(H)) H += Q;
            Sv = is_miss(P) ? MISS : times(Sv, P);
            h = hs;
        }
        for (int64_t u = pos; u < q; ++u) {
            const size_t i = static_cast<size_t>(cox_rec_at(st, u).i);
            if (surv) (*surv)[i] = Sv;
            if (hc) (*hc)[i] = h;
            if (chaz) (*chaz)[i] = H;
        }
    };
    // Sv and H restart at each stratum; a censored exit takes the values
    // reached at its position (after the failures at its time).
    rs.m = 0;
    int64_t cur = 0;
    const int rc = walk(st, b, r, rs, [&](int64_t pos, int64_t q, double gamma) {
        // Censored exits between the last group and this one.
        for (int64_t u = cur + 1; u < pos; ++u) {
            if (cox_stratum_starts(st, u)) H = 0, Sv = 1;
            const cox_rec ru = cox_rec_at(st, u);
            if (ru.exit && cox_rec_kind(st, ru) == COX_CENSOR) {
                if (surv) (*surv)[static_cast<size_t>(ru.i)] = Sv;
                if (chaz) (*chaz)[static_cast<size_t>(ru.i)] = H;
            }
        }
        if (cox_stratum_starts(st, pos)) H = 0, Sv = 1;
        group(pos, q, gamma);
        cur = q - 1;
    });
    if (rc) return rc;
    for (int64_t u = cur + 1; u <= nrec; ++u) {
        if (cox_stratum_starts(st, u)) H = 0, Sv = 1;
        const cox_rec ru = cox_rec_at(st, u);
        if (ru.exit && cox_rec_kind(st, ru) == COX_CENSOR) {
            if (surv) (*surv)[static_cast<size_t>(ru.i)] = Sv;
            if (chaz) (*chaz)[static_cast<size_t>(ru.i)] = H;
        }
    }
    return 0;
}

namespace {

// The martingale residuals by walks of the record list, one per failure
// group (and step): the rule with time-varying covariates, and for a record
// order in which an exit comes before its entry.
int mgale_list_walk(cox_state *st, const double *b, const std::vector<double> &r, std::vector<double> *m)
{
    std::vector<double> x(static_cast<size_t>(st->k()) + 1);
    riskset rs;
    rs.keep_list = true;
    return walk(st, b, r, rs, [&](int64_t pos, int64_t q, double gamma) {
        const double S = rs.s0.value();
        const int64_t d = q - pos;
        const double T = cox_rec_time(st, cox_rec_at(st, pos));
        const bool efron = st->ties == COX_EFRON && d > 1;
        // The failures' total weight and risk; each failure gets its own
        // weight, and one walk of the risk set per step takes the step's
        // share of the expected failures from every member.
        double D = 0, W = 0;
        for (int64_t u = pos; u < q; ++u) {
            const int64_t l = cox_rec_at(st, u).i;
            D += risk_at(st, b, r, l, gamma, x);
            W += wt_of(st, l);
            (*m)[static_cast<size_t>(l)] += wt_of(st, l);
        }
        const int64_t steps = efron ? d : 1;
        for (int64_t s = 0; s < steps; ++s) {
            const double Ss = efron ? S - static_cast<double>(s) / static_cast<double>(d) * D : S;
            const double share = W / static_cast<double>(steps);
            for (int64_t mm = st->list_head; mm; mm = st->list_next[static_cast<size_t>(mm)]) {
                const int64_t i = mm - 1;
                double phi = 1;
                if (efron && st->exit_kind[static_cast<size_t>(i)] == COX_FAIL && st->t_exit[static_cast<size_t>(i)] == T)
                    phi = static_cast<double>(d - s) / static_cast<double>(d);
                const double ri = risk_at(st, b, r, i, gamma, x);
                (*m)[static_cast<size_t>(i)] -= phi * share * ri / Ss;
            }
        }
    });
}

}  // namespace

int cox_mgale(cox_state *st, const double *b, std::vector<double> *m)
{
    std::vector<double> r;
    cox_risk_scores(st, b, &r);
    m->assign(static_cast<size_t>(st->n_obs), 0.0);
    int rc = 0;
    if (st->n_tvc > 0 || !mgale_by_member(st, b, r, m, &rc)) {
        m->assign(static_cast<size_t>(st->n_obs), 0.0);
        rc = mgale_list_walk(st, b, r, m);
    }
    if (rc) return rc;
    for (int64_t i = 0; i < st->n_obs; ++i) {
        double &v = (*m)[static_cast<size_t>(i)];
        if (!std::isfinite(v) || is_miss(v)) v = MISS;
        else if (!st->w.empty()) v /= st->w[static_cast<size_t>(i)];
    }
    return 0;
}

int cox_residuals(cox_state *st, const double *b, std::vector<double> *esr, std::vector<double> *sch)
{
    const int mcol = st->p + st->n_tvc;
    const size_t n = static_cast<size_t>(st->n_obs), mm = static_cast<size_t>(mcol);
    std::vector<double> r, x(static_cast<size_t>(st->k()) + 1), xg(static_cast<size_t>(st->k()) + 1);
    cox_risk_scores(st, b, &r);
    if (esr) esr->assign(n * mm, 0.0);
    if (sch) sch->assign(n * mm, 0.0);
    auto finish = [&] {
        for (std::vector<double> *v : {esr, sch})
            if (v)
                for (double &e : *v)
                    if (!std::isfinite(e) || is_miss(e)) e = MISS;
    };
    if (esr && st->n_tvc == 0) {
        int rc = 0;
        if (esr_by_member(st, b, r, esr, sch, &rc)) {
            if (rc) return rc;
            finish();
            return 0;
        }
        esr->assign(n * mm, 0.0);
        if (sch) sch->assign(n * mm, 0.0);
    }
    riskset rs;
    rs.m = mcol;
    rs.keep_list = esr != nullptr;
    std::vector<double> xbar(mm), mean(mm), D1(mm);
    const int rc = walk(st, b, r, rs, [&](int64_t pos, int64_t q, double gamma) {
        const double S = rs.s0.value();
        const int64_t d = q - pos;
        const double T = cox_rec_time(st, cox_rec_at(st, pos));
        const bool efron = st->ties == COX_EFRON && d > 1;
        const int64_t stages = efron ? d : 1;
        // The failures' total risk and its moments, for the Efron stages.
        double D0 = 0, W = 0;
        for (size_t c = 0; c < mm; ++c) mean[c] = 0;
        failure_moments(st, b, r, pos, q, gamma, x, xg, &D0, &W, D1);
        for (int64_t s = 0; s < stages; ++s) {
            const double f = efron ? static_cast<double>(s) / static_cast<double>(d) : 0.0;
            const double Ss = S - f * D0;
            for (size_t c = 0; c < mm; ++c) {
                xbar[c] = (rs.s1[c].value() - f * D1[c]) / Ss;
                mean[c] += xbar[c] / static_cast<double>(stages);
            }
            if (!esr) continue;
            const double wbar = W / static_cast<double>(d);
            for (int64_t u1 = st->list_head; u1; u1 = st->list_next[static_cast<size_t>(u1)]) {
                const int64_t i = u1 - 1;
                double c_us = 1;
                if (efron && st->exit_kind[static_cast<size_t>(i)] == COX_FAIL && st->t_exit[static_cast<size_t>(i)] == T)
                    c_us = static_cast<double>(d - s) / static_cast<double>(d);
                const double ri = risk_at(st, b, r, i, gamma, x);
                obs_x(st, i, gamma, b, xg.data());
                const double fac = efron ? ri * c_us * wbar / Ss : ri * W / S;
                for (size_t c = 0; c < mm; ++c) (*esr)[static_cast<size_t>(i) * mm + c] -= (xg[c] - xbar[c]) * fac;
            }
        }
        for (int64_t u = pos; u < q; ++u) {
            const int64_t i = cox_rec_at(st, u).i;
            obs_x(st, i, gamma, b, xg.data());
            const double wi = wt_of(st, i);
            for (size_t c = 0; c < mm; ++c) {
                const double res = xg[c] - mean[c];
                if (sch) (*sch)[static_cast<size_t>(i) * mm + c] += res;
                if (esr) (*esr)[static_cast<size_t>(i) * mm + c] += wi * res;
            }
        }
    });
    if (rc) return rc;
    finish();
    return 0;
}
