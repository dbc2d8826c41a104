// The conditional logit kernels against brute-force sums over every
// k-member subset of a group: the denominator, the expected set sums, the
// gradient and the conditional covariance for N = 3 .. 8 and k = 2 .. N - 1;
// the cells of the recursion member by member; members with odds 0 or left
// out; the closed forms of one positive against the recursions; the thread
// plans; and the threaded evaluation (thread counts, repeat runs, Break).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/clogit/clogit_eval.h"
#include "kernel/estimation/clogit/clogit_groups.h"
#include "kernel/estimation/clogit/clogit_kernels.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

// A group of n members with K = 2 covariates, the last k positive.
struct group_data {
    // Rows of x are members and its two columns covariates, so covariate p of member m sits at x[2
    // * m + p]. brute() keeps a subset in a 32-bit mask, so n has to stay below 32.
    int64_t n, k;
    std::vector<double> x;
    std::vector<uint8_t> y;
    // The view borrows the vectors' storage. It holds only while this group_data lives and neither
    // vector is resized.
    clogit_group_view view() const
    {
        clogit_group_view v;
        v.n = n;
        v.K = 2;
        v.x = x.data();
        v.y = y.data();
        return v;
    }
};

// The data depend on the arguments alone, so a failing case can be rebuilt from its n, k and seed.
// With n = 5 and k = 2, y is 0 0 0 1 1.
group_data make_group(int64_t n, int64_t k, int seed)
{
    group_data d{n, k, {}, {}};
    for (int64_t m = 0; m < n; ++m) {
        d.x.push_back(std::sin(1.3 * static_cast<double>(m + seed)) * 2 + 0.1 * static_cast<double>(seed));
        // The seed multiplies m here, so seed 0 would make this covariate the same for each member
        // and its covariance zero.
        d.x.push_back(std::cos(0.7 * static_cast<double>(m * seed + 1)));
        d.y.push_back(m >= n - k ? 1 : 0);
    }
    return d;
}

// Den, the expected set sums E (centred at the group means), the gradient
// of minus the log likelihood and the covariance of the set sums, summed
// over all k-subsets with probabilities proportional to the products of odds.
struct brute_out {
    double den = 0;
    double E[2] = {}, grad[2] = {}, cov[2][2] = {};
};

// The reference answer: it walks all 2^n masks and shares no code with the kernels. The odds need
// not be scaled in a special way, but at least one k-subset must have a nonzero product, because
// den is divided by below.
brute_out brute(const group_data &d, const std::vector<double> &odds, const double *means)
{
    brute_out r;
    std::vector<double> p;
    std::vector<std::array<double, 2>> sums;
    for (uint32_t mask = 0; mask < (1u << d.n); ++mask) {
        // For n = 4 and k = 2 this keeps 6 of the 16 masks.
        if (__builtin_popcount(mask) != d.k) continue;
        double w = 1, s0 = 0, s1 = 0;
        for (int64_t m = 0; m < d.n; ++m)
            if (mask & (1u << m)) {
                // One member with odds 0 makes the whole product 0. Its subsets are still stored,
                // but with probability 0.
                w *= odds[static_cast<size_t>(m)];
                s0 += d.x[static_cast<size_t>(2 * m)] - means[0];
                s1 += d.x[static_cast<size_t>(2 * m + 1)] - means[1];
            }
        // Weights and sums are kept because den, which turns a weight into a probability, is known
        // only after the last mask.
        p.push_back(w);
        sums.push_back({s0, s1});
        r.den += w;
    }
    for (size_t i = 0; i < p.size(); ++i)
        for (int a = 0; a < 2; ++a) r.E[a] += p[i] / r.den * sums[i][static_cast<size_t>(a)];
    // A second pass is needed because the deviations are taken from the finished E.
    for (size_t i = 0; i < p.size(); ++i)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                r.cov[a][b] += p[i] / r.den * (sums[i][static_cast<size_t>(a)] - r.E[a]) *
                               (sums[i][static_cast<size_t>(b)] - r.E[b]);
    // The log likelihood has the gradient observed sum minus expected sum. This is its negative,
    // hence E - t.
    for (int a = 0; a < 2; ++a) {
        double t = 0;
        for (int64_t m = 0; m < d.n; ++m)
            if (d.y[static_cast<size_t>(m)]) t += d.x[static_cast<size_t>(2 * m + a)] - means[a];
        r.grad[a] = r.E[a] - t;
    }
    return r;
}

// The tolerance is relative above 1 and absolute below: at tol 1e-12 a wanted 500 allows 5e-10, a
// wanted 0.01 allows 1e-12. A NaN on either side fails, since the comparison is then false.
void near_rel(double got, double want, double tol, const std::string &what)
{
    EXPECT_LE(std::fabs(got - want), tol * std::max(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

// The recursion kernels of one group against the brute force at its odds.
void check_group(const group_data &d, const std::vector<double> &odds, const double *means)
{
    const clogit_group_view v = d.view();
    const brute_out want = brute(d, odds, means);
    // One buffer is cut into the four arrays of clogit_cells, each with k + 1 entries for the
    // counts 0 .. k. For k = 2 they begin at offsets 0, 3, 6 and 9.
    std::vector<double> cells(4 * static_cast<size_t>(d.k + 1));
    const size_t k1 = static_cast<size_t>(d.k) + 1;
    clogit_cells c{cells.data(), cells.data() + k1, cells.data() + 2 * k1, cells.data() + 3 * k1};
    const std::string tag = "N " + std::to_string(d.n) + " k " + std::to_string(d.k);
    double den = 0, e[2] = {};
    // Position -1 leaves no member out. A failing ASSERT returns from this helper only, so the
    // caller's loop goes on with its next group.
    ASSERT_EQ(clogit_subset_denom(odds.data(), d.n, d.k, -1, cells.data(), &den), 0);
    near_rel(den, want.den, 1e-13, tag + " Den");
    // Both covariates must be done before the covariance loop, which reads e[0] and e[1].
    for (int p = 0; p < 2; ++p) {
        double element = 0;
        ASSERT_EQ(clogit_subset_grad(&v, p, odds.data(), d.k, means[p], &c, &e[p], &den, &element), 0);
        near_rel(den, want.den, 1e-13, tag + " Den of the gradient");
        // The kernel's e is the expected set sum divided by k, so it is multiplied by k before it
        // is compared with the sum over subsets.
        near_rel(e[p] * static_cast<double>(d.k), want.E[p], 1e-12, tag + " E_p");
        near_rel(element, want.grad[p], 1e-12, tag + " gradient");
    }
    // The covariance is symmetric, so the pairs with j <= i cover it.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j <= i; ++j) {
            double h = 0;
            ASSERT_EQ(clogit_hess_pair(&v, i, j, odds.data(), d.k, means[i], means[j], e[i], e[j], &c, &h), 0);
            near_rel(h, want.cov[i][j], 1e-12, tag + " covariance");
        }
}

// The odds come from the production path of means, then odds, so the recursions are tried on
// values of the kind they get in use.
TEST(ClogitKernels, RecursionsEqualSumsOverAllSubsets)
{
    const double beta[2] = {0.7, -0.4};
    for (int64_t n = 3; n <= 8; ++n)
        for (int64_t k = 2; k <= n - 1; ++k) {
            // As k is below 10, n * 10 + k differs for each pair: n = 3, k = 2 gives seed 32 and n
            // = 8, k = 7 gives 87.
            const group_data d = make_group(n, k, static_cast<int>(n * 10 + k));
            const clogit_group_view v = d.view();
            double means[2], om = 0, s = 0, W = 0;
            int64_t pos = 0;
            std::vector<double> odds(static_cast<size_t>(n));
            // The order matters: the means and om written here are inputs of clogit_group_odds.
            clogit_group_means(&v, means, &om);
            clogit_group_odds(&v, beta, means, om, odds.data(), &pos, &s, &W);
            // pos is the number of positives counted from y, which make_group set to k.
            EXPECT_EQ(pos, k);
            check_group(d, odds, means);
        }
}

TEST(ClogitKernels, OddsAreMeasuredFromTheFirstLargest)
{
    // Two members with the same largest predictor: the earlier gets exactly
    // 1 and stays out of W; one more than 709 below gets exactly 0.
    const std::vector<double> x = {1, 0, 3, 0, 3, 0, -800, 0};
    const std::vector<uint8_t> y = {0, 0, 1, 0};
    clogit_group_view v;
    v.n = 4;
    v.K = 2;
    v.x = x.data();
    v.y = y.data();
    const double beta[2] = {1, 0};
    double means[2], om = 0, s = 0, W = 0;
    int64_t pos = 0;
    std::vector<double> odds(4);
    clogit_group_means(&v, means, &om);
    clogit_group_odds(&v, beta, means, om, odds.data(), &pos, &s, &W);
    // Exact comparison is meant here: the largest member's odds have to be 1 itself, because the
    // one-positive formulas use 1 + W as the denominator.
    EXPECT_EQ(odds[1], 1.0);
    EXPECT_EQ(odds[2], 1.0);
    EXPECT_EQ(odds[3], 0.0);
    // The predictor 1 lies 2 below the largest, 3.
    EXPECT_DOUBLE_EQ(odds[0], std::exp(-2.0));
    // W adds the odds of all but the first largest member: exp(-2) from the first, 1 from the tied
    // third and 0 from the last.
    EXPECT_DOUBLE_EQ(W, std::exp(-2.0) + 1.0);
    EXPECT_EQ(pos, 1);
    // The positive is the third member, whose predictor equals the largest, so its distance from
    // it is 0.
    EXPECT_DOUBLE_EQ(s, 0.0);
}

TEST(ClogitKernels, CellsMemberByMember)
{
    // N = 4, k = 2: cells (1, 2) after members 2 and 3, then Den.
    const double w[5] = {0.3, 0.8, 1.0, 0.45, 0.6};
    std::vector<double> B(3, 0.0);
    // Cell j holds the sum of the products over j-member subsets of the members seen so far. The
    // empty subset gives 1 and the first member gives cell 1, so stepping starts with member 2.
    B[0] = 1;
    B[1] = w[0];
    // The arguments after the cells are the member's number counted from 1, N, k and that member's
    // odds. The cells become 1.1 and 0.24.
    ASSERT_EQ(clogit_denom_step(B.data(), 2, 4, 2, w[1]), 0);
    EXPECT_DOUBLE_EQ(B[1], w[0] + w[1]);
    EXPECT_DOUBLE_EQ(B[2], w[0] * w[1]);
    // Cell 1 becomes 2.1 and cell 2 becomes 0.24 + 1.1 * 1.0 = 1.34.
    ASSERT_EQ(clogit_denom_step(B.data(), 3, 4, 2, w[2]), 0);
    EXPECT_DOUBLE_EQ(B[1], w[0] + w[1] + w[2]);
    EXPECT_DOUBLE_EQ(B[2], w[0] * w[1] + w[0] * w[2] + w[1] * w[2]);
    double den = 0;
    ASSERT_EQ(clogit_subset_denom(w, 4, 2, -1, std::vector<double>(3).data(), &den), 0);
    // The last member either joins a one-member subset or stays out: 0.45 * 2.1 + 1.34 = 2.285.
    EXPECT_DOUBLE_EQ(den, w[3] * (w[0] + w[1] + w[2]) + w[0] * w[1] + w[0] * w[2] + w[1] * w[2]);
    // N = 5, k = 4: cell 1 moves only with member 2; the inner cells are
    // none for member 2, {2} for member 3 and {3} for member 4.
    std::vector<double> C(5, -1.0);
    C[0] = 1;
    C[1] = w[0];
    ASSERT_EQ(clogit_denom_step(C.data(), 2, 5, 4, w[1]), 0);
    EXPECT_DOUBLE_EQ(C[1], w[0] + w[1]);
    EXPECT_DOUBLE_EQ(C[2], w[0] * w[1]);
    ASSERT_EQ(clogit_denom_step(C.data(), 3, 5, 4, w[2]), 0);
    // With one member chosen after three, the two still to come could bring the count only to 3,
    // short of k = 4. Cell 1 can no longer reach Den, so it stays at 1.1.
    EXPECT_DOUBLE_EQ(C[1], w[0] + w[1]);
    // 0.24 + 1.1 * 1.0 = 1.34; the factor 1.1 is cell 1 as member 2 left it.
    EXPECT_DOUBLE_EQ(C[2], w[0] * w[1] + (w[0] + w[1]) * w[2]);
    EXPECT_DOUBLE_EQ(C[3], w[0] * w[1] * w[2]);
    // The step works in place, so the old cells are saved to state what the new ones must be.
    const double b2 = C[2], b3 = C[3];
    ASSERT_EQ(clogit_denom_step(C.data(), 4, 5, 4, w[3]), 0);
    EXPECT_DOUBLE_EQ(C[2], b2);
    // 1.34 * 0.45 + 0.24 = 0.843, and cell 4 below is 0.24 * 0.45 = 0.108. Both need cell 3 or
    // cell 2 as it was before this member.
    EXPECT_DOUBLE_EQ(C[3], b2 * w[3] + b3);
    EXPECT_DOUBLE_EQ(C[4], b3 * w[3]);
    ASSERT_EQ(clogit_subset_denom(w, 5, 4, -1, std::vector<double>(5).data(), &den), 0);
    double direct = 0;  // sum over the five 4-subsets: the product less one member
    for (int out = 0; out < 5; ++out) {
        double p = 1;
        for (int m = 0; m < 5; ++m)
            if (m != out) p *= w[m];
        direct += p;
    }
    // The two sums add their terms in different orders and may round differently, so a small
    // absolute margin is allowed. Both are 0.6138.
    EXPECT_NEAR(den, direct, 1e-15);
    // 0.6 * 0.843 + 0.108 = 0.6138: member 5 completes the three-member subsets, and cell 4 does
    // without it.
    EXPECT_DOUBLE_EQ(den, w[4] * C[3] + C[4]);
}

TEST(ClogitKernels, ZeroOddsAndLeftOutMembersDropOut)
{
    const group_data d = make_group(6, 3, 7);
    // These are not the group's own means. Any centre will do, as long as the kernels and the
    // brute force subtract the same one.
    const double means[2] = {0.2, -0.1};
    std::vector<double> odds = {0.4, 0.9, 0.0, 1.0, 0.25, 0.7};
    // Odds 0: the group without member 3, with the same k.
    group_data less{5, 3, {}, {}};
    std::vector<double> less_odds;
    for (int64_t m = 0; m < 6; ++m) {
        if (m == 2) continue;
        less.x.push_back(d.x[static_cast<size_t>(2 * m)]);
        less.x.push_back(d.x[static_cast<size_t>(2 * m + 1)]);
        less.y.push_back(d.y[static_cast<size_t>(m)]);
        less_odds.push_back(odds[static_cast<size_t>(m)]);
    }
    check_group(d, odds, means);
    // This compares the reference with itself: of the 20 subsets of six members, the 10 that
    // contain the third weigh 0, which leaves the 10 subsets of the smaller group.
    const brute_out a = brute(d, odds, means), b = brute(less, less_odds, means);
    near_rel(a.den, b.den, 1e-15, "Den without the member");
    near_rel(a.cov[1][0], b.cov[1][0], 1e-13, "covariance without the member");
    // Left out by position: each member, the last included.
    std::vector<double> cells(4);
    for (int64_t m = 0; m < 6; ++m) {
        // Built anew in each pass, because one entry is set to 0 further down.
        std::vector<double> o = {0.4, 0.9, 0.55, 1.0, 0.25, 0.7};
        double den = 0;
        // The left-out member still has its positive odds here, so only the position argument can
        // remove it. Positions count from 0, and 5 is the last.
        ASSERT_EQ(clogit_subset_denom(o.data(), 6, 3, m, cells.data(), &den), 0);
        // Now the same member is removed through odds 0, which gives the brute force the same
        // denominator to sum.
        o[static_cast<size_t>(m)] = 0;
        near_rel(den, brute(d, o, means).den, 1e-14, "left out " + std::to_string(m));
    }
}

// Both routes get the same odds and means. The recursions run with k = 1, where a subset is a
// single member.
TEST(ClogitKernels, ClosedFormsOfOnePositiveEqualTheRecursions)
{
    const group_data d = make_group(7, 1, 3);
    const clogit_group_view v = d.view();
    const double beta[2] = {0.5, 0.9};
    double means[2], om = 0, s = 0, W = 0;
    int64_t pos = 0;
    std::vector<double> odds(7), scores(7), rscores(7);
    clogit_group_means(&v, means, &om);
    clogit_group_odds(&v, beta, means, om, odds.data(), &pos, &s, &W);
    ASSERT_EQ(pos, 1);
    double expected[2], grad[2] = {0, 0}, diag[2], H[4] = {};
    // The caller provides the work space, with its size taken from clogit_hess1_scratch for this n
    // and K.
    std::vector<double> dev(static_cast<size_t>(clogit_hess1_scratch(7, 2)));
    clogit_group_grad1(&v, odds.data(), 1.0, W, means, expected, grad, scores.data());
    // The gradient takes W, but this call takes the full denominator 1 + W, the 1 being the odds
    // of the largest member. It also reads expected, so the gradient has to run first.
    clogit_group_hess1(&v, odds.data(), 1.0, 1 + W, means, expected, dev.data(), diag, H, 2);
    // Four arrays of k + 1 = 2 cells.
    std::vector<double> cells(8);
    clogit_cells c{cells.data(), cells.data() + 2, cells.data() + 4, cells.data() + 6};
    double e[2], den = 0;
    for (int p = 0; p < 2; ++p) {
        double element = 0;
        ASSERT_EQ(clogit_subset_grad(&v, p, odds.data(), 1, means[p], &c, &e[p], &den, &element), 0);
        near_rel(den, 1 + W, 1e-15, "Den");
        // The recursion gives the gradient of minus the log likelihood and the closed form that of
        // the log likelihood itself, hence the sign.
        near_rel(-element, grad[p], 1e-13, "gradient");
        near_rel(e[p], expected[p], 1e-13, "expected mean");
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j <= i; ++j) {
            double h = 0;
            ASSERT_EQ(clogit_hess_pair(&v, i, j, odds.data(), 1, means[i], means[j], e[i], e[j], &c, &h), 0);
            near_rel(h, H[i * 2 + j], 1e-13, "information");
        }
    // den is the value left by the gradient loop above; the scores take it as an input.
    ASSERT_EQ(clogit_subset_scores(&v, odds.data(), 1, den, cells.data(), rscores.data()), 0);
    double sum = 0;
    for (int m = 0; m < 7; ++m) {
        near_rel(rscores[static_cast<size_t>(m)], scores[static_cast<size_t>(m)], 1e-13, "score");
        sum += scores[static_cast<size_t>(m)];
    }
    // The one positive counts 1 and the probabilities of the seven members add up to 1, so the
    // scores cancel.
    EXPECT_NEAR(sum, 0, 1e-15);
}

TEST(ClogitKernels, InformationOfOnePositiveAtEveryWidth)
{
    // Groups of n members and K covariates (widths below, at and past the
    // blocks of the sums, odd and even): weight times the probability-
    // weighted covariance of the centred covariates is added into the lower
    // triangle of H, which starts at 1; the columns past K of each row of
    // H are not touched.
    const struct {
        int64_t n;
        int K;
    } cases[] = {{2, 1}, {3, 2}, {5, 3}, {7, 4}, {4, 5}, {9, 8}, {6, 10}, {11, 13}};
    for (const auto &c : cases) {
        const int64_t n = c.n;
        const int K = c.K;
        const std::string what = "n " + std::to_string(n) + " K " + std::to_string(K);
        std::vector<double> x(static_cast<size_t>(n * K)), beta(static_cast<size_t>(K));
        std::vector<uint8_t> y(static_cast<size_t>(n), 0);
        y[static_cast<size_t>(n - 1)] = 1;
        for (int64_t m = 0; m < n; ++m)
            for (int j = 0; j < K; ++j) x[static_cast<size_t>(m * K + j)] = std::sin(0.9 * static_cast<double>(m * K + j) + 0.3 * j);
        for (int j = 0; j < K; ++j) beta[static_cast<size_t>(j)] = 0.4 - 0.1 * j;
        clogit_group_view v;
        v.n = n;
        v.K = K;
        v.x = x.data();
        v.y = y.data();
        std::vector<double> means(static_cast<size_t>(K)), odds(static_cast<size_t>(n)), expected(static_cast<size_t>(K));
        std::vector<double> grad(static_cast<size_t>(K)), diag(static_cast<size_t>(K));
        std::vector<double> dev(static_cast<size_t>(clogit_hess1_scratch(n, K)));
        double om = 0, s = 0, W = 0;
        int64_t pos = 0;
        clogit_group_means(&v, means.data(), &om);
        clogit_group_odds(&v, beta.data(), means.data(), om, odds.data(), &pos, &s, &W);
        // This call is made for expected, which the information needs; no scores are asked for,
        // hence the null pointer.
        clogit_group_grad1(&v, odds.data(), 1.0, W, means.data(), expected.data(), grad.data(), nullptr);
        // Rows are two entries longer than K, which leaves guard columns that show a write past
        // the row's end.
        const int64_t hs = K + 2;
        std::vector<double> H(static_cast<size_t>(K * hs), 1.0);
        // A weight of 2 tells a kernel that applies the weight from one that ignores it, and the
        // starting 1 tells adding from overwriting.
        clogit_group_hess1(&v, odds.data(), 2.0, 1 + W, means.data(), expected.data(), dev.data(), diag.data(),
                           H.data(), hs);
        for (int i = 0; i < K; ++i) {
            for (int j = 0; j <= i; ++j) {
                double info = 0;
                for (int64_t m = 0; m < n; ++m) {
                    const double p = odds[static_cast<size_t>(m)] / (1 + W);
                    // expected is the mean of the covariates after centring, so both it and the
                    // group mean are subtracted.
                    const double ui = x[static_cast<size_t>(m * K + i)] - means[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)];
                    const double uj = x[static_cast<size_t>(m * K + j)] - means[static_cast<size_t>(j)] - expected[static_cast<size_t>(j)];
                    info += p * ui * uj;
                }
                EXPECT_NEAR(H[static_cast<size_t>(i * hs + j)], 1 + 2 * info, 1e-13) << what << " (" << i << ", " << j << ")";
            }
            for (int64_t j = K; j < hs; ++j) EXPECT_EQ(H[static_cast<size_t>(i * hs + j)], 1.0) << what;
        }
    }
}

// The logarithm of C(1100, 550) is about 759, while a double ends near exp(709.8).
TEST(ClogitKernels, OverflowIsReported)
{
    // C(1100, 550) at odds 1 passes the largest double.
    std::vector<double> odds(1100, 1.0);
    std::vector<double> cells(551);
    double den = -1;
    EXPECT_EQ(clogit_subset_denom(odds.data(), 1100, 550, -1, cells.data(), &den), CLOGIT_OVERFLOW);
    // On overflow the output must keep the caller's value, here the -1 set above.
    EXPECT_EQ(den, -1);
    EXPECT_NEAR(clogit_ln_choose(4, 2), std::log(6.0), 1e-15);
    EXPECT_NEAR(clogit_ln_choose(10, 9), std::log(10.0), 1e-15);
}

// ---- plans ----------------------------------------------------------------

clogit_layout layout_of(const std::vector<std::pair<int64_t, int64_t>> &nk)
{
    // Groups are laid end to end: {2, 1}, {5, 2} gives firsts 0 and 2, N = 7 and multi set. The
    // remaining fields are not filled in, as these layouts go only to the planning functions.
    clogit_layout lay;
    int64_t first = 0;
    for (const auto &g : nk) {
        lay.groups.push_back({first, g.first, g.second, 1.0});
        first += g.first;
        if (g.second > 1) lay.multi = true;
    }
    lay.N = first;
    return lay;
}

class ClogitPlan : public ParallelDataset {};

TEST_F(ClogitPlan, SplitsByCountAndByCost)
{
    // The size threshold is lowered so that such small layouts can be split at all.
    par_thresholds.MIN_CLOGIT = 1;
    clogit_plan plan;
    struct count_case {
        int procs;
        int64_t groups;
        std::vector<int64_t> start;  // empty: serial
    };
    // start has T + 1 entries, and thread t takes the groups start[t] up to but not including
    // start[t + 1]. 30 groups on 4 threads go in portions of 8, 8, 8 and the remaining 6; four
    // groups stay serial.
    const count_case cases[] = {
        {1, 30, {}}, {4, 30, {0, 8, 16, 24, 30}}, {4, 4, {}}, {2, 4, {}}, {2, 5, {0, 3, 5}},
    };
    for (const count_case &c : cases) {
        par_set_processors(c.procs);
        const clogit_layout lay = layout_of(std::vector<std::pair<int64_t, int64_t>>(static_cast<size_t>(c.groups), {4, 1}));
        ASSERT_EQ(clogit_plan_groups(&lay, &plan), 0);
        const std::string tag = std::to_string(c.procs) + " processors, " + std::to_string(c.groups) + " groups";
        if (c.start.empty()) {
            EXPECT_EQ(plan.T, 1) << tag;
        } else {
            EXPECT_EQ(plan.T, static_cast<int>(c.start.size()) - 1) << tag;
            EXPECT_EQ(plan.start, c.start) << tag;
        }
        // Planning must leave the thread setting at the processor count, in the serial cases too.
        EXPECT_EQ(par.threads, par_processors()) << tag;
    }
    // By cost: five two-member groups of one positive and, fourth, a
    // five-member group of two (C(5, 2) = 10): 4 and 2 groups.
    par_set_processors(2);
    clogit_layout lay = layout_of({{2, 1}, {2, 1}, {2, 1}, {5, 2}, {2, 1}, {2, 1}});
    ASSERT_EQ(clogit_plan_groups(&lay, &plan), 0);
    // By C(n, k) the groups weigh 2, 2, 2, 10, 2, 2. A split by count would have given {0, 3, 6}.
    EXPECT_EQ(plan.start, (std::vector<int64_t>{0, 4, 6}));
    int64_t counts[4];
    // All alike, or a cost beyond exp(709): equal counts.
    lay = layout_of({{3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 2}});
    // Here the result is the number of groups of each thread, not the boundaries found in
    // plan.start.
    clogit_split_groups(3, lay.groups.data(), 7, counts);
    EXPECT_EQ(std::vector<int64_t>(counts, counts + 3), (std::vector<int64_t>{3, 3, 1}));
    // The logarithm of C(2000, 1000) is about 1382, so this cost cannot be held as a double.
    lay = layout_of({{2, 1}, {2000, 1000}, {2, 1}, {2, 1}, {2, 1}, {2, 1}});
    clogit_split_groups(2, lay.groups.data(), 6, counts);
    EXPECT_EQ(std::vector<int64_t>(counts, counts + 2), (std::vector<int64_t>{3, 3}));
}

// ---- threaded evaluation ----------------------------------------------------

class ClogitThreads : public ParallelDataset {
protected:
    clogit_layout lay;
    clogit_source src;
    // 300 groups of 2..9 members, some with several positives (the last
    // members of each group), x1 and x2.
    void SetUp() override
    {
        // The base fixture comes first, since the commands below need its dataset.
        ParallelDataset::SetUp();
        // The groups use 1642 observations: 37 rounds of 2 + 3 + .. + 9 = 44, then 2 + 3 + 4 + 5.
        // The last eight belong to no group.
        ASSERT_EQ(test_run_line("set obs 1650"), 0);
        ASSERT_EQ(test_run_line("generate double x1 = sin(_n * 1.1) * 2"), 0);
        ASSERT_EQ(test_run_line("generate double x2 = cos(_n * 0.37) + mod(_n, 5) / 4"), 0);
        ASSERT_EQ(test_run_line("generate byte y = 0"), 0);
        int64_t first = 0;
        for (int g = 0; g < 300; ++g) {
            // Each third group gets more positives: n = 5 gives k = 3 and n = 9 gives k = 5, while
            // n = 2 stays at 1. k is below n throughout, so a group has both outcomes.
            const int64_t n = 2 + g % 8, k = 1 + (g % 3 == 0 ? (n - 1) / 2 : 0);
            lay.groups.push_back({first, n, k, 1.0 + g % 3});
            // first counts from 0 but observation numbers from 1.
            for (int64_t m = 0; m < n; ++m) lay.obs.push_back(first + m + 1);
            for (int64_t m = n - k; m < n; ++m)
                ASSERT_EQ(test_run_line("replace y = 1 in " + std::to_string(first + m + 1)), 0);
            if (k > 1) lay.multi = true;
            lay.max_n = std::max(lay.max_n, n);
            lay.max_k = std::max(lay.max_k, k);
            first += n;
        }
        lay.N = first;
        src.K = 2;
        src.vars = {varname_find_exact("x1"), varname_find_exact("x2")};
        src.y_var = varname_find_exact("y");
        par_thresholds.MIN_CLOGIT = 1;
    }
    int eval(int procs, double *lnf, std::vector<double> *g, std::vector<double> *H)
    {
        // This must precede the planning, which splits for the current number of processors.
        par_set_processors(procs);
        clogit_plan plan;
        if (int rc = clogit_plan_groups(&lay, &plan)) return rc;
        if (procs > 2) EXPECT_EQ(plan.T, procs);
        const double b[2] = {0.4, -0.7};
        // g needs 2 entries and H needs 4, stored as a 2 x 2 matrix by rows.
        return clogit_evaluate(&src, &lay, &plan, b, 2, lnf, g->data(), H->data(), 2, nullptr);
    }
};

TEST_F(ClogitThreads, ThreadCountsAgreeAndRepeat)
{
    double l1 = 0;
    std::vector<double> g1(2, 0.0), H1(4, 0.0);
    ASSERT_EQ(eval(1, &l1, &g1, &H1), 0);
    for (int procs : {2, 4, 8}) {
        double l = 0, lr = 0;
        std::vector<double> g(2, 0.0), H(4, 0.0), gr(2, 0.0), Hr(4, 0.0);
        ASSERT_EQ(eval(procs, &l, &g, &H), 0);
        ASSERT_EQ(eval(procs, &lr, &gr, &Hr), 0);
        // Another split adds the groups in another order, so results agree with the serial run
        // only up to rounding.
        near_rel(l, l1, 1e-12, "lnf at " + std::to_string(procs));
        for (int i = 0; i < 2; ++i) near_rel(g[static_cast<size_t>(i)], g1[static_cast<size_t>(i)], 1e-12, "g");
        // Entries 0, 2 and 3 are the lower triangle of the 2 x 2 matrix.
        for (int i : {0, 2, 3}) near_rel(H[static_cast<size_t>(i)], H1[static_cast<size_t>(i)], 1e-12, "H");
        // With the same thread count the split and the order of addition are the same, so a repeat
        // must match to the last bit.
        EXPECT_EQ(l, lr);
        EXPECT_EQ(g, gr);
        EXPECT_EQ(H, Hr);
    }
}

TEST_F(ClogitThreads, BreakLeavesTheCallersSums)
{
    for (int procs : {1, 4}) {
        // The values 5 and 7 are marks: after Break they must still be there, so partial sums may
        // not reach the caller.
        double l = 5;
        std::vector<double> g(2, 7.0), H(4, 7.0);
        interp.break_flag = 1;
        const int rc = eval(procs, &l, &g, &H);
        // The flag is shared interpreter state. It is cleared before the checks so that no later
        // command sees it.
        interp.break_flag = 0;
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(l, 5);
        EXPECT_EQ(g, std::vector<double>(2, 7.0));
        EXPECT_EQ(H, std::vector<double>(4, 7.0));
    }
}

}  // namespace
