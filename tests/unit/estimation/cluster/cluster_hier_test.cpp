// The pairwise hierarchical engine called directly and through the
// command: measure and linkage codes outside their ranges, the
// dataset-changed counter raised once on success (wrapping from 32,766 to
// 1) and left alone on failure or Break, nothing kept after a failure, and
// the same order, heights and merge steps on 1, 2 and 8 threads with the
// parallel threshold lowered (ties included).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/cluster/cluster_hier.h"
#include "kernel/estimation/cluster/cluster_merge.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Calls the clustering engine at three levels: cluster_hier itself after a hand-made parse, the
// full command through test_run_line, and the pair search cluster_closest_pair on small packed
// triangles. The direct calls depend on syntax_global holding a freshly parsed line, and they read
// their effects from interp and the current dataset. Because a successful run leaves id, ord, hgt
// and pht behind, each test rebuilds the data or drops those variables before running again. The
// thread test treats the run on one processor as the reference and compares the other runs with
// it.
const char *const RESULTS = ", idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)";
// The same options without the leading comma, for command lines that already have a measure or
// linkage word after theirs.
const char *const OPTS = " idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)";

class Hier : public EstDataset {
protected:
    // Parses "varlist [if] [in], options" as _cluster does and runs the
    // engine with the codes given.
    int engine(const std::string &line, int32_t code, int32_t linkage, double arg = 0.0)
    {
        // The parser is pointed at this buffer, so the line is copied into a member that outlives
        // the call.
        text_ = line;
        syntax_ctx *sc = &syntax_global;
        EXPECT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        // Set after the reset, so that the reset cannot undo it. The parse accepts a line that
        // lacks phtvar(); the engine is what returns 198 for it.
        sc->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, text_.data());
        EXPECT_EQ(syntax_parse(&interp.parse, sc), 0) << line;
        // Capture starts after the parse, so text holds only what the engine printed.
        err_capture cap;
        const int rc = cluster_hier(code, arg, linkage, nullptr);
        text = cap.text();
        return rc;
    }
    // Four points at 0, 1, 3 and 7 in an emptied dataset. The gaps 1, 2 and 4 all differ, so no
    // merge depends on a tie.
    void data()
    {
        dataset_clear(1);
        run("set obs 4");
        run("generate double x = 0");
        run("replace x = 1 in 2");
        run("replace x = 3 in 3");
        run("replace x = 7 in 4");
    }
    std::string text_, text;
};

TEST_F(Hier, CounterOnSuccessOnlyAndNothingKeptAfterAFailure)
{
    data();
    data_changed_count() = 32766;
    ASSERT_EQ(engine(std::string("x") + RESULTS, 19, 3), 0) << text;
    EXPECT_EQ(data_changed_count(), 1);
    // The committed mark is expected at hgt, although phtvar() is the last option named in
    // RESULTS.
    EXPECT_EQ(interp.committed_vars, varname_find_checked("hgt", false));
    // Linkage 3 joins at the nearest member: 0 and 1 at height 1, then 3 at 3 - 1 = 2, then 7 at 7
    // - 3 = 4. Four observations have three merges, so the last height is missing. The heights
    // only rise, and pht stays missing throughout.
    const double ord[] = {1, 2, 3, 4}, hgt[] = {1, 2, 4, CL_TEST_DOT};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(cl_test_value("ord", k), ord[k - 1]) << k;
        EXPECT_EQ(cl_test_value("hgt", k), hgt[k - 1]) << k;
        EXPECT_EQ(cl_test_value("pht", k), CL_TEST_DOT) << k;
    }
    data();
    data_changed_count() = 7;
    ASSERT_EQ(engine(std::string("x") + RESULTS, 20, 1), 0) << text;
    EXPECT_EQ(data_changed_count(), 8);

    // The first two cases have valid codes and fail on an absent option and an empty sample. The
    // other four have a valid line and put one code out of range: measures 25 and -1 give 9385,
    // linkages 8 and 0 give 9400, both without a message.
    struct failing {
        std::string line;
        int32_t code, linkage;
        int rc;
        const char *message;
    } cases[] = {
        {"x, idvar(id) ordvar(ord) hgtvar(hgt)", 19, 1, 198, "phtvar() option required\n"},
        {std::string("x if x > 50") + RESULTS, 19, 1, 2000, "no observations\n"},
        {std::string("x") + RESULTS, 25, 1, 9385, ""},
        {std::string("x") + RESULTS, 0 - 1, 1, 9385, ""},
        {std::string("x") + RESULTS, 19, 8, 9400, ""},
        {std::string("x") + RESULTS, 19, 0, 9400, ""},
    };
    for (const failing &c : cases) {
        data();
        data_changed_count() = 5;
        // Both baselines are set after data(), whose own commands change the dataset.
        const int32_t committed = interp.committed_vars;
        EXPECT_EQ(engine(c.line, c.code, c.linkage), c.rc) << c.line;
        EXPECT_EQ(text, c.message) << c.line;
        EXPECT_EQ(data_changed_count(), 5) << c.line;
        EXPECT_EQ(interp.committed_vars, committed) << c.line;
    }
    // A Break pending when the engine starts: return code 1, nothing kept.
    data();
    data_changed_count() = 5;
    const int32_t committed = interp.committed_vars;
    // Raised only after data() has run its commands, and cleared straight after the engine returns
    // so that later commands do not see it.
    interp.break_flag = 1;
    const int rc = engine(std::string("x") + RESULTS, 19, 1);
    interp.break_flag = 0;
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(data_changed_count(), 5);
    EXPECT_EQ(interp.committed_vars, committed);
}

TEST_F(Hier, FailedCommandLeavesNoVariable)
{
    data();
    const int64_t k = dsa_sys.cur->K;
    std::string err;
    // A matrix with a missing element fails after the result variables
    // were made.
    run("matrix Q = (0,1,1,1\\1,0,1,1\\1,.,0,1\\1,1,1,0)");
    // Only the element in row 3, column 2 is missing; its mirror in row 2, column 3 is 1.
    EXPECT_EQ(test_run_line(std::string("_clustermat, dmatrix(Q) average") + OPTS, &err), 504);
    EXPECT_EQ(err, "matrix has missing values\n");
    EXPECT_EQ(dsa_sys.cur->K, k);
    EXPECT_EQ(nobj_find_payload("ClusterMatrix", 35), nullptr);
    // A missing value in the data leaves its observation out of the
    // sample instead.
    run("replace x = . in 3");
    for (const char *m : {"L1", "L2squared", "Linfinity"}) {
        EXPECT_EQ(test_run_line(std::string("_cluster x, ") + m + " average" + OPTS, &err), 0) << m << err;
        EXPECT_EQ(dsa_sys.cur->K, k + 4) << m;
        EXPECT_EQ(nobj_find_payload("ClusterMatrix", 35), nullptr) << m;
        // The next measure makes variables of the same names, so these must go first.
        run("drop id ord hgt pht");
    }
    // Missing compares above every number, so x > 50 alone would hold for observation 3. With x <
    // . added no row qualifies.
    EXPECT_EQ(test_run_line(std::string("_cluster x if x > 50 & x < ., L2 wards") + OPTS, &err), 2000);
    EXPECT_EQ(dsa_sys.cur->K, k);
    EXPECT_EQ(test_run_line(std::string("_cluster x, L2 centroid") + OPTS, &err), 0) << err;
    EXPECT_EQ(dsa_sys.cur->K, k + 4);
    // The work matrix lives only while the command runs.
    EXPECT_EQ(nobj_find_payload("ClusterMatrix", 35), nullptr);
}

TEST(HierSearch, TiesGoToTheLowestRowThenColumnAndMissingIsNeverTaken)
{
    const double dot = CL_TEST_DOT;
    // Entry 0 is unused here as well. A size of 0 marks an observation as inactive, and here all
    // four are active.
    const int32_t size[] = {0, 1, 1, 1, 1};
    struct search_case {
        // Row i, column j with j < i is entry (i - 1)(i - 2)/2 + j. In the third case entries 3, 5
        // and 6 hold the lowest value 1, at (3,2), (4,2) and (4,3), and (3,2) is expected.
        std::vector<double> D;  // entries 1 .. N(N - 1)/2 after the unused entry 0
        int32_t N, row, col;
    } cases[] = {
        {{0, 1, 1, 1}, 3, 2, 1},
        {{0, 5, 1, 1}, 3, 3, 1},
        {{0, 5, 2, 1, 9, 1, 1}, 4, 3, 2},
        {{0, dot, dot, dot}, 3, -1, -1},
        {{0, dot, std::nan(""), 2 * dot}, 3, -1, -1},
    };
    for (const search_case &c : cases) {
        int32_t row = -1, col = -1;
        // A pair must be strictly below this starting value to be taken. Entries equal to dot, NaN
        // or above dot all fail that comparison, so row and col keep their -1.
        double value = dot;
        // The row range is half open: it starts at 2, the first row with a column to its left, and
        // stops before N + 1.
        EXPECT_EQ(cluster_closest_pair(c.D.data(), size, 2, c.N + 1, &row, &col, &value, 0), 0);
        EXPECT_EQ(row, c.row) << c.D[1] << " " << c.D[2] << " " << c.D[3];
        EXPECT_EQ(col, c.col) << c.D[1] << " " << c.D[2] << " " << c.D[3];
    }
    // An inactive row or column is passed over.
    const int32_t merged[] = {0, 1, 0, 1};
    int32_t row = -1, col = -1;
    double value = dot;
    // The lower entries 1 at (2,1) and 2 at (3,2) both involve observation 2, whose size is 0.
    // That leaves 3 at (3,1).
    const double D[] = {0, 1, 3, 2};
    EXPECT_EQ(cluster_closest_pair(D, merged, 2, 4, &row, &col, &value, 0), 0);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(value, 3);
}

class HierThreads : public ParallelDataset {
protected:
    struct outcome {
        int rc;
        std::vector<double> ord, hgt, pht;
    };
    // Runs one command on the given number of processors and copies its result columns out. It
    // then drops them and returns to one processor, so calls can follow each other on the same
    // data. After a failed command the vectors stay empty.
    outcome at(int32_t procs, const std::string &line)
    {
        par_set_processors(procs);
        par_thresholds.MIN_LINK = 1;
        outcome o;
        std::string err;
        o.rc = test_run_line(line, &err);
        EXPECT_EQ(o.rc, 0) << line << ": " << err;
        if (o.rc == 0) {
            o.ord = cl_test_column("ord");
            o.hgt = cl_test_column("hgt");
            o.pht = cl_test_column("pht");
            EXPECT_EQ(test_run_line("drop id ord hgt pht"), 0);
        }
        par_set_processors(1);
        return o;
    }
};

TEST_F(HierThreads, SameResultOnAnyThreadCount)
{
    // Values on a coarse grid, so that many dissimilarities tie.
    const int n = 150;
    std::vector<double> rows;
    // A fixed nonzero seed gives the same data on every run; a zero state would stay zero under
    // the shifts below.
    uint64_t z = 88172645463325252ull;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j) {
            z ^= z << 13, z ^= z >> 7, z ^= z << 17;
            // The top 53 bits scaled by 2 to the power -53 give a value from 0 up to but not
            // including 1.
            const double u = static_cast<double>(z >> 11) * 0x1p-53;
            // x1 and x2 take the whole values 0 to 5. x3 and x4 are 0 or 1, which suits the binary
            // measure in the list.
            rows.push_back(j < 2 ? std::floor(u * 6) : (u < 0.5 ? 1.0 : 0.0));
        }
    dataset_clear(1);
    cl_test_columns("x", 4, rows.data(), n);
    const char *const lines[] = {
        "x1 x2, L1 average",   "x1 x2, L2 complete",       "x1-x4, L2squared centroid", "x1-x4, L2squared median",
        "x1-x4, L2 wards",     "x1 x2, L1 waverage",       "x1-x4, correlation average", "x1-x4, Gower average",
        "x3 x4, Jaccard average", "x1-x4, L1 single forcelinkclus",
    };
    bool reversal_seen = false;
    for (const char *l : lines) {
        const std::string line = std::string("_cluster ") + l + OPTS;
        const outcome one = at(1, line);
        for (int procs : {2, 8}) {
            const outcome many = at(procs, line);
            ASSERT_EQ(many.rc, one.rc) << l;
            EXPECT_EQ(many.ord, one.ord) << l << " processors " << procs;
            for (size_t k = 0; k < one.hgt.size(); ++k) {
                ASSERT_EQ(many.hgt[k], one.hgt[k]) << l << " processors " << procs << " position " << k + 1;
                ASSERT_EQ(many.pht[k], one.pht[k]) << l << " processors " << procs << " position " << k + 1;
            }
        }
        // The check looks at the first pht value only. If every run left pht missing, the
        // comparisons above would match without testing any merge steps.
        if (one.pht.size() && one.pht[0] < CL_TEST_DOT) reversal_seen = true;
    }
    EXPECT_TRUE(reversal_seen) << "no run had merge steps to compare";
}

}  // namespace
