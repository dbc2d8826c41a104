// The Cox kernels on a state filled by hand: the record order and its sort,
// the record list, the compensated step and the partial likelihood with its
// derivatives against R's survival::coxph (tests/ref/cox_ref.py).
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/interp/core/interp_state.h"

namespace {

// One row of the reference table: a key such as "efron_t0.se" and its numbers. Depending on the
// key, v holds one value per coefficient, per observation or per failure, or the pair of log
// likelihoods at zero and at the fit.
struct ref_entry {
    const char *name;
    std::vector<double> v;
};
const std::vector<ref_entry> &refs()
{
    // The rows are the text of the included file, built once on the first call and shared by later
    // ones.
    static const std::vector<ref_entry> r = {
#include "cox_ref.inc"
    };
    return r;
}
// Looks the key up by a linear search and returns a copy. An unknown key gives a non-fatal test
// failure and an empty vector, as ADD_FAILURE does not leave the function.
std::vector<double> cox_ref(const std::string &name)
{
    for (const ref_entry &e : refs())
        if (name == e.name) return e.v;
    ADD_FAILURE() << "no reference " << name;
    return {};
}

// Element i of each of these arrays belongs to the same observation. The times are tied on purpose
// for the tie methods: at 8 there are three failures and one censoring, at 12 three failures, at 3
// two failures.
const std::vector<double> T = {5, 8, 8, 3, 12, 8, 5, 15, 3, 10, 12, 7, 5, 9, 14, 8, 11, 6, 12, 4};
const std::vector<double> D = {1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};
const std::vector<double> X1 = {0.5, -1.2, 0.3, 1.8, -0.4, 0.9, 0.1, -1.5, 1.1, 0.0,
                                -0.7, 0.6, 1.4, -0.2, -1.0, 0.8, 0.2, 1.3, -0.9, 0.4};
const std::vector<double> X2 = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0};
const std::vector<double> S = {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
const std::vector<double> W = {1, 2, 1, 3, 1, 1, 2, 1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2};
// Each entry time lies below the exit time at the same index, so every observation spends some
// time at risk.
const std::vector<double> T0 = {0, 2, 1, 0, 4, 3, 0, 5, 0, 2, 6, 1, 0, 3, 2, 4, 0, 1, 5, 0};
const std::vector<double> O = {0.1, -0.2, 0, 0.3, 0.1, 0, -0.1, 0.2, 0, 0.1,
                               -0.3, 0, 0.2, 0.1, 0, -0.1, 0.1, 0, 0.2, -0.2};

struct model_opts {
    int ties = COX_BRESLOW;
    bool strata = false, t0 = false, fw = false, offset = false, tvc = false;
};

// Builds a state with two covariates from the arrays above and sorts its records. Options that are
// off leave their vectors empty. The return value rules out ASSERT here, so a failed sort is
// recorded and the state is still returned.
cox_state make_state(const model_opts &m)
{
    cox_state st;
    st.n_obs = static_cast<int64_t>(T.size());
    st.ties = m.ties;
    st.p = 2;
    for (size_t i = 0; i < T.size(); ++i) {
        // Observation numbers count from 1, while the vectors are indexed from 0.
        st.obs.push_back(static_cast<int64_t>(i) + 1);
        st.t_exit.push_back(T[i]);
        st.exit_kind.push_back(D[i] != 0 ? COX_FAIL : COX_CENSOR);
        // Covariates are stored by row: observation i has X1 at x[2 * i] and X2 at x[2 * i + 1].
        st.x.push_back(X1[i]);
        st.x.push_back(X2[i]);
    }
    if (m.t0) st.t_entry = T0;
    if (m.fw) st.w = W;
    if (m.offset) st.offset = O;
    if (m.tvc) {
        st.n_tvc = 1;
        st.z = X1;
    }
    if (m.strata) {
        cox_key_col k;
        k.num = S;
        st.strata.push_back(k);
    }
    // The records are set up only after times, kinds and strata are in place, since the sort reads
    // them. Positions run from 1 to n_recs() inclusive, with an entry and an exit record for each
    // observation.
    cox_records_init(&st);
    EXPECT_EQ(cox_sort_records(&st, 1, st.n_recs()), 0);
    return st;
}

// Newton-Raphson on the evaluator; returns the variance in V.
std::vector<double> newton(cox_state *st, std::vector<double> *V, double *f0, double *f1)
{
    const int k = st->k();
    std::vector<double> b(static_cast<size_t>(k), 0.0), g(static_cast<size_t>(k)), H(static_cast<size_t>(k * k));
    // The value at b = 0 is the null model's. The last argument is 0 where only f is used and 1
    // where g and H are needed.
    EXPECT_EQ(cox_lnf_state(st, b.data(), f0, g.data(), H.data(), k, 0), 0);
    for (int it = 0; it < 50; ++it) {
        double f;
        EXPECT_EQ(cox_lnf_state(st, b.data(), &f, g.data(), H.data(), k, 1), 0);
        // Solve H s = g by Gauss-Jordan on a copy.
        std::vector<double> A = H, inv(static_cast<size_t>(k * k), 0.0);
        // inv starts as the identity and receives the same row operations as A, so it ends as the
        // inverse of H once A is the identity.
        for (int i = 0; i < k; ++i) inv[static_cast<size_t>(i * k + i)] = 1;
        for (int c = 0; c < k; ++c) {
            // The pivot is copied because the loop below overwrites it at j = c. Rows are not
            // exchanged, so no pivot may be zero; f is the negated log likelihood, whose Hessian
            // is positive definite unless covariates are collinear.
            const double piv = A[static_cast<size_t>(c * k + c)];
            for (int j = 0; j < k; ++j) {
                A[static_cast<size_t>(c * k + j)] /= piv;
                inv[static_cast<size_t>(c * k + j)] /= piv;
            }
            for (int r = 0; r < k; ++r) {
                if (r == c) continue;
                // Copied for the same reason: A[r][c] becomes 0 at j = c, and the remaining
                // columns still need the factor.
                const double fct = A[static_cast<size_t>(r * k + c)];
                for (int j = 0; j < k; ++j) {
                    A[static_cast<size_t>(r * k + j)] -= fct * A[static_cast<size_t>(c * k + j)];
                    inv[static_cast<size_t>(r * k + j)] -= fct * inv[static_cast<size_t>(c * k + j)];
                }
            }
        }
        double step = 0;
        for (int i = 0; i < k; ++i) {
            double s = 0;
            for (int j = 0; j < k; ++j) s += inv[static_cast<size_t>(i * k + j)] * g[static_cast<size_t>(j)];
            // The step is subtracted because f is minimized: the new b is b - inv(H) g.
            b[static_cast<size_t>(i)] -= s;
            step = std::max(step, std::fabs(s));
        }
        *V = inv;
        *f1 = f;
        // The test comes after the update, so V belongs to the coefficients just before a last
        // step below 1e-12, a difference far under the tolerances of the callers.
        if (step < 1e-12) break;
    }
    // The f of the loop was taken before the last step, so the final value is evaluated again at
    // the returned b.
    EXPECT_EQ(cox_lnf_state(st, b.data(), f1, g.data(), H.data(), k, 0), 0);
    return b;
}

// Fits ten models, four for each tie method plus one with weights and one with a time-varying
// term, and compares coefficients, standard errors and log likelihoods. The case name is the
// prefix of the reference keys, so "efron" with strata reads "efron_strata.b".
TEST(CoxFit, MatchesCoxph)
{
    struct fit_case {
        std::string name;
        model_opts m;
    };
    std::vector<fit_case> cases;
    for (int ties : {COX_BRESLOW, COX_EFRON}) {
        const std::string t = ties == COX_BRESLOW ? "breslow" : "efron";
        model_opts m;
        m.ties = ties;
        cases.push_back({t, m});
        model_opts ms = m;
        ms.strata = true;
        cases.push_back({t + "_strata", ms});
        model_opts mt = m;
        mt.t0 = true;
        cases.push_back({t + "_t0", mt});
        model_opts mo = m;
        mo.offset = true;
        cases.push_back({t + "_offset", mo});
    }
    model_opts fw;
    fw.fw = true;
    cases.push_back({"breslow_fw", fw});
    model_opts tv;
    tv.tvc = true;
    cases.push_back({"breslow_tvc", tv});
    for (const fit_case &c : cases) {
        SCOPED_TRACE(c.name);
        cox_state st = make_state(c.m);
        // Both settings of fast_sums run on the same sorted state and must meet the same
        // references, so an evaluation may not disturb the order the next one reads.
        for (uint8_t fast : {0, 1}) {
            st.fast_sums = fast;
            std::vector<double> V;
            double f0 = 0, f1 = 0;
            const std::vector<double> b = newton(&st, &V, &f0, &f1);
            const std::vector<double> rb = cox_ref(c.name + ".b"), rse = cox_ref(c.name + ".se"), rll = cox_ref(c.name + ".ll");
            ASSERT_EQ(b.size(), rb.size());
            for (size_t j = 0; j < b.size(); ++j) {
                EXPECT_NEAR(b[j], rb[j], 1e-6 * (1 + std::fabs(rb[j])));
                // The standard error is the root of the diagonal element j of the variance, which
                // is stored as a k by k matrix.
                EXPECT_NEAR(std::sqrt(V[j * b.size() + j]), rse[j], 1e-6 * rse[j]);
            }
            // The evaluator returns the negated log likelihood, hence the signs. The value at zero
            // has no iteration error and gets the tighter tolerance.
            EXPECT_NEAR(-f0, rll[0], 1e-9 * std::fabs(rll[0]));
            EXPECT_NEAR(-f1, rll[1], 1e-7 * std::fabs(rll[1]));
        }
        // Ties remain with strata as well: the observations at indices 1 and 5 both fail at 8 in
        // stratum 2.
        EXPECT_EQ(st.ties_found, 1);
    }
}

// The post-estimation passes at the fitted coefficients against coxph's
// residuals(), basehaz(centered = FALSE) and survfit(stype = 1).
TEST(CoxPost, ResidualsAndBaselineMatchCoxph)
{
    struct post_case {
        std::string name;
        model_opts m;
        bool surv;
    };
    model_opts br, ef, bs, et;
    ef.ties = COX_EFRON;
    bs.strata = true;
    et.ties = COX_EFRON;
    et.t0 = true;
    const std::vector<post_case> cases = {
        {"breslow", br, true}, {"efron", ef, true}, {"breslow_strata", bs, false}, {"efron_t0", et, true}};
    for (const post_case &c : cases) {
        SCOPED_TRACE(c.name);
        cox_state st = make_state(c.m);
        // The coefficients come from the reference and not from newton(), so an error found here
        // lies in the passes and not in the fit.
        const std::vector<double> b = cox_ref(c.name + ".b");
        std::vector<double> M, esr, sch, surv, hc, chaz;
        ASSERT_EQ(cox_mgale(&st, b.data(), &M), 0);
        ASSERT_EQ(cox_residuals(&st, b.data(), &esr, &sch), 0);
        ASSERT_EQ(cox_baseline(&st, b.data(), &surv, &hc, &chaz, false), 0);
        const std::vector<double> rm = cox_ref(c.name + ".mgale"), s1 = cox_ref(c.name + ".score1"),
                                  s2 = cox_ref(c.name + ".score2"), rh = cox_ref(c.name + ".chaz");
        // Sum of w M per stratum is 0.
        double sum1 = 0, sum2 = 0;
        for (size_t i = 0; i < T.size(); ++i) {
            // The estimates agree with coxph's to about 1e-9, which moves the
            // residuals by about as much.
            EXPECT_NEAR(M[i], rm[i], 1e-7);
            // Score residuals are stored by observation, two values each, like the covariates.
            EXPECT_NEAR(esr[2 * i], s1[i], 1e-7);
            EXPECT_NEAR(esr[2 * i + 1], s2[i], 1e-7);
            EXPECT_NEAR(chaz[i], rh[i], 1e-7 * (1 + rh[i]));
            // A censored observation has no hazard contribution and holds a missing value, which
            // shows as a number of at least 2^1023.
            if (D[i] == 0) EXPECT_GE(hc[i], 0x1p1023);
            else EXPECT_LT(hc[i], 1e300);
            (S[i] == 1 ? sum1 : sum2) += M[i];
        }
        // No case here sets weights, so the plain sum of M is the weighted one. Without strata
        // only the total vanishes; the two partial sums need not.
        EXPECT_NEAR(sum1 + sum2, 0, 1e-12);
        if (c.m.strata) {
            EXPECT_NEAR(sum1, 0, 1e-12);
        }
        if (c.surv && c.m.ties == COX_BRESLOW) {
            const std::vector<double> rs = cox_ref(c.name + ".surv");
            for (size_t i = 0; i < T.size(); ++i) EXPECT_NEAR(surv[i], rs[i], 1e-7);
        }
        // Schoenfeld residuals of the failures, sorted by time and value.
        std::vector<std::vector<double>> ours, theirs;
        const std::vector<double> rt = cox_ref(c.name + ".schtime"), r1 = cox_ref(c.name + ".sch1"),
                                  r2 = cox_ref(c.name + ".sch2");
        // Only failures have Schoenfeld residuals. The slot of a censored observation must be
        // exactly 0, and this is checked for the stratified case too, before it is skipped below.
        for (size_t i = 0; i < T.size(); ++i)
            if (D[i] != 0) ours.push_back({T[i], sch[2 * i], sch[2 * i + 1]});
            else EXPECT_EQ(sch[2 * i], 0);
        for (size_t j = 0; j < rt.size(); ++j) theirs.push_back({rt[j], r1[j], r2[j]});
        if (c.m.strata) continue;   // coxph orders them by stratum first
        // Vectors compare element by element, time first, so failures tied at one time pair up
        // whatever order either side lists them in.
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t j = 0; j < ours.size(); ++j)
            for (int v = 1; v <= 2; ++v) EXPECT_NEAR(ours[j][static_cast<size_t>(v)], theirs[j][static_cast<size_t>(v)], 1e-7);
    }
}

// A single failure solved by bisection agrees with the closed form.
TEST(CoxPost, BisectionAgreesWithClosedForm)
{
    cox_state st = make_state({});
    const std::vector<double> b = {0.5, -0.2};
    std::vector<double> s1, s2;
    ASSERT_EQ(cox_baseline(&st, b.data(), &s1, nullptr, nullptr, false), 0);
    // The last argument asks for the iterative solution where a closed form exists. Outputs that
    // are not wanted are passed as null.
    ASSERT_EQ(cox_baseline(&st, b.data(), &s2, nullptr, nullptr, true), 0);
    for (size_t i = 0; i < s1.size(); ++i) EXPECT_NEAR(s1[i], s2[i], 1e-6);
}

// The gradient and Hessian are the derivatives of f (central differences),
// with the frailty penalty as well.
TEST(CoxFit, DerivativesMatchDifferences)
{
    for (int ties : {COX_BRESLOW, COX_EFRON}) {
        model_opts m;
        m.ties = ties;
        m.t0 = true;
        m.strata = true;
        cox_state st = make_state(m);
        // Three groups and two covariates make k = 5, the length of b below, so k() is read only
        // after the groups are set. Index i goes to group i % 3 + 1, that is 1, 2, 3, 1 and so on.
        st.n_groups = 3;
        st.theta = 0.7;
        for (size_t i = 0; i < T.size(); ++i) st.group.push_back(static_cast<int32_t>(i % 3) + 1);
        const int k = st.k();
        std::vector<double> b = {0.4, -0.3, 0.2, -0.1, 0.05};
        std::vector<double> g(static_cast<size_t>(k)), H(static_cast<size_t>(k * k)), g2(g), H2(H);
        double f;
        ASSERT_EQ(cox_lnf_state(&st, b.data(), &f, g.data(), H.data(), k, 1), 0);
        // With this h both the truncation error, of order h squared, and the rounding error of f
        // divided by h stay well below the tolerance of 1e-6.
        const double h = 1e-5;
        for (int j = 0; j < k; ++j) {
            std::vector<double> bp = b, bm = b;
            bp[static_cast<size_t>(j)] += h;
            bm[static_cast<size_t>(j)] -= h;
            double fp, fm;
            std::vector<double> gp(g), gm(g);
            // The Hessians at the shifted points go to H2, since H must keep the value at b that
            // is compared below.
            cox_lnf_state(&st, bp.data(), &fp, gp.data(), H2.data(), k, 1);
            cox_lnf_state(&st, bm.data(), &fm, gm.data(), H2.data(), k, 1);
            // The gradient is checked against f, then column j of H against the gradient, so an
            // error in the gradient can make both fail.
            EXPECT_NEAR(g[static_cast<size_t>(j)], (fp - fm) / (2 * h), 1e-6);
            for (int i = 0; i < k; ++i)
                EXPECT_NEAR(H[static_cast<size_t>(i * k + j)], (gp[static_cast<size_t>(i)] - gm[static_cast<size_t>(i)]) / (2 * h), 1e-6);
        }
    }
}

// A group without failures adds nu to the log likelihood at b = 0; with
// theta = 1 that is 1.
TEST(CoxFit, PenaltyOfAGroupWithoutFailures)
{
    cox_state st;
    st.n_obs = 2;
    st.t_exit = {1, 2};
    st.exit_kind = {COX_CENSOR, COX_CENSOR};
    st.n_groups = 1;
    st.theta = 1;
    st.group = {1, 1};
    cox_records_init(&st);
    cox_sort_records(&st, 1, 4);
    double b = 0, g, H, f;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    // At b = 0 and nu = 1 this is -((0 - 1) * 1 + 1) = 0.
    EXPECT_DOUBLE_EQ(f, -(-1.0 + 1.0));   // (b - e^b) nu + nu
}

TEST(CoxFit, OverflowingRiskGivesMissing)
{
    cox_state st;
    st.n_obs = 3;
    st.p = 1;
    st.t_exit = {1, 2, 3};
    st.exit_kind = {COX_FAIL, COX_FAIL, COX_CENSOR};
    st.x = {1, 0, 0};
    cox_records_init(&st);
    cox_sort_records(&st, 1, 6);
    double g, H, f;
    // Observation 1 has x = 1, so its risk is e^710, above the largest double, whose logarithm is
    // about 709.78. The call still returns 0 and reports the overflow through a missing f.
    double b = 710;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    EXPECT_GE(f, 0x1p1023);
    // e^700 is about 1e304 and still fits. The failure at 1 then adds almost nothing and the one
    // at 2 adds ln 2, so f is near 0.69.
    b = 700;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    EXPECT_LT(f, 1e300);
}

// No failure: f is 0 and so are the derivatives.
TEST(CoxFit, NoFailures)
{
    cox_state st;
    st.n_obs = 2;
    st.p = 1;
    st.t_exit = {1, 2};
    st.exit_kind = {COX_CENSOR, COX_CENSOR};
    st.x = {1, 2};
    cox_records_init(&st);
    cox_sort_records(&st, 1, 4);
    // The outputs start at 9 so that the zeros below prove they were written.
    double b = 0.5, g = 9, H = 9, f = 9;
    ASSERT_EQ(cox_lnf_state(&st, &b, &f, &g, &H, 1, 1), 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(H, 0);
}

// A failure at time 0 (or below) without entry times: one stratum holding
// everyone fits as no strata, the entries sorting before every exit.
TEST(CoxFit, ExitAtOrBelowZeroWithOneStratum)
{
    auto fill = [](bool strata) {
        cox_state st;
        st.n_obs = 4;
        st.p = 1;
        // Two exits lie at 0 and -1, where an assumed entry time of 0 would not come before them.
        st.t_exit = {0, -1, 2, 3};
        st.exit_kind = {COX_FAIL, COX_FAIL, COX_FAIL, COX_CENSOR};
        st.x = {1, 0.5, -0.3, 0.2};
        if (strata) {
            cox_key_col k;
            k.num = {1, 1, 1, 1};
            st.strata.push_back(k);
        }
        cox_records_init(&st);
        cox_sort_records(&st, 1, 8);
        return st;
    };
    cox_state a = fill(false), c = fill(true);
    // With four observations the first four positions must all be entries. An exit sorted ahead of
    // its own entry would take a member out of the risk set before it was put in.
    for (int p = 1; p <= 4; ++p) EXPECT_FALSE(cox_rec_at(&c, p).exit);
    double b = 0.3, g1, g2, H1, H2, f1, f2;
    ASSERT_EQ(cox_lnf_state(&a, &b, &f1, &g1, &H1, 1, 1), 0);
    ASSERT_EQ(cox_lnf_state(&c, &b, &f2, &g2, &H2, 1, 1), 0);
    EXPECT_LT(f1, 1e300);
    EXPECT_DOUBLE_EQ(f1, f2);
    EXPECT_DOUBLE_EQ(g1, g2);
    EXPECT_DOUBLE_EQ(H1, H2);
}

// A strata variable as numbers, as texts of any storage: one fit.
TEST(CoxFit, StringAndNumericStrataFitAlike)
{
    model_opts m;
    m.strata = true;
    cox_state a = make_state(m);
    cox_state c = make_state({});
    cox_key_col k;
    k.is_str = true;
    // In byte order the second text comes before "b", the reverse of 1 before 2. The strata may
    // then be summed in another order, so the results are compared with a tolerance and not bit
    // for bit.
    for (double v : S) k.str.push_back(v == 1 ? "b" : "B\xE9");
    c.strata.push_back(k);
    // make_state sorted the records without strata, so they must be set up and sorted again once
    // the key is added.
    cox_records_init(&c);
    cox_sort_records(&c, 1, c.n_recs());
    std::vector<double> b = {0.4, -0.2}, g1(2), g2(2), H1(4), H2(4);
    double f1, f2;
    cox_lnf_state(&a, b.data(), &f1, g1.data(), H1.data(), 2, 1);
    cox_lnf_state(&c, b.data(), &f2, g2.data(), H2.data(), 2, 1);
    EXPECT_NEAR(f1, f2, 1e-12);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(g1[static_cast<size_t>(i)], g2[static_cast<size_t>(i)], 1e-12);
}

TEST(CoxRecords, OrderAtOneTimeAndStrata)
{
    cox_state st;
    st.n_obs = 5;
    // Index 0 fails at 4, 1 enters at 4, 2 is censored at 4, 3 fails at 4,
    // 4 (stratum "a" before "b") fails at 9.
    st.t_exit = {4, 6, 4, 4, 9};
    st.t_entry = {0, 4, 1, 2, 3};
    st.exit_kind = {COX_FAIL, COX_CENSOR, COX_CENSOR, COX_FAIL, COX_FAIL};
    cox_key_col k;
    k.is_str = true;
    k.str = {"b", "b", "b", "b", "a"};
    st.strata.push_back(k);
    cox_records_init(&st);
    ASSERT_EQ(cox_sort_records(&st, 1, st.n_recs()), 0);
    // Stratum a: entry 4 (3), exit 4 (9); stratum b by time, then kind
    // (failure, entry, censoring), then index.
    const std::vector<int64_t> want = {5, -5, 1, 3, 4, -1, -4, 2, -3, -2};
    // A positive number is an entry, a negative one an exit, and its size is the index plus 1. At
    // time 4 the failures -1 and -4 come before entry 2, which is not yet at risk for them, and
    // before censoring -3, which still is.
    EXPECT_EQ(st.order, want);
    std::vector<bool> starts;
    for (int64_t p = 1; p <= st.n_recs(); ++p) starts.push_back(cox_stratum_starts(&st, p));
    // Stratum a holds positions 1 and 2, so the starts are at 1 and 3.
    const std::vector<bool> want_starts = {true, false, true, false, false, false, false, false, false, false};
    EXPECT_EQ(starts, want_starts);
}

TEST(CoxRecords, ImpliedEntryTimes)
{
    cox_state st;
    st.n_obs = 4;
    st.t_exit = {5, 2, 3, 7};
    st.exit_kind = {COX_FAIL, COX_CENSOR, COX_FAIL, COX_CENSOR};
    cox_key_col id;
    id.num = {1, 1, 2, 1};
    st.id.push_back(id);
    ASSERT_EQ(cox_implied_t0(&st, "t"), 0);
    // Subject 1 has exits 2, 5 and 7, so each record enters where the previous one ended: 0, 2 and
    // 5. Results stay in observation order, hence 2 for the exit at 5; subject 2 has one record
    // and enters at 0.
    EXPECT_EQ(st.t_entry, (std::vector<double>{2, 0, 0, 5}));
    st.t_exit = {5, 5, 3, 7};   // two records of subject 1 end at 5
    testing::internal::CaptureStdout();
    EXPECT_EQ(cox_implied_t0(&st, "t"), 498);
    testing::internal::GetCapturedStdout();
}

// Thread entry point. The state is the only thing handed over, so the return code of the sort
// travels back in ties_found, where 0 means success.
void *sort_big(void *arg)
{
    auto *st = static_cast<cox_state *>(arg);
    // Keys in order and in reverse order, each half: the cases that drive
    // a quicksort deep when it recurses into either side whatever its size.
    st->ties_found = static_cast<uint8_t>(cox_qsort(st, 1, st->n_recs()));
    return nullptr;
}

TEST(CoxRecords, SortDepthStaysSmall)
{
    cox_state st;
    st.n_obs = 100000;
    for (int64_t i = 0; i < st.n_obs; ++i) {
        // With 100000 observations the times rise from 1 to 50000 in the first half, then fall
        // from 150000 to 100001 in the second.
        st.t_exit.push_back(static_cast<double>(i < st.n_obs / 2 ? i + 1 : 2 * st.n_obs - i));
        st.exit_kind.push_back(COX_FAIL);
    }
    cox_records_init(&st);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A recursion that grew with the number of records would overrun 64 KiB and crash the test
    // program instead of failing a check.
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t th;
    ASSERT_EQ(pthread_create(&th, &attr, sort_big, &st), 0);
    // The join must come before st is read, and st has to outlive the thread that sorts it.
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(st.ties_found, 0);
    for (int64_t p = 2; p <= st.n_recs(); ++p) {
        const cox_rec a = cox_rec_at(&st, p - 1), b = cox_rec_at(&st, p);
        ASSERT_LE(cox_rec_time(&st, a), cox_rec_time(&st, b));
    }
}

// A pending Break stops every pass with 1 and leaves f as it was.
TEST(CoxRecords, BreakStopsThePasses)
{
    // Built before the flag is raised, since the sort inside would otherwise stop too.
    cox_state st = make_state({});
    std::vector<double> b = {0.1, 0.2}, g(2), H(4), v;
    double f = 123;
    interp.break_flag = 1;
    EXPECT_EQ(cox_lnf_state(&st, b.data(), &f, g.data(), H.data(), 2, 1), 1);
    EXPECT_EQ(f, 123);
    EXPECT_EQ(cox_sort_records(&st, 1, st.n_recs()), 1);
    EXPECT_EQ(cox_mgale(&st, b.data(), &v), 1);
    EXPECT_EQ(cox_residuals(&st, b.data(), &v, nullptr), 1);
    EXPECT_EQ(cox_baseline(&st, b.data(), &v, nullptr, nullptr, false), 1);
    // The flag is global and would stop later tests in the same process. The checks above use
    // EXPECT, so this line is reached even when one fails.
    interp.break_flag = 0;
}

TEST(CoxList, PushAndUnlink)
{
    cox_state st;
    st.n_obs = 4;
    cox_list_reset(&st);
    for (int64_t i : {1, 2, 3}) cox_list_push(&st, i);
    // Each push goes to the front, so the list reads 3, 2, 1. Elements are observation numbers
    // from 1, and 0 marks either end.
    EXPECT_EQ(st.list_head, 3);
    cox_list_unlink(&st, 3);   // the head: its successor becomes the head
    EXPECT_EQ(st.list_head, 2);
    EXPECT_EQ(st.list_prev[2], 0);
    cox_list_unlink(&st, 1);   // the tail
    EXPECT_EQ(st.list_next[2], 0);
    cox_list_unlink(&st, 2);   // the only element
    EXPECT_EQ(st.list_head, 0);
}

TEST(CoxSums, CompensatedStepKeepsTheLostOne)
{
    neumaier_sum s;
    cox_sum_add(&s, 1e16);
    cox_sum_add(&s, 1);
    // Doubles near 1e16 are 2 apart, so adding 1 leaves the main sum unchanged. The lost 1 is kept
    // in c.
    EXPECT_EQ(s.s, 1e16);
    EXPECT_EQ(s.c, 1);
}

}  // namespace
