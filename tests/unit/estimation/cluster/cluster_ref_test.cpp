// computemeasures, k-means and k-medians against independent computations
// (scipy's cdist, a numpy Lloyd iteration with numpy means and medians),
// kept in cluster_ref.inc by tests/ref/cluster_ref.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

#include "tests/unit/estimation/cluster/cluster_ref.inc"

using ClusterRef = EstDataset;

// want within 1e-13 relative (or of zero).
void expect_close(double got, double want, double tol, const std::string &what)
{
    // The bound is absolute while want is at most 1 in size and relative above that: with tol
    // 1e-13, a want of 0.02 allows 1e-13 and a want of 50 allows 5e-12. A NaN in got fails, since
    // the comparison is then false.
    EXPECT_LE(std::fabs(got - want), tol * std::max(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

TEST_F(ClusterRef, ComputemeasuresContinuousAgreesWithCdist)
{
    cl_test_columns("x", CREF_P, CREF_CONT, CREF_N);
    for (const cref_measure &m : CREF_CONT_MEASURES) {
        const std::string opt = m.option;
        // These two options generate similarities while the reference holds distances, so a
        // generated 0.25 is compared as 0.75.
        const bool similarity = opt == "correlation" || opt == "angular";
        ASSERT_EQ(test_run_line("_cluster x1-x5, " + opt + " computemeasures compare(" +
                                std::to_string(CREF_COMPARE) + ") generate(d)"),
                  0)
            << opt;
        for (int i = 0; i < CREF_N; ++i) {
            const double got = cl_test_value("d", i + 1);
            expect_close(similarity ? 1 - got : got, m.want[i], 1e-13, opt + " obs " + std::to_string(i + 1));
        }
        // The name d must be free again before the next option generates it.
        ASSERT_EQ(test_run_line("drop d"), 0);
    }
}

TEST_F(ClusterRef, ComputemeasuresBinaryAgreesWithCdist)
{
    cl_test_columns("b", CREF_PB, CREF_BIN, CREF_N);
    for (const cref_measure &m : CREF_BIN_MEASURES) {
        const std::string opt = m.option;
        ASSERT_EQ(test_run_line("_cluster b1-b12, " + opt + " computemeasures compare(" +
                                std::to_string(CREF_COMPARE) + ") generate(s)"),
                  0)
            << opt;
        // Each measure in this table comes back as a similarity, so the complement is taken
        // without looking at the option.
        for (int i = 0; i < CREF_N; ++i)
            expect_close(1 - cl_test_value("s", i + 1), m.want[i], 1e-13, opt + " obs " + std::to_string(i + 1));
        ASSERT_EQ(test_run_line("drop s"), 0);
    }
}

// The data, then the k starting centres in the last k observations.
void kmeans_data()
{
    cl_test_columns("x", CREF_KM_P, CREF_KM_X, CREF_KM_N);
    // x1 to x3 exist by now, so this call only adds observations and fills the new rows below the
    // data.
    cl_test_columns("x", CREF_KM_P, CREF_KM_START, CREF_KM_K, CREF_KM_N + 1);
}

// Group numbers are compared as they stand, not up to relabelling, so they depend on the order of
// the starting centres. The final centres are read from the same rows that held the starting ones,
// which the command is expected to overwrite.
void expect_partition(const int *g, const double *centres)
{
    for (int i = 0; i < CREF_KM_N; ++i) ASSERT_EQ(cl_test_value("g", i + 1), g[i]) << "obs " << i + 1;
    for (int c = 0; c < CREF_KM_K; ++c) {
        // The missing value is 2^1023, about 8.988e307, so this bound holds for a missing group
        // and fails for a real group number.
        ASSERT_GE(cl_test_value("g", CREF_KM_N + c + 1), 8.9e307) << "centre " << c + 1;
        for (int j = 0; j < CREF_KM_P; ++j) {
            const std::string v = "x" + std::to_string(j + 1);
            expect_close(cl_test_value(v.c_str(), CREF_KM_N + c + 1), centres[c * CREF_KM_P + j], 1e-12,
                         "centre " + std::to_string(c + 1) + " " + v);
        }
    }
}

TEST_F(ClusterRef, KmeansAgreesWithLloyd)
{
    kmeans_data();
    // The if keeps the centre rows from being clustered as data. The literal 3 in x1-x3 and in
    // kmeans(3) has to match CREF_KM_P and CREF_KM_K.
    ASSERT_EQ(test_run_line("_cluster x1-x3 if _n <= " + std::to_string(CREF_KM_N) +
                            ", L2 kmeans(3) means generate(g)"),
              0);
    expect_partition(CREF_KMEANS_G, CREF_KMEANS_C);
}

TEST_F(ClusterRef, KmediansAgreesWithNumpyMedians)
{
    kmeans_data();
    // Medians go with L1 because the median minimises the sum of absolute deviations, as the mean
    // does for squared ones.
    ASSERT_EQ(test_run_line("_cluster x1-x3 if _n <= " + std::to_string(CREF_KM_N) +
                            ", L1 kmeans(3) medians generate(g)"),
              0);
    expect_partition(CREF_KMEDIANS_G, CREF_KMEDIANS_C);
}

}  // namespace
