// The data passes of _regress on several threads: with the thresholds
// lowered, the e() results and the score variable at 8 processors agree
// with 1 processor to 1e-13 (only the grouping of the sums differs), and
// two runs at one count are identical.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

struct fit {
    std::vector<double> values;  // e() scalars, then e(b), e(V), then the scores
};

class RegressThreads : public ParallelDataset {
protected:
    void SetUp() override
    {
        ParallelDataset::SetUp();
        if (HasFatalFailure()) return;
        par_thresholds.MIN_REG2 = 3;
        par_thresholds.MIN_REG2IV = 3;
        ASSERT_EQ(test_run_line("set obs 1201"), 0);
        ASSERT_EQ(test_run_line("generate double x1 = mod(_n * 7, 11) + _n / 64"), 0);
        ASSERT_EQ(test_run_line("generate double x2 = mod(_n * 5, 13) / 4"), 0);
        ASSERT_EQ(test_run_line("generate double z = x2 + mod(_n * 3, 7) / 8"), 0);
        ASSERT_EQ(test_run_line("generate double y = 2 + x1 / 2 - x2 / 4 + (mod(_n * 13, 17) - 8) / 4"), 0);
        ASSERT_EQ(test_run_line("generate double w = 1 + mod(_n, 3)"), 0);
        ASSERT_EQ(test_run_line("generate g = mod(_n * 11, 37)"), 0);
        // Sorted by the absorbed groups: the cross-product accumulation
        // otherwise orders the observations within a group at random, so
        // that two runs would add them in different orders.
        ASSERT_EQ(test_run_line("sort g"), 0);
    }
    fit run(const std::string &line, int procs)
    {
        par_set_processors(procs);
        test_run_line("capture drop sc");
        EXPECT_EQ(test_run_line(line + " score(sc) notable"), 0) << line;
        fit f;
        for (const char *n : {"N", "F", "r2", "rmse", "mss", "rss", "r2_a", "df_r"})
            f.values.push_back(eret_lookup(n) == RESULT_NUMERIC ? result_found_value() : -1);
        matst.matrix_class = MAT_CLASS_EST;
        for (const char *m : {"_b", "VCE"}) {
            matrix_handle h;
            if (!mat_lookup(m, &h)) continue;
            for (int i = 0; i < h.rows; ++i)
                for (int j = 0; j < h.cols; ++j) f.values.push_back(mat_el(&h, i, j));
        }
        const int v = varname_find_exact("sc");
        EXPECT_GT(v, 0) << line;
        if (v > 0)
            for (int64_t o = 1; o <= 1201; ++o) f.values.push_back(dsa_get_double(dsa_sys.cur, v, o));
        return f;
    }
};

}  // namespace

TEST_F(RegressThreads, ResultsAgreeAcrossThreadCounts)
{
    const char *lines[] = {
        "_regress y x1 x2,",
        "_regress y x1 x2 [aweight = w],",
        "_regress y x1 x2, robust",
        "_regress y x1 x2 [pweight = w], hc3",
        "_regress y x1 x2, hc2",
        "_regress y x1 x2 if mod(_n, 5) != 2, hc2",
        "_regress y x1 x2 in 3/1190, robust",
        "_regress y x1 x2, absorb(g) robust",
        "_regress y x1 x2 [fweight = w], absorb(g) cluster(g)",
        "_regress y x1 x2 (x1 z), robust",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        const fit one = run(line, 1);
        const fit eight = run(line, 8);
        const fit again = run(line, 8);
        ASSERT_EQ(one.values.size(), eight.values.size());
        for (size_t i = 0; i < eight.values.size(); ++i)
            ASSERT_EQ(eight.values[i], again.values[i]) << "item " << i;
        for (size_t i = 0; i < one.values.size(); ++i) {
            const double a = one.values[i], b = eight.values[i];
            EXPECT_LE(std::fabs(a - b), 1e-13 * std::fmax(1.0, std::fabs(a))) << "item " << i;
        }
    }
}
