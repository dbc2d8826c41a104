// The loops of the ml evaluator sums at several thread counts: the same
// count always gives the same bits, other counts agree to rounding, the
// row split of a large one-equation matrix equals the serial form bit for
// bit, and the panel sums cut their groups alike in both forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/ml_sums.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"

namespace {

class MlSums : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int32_t saved_matsize = 0;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        saved_matsize = ksettings.matsize;
        par_set_processors(1);
    }
    void TearDown() override
    {
        par_set_processors(1);
        ksettings.matsize = saved_matsize;
        dataset_clear(1);
        dsa_destroy(s);
    }
    void run(const std::string &line) { ASSERT_EQ(test_run_line(line), 0) << line; }
    // The elements of a global matrix, row by row.
    std::vector<double> matrix(const char *name)
    {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        std::vector<double> out;
        if (!mat_lookup(name, &h)) return out;
        for (int i = 0; i < h.rows; ++i)
            for (int j = 0; j < h.cols; ++j) out.push_back(mat_el(&h, i, j));
        return out;
    }
    // A sample of n observations with regressors x1..xk and a positive
    // score, every tenth observation outside the sample.
    void data(int n, int k)
    {
        run("set obs " + std::to_string(n));
        std::string xs;
        for (int j = 1; j <= k; ++j) {
            run("generate double x" + std::to_string(j) + " = sin(" + std::to_string(j) + " * _n) + " +
                std::to_string(j % 3));
            xs += " x" + std::to_string(j);
        }
        run("generate double s = 1 + cos(_n)^2");
        run("generate byte samp = mod(_n, 10) != 0");
        run("global ML_samp samp");
        run("global ML_n 2");
        run("global ML_x1" + xs);
        run("global ML_x2 x1 x2");
    }
};

double max_reldif(const std::vector<double> &a, const std::vector<double> &b)
{
    double m = 0;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]) / (std::fabs(b[i]) + 1));
    return m;
}

TEST_F(MlSums, ThreadCountsGiveRepeatableSums)
{
    data(20000, 10);
    const char *lines[] = {"mlvecsum sc G = s", "mlmatsum sc G = s", "mlmatsum sc G = s, eq(1,2)",
                           "mlmatsum sc G = s if x3 > 0"};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        par_set_processors(1);
        run(line);
        const std::vector<double> serial = matrix("G");
        ASSERT_FALSE(serial.empty());
        for (int procs : {2, 3, 8}) {
            par_set_processors(procs);
            run(line);
            const std::vector<double> first = matrix("G");
            run(line);
            EXPECT_EQ(matrix("G"), first) << procs << " threads, run to run";
            EXPECT_LT(max_reldif(first, serial), 1e-13) << procs << " threads against one";
        }
    }
}

TEST_F(MlSums, RowSplitEqualsTheSerialSumBitForBit)
{
    // 300 regressors and the constant: 301 columns, above vxvarpar.
    ksettings.matsize = 400;
    data(60, 300);
    par_set_processors(4);
    int32_t b = 0;
    bool parallel = false;
    par_partition_min(301, static_cast<int32_t>(par_thresholds.MIN_COL), &b, &parallel);
    ASSERT_TRUE(parallel);
    EXPECT_EQ(par.threads, 4);
    EXPECT_EQ(b, 38);
    int a0, a1, b0, b1;
    ml_band_rows(0, 38, 301, &a0, &a1, &b0, &b1);
    EXPECT_EQ(a0, 0);
    EXPECT_EQ(a1 - 1, 37);
    EXPECT_EQ(b0, 263);
    EXPECT_EQ(b1 - 1, 300);
    // Every row has one owner.
    std::vector<int> owners(301, 0);
    for (int t = 0; t < 4; ++t) {
        ml_band_rows(t, 38, 301, &a0, &a1, &b0, &b1);
        for (int r = a0; r < a1; ++r) ++owners[r];
        for (int r = b0; r < b1; ++r) ++owners[r];
    }
    for (int r = 0; r < 301; ++r) EXPECT_EQ(owners[r], 1) << r;
    run("mlmatsum sc H = s");
    const std::vector<double> split = matrix("H");
    par_set_processors(1);
    run("mlmatsum sc H = s");
    EXPECT_EQ(split, matrix("H"));
    EXPECT_EQ(split.size(), 301u * 301u);
}

TEST_F(MlSums, CompensatedSumAcrossThreads)
{
    run("set obs 3000");
    run("generate double t = cond(mod(_n, 3) == 1, 1e16, cond(mod(_n, 3) == 2, 1, -1e16))");
    run("generate byte samp = 1");
    run("global ML_samp samp");
    for (int procs : {1, 4, 8}) {
        par_set_processors(procs);
        run("mlsum ll = t");
        double v = 0;
        ASSERT_EQ(scalar_get_num("ll", &v, false), 0);
        EXPECT_EQ(v, 1000.0) << procs;
    }
}

TEST_F(MlSums, PanelSumsCutGroupsAlikeOnUnsortedData)
{
    // Runs of equal g are interrupted by observations outside the sample:
    // both forms end a group there.
    run("set obs 4000");
    run("generate double x = sin(_n)");
    run("generate double g = floor(_n / 4)");
    run("generate byte samp = mod(_n, 4) != 1");
    run("generate double a = 1 + cos(_n)^2");
    run("generate double b = 2 - sin(3 * _n)");
    run("global ML_samp samp");
    run("global ML_n 1");
    run("global ML_x1 x");
    par_set_processors(1);
    run("_mlmatbysum sc H, by(g) a(a) b(b)");
    const std::vector<double> serial = matrix("H");
    for (int procs : {2, 4, 8}) {
        par_set_processors(procs);
        run("_mlmatbysum sc H, by(g) a(a) b(b)");
        EXPECT_LT(max_reldif(matrix("H"), serial), 1e-13) << procs;
    }
    // Pairs of equal by() values parted by an observation outside the
    // sample whose value differs: each sample observation is a group of
    // its own in both forms (as with by() values that are all distinct).
    par_set_processors(1);
    run("replace g = cond(mod(_n, 3) == 1, -1, floor(_n / 3))");
    run("replace samp = mod(_n, 3) != 1");
    run("generate double own = _n");
    run("_mlmatbysum sc H, by(own) a(a) b(b)");
    const std::vector<double> each = matrix("H");
    for (int procs : {1, 4, 8}) {
        par_set_processors(procs);
        run("_mlmatbysum sc H, by(g) a(a) b(b)");
        EXPECT_LT(max_reldif(matrix("H"), each), 1e-13) << procs;
    }
}

}  // namespace
