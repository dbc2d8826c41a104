// Benchmark of the exact-ties kernels of Cox regression on 10,000
// observations of 2 covariates, integer times 1 to 100 and 30% censored
// (about 70 failures per time), single-threaded: one pass with derivatives
// under the exact partial likelihood against a hand-written subset-sum
// recursion over plain arrays, and one under the exact marginal likelihood
// against a hand-written 15-point quadrature over plain arrays, with the
// same arithmetic (the same recursions and quadrature calls per set); then
// whole fits with each method.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/estimation/cox/cox_state.h"
#include "kernel/estimation/ml/nr_maximize.h"

namespace {

constexpr int P = 2;

cox_state make(int64_t n)
{
    cox_state st;
    bench_uniform u;
    st.n_obs = n;
    st.p = P;
    for (int64_t i = 0; i < n; ++i) {
        st.t_exit.push_back(1 + std::floor((u() + 0.5) * 100));
        st.exit_kind.push_back(u() + 0.5 < 0.3 ? COX_CENSOR : COX_FAIL);
        for (int c = 0; c < P; ++c) st.x.push_back(u());
    }
    cox_records_init(&st);
    cox_sort_records(&st, 1, st.n_recs());
    return st;
}

// The sample sorted by time, descending: the risk set at time T is the
// first n_at(T) of them.
struct hand_data {
    std::vector<double> t, r, x;   // x: n x P
    std::vector<uint8_t> fail;
};

hand_data hand_sorted(const cox_state &st, const double *b)
{
    std::vector<int64_t> by(static_cast<size_t>(st.n_obs));
    for (int64_t i = 0; i < st.n_obs; ++i) by[static_cast<size_t>(i)] = i;
    std::sort(by.begin(), by.end(), [&](int64_t a, int64_t c) {
        return st.t_exit[static_cast<size_t>(a)] > st.t_exit[static_cast<size_t>(c)];
    });
    hand_data h;
    for (int64_t i : by) {
        const double *x = st.x.data() + i * P;
        h.t.push_back(st.t_exit[static_cast<size_t>(i)]);
        h.fail.push_back(st.exit_kind[static_cast<size_t>(i)] == COX_FAIL);
        h.x.insert(h.x.end(), x, x + P);
        h.r.push_back(std::exp(x[0] * b[0] + x[1] * b[1]));
    }
    return h;
}

// The pruned subset-sum recursion over members 0..n-1: B, or D1(a), or
// D2(a, c) of size m.
double hand_subset(const hand_data &h, int64_t n, int64_t m, int arrays, int a, int c, std::vector<double> &w)
{
    const size_t len = static_cast<size_t>(m) + 1;
    w.assign(4 * len, 0.0);
    double *B = w.data(), *Da = B + len, *Dc = Da + len, *D2 = Dc + len;
    B[0] = 1;
    for (int64_t i = 1; i <= n; ++i) {
        const double r = h.r[static_cast<size_t>(i - 1)];
        const double *x = h.x.data() + (i - 1) * P;
        const double xa = x[a], xc = x[c];
        const int64_t hi = std::min(i, m), lo = std::max<int64_t>(1, m + i - n);
        for (int64_t j = hi; j >= lo; --j) {
            const size_t u = static_cast<size_t>(j), v = u - 1;
            if (arrays >= 3) {
                D2[u] += r * (D2[v] + xa * Dc[v] + xc * Da[v] + xa * xc * B[v]);
                Dc[u] += r * (Dc[v] + xc * B[v]);
            }
            if (arrays >= 2) Da[u] += r * (Da[v] + xa * B[v]);
            B[u] += r * B[v];
        }
    }
    return arrays >= 3 ? D2[m] : (arrays == 2 ? Da[m] : B[m]);
}

// The failures of the set at time T: their places in the sorted data.
void set_at(const hand_data &h, int64_t first, int64_t end, std::vector<int64_t> *f)
{
    f->clear();
    for (int64_t q = first; q < end; ++q)
        if (h.fail[static_cast<size_t>(q)]) f->push_back(q);
}

double hand_exactp(const hand_data &h, double *g, double *H)
{
    double ll = 0;
    std::fill(g, g + P, 0.0);
    std::fill(H, H + P * P, 0.0);
    std::vector<double> w;
    std::vector<int64_t> f;
    const int64_t n = static_cast<int64_t>(h.t.size());
    int64_t end = n;
    while (end > 0) {
        // Times ascend from the end of the descending order.
        int64_t first = end - 1;
        while (first > 0 && h.t[static_cast<size_t>(first - 1)] == h.t[static_cast<size_t>(end - 1)]) --first;
        set_at(h, first, end, &f);
        const int64_t m = static_cast<int64_t>(f.size()), nr = end;
        if (m >= 2 && nr > m) {
            double xs[P] = {}, eta = 0;
            for (int64_t q : f)
                for (int c = 0; c < P; ++c) xs[c] += h.x[static_cast<size_t>(q * P + c)];
            for (int64_t q : f) eta += std::log(h.r[static_cast<size_t>(q)]);
            const double B = hand_subset(h, nr, m, 1, 0, 0, w);
            ll += eta - std::log(B);
            double phi[P];
            for (int i = 0; i < P; ++i) {
                phi[i] = hand_subset(h, nr, m, 2, i, 0, w) / B;
                g[i] -= xs[i] - phi[i];
                for (int l = 0; l <= i; ++l) H[i * P + l] += hand_subset(h, nr, m, 3, l, i, w) / B - phi[i] * phi[l];
            }
        }
        end = first;
    }
    return -ll;
}

const double *NODES = nullptr, *WEIGHTS = nullptr;

// The 15-point value (what 0), derivative (1) or second derivative (2).
double hand_quad(const hand_data &h, const std::vector<int64_t> &f, int what, int a, int c, double s1a, double s1c,
                 double s2ac, double S)
{
    double result = 0;
    for (int q = 0; q < 15; ++q) {
        double Pq = 1, A = 0, C = 0, M = 0;
        for (int64_t j : f) {
            const double r = h.r[static_cast<size_t>(j)];
            const double *x = h.x.data() + j * P;
            const double E = r / S * NODES[q];
            const double F = -std::expm1(-E);
            Pq *= F;
            if (what == 0) continue;
            const double e = std::exp(-E), G = e * E, I = x[a] - s1a / S, K = G / F * I;
            C += K;
            if (what == 1) continue;
            const double Q = x[c] - s1c / S, J = Q * G / F;
            A += J;
            M += (s1a / S * (s1c / S) + (Q * I - s2ac / S) - I * E * Q) * G / F - J * K;
        }
        result += (what == 0 ? 1.0 : (what == 1 ? C : A * C + M)) * (Pq * WEIGHTS[q]);
    }
    return result;
}

double hand_exactm(const hand_data &h, double *g, double *H)
{
    double ll = 0;
    std::fill(g, g + P, 0.0);
    std::fill(H, H + P * P, 0.0);
    std::vector<int64_t> f;
    const int64_t n = static_cast<int64_t>(h.t.size());
    // The survivors' sums grow from the last time down.
    double s0 = 0, s1[P] = {}, s2[P * P] = {};
    int64_t q0 = 0;
    while (q0 < n) {
        int64_t q1 = q0;
        while (q1 < n && h.t[static_cast<size_t>(q1)] == h.t[static_cast<size_t>(q0)]) ++q1;
        set_at(h, q0, q1, &f);
        // Survivors at this time: everything later, and those censored now.
        for (int64_t q = q0; q < q1; ++q) {
            if (h.fail[static_cast<size_t>(q)]) continue;
            const double r = h.r[static_cast<size_t>(q)];
            const double *x = h.x.data() + q * P;
            s0 += r;
            for (int i = 0; i < P; ++i) {
                s1[i] += r * x[i];
                for (int l = 0; l <= i; ++l) s2[i * P + l] += r * x[i] * x[l];
            }
        }
        if (f.size() >= 2 && s0 > 0) {
            const double L = hand_quad(h, f, 0, 0, 0, 0, 0, 0, s0);
            ll += std::log(L);
            double phi[P];
            for (int i = 0; i < P; ++i) {
                phi[i] = hand_quad(h, f, 1, i, 0, s1[i], 0, 0, s0) / L;
                g[i] -= phi[i];
                for (int l = 0; l <= i; ++l)
                    H[i * P + l] -= hand_quad(h, f, 2, i, l, s1[i], s1[l], s2[i * P + l], s0) / L - phi[i] * phi[l];
            }
        }
        for (int64_t q : f) {
            const double r = h.r[static_cast<size_t>(q)];
            const double *x = h.x.data() + q * P;
            s0 += r;
            for (int i = 0; i < P; ++i) {
                s1[i] += r * x[i];
                for (int l = 0; l <= i; ++l) s2[i * P + l] += r * x[i] * x[l];
            }
        }
        q0 = q1;
    }
    return -ll;
}

}  // namespace

int main()
{
    set_processors(1);
    NODES = cox_laguerre15_nodes();
    WEIGHTS = cox_laguerre15_weights();
    cox_state st = make(10000);
    cox_current = &st;
    st.fast_sums = 1;
    const std::vector<double> b = {0.3, -0.2};
    const hand_data h = hand_sorted(st, b.data());
    for (int ties : {COX_EXACTP, COX_EXACTM}) {
        st.ties = ties;
        std::vector<double> g(P), H(static_cast<size_t>(P * P)), gh(P), Hh(static_cast<size_t>(P * P));
        double f = 0, fh = 0;
        const double ours = best_time(3, [&] { cox_lnf_state(&st, b.data(), &f, g.data(), H.data(), P, 1); });
        const double hand = best_time(3, [&] {
            fh = ties == COX_EXACTP ? hand_exactp(h, gh.data(), Hh.data()) : hand_exactm(h, gh.data(), Hh.data());
        });
        std::printf("f %.10g (hand %.10g), g %.6g %.6g (hand %.6g %.6g)\n", f, fh, g[0], g[1], gh[0], gh[1]);
        print_ratio(ties == COX_EXACTP ? "exactp pass with derivatives" : "exactm pass with derivatives", ours, hand,
                    ties == COX_EXACTP ? "hand recursion" : "hand quadrature");
    }
    for (int ties : {COX_EXACTP, COX_EXACTM}) {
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
        std::printf("%-34s %8.3f s   (rc %d, %d iterations)\n", ties == COX_EXACTP ? "fit, exactp" : "fit, exactm",
                    seconds_since(t0), rc, ctx.iterations);
    }
    return 0;
}
