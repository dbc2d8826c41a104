// Distribution kernels at their edges: library errors reported beside
// the value, Break during the searches, inverses that round-trip, the
// quadrature rules' small cases, pythag and the box-plot quartiles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/expr/mathfn/boost_dist.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_closed.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_noncentral.h"
#include "kernel/expr/mathfn/dist_srange.h"
#include "kernel/expr/mathfn/incomplete_ratios.h"
#include "kernel/expr/mathfn/sf_search.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"

namespace {

// 2^1023, about 8.99e307, stands for "." here. It is finite, so results can be compared with it by
// EXPECT_EQ, which a NaN would not allow.
const double DOT = 0x1p1023;

// The injected library answer.
int inject_status = 0;
double inject_value = 0;
// Ignores the function and its arguments and writes the value even when the status is an error, so
// a kernel that used the value without looking at the status would show up in the test.
int injected(sf_boost_fn, double, double, double, double, double *out)
{
    *out = inject_value;
    return inject_status;
}

// Puts the injected answer in place of the library until the end of the block. The destructor sets
// the hook to null rather than to its former value, so these scopes must not be nested.
struct hook_scope {
    hook_scope(int status, double value)
    {
        inject_status = status;
        inject_value = value;
        sf_boost_hook = injected;
    }
    ~hook_scope() { sf_boost_hook = nullptr; }
};

// Holds the Break flag at 1 for the life of the object. The saved value is taken by the member
// initialiser before the constructor body sets the flag, and the destructor puts it back even when
// an ASSERT leaves the test early.
struct break_scope {
    int32_t saved = interp.break_flag;
    break_scope() { interp.break_flag = 1; }
    ~break_scope() { interp.break_flag = saved; }
};

}  // namespace

TEST(DistKernels, LibraryErrorsTravelBesideTheValue)
{
    {
        // A quantile that truly is -1 stays -1.
        hook_scope h(0, -1.0);
        EXPECT_EQ(bif_invnt(10, 1, 0.3), -1.0);
        EXPECT_EQ(bif_invnttail(10, 1, 0.3), -1.0);
        EXPECT_EQ(bif_invnchi2(3, 2, 0.5), -1.0);
    }
    {
        // An error gives ".", whatever value came with it.
        hook_scope h(1, -1.0);
        EXPECT_EQ(bif_invnt(10, 1, 0.3), DOT);
        EXPECT_EQ(bif_invnttail(10, 1, 0.3), DOT);
        EXPECT_EQ(bif_nt(10, 1, 2), DOT);
        EXPECT_EQ(bif_t(10, 2), DOT);
        EXPECT_EQ(bif_nchi2tail(4, 2, 3), DOT);
        EXPECT_EQ(bif_invnF(3, 10, 2000, 0.5), DOT);
    }
    {
        // A probability can never be negative: a negative answer is ".".
        hook_scope h(0, -0.5);
        EXPECT_EQ(bif_nt(10, 1, 2), DOT);
    }
    // The real library: an exception is caught and reported.
    double r;
    EXPECT_EQ(sf_boost(SFB_NT_CDF, -1, 0, 0, 1, &r), 1);
    // With both the point and the noncentrality at 0 the distribution is symmetric about the
    // point, so the answer is one half.
    EXPECT_EQ(sf_boost(SFB_NT_CDF, 10, 0, 0, 0, &r), 0);
    EXPECT_NEAR(r, 0.5, 1e-15);
}

TEST(DistKernels, BreakStopsTheBisections)
{
    // Run before Break is set: the same call gives a number here, so the "." below comes from
    // Break and not from the arguments.
    ASSERT_NE(bif_invFtail(1, 1, 1e-12), DOT);
    break_scope b;
    EXPECT_EQ(bif_invFtail(1, 1, 1e-12), DOT);
    EXPECT_EQ(bif_invgammap(1e6, 0.3), DOT);
    EXPECT_EQ(bif_invnchi2_old(4, 2, 0.5), DOT);
    EXPECT_EQ(bif_invibeta(2, 3, 0.3), DOT);
    // The regula falsi search does not poll.
    EXPECT_NE(invigaussian(1, 1, 0.6), DOT);
}

TEST(DistKernels, OnlyThreadZeroPolls)
{
    break_scope b;
    EXPECT_TRUE(sf_break_poll());
#ifdef _OPENMP
    // -1 means "no thread of this number ran". The runtime may grant one thread instead of two,
    // and then the worker's check is skipped.
    int worker_saw = -1, main_saw = -1;
#pragma omp parallel num_threads(2)
    {
#pragma omp barrier
        const int seen = sf_break_poll() ? 1 : 0;
#pragma omp critical
        {
            if (omp_get_thread_num() == 0) main_saw = seen;
            else worker_saw = seen;
        }
    }
    EXPECT_EQ(main_saw, 1);
    if (worker_saw != -1) {
        EXPECT_EQ(worker_saw, 0);
    }
#endif
}

TEST(DistKernels, InversesRoundTrip)
{
    const double ps[] = {1e-12, 1e-6, 0.01, 0.3, 0.5, 0.77, 0.99, 1 - 1e-6, 1 - 1e-12};
    for (double p : ps) {
        SCOPED_TRACE(p);
        // Bisections stop at an absolute 1e-6 p in probability, then refine
        // the point to 1e-15 relative.
        const double tol = 1e-9 * std::fmin(p, 1 - p) + 1e-15;
        // At p = 0.3 the tolerance is about 3e-10. At p = 1e-12 the scaled part is 1e-21 and the
        // floor of 1e-15 decides.
        const double f = bif_invF(3, 10, p);
        // The inverse takes the degrees of freedom first, the distribution takes them after the
        // point. All are doubles, so a swapped order would still compile.
        EXPECT_NEAR(bif_F(f, 3, 10), p, tol);
        const double ft = bif_invFtail(4, 7, p);
        EXPECT_NEAR(bif_Ftail(ft, 4, 7), p, tol);
        const double x = bif_invibeta(2.5, 3.5, p);
        EXPECT_NEAR(bif_ibeta(2.5, 3.5, x), p, tol);
        const double g = bif_invgammap(3.3, p);
        EXPECT_NEAR(bif_gammap(3.3, g), p, tol);
        const double gt = bif_invgammaptail(0.6, p);
        EXPECT_NEAR(bif_gammaptail(0.6, gt), p, tol);
        const double t = bif_invttail(p, 12);
        EXPECT_NEAR(bif_ttail(t, 12), p, tol);
        // This pair is held to an absolute 1e-12, which would say nothing at p = 1e-12, so the two
        // outermost probabilities are left out.
        if (p >= 1e-8 && p <= 1 - 1e-8) {
            const double nt = bif_invnt(10, 1.5, p);
            EXPECT_NEAR(bif_nt(10, 1.5, nt), p, 1e-12);
        }
        const double c = bif_invchi2(5, p);
        EXPECT_NEAR(bif_chi2(c, 5), p, tol);
    }
    // Noncentrality searches accept |F| <= 1e-12.
    EXPECT_NEAR(bif_npnchi2(3, 4, bif_nchi2(3, 7, 4)), 7, 1e-6);
    EXPECT_NEAR(bif_npnt(10, 1, bif_nt(10, 2, 1)), 2, 1e-6);
    EXPECT_NEAR(bif_npnF(3, 10, 1.5, bif_nF(3, 10, 4, 1.5)), 4, 1e-6);
    // The inverse Gaussian CDF with both parameters 1 is, at 1, 0.5 + e^2 Phi(-2) = 0.66810, so
    // the inverse must return 1.
    EXPECT_NEAR(invigaussian(1, 1, 0.6681020012231706), 1, 1e-9);
    EXPECT_NEAR(bif_tukeyprob(3, 10, bif_invtukeyprob(3, 10, 0.95)), 0.95, 1e-4);
    EXPECT_NEAR(bif_dunnettprob(3, 10, bif_invdunnettprob(3, 10, 0.9)), 0.9, 1e-4);
}

TEST(DistKernels, BetaRatioStatuses)
{
    double w, w1;
    int ierr;
    sf_beta_ratio(2, 3, 0.4, 0.6, &w, &w1, &ierr);
    EXPECT_EQ(ierr, 0);
    // For whole shapes this is a binomial tail: P(X >= 2) for 4 trials at 0.4 is 1 - 0.1296 -
    // 0.3456 = 0.5248.
    EXPECT_NEAR(w, 0.5248, 1e-15);
    EXPECT_NEAR(w1, 0.4752, 1e-15);
    // The two arguments must add up to 1. Here they give 1.1, which sets status 5 and both results
    // to 0.
    sf_beta_ratio(2, 3, 0.4, 0.7, &w, &w1, &ierr);
    EXPECT_EQ(ierr, 5);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(w1, 0);
    sf_beta_ratio(0, 0, 0.5, 0.5, &w, &w1, &ierr);
    EXPECT_EQ(ierr, 2);
    double p, q;
    // There is no status argument, so a bad shape is reported through p itself: 2 cannot be a
    // probability.
    sf_gamma_ratio(-1, 1, &p, &q, 0);
    EXPECT_EQ(p, 2);
    sf_gamma_ratio(1, 1, &p, &q, 0);
    // Doubles near 0.63 are 1.1e-16 apart, so this tolerance asks for the very same double.
    EXPECT_NEAR(p, 0.6321205588285577, 1e-16);
    EXPECT_NEAR(q, 0.36787944117144233, 1e-16);
}

TEST(Quadrature, SmallRulesAndNewtonLimits)
{
    EXPECT_EQ(quad_gauss_legendre(1), nullptr);
    EXPECT_EQ(quad_gauss_laguerre(1, 0), nullptr);
    EXPECT_EQ(quad_gauss_hermite(0), nullptr);
    double *h = quad_gauss_hermite(1);
    ASSERT_NE(h, nullptr);
    // A rule of n points is one block with the n nodes first and the n weights after them, so h[1]
    // is the weight. The caller releases it with mem_free.
    EXPECT_EQ(h[0], 0);
    EXPECT_NEAR(h[1], std::sqrt(3.14159265358979323846), 1e-14);
    mem_free(h);
    double *l = quad_gauss_legendre(2);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l[0], -1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(l[1], 1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(l[2], 1, 1e-14);
    EXPECT_NEAR(l[3], 1, 1e-14);
    mem_free(l);
}

TEST(Quadrature, Pythag)
{
    EXPECT_NEAR(pythag(3, 4), 5, 1e-15);
    EXPECT_EQ(pythag(0, 0), 0);
    // Squaring 1e300 directly would overflow. The tolerance of 1e285 is about 1e-15 relative.
    EXPECT_NEAR(pythag(1e300, 1e300), 1.4142135623730951e300, 1e285);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(pythag(inf, 1), inf);
    // Scaling by the larger argument would divide infinity by infinity and give NaN, so this case
    // needs its own answer.
    EXPECT_EQ(pythag(inf, inf), inf);
    EXPECT_EQ(pythag(-inf, 0), inf);
    EXPECT_TRUE(std::isnan(pythag(std::nan(""), 1)));
    EXPECT_TRUE(std::isnan(pythag(2, std::nan(""))));
}

namespace {

struct arrays {
    std::vector<double> x, w;
};
double av(void *c, int64_t pos) { return static_cast<arrays *>(c)->x[static_cast<size_t>(pos)]; }
double aw(void *c, int64_t pos) { return static_cast<arrays *>(c)->w[static_cast<size_t>(pos)]; }

// Runs the walk over positions 0 to size - 1, both included. A null weight reader means
// unweighted; the result is 0 when quartiles were stored and 1 when no observation counts.
int quartiles(arrays &a, bool weighted, double out[3])
{
    boxplot_source s{av, weighted ? aw : nullptr, &a};
    return boxplot_quartiles_walk(s, 0, static_cast<int64_t>(a.x.size()) - 1, out);
}

}  // namespace

TEST(Quadrature, BoxplotQuartiles)
{
    double q[3];
    arrays a{{1, 2, 3, 4}, {1, 1, 1, 1}};
    ASSERT_EQ(quartiles(a, false, q), 0);
    // A quarter of the 4 observations ends exactly at the first value, so the quartile is the mean
    // of 1 and 2.
    EXPECT_EQ(q[0], 1.5);
    EXPECT_EQ(q[1], 2.5);
    EXPECT_EQ(q[2], 3.5);
    ASSERT_EQ(quartiles(a, true, q), 0);
    EXPECT_EQ(q[0], 1.5);
    EXPECT_EQ(q[1], 2.5);
    EXPECT_EQ(q[2], 3.5);
    // Weights: 1 counts 3 times, 2 and 3 once, a missing value sorts last.
    arrays b{{1, 2, 3, DOT}, {3, 1, 1, 1}};
    ASSERT_EQ(quartiles(b, true, q), 0);
    // The weights that count total 5, so the targets are 1.25, 2.5 and 3.75 against running sums
    // of 3, 4 and 5. Counting the missing value's weight as well would move the targets to 1.5, 3
    // and 4.5 and change the last two results.
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[1], 1);
    EXPECT_EQ(q[2], 2);
    arrays m{{DOT, DOT}, {1, 1}};
    EXPECT_EQ(quartiles(m, false, q), 1);
    // Weights of 1e308 lie above "." and count as missing.
    arrays big{{5, 7}, {1e308, 1e308}};
    EXPECT_EQ(quartiles(big, true, q), 1);
    // Three weights of 8e307 overflow the total to infinity: the walk
    // stops at the last position instead of running on.
    arrays o{{5, 6, 7}, {8e307, 8e307, 8e307}};
    ASSERT_EQ(quartiles(o, true, q), 0);
    EXPECT_EQ(q[0], 7);
    EXPECT_EQ(q[2], 7);
    // Zero weights leave a total of 0, which is treated like having no observations.
    arrays z{{5, 7}, {0, 0}};
    EXPECT_EQ(quartiles(z, true, q), 1);
}
