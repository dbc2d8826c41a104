// The exact-ties kernels of Cox regression: the subset-sum recursions of
// the exact partial likelihood over the record list, the 15-point
// quadrature of the exact marginal likelihood, and the evaluator's passes
// under both methods.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/interp/core/interp_state.h"

namespace {

constexpr double MISSING = 0x1p1023;

// n observations with one covariate, all failing at time 1 unless told.
cox_state exact_state(const std::vector<double> &x, const std::vector<int> &fail, int ties,
                      const std::vector<double> &w = {})
{
    cox_state st;
    st.n_obs = static_cast<int64_t>(x.size());
    st.p = 1;
    st.ties = ties;
    st.x = x;
    st.w = w;
    for (size_t i = 0; i < x.size(); ++i) {
        st.obs.push_back(static_cast<int64_t>(i) + 1);
        st.t_exit.push_back(fail[i] ? 1.0 : 2.0);
        st.exit_kind.push_back(fail[i] ? COX_FAIL : COX_CENSOR);
    }
    cox_records_init(&st);
    EXPECT_EQ(cox_sort_records(&st, 1, st.n_recs()), 0);
    return st;
}

// A state of three members with two covariates, pushed in the given order.
cox_state three_members(const std::vector<int64_t> &order)
{
    cox_state st;
    st.n_obs = 3;
    st.p = 2;
    st.x = {0.3, -1.0, -0.5, 0.4, 1.2, 0.7};
    cox_list_reset(&st);
    for (int64_t i : order) cox_list_push(&st, i);
    return st;
}

double subset_b(cox_state *st, const std::vector<double> &b)
{
    double x[3], out = 0;
    EXPECT_EQ(cox_subset_sum(st, 3, 2, b.data(), x, &out), 0);
    return out;
}

// Three members, two failures: B = r1 r2 + r1 r3 + r2 r3, and its
// derivatives are those of B (central differences); the order of the list
// does not change B beyond rounding.
TEST(CoxExactP, SubsetSumsOfThreeMembers)
{
    cox_state st = three_members({1, 2, 3});
    const std::vector<double> b = {0.6, -0.8};
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = std::exp(st.x[2 * i] * b[0] + st.x[2 * i + 1] * b[1]);
    const double B = subset_b(&st, b);
    EXPECT_NEAR(B, r[0] * r[1] + r[0] * r[2] + r[1] * r[2], 1e-14 * B);
    for (const std::vector<int64_t> &order : {std::vector<int64_t>{3, 1, 2}, std::vector<int64_t>{2, 3, 1}}) {
        cox_state o = three_members(order);
        EXPECT_NEAR(subset_b(&o, b), B, 1e-14 * B);
    }
    const double h = 1e-5;
    double x[3];
    for (int a = 0; a < 2; ++a) {
        std::vector<double> bp = b, bm = b;
        bp[static_cast<size_t>(a)] += h;
        bm[static_cast<size_t>(a)] -= h;
        double d1 = 0;
        ASSERT_EQ(cox_subset_sum_d1(&st, 3, 2, b.data(), x, a, &d1), 0);
        EXPECT_NEAR(d1, (subset_b(&st, bp) - subset_b(&st, bm)) / (2 * h), 1e-8 * (1 + std::fabs(d1)));
        for (int c = 0; c < 2; ++c) {
            double d2 = 0, d1p = 0, d1m = 0;
            ASSERT_EQ(cox_subset_sum_d2(&st, 3, 2, b.data(), x, a, c, &d2), 0);
            std::vector<double> cp = b, cm = b;
            cp[static_cast<size_t>(c)] += h;
            cm[static_cast<size_t>(c)] -= h;
            ASSERT_EQ(cox_subset_sum_d1(&st, 3, 2, cp.data(), x, a, &d1p), 0);
            ASSERT_EQ(cox_subset_sum_d1(&st, 3, 2, cm.data(), x, a, &d1m), 0);
            EXPECT_NEAR(d2, (d1p - d1m) / (2 * h), 1e-8 * (1 + std::fabs(d2)));
        }
    }
}

// A list shorter than the count it is walked for gives each recursion its
// own code; a pending Break gives 1.
TEST(CoxExactP, ShortListAndBreak)
{
    cox_state st = three_members({1, 2, 3});
    const std::vector<double> b = {0.1, 0.2};
    double x[3], out = 0;
    EXPECT_EQ(cox_subset_sum(&st, 4, 2, b.data(), x, &out), 9377);
    EXPECT_EQ(cox_subset_sum_d1(&st, 4, 2, b.data(), x, 0, &out), 9378);
    EXPECT_EQ(cox_subset_sum_d2(&st, 4, 2, b.data(), x, 0, 1, &out), 9379);
    interp.break_flag = 1;
    EXPECT_EQ(cox_subset_sum(&st, 3, 2, b.data(), x, &out), 1);
    interp.break_flag = 0;
}

// A member whose risk overflows makes B or L, and f, missing: a failure,
// or (exact partial) a member of the risk set that does not fail.
TEST(CoxExactP, OverflowingRiskIsMissing)
{
    for (int ties : {COX_EXACTP, COX_EXACTM})
        for (const std::vector<double> &x : {std::vector<double>{0.1, 800, 0.2}, std::vector<double>{0.1, 0.3, 800}}) {
            cox_state st = exact_state(x, {1, 1, 0}, ties);
            const double b = 1;
            double f = 0, g = 0, H = 0;
            ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
            EXPECT_EQ(f, MISSING) << ties << " " << x[1];
        }
}

// Every member of the risk set failing adds nothing; the list is empty
// afterwards, so a later entry starts a new risk set.
TEST(CoxExactP, AllMembersFailing)
{
    cox_state st = exact_state({0.4, -0.3}, {1, 1}, COX_EXACTP);
    const double b = 0.7;
    double f = 5, g = 5, H = 5;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(H, 0);
    EXPECT_EQ(st.list_head, 0);
}

// One failure of weight 2, two failures of weight 1: the 15-point values
// are close to the integrals' closed forms; the rule is numpy's.
TEST(CoxExactM, QuadratureAgainstClosedForms)
{
    const double *t = cox_laguerre15_nodes(), *w = cox_laguerre15_weights();
    const double ref[15][2] = {
#include "cox_laguerre.inc"
    };
    for (int q = 0; q < 15; ++q) {
        EXPECT_NEAR(t[q], ref[q][0], 1e-11 * ref[q][0]);
        EXPECT_NEAR(w[q], ref[q][1], 1e-11 * ref[q][1]);
    }
    struct one_case {
        std::vector<double> eta, wt;
        double S, tol;
    };
    const one_case cases[] = {
        {{std::log(0.5)}, {2}, 2, 1e-12},
        {{0}, {2}, 1, 1e-8},
        {{std::log(0.5), 0}, {1, 1}, 3, 1e-12},
    };
    for (const one_case &c : cases) {
        cox_state st = exact_state(c.eta, std::vector<int>(c.eta.size(), 1), COX_EXACTM, c.wt);
        const double b = 1;
        double x[2], L = 0;
        ASSERT_EQ(cox_marginal_integral(&st, 1, static_cast<int64_t>(c.eta.size()) + 1, &b, x, c.S, &L), 0);
        const double S = c.S, r1 = std::exp(c.eta[0]);
        const double want = c.eta.size() == 1 ? 1 - 2 * S / (S + r1) + S / (S + 2 * r1)
                                              : 1 - S / (S + r1) - S / (S + 1) + S / (S + r1 + 1);
        EXPECT_NEAR(L, want, c.tol);
    }
    cox_state st = exact_state({0.2}, {1}, COX_EXACTM, {2});
    double x[2], L = 0;
    const double b = 1;
    interp.break_flag = 1;
    EXPECT_EQ(cox_marginal_integral(&st, 1, 2, &b, x, 1, &L), 1);
    interp.break_flag = 0;
}

// No survivor (S = 0) adds nothing to the log likelihood, g or H.
TEST(CoxExactM, NoSurvivorAddsNothing)
{
    cox_state st = exact_state({0.2, 0.5}, {1, 1}, COX_EXACTM);
    const double b = 0.3, s1 = 0, s2 = 0;
    neumaier_sum ll;
    double g = 0, hl = 0;
    bool missing = false;
    ASSERT_EQ(cox_ties_exactm(&st, 1, 3, &b, 1, 0, &s1, &s2, &ll, &g, &hl, &missing), 0);
    EXPECT_FALSE(missing);
    EXPECT_EQ(ll.value(), 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(hl, 0);
}

// Failures whose risks are negligible against the survivors: the integral
// underflows to 0, an improbable set whose log is missing, not 0.
TEST(CoxExactM, UnderflowingIntegralIsMissing)
{
    cox_state st = exact_state({-400, -400, 300}, {1, 1, 0}, COX_EXACTM);
    const double b = 1;
    double f = 0, g = 0, H = 0;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    EXPECT_EQ(f, MISSING);
}

// A failure of weight 1/2 so improbable that its 1 - exp(-E) is 0 at the
// first node but not at the others: that node adds nothing, and g and H
// stay numbers.
TEST(CoxExactM, ZeroNodeAddsNothing)
{
    cox_state st = exact_state({-300, 444}, {1, 0}, COX_EXACTM, {0.5, 1});
    const double b = 1;
    double f = 0, g = 0, H = 0;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    EXPECT_LT(f, MISSING);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_TRUE(std::isfinite(g));
    EXPECT_TRUE(std::isfinite(H));
}

// The evaluator's gradient and Hessian under both exact methods are the
// derivatives of f (central differences), on the 20-observation fixture
// with strata and entry times; exactm with weights too.
TEST(CoxExact, DerivativesMatchDifferences)
{
    const std::vector<double> T = {5, 8, 8, 3, 12, 8, 5, 15, 3, 10, 12, 7, 5, 9, 14, 8, 11, 6, 12, 4};
    const std::vector<int> D = {1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    const std::vector<double> X1 = {0.5, -1.2, 0.3, 1.8, -0.4, 0.9, 0.1, -1.5, 1.1, 0.0,
                                    -0.7, 0.6, 1.4, -0.2, -1.0, 0.8, 0.2, 1.3, -0.9, 0.4};
    const std::vector<double> X2 = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0};
    const std::vector<double> S = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
    const std::vector<double> W = {1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2};
    const std::vector<double> T0 = {0, 2, 1, 0, 4, 3, 0, 5, 0, 2, 6, 1, 0, 3, 2, 4, 0, 1, 5, 0};
    for (int ties : {COX_EXACTP, COX_EXACTM})
        for (bool weighted : {false, true}) {
            if (weighted && ties == COX_EXACTP) continue;
            cox_state st;
            st.n_obs = 20;
            st.p = 2;
            st.ties = ties;
            for (size_t i = 0; i < 20; ++i) {
                st.obs.push_back(static_cast<int64_t>(i) + 1);
                st.t_exit.push_back(T[i]);
                st.exit_kind.push_back(D[i] ? COX_FAIL : COX_CENSOR);
                st.x.push_back(X1[i]);
                st.x.push_back(X2[i]);
            }
            st.t_entry = T0;
            if (weighted) st.w = W;
            cox_key_col k;
            k.num = S;
            st.strata.push_back(k);
            cox_records_init(&st);
            ASSERT_EQ(cox_sort_records(&st, 1, st.n_recs()), 0);
            const std::vector<double> b = {0.8, -0.4};
            double f = 0, g[2], H[4];
            ASSERT_EQ(cox_lnf_state(&st, b.data(), &f, g, H, 2, 1), 0);
            ASSERT_LT(f, 1e300);
            EXPECT_EQ(st.ties_found, 1);
            const double h = 1e-5;
            for (int a = 0; a < 2; ++a) {
                std::vector<double> bp = b, bm = b;
                bp[static_cast<size_t>(a)] += h;
                bm[static_cast<size_t>(a)] -= h;
                double fp = 0, fm = 0, gp[2], gm[2], Hs[4];
                ASSERT_EQ(cox_lnf_state(&st, bp.data(), &fp, gp, Hs, 2, 1), 0);
                ASSERT_EQ(cox_lnf_state(&st, bm.data(), &fm, gm, Hs, 2, 1), 0);
                EXPECT_NEAR(g[a], (fp - fm) / (2 * h), 1e-7 * (1 + std::fabs(g[a]))) << ties << weighted;
                for (int c = 0; c < 2; ++c)
                    EXPECT_NEAR(H[c * 2 + a], (gp[c] - gm[c]) / (2 * h), 1e-7 * (1 + std::fabs(H[c * 2 + a])))
                        << ties << weighted;
            }
        }
}

}  // namespace
