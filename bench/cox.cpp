// Benchmark of the Cox kernels on 1,000,000 observations of 5 covariates,
// integer times 1 to 1000 and 30% censored: one Breslow pass with
// derivatives against a hand-written pass over arrays sorted by time (the
// same b and the same sums, risk set grown from the last time down); the
// records and their sort against std::sort of (time, kind, observation)
// triples; whole fits with Breslow and Efron ties; martingale and score
// residuals, also on 100,000 distinct times (every observation takes one
// term from each failure time it is at risk for), against a hand loop over
// arrays sorted by time that forms the same terms member by member; and
// the whole `cox t x1-x5, dead(d)` command through the dispatcher, without
// and with mgale() and esr(), against the hand Newton loop (the pass above,
// as many steps as the command took) with the hand residual loops.
//
// Targets: the residuals and the whole fit with them at most 2 times their
// hand loops, at processors 1 and 8.
//
// A line "bits" prints a hash of the residuals' bytes, to compare builds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/estimation/cox/cox_state.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "bench/bench_newton.h"

namespace {

constexpr int P = 5;

cox_state make(int64_t n, bool distinct)
{
    cox_state st;
    bench_uniform u;
    st.n_obs = n;
    st.p = P;
    for (int64_t i = 0; i < n; ++i) {
        const double t = distinct ? std::floor((u() + 0.5) * 1e9) : 1 + std::floor((u() + 0.5) * 1000);
        st.t_exit.push_back(t);
        st.exit_kind.push_back(u() + 0.5 < 0.3 ? COX_CENSOR : COX_FAIL);
        for (int c = 0; c < P; ++c) st.x.push_back(u());
    }
    cox_records_init(&st);
    cox_sort_records(&st, 1, st.n_recs());
    return st;
}

// The hand-written pass: failures and risk sums from the last time down.
double hand_pass(const cox_state &st, const std::vector<int64_t> &by_time, const double *b, double *g, double *H)
{
    const int k = P;
    double s0 = 0, s1[P] = {}, s2[P * P] = {}, ll = 0;
    std::fill(g, g + k, 0.0);
    std::fill(H, H + k * k, 0.0);
    const int64_t n = st.n_obs;
    int64_t j = n - 1;
    while (j >= 0) {
        const double t = st.t_exit[static_cast<size_t>(by_time[static_cast<size_t>(j)])];
        int64_t a = j;
        while (a >= 0 && st.t_exit[static_cast<size_t>(by_time[static_cast<size_t>(a)])] == t) {
            const int64_t i = by_time[static_cast<size_t>(a)];
            const double *x = st.x.data() + i * k;
            double eta = 0;
            for (int c = 0; c < k; ++c) eta += x[c] * b[c];
            const double r = std::exp(eta);
            s0 += r;
            for (int c = 0; c < k; ++c) {
                s1[c] += r * x[c];
                for (int l = 0; l <= c; ++l) s2[c * k + l] += r * x[c] * x[l];
            }
            --a;
        }
        for (int64_t q = j; q > a; --q) {
            const int64_t i = by_time[static_cast<size_t>(q)];
            if (st.exit_kind[static_cast<size_t>(i)] != COX_FAIL) continue;
            const double *x = st.x.data() + i * k;
            double eta = 0;
            for (int c = 0; c < k; ++c) eta += x[c] * b[c];
            ll += eta - std::log(s0);
            for (int c = 0; c < k; ++c) {
                const double mu = s1[c] / s0;
                g[c] -= x[c] - mu;
                for (int l = 0; l <= c; ++l) H[c * k + l] += s2[c * k + l] / s0 - mu * s1[l] / s0;
            }
        }
        j = a;
    }
    return -ll;
}

// The hand residual loops (Breslow form, unit weights, no entry times) over
// the sample sorted by time: each failure time's risk sum S (from the last
// time down), failure count W and mean covariates s1 / S, then for every
// observation the terms of the times at or below its own, in time order.
struct hand_groups {
    std::vector<double> T, S, W, xbar;   // per distinct failure time (xbar: P each)
};

hand_groups hand_group_sums(const cox_state &st, const std::vector<int64_t> &by_time, const std::vector<double> &r)
{
    hand_groups h;
    const int64_t n = st.n_obs;
    double s0 = 0, s1[P] = {};
    std::vector<double> T, S, W, xb;
    for (int64_t j = n - 1; j >= 0;) {
        const double t = st.t_exit[static_cast<size_t>(by_time[static_cast<size_t>(j)])];
        double d = 0;
        int64_t a = j;
        for (; a >= 0 && st.t_exit[static_cast<size_t>(by_time[static_cast<size_t>(a)])] == t; --a) {
            const size_t i = static_cast<size_t>(by_time[static_cast<size_t>(a)]);
            s0 += r[i];
            for (int c = 0; c < P; ++c) s1[c] += r[i] * st.x[i * P + static_cast<size_t>(c)];
            if (st.exit_kind[i] == COX_FAIL) d += 1;
        }
        if (d > 0) {
            T.push_back(t);
            S.push_back(s0);
            W.push_back(d);
            for (int c = 0; c < P; ++c) xb.push_back(s1[c] / s0);
        }
        j = a;
    }
    // Ascending by time.
    const size_t G = T.size();
    for (size_t g = 0; g < G; ++g) {
        const size_t k = G - 1 - g;
        h.T.push_back(T[k]);
        h.S.push_back(S[k]);
        h.W.push_back(W[k]);
        for (int c = 0; c < P; ++c) h.xbar.push_back(xb[k * P + static_cast<size_t>(c)]);
    }
    return h;
}

// Martingale residuals (esr null) or score residuals by member on nt threads.
void hand_members(const cox_state &st, const hand_groups &h, const std::vector<double> &r, int nt,
                  std::vector<double> *mg, std::vector<double> *esr)
{
    const int64_t n = st.n_obs;
    const int64_t G = static_cast<int64_t>(h.T.size());
    bench_omp_for(nt, n, 4096, [&](int, int64_t i) {
        const size_t ii = static_cast<size_t>(i);
        const double t = st.t_exit[ii], ri = r[ii];
        const bool fails = st.exit_kind[ii] == COX_FAIL;
        const int64_t last = std::upper_bound(h.T.begin(), h.T.end(), t) - h.T.begin();
        if (!esr) {
            double v = 0;
            for (int64_t g = 0; g < last; ++g) {
                if (fails && g == last - 1) v += 1;
                v -= h.W[static_cast<size_t>(g)] * ri / h.S[static_cast<size_t>(g)];
            }
            (*mg)[ii] = v;
            return;
        }
        double e[P] = {};
        const double *x = st.x.data() + ii * P;
        for (int64_t g = 0; g < last; ++g) {
            const double fac = ri * h.W[static_cast<size_t>(g)] / h.S[static_cast<size_t>(g)];
            const double *xb = h.xbar.data() + static_cast<size_t>(g) * P;
            for (int c = 0; c < P; ++c) e[c] -= (x[c] - xb[c]) * fac;
        }
        if (fails && last > 0)
            for (int c = 0; c < P; ++c) e[c] += x[c] - h.xbar[static_cast<size_t>(last - 1) * P + static_cast<size_t>(c)];
        for (int c = 0; c < P; ++c) (*esr)[ii * P + static_cast<size_t>(c)] = e[c];
    });
    (void)G;
}

double max_diff(const std::vector<double> &a, const std::vector<double> &b)
{
    double m = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// FNV-1a over the bytes of the values.
uint64_t bits_hash(const std::vector<double> &v)
{
    uint64_t h = 1469598103934665603ull;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(v.data());
    for (size_t k = 0; k < v.size() * sizeof(double); ++k) h = (h ^ p[k]) * 1099511628211ull;
    return h;
}

std::vector<int64_t> sorted_by_time(const cox_state &st)
{
    std::vector<int64_t> by(static_cast<size_t>(st.n_obs));
    for (int64_t i = 0; i < st.n_obs; ++i) by[static_cast<size_t>(i)] = i;
    std::stable_sort(by.begin(), by.end(), [&](int64_t a, int64_t c) {
        return st.t_exit[static_cast<size_t>(a)] < st.t_exit[static_cast<size_t>(c)];
    });
    return by;
}

}  // namespace

int main()
{
    bench_print_load();
    bench_threads_fixed();
    const int64_t N = 1000000;
    cox_state st = make(N, false);
    cox_current = &st;
    st.fast_sums = 1;
    std::vector<double> b = {0.1, -0.2, 0.3, 0.05, -0.1}, g(P), H(static_cast<size_t>(P * P));
    double f = 0;
    const double ours = best_time(3, [&] { cox_lnf_state(&st, b.data(), &f, g.data(), H.data(), P, 1); });
    std::vector<int64_t> by_time(static_cast<size_t>(N));
    for (int64_t i = 0; i < N; ++i) by_time[static_cast<size_t>(i)] = i;
    std::sort(by_time.begin(), by_time.end(), [&](int64_t a, int64_t c) { return st.t_exit[static_cast<size_t>(a)] < st.t_exit[static_cast<size_t>(c)]; });
    double fh = 0;
    std::vector<double> gh(P), Hh(static_cast<size_t>(P * P));
    const double hand = best_time(3, [&] { fh = hand_pass(st, by_time, b.data(), gh.data(), Hh.data()); });
    std::printf("f %.10g (hand %.10g)\n", f, fh);
    print_ratio("Breslow pass with derivatives", ours, hand, "hand loop");

    const double sort_ours = best_time(3, [&] {
        cox_records_init(&st);
        cox_sort_records(&st, 1, st.n_recs());
    });
    const double sort_base = best_time(3, [&] {
        std::vector<std::tuple<double, int, int64_t>> v;
        v.reserve(static_cast<size_t>(2 * N));
        for (int64_t i = 0; i < N; ++i) {
            v.emplace_back(-1e300, COX_ENTRY, i);
            v.emplace_back(st.t_exit[static_cast<size_t>(i)], st.exit_kind[static_cast<size_t>(i)], i);
        }
        std::sort(v.begin(), v.end());
    });
    print_ratio("records and sort", sort_ours, sort_base, "std::sort triples");

    for (int ties : {COX_BRESLOW, COX_EFRON}) {
        st.ties = ties;
        mlk_context ctx{};
        ctx.k = P;
        ctx.log = 0;
        ctx.tolerance = 1e-4;
        ctx.nrtolerance = 1e-5;
        ctx.maxiter = 300;
        const int ms = setting_matsize();
        std::vector<double> bb(static_cast<size_t>(ms), 0.0), gg(static_cast<size_t>(ms)), HH(static_cast<size_t>(ms) * ms);
        const auto t0 = std::chrono::steady_clock::now();
        st.fast_sums = 1;
        const int rc = nr_maximize(1, &ctx, cox_lnf, bb.data(), gg.data(), HH.data());
        std::printf("%-34s %8.3f s   (rc %d, %d iterations)\n", ties == COX_BRESLOW ? "fit, Breslow" : "fit, Efron",
                    seconds_since(t0), rc, ctx.iterations);
    }
    // The residuals in the Breslow form against the hand member loops.
    st.ties = COX_BRESLOW;
    for (bool distinct : {false, true}) {
        cox_state s2 = distinct ? make(100000, true) : std::move(st);
        cox_current = &s2;
        std::vector<double> r;
        const std::vector<int64_t> by = sorted_by_time(s2);
        // The hand loops form the risk scores and the failure times' sums
        // too, as the command's passes do.
        hand_groups hg;
        auto hand_all = [&](int T, bool esr, std::vector<double> *hm, std::vector<double> *he) {
            cox_risk_scores(&s2, b.data(), &r);
            hg = hand_group_sums(s2, by, r);
            hand_members(s2, hg, r, T, esr ? nullptr : hm, esr ? he : nullptr);
        };
        std::vector<double> m, e, hm(static_cast<size_t>(s2.n_obs)), he(static_cast<size_t>(s2.n_obs) * P);
        for (int T : {1, 8}) {
            set_processors(T);
            double tm = 1e30, te = 1e30, thm = 1e30, the = 1e30;
            for (int round = 0; round < 3; ++round) {
                tm = std::min(tm, best_time(1, [&] { cox_mgale(&s2, b.data(), &m); }));
                thm = std::min(thm, best_time(1, [&] { hand_all(T, false, &hm, &he); }));
                te = std::min(te, best_time(1, [&] { cox_residuals(&s2, b.data(), &e, nullptr); }));
                the = std::min(the, best_time(1, [&] { hand_all(T, true, &hm, &he); }));
            }
            char what[80];
            std::snprintf(what, sizeof what, "mgale%s, processors %d", distinct ? " 1e5 distinct" : "", T);
            print_ratio(what, tm, thm, "hand loop");
            std::snprintf(what, sizeof what, "esr%s, processors %d", distinct ? " 1e5 distinct" : "", T);
            print_ratio(what, te, the, "hand loop");
        }
        std::printf("  largest difference from the hand loops: mgale %.3g, esr %.3g (target ratio <= 2)\n",
                    max_diff(m, hm), max_diff(e, he));
        std::printf("bits %s mgale %016llx esr %016llx\n", distinct ? "distinct" : "1000 times",
                    static_cast<unsigned long long>(bits_hash(m)), static_cast<unsigned long long>(bits_hash(e)));
        if (!distinct) st = std::move(s2);
    }
    set_processors(1);

    // The whole command through the dispatcher on the same data.
    dsa_store *ds = bench_store_start(N);
    if (!ds) return 1;
    const char *names[] = {"t", "d", "x1", "x2", "x3", "x4", "x5"};
    for (const char *nm : names)
        if (dsa_add_var(ds, ST_DOUBLE, nm, "%10.0g")) return 1;
    dsa_mirror_load(ds);
    for (int64_t i = 0; i < N; ++i) {
        const uint64_t o = static_cast<uint64_t>(i + 1);
        dsa_put_double(ds, 1, o, st.t_exit[static_cast<size_t>(i)]);
        dsa_put_double(ds, 2, o, st.exit_kind[static_cast<size_t>(i)] == COX_FAIL ? 1 : 0);
        for (int c = 0; c < P; ++c) dsa_put_double(ds, 3 + c, o, st.x[static_cast<size_t>(i) * P + static_cast<size_t>(c)]);
    }
    interp.committed_vars = static_cast<int32_t>(ds->K);
    const uint32_t k0 = ds->K;
    std::vector<double> r;
    const std::vector<double> b0(P, 0.0);
    for (int T : {1, 8}) {
        set_processors(T);
        for (bool resid : {false, true}) {
            const std::string line = std::string("cox t x1-x5, dead(d) nolog") + (resid ? " mgale(m) esr(e*)" : "");
            double ours = 1e30, hand = 1e30;
            int steps = 0;
            for (int round = 0; round < 3; ++round) {
                const double t = timed(line);
                if (t < 0) return 1;
                ours = std::min(ours, t);
                dsa_drop_vars_after(ds, k0, 0);
                dsa_mirror_load(ds);
                interp.committed_vars = static_cast<int32_t>(ds->K);
                // The hand loop: Newton steps from 0 with the pass above, as
                // many as the command's fit takes, then the residual loops.
                const auto t0 = std::chrono::steady_clock::now();
                std::vector<double> bb = b0, gg(P), HH(P * P), hm(static_cast<size_t>(N)), he(static_cast<size_t>(N) * P);
                steps = 0;
                for (; steps < 20; ++steps) {
                    hand_pass(st, by_time, bb.data(), gg.data(), HH.data());
                    double Hf[P * P];
                    for (int i = 0; i < P; ++i)
                        for (int j = 0; j < P; ++j) Hf[i * P + j] = i >= j ? HH[i * P + j] : HH[j * P + i];
                    double dlt[P];
                    if (!bench_chol_solve<P>(Hf, gg.data(), dlt)) break;
                    double big = 0;
                    for (int c = 0; c < P; ++c) {
                        bb[c] -= dlt[c];
                        big = std::max(big, std::fabs(dlt[c]));
                    }
                    if (big < 1e-6) break;
                }
                if (resid) {
                    cox_risk_scores(&st, bb.data(), &r);
                    const hand_groups hg = hand_group_sums(st, by_time, r);
                    hand_members(st, hg, r, T, &hm, nullptr);
                    hand_members(st, hg, r, T, nullptr, &he);
                }
                hand = std::min(hand, seconds_since(t0));
            }
            char what[80];
            std::snprintf(what, sizeof what, "cox%s, processors %d", resid ? " mgale() esr()" : "", T);
            print_ratio(what, ours, hand, "hand loop");
        }
    }
    std::printf("  (hand Newton steps: as many as converge to 1e-6; target ratio <= 2)\n");
    set_processors(1);
    return 0;
}
