// The threaded manova products give the same bits with any number of
// processors: the coefficient product and the builders' L X L', R' S R
// and A S A' (triangular, balanced over the threads), with the thresholds
// lowered so that the loops split.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "kernel/estimation/manova/manova_fit_kernels.h"
#include "kernel/estimation/manova/manova_hyp.h"
#include "kernel/estimation/manova/manova_par.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// The fixture brackets each test with changes to process-wide state: the two size thresholds, the
// matrix class, the break flag and the processor count. The bit-comparison tests compute a
// reference on one processor, repeat the same inputs on 2, 3 and 8, and compare raw bytes, so a
// difference in the last bit of any element fails.
class ManovaThreads : public ::testing::Test {
protected:
    int64_t saved[2] = {};
    void SetUp() override
    {
        saved[0] = par_thresholds.MIN_MANOVA;
        saved[1] = par_thresholds.MIN_MANOEXTRABLD;
        par_thresholds.MIN_MANOVA = 1;
        par_thresholds.MIN_MANOEXTRABLD = 1;
        // Matrices of this class are freed on both sides of a test, so the fixed names used below
        // start out unused.
        nobj_free_kind(MAT_CLASS_EST);
        matst.matrix_class = MAT_CLASS_EST;
        // A flag left raised would make manova_coef_product return 1 where the tests expect 0.
        interp.break_flag = 0;
    }
    void TearDown() override
    {
        par_thresholds.MIN_MANOVA = saved[0];
        par_thresholds.MIN_MANOEXTRABLD = saved[1];
        // The tests finish with the count at 8, so it is put back to one for whatever runs next.
        par_set_processors(1);
        nobj_free_kind(MAT_CLASS_EST);
    }
};

std::vector<double> random(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    std::vector<double> v(n);
    // Two draws are used: the first, above 2.0 about one time in six, yields an exact zero;
    // otherwise a second, independent draw is the value. The fixed seed repeats the same data on
    // each run.
    for (double &x : v) x = u(rng) > 2.0 ? 0.0 : u(rng);
    return v;
}

// Every row of [0, n) is visited once, in both partitions.
TEST_F(ManovaThreads, RowsCoveredOnce)
{
    for (int32_t p : {1, 2, 3, 8})
        for (int32_t n : {1, 5, 17, 64, 101}) {
            par_set_processors(p);
            for (bool tri : {false, true}) {
                std::vector<int> seen((size_t)n, 0);
                // The counters are separate ints, so threads given disjoint rows never write the
                // same element. A skipped row stays 0 and a shared one reaches 2. The case n = 1
                // with p = 8 has more processors than rows.
                manova_par_rows(n, 1, tri, [&](int32_t lo, int32_t hi, int32_t) {
                    for (int32_t i = lo; i < hi; ++i) ++seen[(size_t)i];
                });
                for (int32_t i = 0; i < n; ++i) ASSERT_EQ(seen[(size_t)i], 1) << p << " " << n << " " << tri;
            }
        }
}

TEST_F(ManovaThreads, CoefficientProductSameBits)
{
    const int32_t k = 61, p = 5;
    // The row stride exceeds both column counts, so rows carry padding: 61 * 64 = 3904 doubles per
    // buffer. The comparison spans the padding too, which starts as 0.0 in both outputs.
    const int64_t ld = 64;
    const std::vector<double> G = random((size_t)k * ld, 1), R = random((size_t)k * ld, 2);
    std::vector<double> ref((size_t)k * ld, 0.0);
    par_set_processors(1);
    ASSERT_EQ(manova_coef_product(G.data(), ld, k, R.data(), ld, p, ref.data(), ld), 0);
    for (int32_t procs : {2, 3, 8}) {
        par_set_processors(procs);
        std::vector<double> out((size_t)k * ld, 0.0);
        ASSERT_EQ(manova_coef_product(G.data(), ld, k, R.data(), ld, p, out.data(), ld), 0);
        EXPECT_EQ(std::memcmp(out.data(), ref.data(), out.size() * 8), 0) << procs;
    }
}

// The three triangular products of the builders into symmetric matrices.
TEST_F(ManovaThreads, BuilderProductsSameBits)
{
    const int32_t r = 37, k = 23, p = 19;
    const int64_t lda = 40;
    const std::vector<double> L = random((size_t)r * lda, 3), S = random((size_t)lda * lda, 4);
    const std::vector<double> Xs = random((size_t)k * k, 5), Rm = random((size_t)r * p, 6), Am = random((size_t)p * p, 7);
    matrix_handle X, Rh, Ah;
    ASSERT_NE(mat_store("X", MAT_FULL, Xs.data(), k, 0, k - 1, 0, k - 1), nullptr);
    ASSERT_NE(mat_store("R", MAT_FULL, Rm.data(), p, 0, r - 1, 0, p - 1), nullptr);
    ASSERT_NE(mat_store("A", MAT_FULL, Am.data(), p, 0, p - 1, 0, p - 1), nullptr);
    // The tag gives each run its own result matrices, such as Z1 and Z2, beside the shared inputs
    // X, R and A.
    auto run = [&](const char *tag, std::vector<double> *out) {
        matrix_handle Z, H, O;
        ASSERT_NE(mat_create(&Z, (std::string("Z") + tag).c_str(), MAT_SYMMETRIC, r, r), nullptr);
        ASSERT_NE(mat_create(&H, (std::string("H") + tag).c_str(), MAT_SYMMETRIC, p, p), nullptr);
        ASSERT_NE(mat_create(&O, (std::string("O") + tag).c_str(), MAT_SYMMETRIC, p, p), nullptr);
        // All handles are looked up after the last create, so none used by the products predates a
        // change to the store.
        mat_lookup("X", &X);
        mat_lookup("R", &Rh);
        mat_lookup("A", &Ah);
        mat_lookup((std::string("Z") + tag).c_str(), &Z);
        mat_lookup((std::string("H") + tag).c_str(), &H);
        mat_lookup((std::string("O") + tag).c_str(), &O);
        std::vector<double> w(64);
        manova_lxl_product(&Z, L.data(), lda, &X, r, k, w.data());
        manova_rzr_product(&H, &Rh, S.data(), lda, p, r, w.data());
        manova_axa_product(&O, &Ah, S.data(), lda, p, p, w.data());
        out->clear();
        // Only the lower triangles are gathered: 37 * 38 / 2 = 703 elements, then 190 from each 19
        // by 19 matrix, 1083 in all.
        for (const matrix_handle *h : {&Z, &H, &O})
            for (int32_t i = 0; i < h->rows; ++i)
                for (int32_t j = 0; j <= i; ++j) out->push_back(mat_el(h, i, j));
    };
    std::vector<double> ref, out;
    par_set_processors(1);
    run("1", &ref);
    // A failed ASSERT inside the lambda leaves only the lambda, so an empty reference has to stop
    // the test here.
    ASSERT_FALSE(ref.empty());
    for (int32_t procs : {2, 3, 8}) {
        par_set_processors(procs);
        run(std::to_string(procs).c_str(), &out);
        ASSERT_EQ(out.size(), ref.size());
        EXPECT_EQ(std::memcmp(out.data(), ref.data(), out.size() * 8), 0) << procs;
    }
}

// A pending Break stops the coefficient product on any number of threads
// with code 1; the rows not reached keep what they held.
TEST_F(ManovaThreads, BreakStopsTheCoefficientProduct)
{
    const int32_t k = 40, p = 3;
    const std::vector<double> G = random((size_t)k * k, 8), R = random((size_t)k * p, 9);
    for (int32_t procs : {1, 8}) {
        par_set_processors(procs);
        std::vector<double> out((size_t)k * p, -7.0);
        interp.break_flag = 1;
        EXPECT_EQ(manova_coef_product(G.data(), k, k, R.data(), p, p, out.data(), p), 1) << procs;
        // Lowered before the ASSERT loop, which can leave the test early, so the flag does not
        // stay raised.
        interp.break_flag = 0;
        for (double x : out) ASSERT_EQ(x, -7.0);
    }
}

}  // namespace
