// The multi-equation engine on several threads: with the parallel
// threshold lowered, every prediction (one equation, stddp, an offset and
// an exposure, a lagged regressor within panels, the outcomes of a
// multinomial fit with a plain or a factor-variable stripe) gives the same
// variable bit for bit with 1, 3 and 8 processors, with the same note of
// missing values, including observations that fail `if` and lie outside
// `in`. A worker whose range starts past the end of the list does nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/predict/predict_multi.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"
#include "tests/unit/estimation/predict/predict_test_post.h"

namespace {

// Must equal the count in the literal "set obs 1201" below, because run_with reads this many
// values back.
constexpr int64_t N = 1201;

// What one run leaves behind: the predicted values, the captured output and the return code, which
// stays -1 until the command has run.
struct outcome {
    std::vector<double> values;
    std::vector<std::string> shown;
    int rc = -1;
};

class PredictMultiThreads : public ParallelDataset {
protected:
    void SetUp() override
    {
        ParallelDataset::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the commands below would run with no dataset started.
        if (HasFatalFailure()) return;
        // Set after the base SetUp has saved the thresholds, so its TearDown puts the old value
        // back.
        par_thresholds.MIN_PREDICT = 2;
        // Panels hold 50 observations, except the last: observation 1201 gets id 25 and t 1, alone
        // in its panel. x1 is missing at 3, 100, 197 and so on, 13 times in all. The _n / 1024
        // term makes values 11 observations apart differ, so a result stored in the wrong row
        // shows up.
        for (const char *l : {"set obs 1201", "generate id = ceil(_n / 50)", "generate t = _n - 50 * (id - 1)",
                              "generate double x1 = mod(_n * 7, 11) / 4 - 1 + _n / 1024",
                              "replace x1 = . if mod(_n, 97) == 3",
                              "generate double x2 = mod(_n * 5, 13) / 8 - 0.75",
                              "generate double z = mod(_n * 3, 7) / 4 - 0.5", "generate g = mod(_n, 3) + 1", "sort id t",
                              "char _dta[_TStvar] t", "char _dta[_TSpanel] id"})
            ASSERT_EQ(test_run_line(l), 0) << l;
    }
    void TearDown() override
    {
        eret_clear(0);
        ParallelDataset::TearDown();
    }

    static outcome run_with(const std::string &line, int procs)
    {
        par_set_processors(procs);
        // The first run has no v to drop, and capture absorbs that error. Dropping before the
        // output capture starts keeps this command out of the compared text.
        test_run_line("capture drop v");
        outcome o;
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        o.rc = test_run_line(line);
        o.shown = kmcl_capture_end(&cap);
        o.values = predict_test_values("v", N);
        return o;
    }
    // The run on one processor is the reference. A failed ASSERT here leaves this helper but not
    // the calling test, which goes on to its next command.
    static void expect_same_on_threads(const std::string &line)
    {
        const outcome serial = run_with(line, 1);
        ASSERT_EQ(serial.rc, 0) << line;
        ASSERT_EQ(serial.values.size(), static_cast<size_t>(N));
        for (int procs : {3, 8}) {
            const outcome par = run_with(line, procs);
            ASSERT_EQ(par.rc, 0) << line << " procs " << procs;
            ASSERT_EQ(par.values.size(), serial.values.size());
            // Comparing bytes is stricter than ==, since it also tells 0 from -0. The size check
            // above keeps memcmp inside both vectors.
            EXPECT_EQ(std::memcmp(par.values.data(), serial.values.data(), sizeof(double) * serial.values.size()), 0)
                << line << " procs " << procs;
            EXPECT_EQ(par.shown, serial.shown) << line << " procs " << procs;
        }
    }
};

const double b7[6] = {0.5, -1.25, 2.0, 0.75, -0.5, -3.0};
// Symmetric, as a variance matrix must be: 0.06 stands in row 4, column 5 and in row 5, column 4.
const double V7[36] = {0.4, 0.1, 0.05, 0.02, 0.01, 0.03,  0.1, 0.5, 0.04, 0.03, 0.02, 0.01,
                       0.05, 0.04, 0.6, 0.01, 0.02, 0.05, 0.02, 0.03, 0.01, 0.3, 0.06, 0.02,
                       0.01, 0.02, 0.02, 0.06, 0.45, 0.04, 0.03, 0.01, 0.05, 0.02, 0.04, 0.35};

TEST_F(PredictMultiThreads, PostedEquations)
{
    predict_test_post("eq1:x1 eq1:x2 eq1:_cons eq2:L.x1 eq2:x2 eq2:_cons", b7, 6, V7);
    // The condition drops 171 observations and leaves 1030, a number that neither 3 nor 8 divides,
    // so equal shares are impossible.
    expect_same_on_threads("_predict double v if mod(_n, 7) != 0, stddp equation(#1,#2)");
    expect_same_on_threads("_predict double v in 5/1100, stdp equation(#2)");
    expect_same_on_threads("_predict double v if x2 > 0, stddp equation(#2,#2)");
    // z cycles through seven values from -0.5 to 1, and three of them are zero or negative and
    // have no logarithm.
    ASSERT_EQ(eret_set_macro("offset", "ln(z)", RESULT_VISIBLE), 0);
    expect_same_on_threads("_predict double v if mod(_n, 5) != 1, equation(#2)");
}

TEST_F(PredictMultiThreads, PostedEquationsWithFactorVariables)
{
    // The same six coefficients are now split four and two, so the equations differ in length.
    predict_test_post("eq1:1b.g eq1:2.g eq1:3.g eq1:x1 eq2:x2 eq2:_cons", b7, 6, V7);
    expect_same_on_threads("_predict double v if mod(_n, 7) != 0, stddp equation(#1,#2)");
    expect_same_on_threads("_predict double v in 3/900, equation(#1)");
}

const double bm[6] = {1.0, -0.5, 0.25, -0.5, 0.75, -0.125};

TEST_F(PredictMultiThreads, MultinomialOutcomes)
{
    predict_test_post_mlogit("o2:x1 o2:x2 o2:_cons o3:x1 o3:x2 o3:_cons", bm, 2, 3, V7);
    expect_same_on_threads("_predict double v if mod(_n, 7) != 0, outcome(3)");
    expect_same_on_threads("_predict double v in 10/1000, outcome(1)");
    expect_same_on_threads("_predict double v if mod(_n, 3) != 0, stddp outcome(2,3)");
    // The base outcome has no coefficients, so its standard error is 0 where the regressors are
    // complete and missing at the 13 gaps in x1. This run therefore compares where the missing
    // values fall.
    expect_same_on_threads("_predict double v, stdp outcome(1)");
}

TEST_F(PredictMultiThreads, MultinomialOutcomesWithFactorVariables)
{
    const double bf[8] = {0.0, 0.5, -0.25, 1.0, 0.0, -0.75, 0.5, -0.5};
    predict_test_post_mlogit("o2:1b.g o2:2.g o2:3.g o2:x1 o3:1b.g o3:2.g o3:3.g o3:x1", bf, 2, 4, nullptr);
    expect_same_on_threads("_predict double v if mod(_n, 7) != 0, outcome(1)");
    expect_same_on_threads("_predict double v if mod(_n, 7) != 0, outcome(3)");
}

// The per-thread worker over an empty range: the range of a thread that
// starts past the end of the list.
TEST_F(PredictMultiThreads, WorkerPastTheEndDoesNothing)
{
    predict_ctx ctx;
    predict_ctx_init(&ctx);
    predict_multi_plan plan{};
    const int64_t list[2] = {1, 2};
    double row[4] = {7, 7, 7, 7};
    predict_row_state rs{row, 0, 0, 1};
    // Starts at 99 so that the 0 expected below shows that the worker writes its count even with
    // nothing to do.
    int64_t missing = 99;
    // The list has two entries, at positions 0 and 1, so a range starting at 2 is empty.
    EXPECT_EQ(predict_chunk_multi(&ctx, nullptr, list, 2, 2, 3, &rs, &missing, &plan), 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(row[0], 7);
}

}  // namespace
