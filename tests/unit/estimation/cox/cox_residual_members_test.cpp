// The martingale and efficient score residuals of models without
// time-varying covariates against a plain walk of the record order that
// keeps the risk set as flags and, at every failure group, takes the
// group's terms from every member at risk: the same values bit for bit, at
// processors 1 and 8, for Breslow and Efron ties, with strata, entry times
// and weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernel/estimation/cox/cox_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"

namespace {

// Both the value stored for a missing result and the bound from which a result counts as missing.
constexpr double MISS = COX_MISSING_VALUE;
constexpr int P = 3;

struct data_case {
    const char *name;
    int ties;
    bool strata, t0, weights;
    int times;  // distinct integer times
};

// Draws the data from a fixed seed, so a case is the same on every run. Options that draw numbers
// shift the sequence, so cases with different options do not share their data.
cox_state make(const data_case &c, int64_t n)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    cox_state st;
    st.n_obs = n;
    st.p = P;
    st.ties = c.ties;
    cox_key_col k;
    for (int64_t i = 0; i < n; ++i) {
        const double t = 1 + std::floor(u(rng) * c.times);
        st.obs.push_back(i + 1);
        st.t_exit.push_back(t);
        st.exit_kind.push_back(u(rng) < 0.7 ? COX_FAIL : COX_CENSOR);
        for (int j = 0; j < P; ++j) st.x.push_back(u(rng) - 0.5);
        // t is a whole number of at least 1, so the entry time is at most t - 1 and lies below the
        // exit. For t = 1 it is 0.
        if (c.t0) st.t_entry.push_back(std::floor(u(rng) * t));
        if (c.weights) st.w.push_back(1 + std::floor(u(rng) * 3));
        // Stratum numbers are drawn even when unused, so turning strata on alone leaves the other
        // columns as they were.
        k.num.push_back(std::floor(u(rng) * 3));
    }
    if (c.strata) st.strata.push_back(k);
    cox_records_init(&st);
    EXPECT_EQ(cox_sort_records(&st, 1, st.n_recs()), 0);
    return st;
}

// i counts from 0 here, and an empty weight vector means weight 1 for everyone.
double wt(const cox_state &st, int64_t i) { return st.w.empty() ? 1.0 : st.w[static_cast<size_t>(i)]; }

// The plain walk: the risk set as flags, its compensated sums added in
// record order (entries in, censored exits out, a failure group out after
// its terms, last position first), and at every group each member's terms.
void reference(const cox_state &st, const double *b, std::vector<double> *mg, std::vector<double> *esr)
{
    const int64_t n = st.n_obs;
    std::vector<double> r(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        double eta = 0;
        for (int c = 0; c < P; ++c) eta += st.x[static_cast<size_t>(i * P + c)] * b[c];
        // The risk includes the weight, so the sums over the risk set below are weighted without
        // further factors.
        r[static_cast<size_t>(i)] = wt(st, i) * std::exp(eta);
    }
    mg->assign(static_cast<size_t>(n), 0.0);
    esr->assign(static_cast<size_t>(n * P), 0.0);
    std::vector<char> in(static_cast<size_t>(n), 0);
    neumaier_sum s0, s1[P];
    // Leaving is an addition of the negated risk to the same compensated sums. The flag changes
    // together with them, so flags and sums describe the same set.
    auto add = [&](int64_t i, bool entry) {
        const double sr = entry ? r[static_cast<size_t>(i)] : -r[static_cast<size_t>(i)];
        s0.add(sr);
        for (int c = 0; c < P; ++c) s1[c].add(sr * st.x[static_cast<size_t>(i * P + c)]);
        in[static_cast<size_t>(i)] = entry ? 1 : 0;
    };
    const int64_t nrec = st.n_recs();
    for (int64_t pos = 1; pos <= nrec;) {
        // The sums restart from exact zeros, so rounding left over from one stratum cannot reach
        // the next.
        if (cox_stratum_starts(&st, pos)) {
            s0 = {};
            for (neumaier_sum &v : s1) v = {};
            std::fill(in.begin(), in.end(), 0);
        }
        const cox_rec rec = cox_rec_at(&st, pos);
        const uint8_t kind = cox_rec_kind(&st, rec);
        if (kind != COX_FAIL) {
            add(rec.i, kind == COX_ENTRY);
            ++pos;
            continue;
        }
        const double T = cox_rec_time(&st, rec);
        // The group is the run of positions from pos up to but not including q. It cannot run into
        // another stratum, because each stratum starts with an entry record.
        int64_t q = pos + 1;
        while (q <= nrec && cox_rec_kind(&st, cox_rec_at(&st, q)) == COX_FAIL &&
               cox_rec_time(&st, cox_rec_at(&st, q)) == T)
            ++q;
        const int64_t d = q - pos;
        // A single failure has nothing to share out, so Efron then takes the Breslow path with one
        // step.
        const bool efron = st.ties == COX_EFRON && d > 1;
        const int64_t steps = efron ? d : 1;
        // Taken while the failing members are still in the sums, so they count as at risk at their
        // own time.
        const double S = s0.value();
        double D = 0, W = 0, D1[P] = {}, mean[P] = {};
        for (int64_t u = pos; u < q; ++u) {
            const int64_t l = cox_rec_at(&st, u).i;
            D += r[static_cast<size_t>(l)];
            W += wt(st, l);
            for (int c = 0; c < P; ++c) D1[c] += r[static_cast<size_t>(l)] * st.x[static_cast<size_t>(l * P + c)];
            (*mg)[static_cast<size_t>(l)] += wt(st, l);
        }
        for (int64_t s = 0; s < steps; ++s) {
            // Step s leaves out the share s / d of the failures' risk. For d = 3 the shares are 0,
            // 1/3 and 2/3.
            const double f = efron ? static_cast<double>(s) / static_cast<double>(d) : 0.0;
            const double Ss = efron ? S - static_cast<double>(s) / static_cast<double>(d) * D : S;
            const double Se = S - f * D;
            double xbar[P];
            for (int c = 0; c < P; ++c) {
                xbar[c] = (s1[c].value() - f * D1[c]) / Se;
                mean[c] += xbar[c] / static_cast<double>(steps);
            }
            // The weight of the group is spread evenly over its steps. Breslow has one step, so
            // share is all of W.
            const double share = W / static_cast<double>(steps), wbar = W / static_cast<double>(d);
            for (int64_t i = 0; i < n; ++i) {
                if (!in[static_cast<size_t>(i)]) continue;
                // The flag test above has already limited i to the current stratum, so equal time
                // and kind are enough to recognize a member of this group.
                const bool tied = efron && st.exit_kind[static_cast<size_t>(i)] == COX_FAIL &&
                                  st.t_exit[static_cast<size_t>(i)] == T;
                // A tied member counts with its remaining share: for d = 3 that is 1, 2/3 and 1/3,
                // matching what Ss and Se leave out.
                const double phi = tied ? static_cast<double>(d - s) / static_cast<double>(d) : 1;
                const double ri = r[static_cast<size_t>(i)];
                (*mg)[static_cast<size_t>(i)] -= phi * share * ri / Ss;
                // The order of these products and quotients is part of the reference. An
                // algebraically equal form could round differently and break the bitwise
                // comparison.
                const double fac = efron ? ri * phi * wbar / Se : ri * W / S;
                for (int c = 0; c < P; ++c)
                    (*esr)[static_cast<size_t>(i * P + c)] -= (st.x[static_cast<size_t>(i * P + c)] - xbar[c]) * fac;
            }
        }
        // The failure's own term needs the mean over all steps, so it can only be added after the
        // step loop.
        for (int64_t u = pos; u < q; ++u) {
            const int64_t l = cox_rec_at(&st, u).i;
            for (int c = 0; c < P; ++c)
                (*esr)[static_cast<size_t>(l * P + c)] += wt(st, l) * (st.x[static_cast<size_t>(l * P + c)] - mean[c]);
        }
        for (int64_t u = q - 1; u >= pos; --u) add(cox_rec_at(&st, u).i, false);
        pos = q;
    }
    for (int64_t i = 0; i < n; ++i) {
        double &v = (*mg)[static_cast<size_t>(i)];
        // The test comes before the division by the weight, so a missing value is stored unscaled.
        // The division turns the weighted total into a residual per unit of weight; the score
        // residuals stay weighted.
        if (!std::isfinite(v) || !(v < MISS)) v = MISS;
        else if (!st.w.empty()) v /= st.w[static_cast<size_t>(i)];
    }
    for (double &e : *esr)
        if (!std::isfinite(e) || !(e < MISS)) e = MISS;
}

// Stricter than ==: 0.0 and -0.0 differ here. The sizes are compared first, so memcmp never reads
// past the shorter vector.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The processor count set by a test would carry over to later ones. TearDown restores 1 even when
// an ASSERT leaves the test early.
class CoxMembers : public ::testing::Test {
protected:
    void SetUp() override { interp.break_flag = 0; }
    void TearDown() override { par_set_processors(1); }
};

TEST_F(CoxMembers, SameBitsAsTheRiskSetWalk)
{
    const data_case cases[] = {
        {"breslow", COX_BRESLOW, false, false, false, 300},
        {"efron", COX_EFRON, false, false, false, 2000},
        {"breslow strata t0 weights", COX_BRESLOW, true, true, true, 300},
        {"efron strata t0 weights", COX_EFRON, true, true, true, 2000},
    };
    const double b[P] = {0.4, -0.3, 0.2};
    for (const data_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Enough sample indices for eight threads.
        cox_state st = make(c, 20000);
        std::vector<double> rm, re;
        // The reference runs once per case on a single thread, and both processor counts are held
        // to it, so the split of the work may not change any rounding.
        reference(st, b, &rm, &re);
        for (int procs : {1, 8}) {
            SCOPED_TRACE(procs);
            par_set_processors(procs);
            std::vector<double> m, e, e2, sch;
            ASSERT_EQ(cox_mgale(&st, b, &m), 0);
            ASSERT_EQ(cox_residuals(&st, b, &e, nullptr), 0);
            // Asking for both outputs at once must give the same score residuals as asking for
            // them alone.
            ASSERT_EQ(cox_residuals(&st, b, &e2, &sch), 0);
            EXPECT_TRUE(same_bits(m, rm));
            EXPECT_TRUE(same_bits(e, re));
            EXPECT_TRUE(same_bits(e2, re));
            // The Schoenfeld residuals do not depend on the score residuals.
            std::vector<double> sch_only;
            ASSERT_EQ(cox_residuals(&st, b, nullptr, &sch_only), 0);
            EXPECT_TRUE(same_bits(sch, sch_only));
        }
    }
}

}  // namespace
