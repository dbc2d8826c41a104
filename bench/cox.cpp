// Benchmark of the Cox kernels on 1,000,000 observations of 5 covariates,
// integer times 1 to 1000 and 30% censored: one Breslow pass with
// derivatives against a hand-written pass over arrays sorted by time (the
// same b and the same sums, risk set grown from the last time down); the
// records and their sort against std::sort of (time, kind, observation)
// triples; whole fits with Breslow and Efron ties; martingale and score
// residuals, also on 100,000 distinct times (their walk over the risk set
// is quadratic).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/estimation/cox/cox_state.h"
#include "kernel/estimation/ml/nr_maximize.h"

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

}  // namespace

int main()
{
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
    // The residuals in the Breslow form (Efron walks the risk set once per
    // tied failure).
    st.ties = COX_BRESLOW;
    for (bool distinct : {false, true}) {
        cox_state s2 = distinct ? make(100000, true) : std::move(st);
        cox_current = &s2;
        std::vector<double> m, e;
        const double tm = best_time(1, [&] { cox_mgale(&s2, b.data(), &m); });
        const double te = best_time(1, [&] { cox_residuals(&s2, b.data(), &e, nullptr); });
        std::printf("%-34s %8.3f s   esr %8.3f s   (%lld obs)\n", distinct ? "mgale, 100,000 distinct times" : "mgale",
                    tm, te, static_cast<long long>(s2.n_obs));
        if (!distinct) st = std::move(s2);
    }
    return 0;
}
