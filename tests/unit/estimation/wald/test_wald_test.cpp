// R V R' of the Wald test: the same bits for one and for eight processors,
// and for a variance kept full, symmetric packed or sparse.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/estimation/wald/test_wald.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

class Rvr : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = par_processors();
        nobj_free_kind(MAT_CLASS_EST);
        matst.matrix_class = MAT_CLASS_EST;
    }
    void TearDown() override
    {
        par_set_processors(saved_);
        nobj_free_kind(MAT_CLASS_EST);
    }
    int32_t saved_ = 1;
};

// A small deterministic generator, so that the case is the same everywhere.
double next(uint64_t *s)
{
    *s = *s * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double)(*s >> 11) / 9007199254740992.0 - 0.5;
}

TEST_F(Rvr, SameForProcessorsAndStorage)
{
    const int m = 45, k = 30, ms = ksettings.matsize;
    uint64_t seed = 12345;
    std::vector<double> R((size_t)m * (k + 1)), V((size_t)k * k, 0.0);
    for (double &x : R) x = next(&seed);
    // A banded variance: diagonally dominant, mostly zeros, so that it can
    // be kept sparse.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j <= i; ++j) {
            if (i - j > 3) continue;
            const double x = i == j ? 4 + next(&seed) : next(&seed);
            V[(size_t)i * k + j] = V[(size_t)j * k + i] = x;
        }
    mat_store("Rr", MAT_FULL, R.data(), k + 1, 0, m - 1, 0, k);
    std::vector<uint8_t> keep((size_t)k, 1);
    keep[5] = 0;   // a coefficient left out
    std::vector<std::vector<double>> results;
    for (uint32_t storage : {MAT_FULL, MAT_SYMMETRIC, MAT_SPARSE}) {
        mat_store("VCE", storage, V.data(), k, 0, k - 1, 0, k - 1);
        matrix_handle Rh, Vh;
        ASSERT_NE(mat_lookup("Rr", &Rh), nullptr);
        ASSERT_NE(mat_lookup("VCE", &Vh), nullptr);
        ASSERT_EQ(Vh.storage, storage);
        for (int32_t procs : {1, 8}) {
            par_set_processors(procs);
            std::vector<double> A((size_t)ms * ms, -1.0);
            ASSERT_EQ(test_rvr(A.data(), &Rh, &Vh, keep.data(), m, k), 0);
            std::vector<double> block((size_t)m * m);
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j) block[(size_t)i * m + j] = A[(size_t)i * ms + j];
            results.push_back(block);
        }
    }
    // Against a plain evaluation of the same sums, and bit for bit among the runs.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            double s = 0;
            for (int l = 0; l < k; ++l) {
                double w = 0;
                for (int c = 0; c < k; ++c)
                    if (keep[(size_t)l] && keep[(size_t)c]) w += V[(size_t)l * k + c] * R[(size_t)(i > j ? i : j) * (k + 1) + c];
                s += R[(size_t)(i > j ? j : i) * (k + 1) + l] * w;
            }
            EXPECT_NEAR(results[0][(size_t)i * m + j], s, 1e-12 * (1 + std::abs(s)));
        }
    for (size_t r = 1; r < results.size(); ++r)
        EXPECT_EQ(std::memcmp(results[r].data(), results[0].data(), results[0].size() * sizeof(double)), 0) << r;
}

TEST_F(Rvr, RowRoutinesRefuseImpossibleRanges)
{
    matrix_handle none;
    double A = 0, w = 0;
    uint8_t keep = 1;
    EXPECT_EQ(test_rvr_rows_full(&A, 0, -1, 1, &none, &none, &w, &keep, 1, 1), 9000);
    EXPECT_EQ(test_rvr_rows_full(&A, 0, 0, 0, &none, &none, &w, &keep, 1, 1), 9000);
}

}  // namespace
