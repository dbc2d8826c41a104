// _predict on several threads: with MIN_PREDICT lowered, every statistic at
// 2 and 8 processors is the same variable, bit for bit, as with 1
// processor (the serial loop), with the same note of missing values, for
// data with missing values, observations that fail `if`, an `in` range, an
// offset, factor-variable and lagged regressors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

// One run of _predict in a form that can be compared exactly. Bit patterns are kept instead of
// doubles because == on doubles takes 0.0 and -0.0 as equal and a NaN as different from itself.
struct result {
    std::vector<uint64_t> bits;  // the new variable's cells as bit patterns
    std::string note;            // what the command printed
    int rc = -1;
};

class PredictThreads : public ParallelDataset {
protected:
    void SetUp() override
    {
        ParallelDataset::SetUp();
        // An ASSERT that fails inside the base SetUp returns from that function alone, so the
        // failure has to be asked for here before any data are built.
        if (HasFatalFailure()) return;
        par_thresholds.MIN_PREDICT = 1;
        // 1503 is not a multiple of 2 or 8, so the rows cannot be shared out evenly. x2 is missing
        // in 15 rows (97, 194, ... 1455) and o in 16 (89, ... 1424). id and t form panels of 50
        // rows: row 51 has id 2 and t 1, and the last panel, id 31, has three rows.
        for (const char *l : {
                 "set obs 1503",
                 "generate double x1 = mod(_n * 7, 11) + _n / 64",
                 "generate double x2 = mod(_n * 5, 13) / 4",
                 "replace x2 = . if mod(_n, 97) == 0",
                 "generate double y = 2 + x1 / 2 - x2 / 4 + (mod(_n * 13, 17) - 8) / 4",
                 "generate double w = 1 + mod(_n, 3)",
                 "generate double o = mod(_n, 5) / 8",
                 "replace o = . if mod(_n, 89) == 0",
                 "generate g = mod(_n * 11, 5)",
                 "generate id = ceil(_n / 50)",
                 "generate t = _n - (id - 1) * 50",
             })
            ASSERT_EQ(test_run_line(l), 0) << l;
    }
    void TearDown() override
    {
        eret_clear(0);
        ParallelDataset::TearDown();
    }
    result predict(const std::string &opts, int procs)
    {
        par_set_processors(procs);
        // On the first call there is no p yet; capture absorbs that error, and the return code is
        // not looked at.
        test_run_line("capture drop p");
        result r;
        r.rc = test_run_line("_predict double p " + opts, &r.note);
        // After a failed command bits stays empty, which the size check in same_everywhere tells
        // apart from a variable full of missing values.
        const int v = varname_find_exact("p");
        if (r.rc == 0 && v > 0)
            for (int64_t i = 1; i <= 1503; ++i) {
                const double x = dsa_get_double(dsa_sys.cur, v, static_cast<uint64_t>(i));
                uint64_t b;
                // Copying the bytes reads the representation without breaking the aliasing rules,
                // as a pointer cast would.
                std::memcpy(&b, &x, sizeof b);
                r.bits.push_back(b);
            }
        return r;
    }
    void same_everywhere(const std::string &fit, const std::vector<std::string> &stats)
    {
        // The model is fitted once, at one processor, and each prediction below starts from those
        // same results. A difference in the bits can then come from _predict but not from the fit.
        par_set_processors(1);
        ASSERT_EQ(test_run_line("quietly " + fit), 0) << fit;
        for (const std::string &s : stats) {
            const result one = predict(s, 1);
            ASSERT_EQ(one.rc, 0) << fit << " / " << s << one.note;
            ASSERT_EQ(one.bits.size(), 1503u);
            for (int procs : {2, 8}) {
                const result many = predict(s, procs);
                EXPECT_EQ(many.rc, 0) << fit << " / " << s << " at " << procs;
                EXPECT_EQ(many.note, one.note) << fit << " / " << s << " at " << procs;
                EXPECT_TRUE(many.bits == one.bits) << fit << " / " << s << " at " << procs;
            }
        }
    }
};

}  // namespace

TEST_F(PredictThreads, RegressionStatisticsAreTheSameVariable)
{
    // The ranges start and end off the edges of the data (17/1490, 2/1502), so a loop that counts
    // from observation 1 instead of the range's start would show up. The mod conditions drop rows
    // throughout the data: != 1 after mod(_n, 3) keeps 1002 of the 1503.
    same_everywhere("_regress y x1 x2, notable", {
                                            ", xb",
                                            "if mod(_n, 3) != 1, residuals",
                                            "in 17/1490 if x1 > 3, stdp",
                                            ", stdf",
                                            "if mod(_n, 7), stdr",
                                            ", hat",
                                            "in 2/1502, rstandard",
                                            "if mod(_n, 2), rstudent",
                                            ", cooksd",
                                        });
}

TEST_F(PredictThreads, WeightedRobustAndQuantileFits)
{
    same_everywhere("_regress y x1 x2 [aweight = w], notable", {", stdp", "if mod(_n, 4), hat"});
    same_everywhere("_regress y x1 x2, hc3 notable", {"if mod(_n, 3), stdp", ", residuals"});
    same_everywhere("_qreg y x1 x2", {"in 9/1400, xb", "if mod(_n, 5), residuals"});
}

TEST_F(PredictThreads, FactorVariablesLagsAndOffsets)
{
    same_everywhere("_regress y x1 i.g, notable", {", xb", "if mod(_n, 3), stdp", ", rstudent"});
    for (const char *l : {"sort id t", "char _dta[_TStvar] t", "char _dta[_TSpanel] id", "char _dta[_TSdelta] 1"})
        ASSERT_EQ(test_run_line(l), 0) << l;
    // L.x1 reads the row before, and it is missing in the first row of a panel, so 31 rows have no
    // lag.
    same_everywhere("_regress y L.x1 x2, notable", {", xb", "if mod(_n, 3), stdp", ", residuals"});
    // A posted fit with an offset: observations with a missing offset are
    // missing on every path.
    ASSERT_EQ(test_run_line("matrix b = (0.5, -0.25, 2)"), 0);
    // ereturn post needs the names of V to agree with those of b, hence the same three names on
    // its rows and columns.
    ASSERT_EQ(test_run_line("matrix colnames b = x1 x2 _cons"), 0);
    ASSERT_EQ(test_run_line("matrix V = (1, 0.5, 0 \\ 0.5, 2, 0.25 \\ 0, 0.25, 3)"), 0);
    ASSERT_EQ(test_run_line("matrix colnames V = x1 x2 _cons"), 0);
    ASSERT_EQ(test_run_line("matrix rownames V = x1 x2 _cons"), 0);
    ASSERT_EQ(test_run_line("ereturn post b V"), 0);
    ASSERT_EQ(eret_set_macro("offset", "o", RESULT_VISIBLE), 0);
    // display leaves the posted results in place, so it can stand where same_everywhere expects a
    // fitting command. In row 1, x1 is 7.015625 and x2 is 1.25, so the linear part before the
    // offset is 3.5078125 - 0.3125 + 2 = 5.1953125.
    same_everywhere("display", {"if mod(_n, 4), xb", "in 3/1500, stdp"});
}
