// The density kernels at their support bounds and for missing arguments,
// the lowess half-width for huge bandwidths, and the local fits on small
// windows worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/estimation/smooth/smooth.h"
#include "kernel/estimation/smooth/smooth_common.h"

namespace {

TEST(KdeKernels, BoundsAreOutsideEverySupportAndMissingGivesMissing)
{
    struct Case {
        int id;
        double bound;   // the support bound (0 for the gaussian: none)
    } cases[] = {
        {KDE_EPANECHNIKOV, 2.23606797749979}, {KDE_EPAN2, 1}, {KDE_BIWEIGHT, 1}, {KDE_COSINE, 0.5},
        {KDE_GAUSSIAN, 0},   {KDE_PARZEN, 1},   {KDE_RECTANGLE, 1}, {KDE_TRIANGLE, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kde_kernel_value(c.id, SMOOTH_MISSING), SMOOTH_MISSING) << c.id;
        EXPECT_EQ(kde_kernel_value(c.id, std::nan("")), SMOOTH_MISSING) << c.id;
        EXPECT_GT(kde_kernel_value(c.id, 0.0), 0.0) << c.id;
        if (c.bound > 0) {
            EXPECT_EQ(kde_kernel_value(c.id, c.bound), 0.0) << c.id;
            EXPECT_EQ(kde_kernel_value(c.id, -c.bound), 0.0) << c.id;
            EXPECT_GT(kde_kernel_value(c.id, 0.999 * c.bound), 0.0) << c.id;
        } else {
            EXPECT_GT(kde_kernel_value(c.id, 30.0), 0.0);
        }
    }
    // The rectangle rounds u to 1e-8 first: just below 1 by less than half
    // a step is the bound itself.
    EXPECT_EQ(kde_kernel_value(KDE_RECTANGLE, 1 - 4e-9), 0.0);
    EXPECT_EQ(kde_kernel_value(KDE_RECTANGLE, 1 - 6e-9), 0.5);
    // The two pieces of the parzen kernel meet at one half.
    EXPECT_NEAR(kde_kernel_value(KDE_PARZEN, std::nextafter(0.5, 0.0)), kde_kernel_value(KDE_PARZEN, 0.5), 1e-12);
    EXPECT_EQ(kde_kernel_value(KDE_KERNEL_COUNT, 0.0), SMOOTH_MISSING);
}

TEST(Lowess, HalfWidthIsTruncatedAndNeverAboveTheSample)
{
    struct Case {
        int64_t n;
        double bw;
        int64_t k;
    } cases[] = {
        {30, 0.3, 4},   {10, 0.3, 1},  {10, 0.25, 1}, {10, 0.2, 0}, {5, 0.01, 0},
        {100, 1.0, 49}, {100, 3.0, 100}, {100, 1e300, 100},
        {7, std::numeric_limits<double>::infinity(), 7},
        {10000000, 0.01, 49999},
    };
    for (const Case &c : cases) EXPECT_EQ(lowess_half_width(c.n, c.bw), c.k) << c.n << " " << c.bw;
}

TEST(Lowess, LocalFitsOfSmallWindows)
{
    lowess_data d;
    d.x = {0, 1, 2, 3, 4};
    d.y = {1, 3, 2, 5, 4};
    d.obs = {1, 2, 3, 4, 5};
    // Unweighted line over all five points: y = 1.4 + 0.8 x.
    for (int64_t p = 0; p < 5; ++p) EXPECT_NEAR(lowess_local_line(&d, p, 10, false), 1.4 + 0.8 * p, 1e-14) << p;
    // Unweighted mean over positions 0..2 at position 1.
    EXPECT_DOUBLE_EQ(lowess_local_mean(&d, 1, 1, false), 2.0);
    // The weighted line at the middle of a symmetric window of three: the
    // outer points keep a small weight, so the fit is a weighted mean of the
    // line through them and the middle value.
    const double D = 1.0001;
    const double c = 1 - 1 / (D * D * D);
    const double wo = c * 0.864197530864197 * c * c, wm = 0.864197530864197;
    const double expected = (wo * (3 + 5) + wm * 2) / (2 * wo + wm);
    EXPECT_NEAR(lowess_local_line(&d, 2, 1, true), expected, 1e-12);
    EXPECT_NEAR(lowess_local_mean(&d, 2, 1, true), expected, 1e-12);
    // k = 0: no line, the mean is the point's own value.
    EXPECT_EQ(lowess_local_line(&d, 3, 0, true), SMOOTH_MISSING);
    EXPECT_EQ(lowess_local_mean(&d, 3, 0, true), 5.0);
    // A window of equal x: no line; the mean takes equal weights.
    lowess_data e;
    e.x = {2, 2, 2};
    e.y = {1, 2, 6};
    e.obs = {1, 2, 3};
    EXPECT_EQ(lowess_local_line(&e, 1, 1, true), SMOOTH_MISSING);
    EXPECT_DOUBLE_EQ(lowess_local_mean(&e, 1, 1, true), 3.0);
}

TEST(Ktau, TieTermsPerObservation)
{
    ktau_sums s;
    ktau_add_ties(&s, 3, 1);
    EXPECT_EQ(s.xt, 2 * 11);
    EXPECT_EQ(s.xt2, 2);
    EXPECT_EQ(s.xt3, 2);
    EXPECT_EQ(s.yt, 0);
    EXPECT_EQ(s.yt2, 0);
    EXPECT_EQ(s.yt3, 0);
}

}  // namespace
