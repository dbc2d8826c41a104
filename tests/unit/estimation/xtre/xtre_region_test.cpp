// The engine's panel blocks on threads: results at 1, 2, 4 and 8
// processors (lnf() the same at every observation, g() and negH() to
// rounding) for every family and rule, the observation-balanced blocks,
// the panel-size limit, and a Break in the region.
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#if KORVA_PARALLEL
#include <omp.h>
#endif

#include "kernel/estimation/xtre/xtre_region.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/xtre/xtre_fixture.h"

namespace xtre_test {
namespace {

// Compares runs of the same command with each other instead of with reference numbers, so the data
// can be larger and the panels uneven.
class XtreThreads : public XtreData {
protected:
    void SetUp() override
    {
        // The base class creates the variables replaced below. set obs comes first, as added
        // observations are missing until each variable is refilled; id and x1 come before the
        // outcomes computed from them. id runs from 2 to 64 (the square root of 4200 is 64.8) and
        // never falls, so each panel is one run of observations. xbb and xbi repeat the first
        // three elements of b and bi and must change with them.
        XtreData::SetUp();
        // 64 panels whose sizes grow from 1 to 18 observations.
        for (const char *l : {"set obs 600", "replace id = floor(sqrt(_n*7))",
                              "replace x1 = mod(_n*7, 11)/8 - .5", "replace x2 = mod(_n*5, 13)/10 - .6",
                              "replace yb = mod(_n*3 + id, 4) < 2", "replace yc = mod(_n*5 + id, 4)",
                              "replace y1 = x1 + mod(_n*3, 7)/5 - .6", "replace y2 = y1 + .5 + mod(_n, 3)/4",
                              "replace cv = 1 + mod(_n + id, 4)", "replace xbb = .4*x1 + (-.3)*x2 + .2",
                              "replace xbi = .5*x1 + (-.4)*x2 + .1", "replace one = 1",
                              "generate byte w2 = 1 + mod(id, 2)", "generate double ll = .",
                              "generate double hh = .1", "generate double sh = 1.1",
                              "matrix b = (.4, -.3, .2, -.2)", "matrix bi = (.5, -.4, .1, .8, .7)"})
            ASSERT_EQ(test_run_line(l), 0) << l;
    }
    // Copies of one run's output, since the next command overwrites ll, G and NH. ll[o - 1]
    // belongs to observation o, and h holds the k by k matrix row by row.
    struct result {
        std::vector<double> ll, g, h;
    };
    double el(const char *m, int r, int c)
    {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        if (!mat_lookup(m, &h)) return -999;
        return mat_el(&h, r, c);
    }
    // k is the number of parameters. The return code is checked with EXPECT because googletest's
    // ASSERT macros cannot be used in a function that returns a value.
    result run(const std::string &line, int k)
    {
        result r;
        std::string out;
        EXPECT_EQ(test_run_line(line, &out), 0) << out;
        for (int64_t o = 1; o <= 600; ++o) r.ll.push_back(expr_cell_number(var("ll"), o));
        for (int i = 0; i < k; ++i) {
            r.g.push_back(el("G", 0, i));
            for (int j = 0; j < k; ++j) r.h.push_back(el("NH", i, j));
        }
        return r;
    }
};

// The intreg entry carries its cvar() option, as the entry is appended to the command line
// unchanged. Index 4 also selects two dependent variables, xbi and bi.
const char *FAMILY[5] = {"probit", "logit", "cloglog", "poisson", "intreg cvar(cv)"};

// The run on one processor is the standard for the same command on 2, 4 and 8. Five families and
// three rules give 15 commands, each run four times.
TEST_F(XtreThreads, ProcessorCountsAgree)
{
    for (int fam = 0; fam < 5; ++fam) {
        const bool ir = fam == 4;
        const std::string dep = ir ? "y1 y2" : fam == 3 ? "yc" : "yb";
        for (const char *rule : {"noadapt", "shat(sh) hh(hh)", "shat(sh) hh(hh) madapt"}) {
            const std::string line = "_XTLLCalc " + dep + " x1 x2, xbeta(" + (ir ? "xbi" : "xbb") +
                                     ") w(w2) lnf(ll) b(" + (ir ? "bi" : "b") +
                                     ") g(G) negH(NH) ivar(id) " + rule + " " + FAMILY[fam];
            SCOPED_TRACE(line);
            const int k = ir ? 5 : 4;
            // madapt writes refined values into hh and sh. Both go back to the same starts before
            // each run; otherwise the next run would begin elsewhere and its lnf() could differ in
            // the last digits.
            ASSERT_EQ(test_run_line("replace hh = .1"), 0);
            ASSERT_EQ(test_run_line("replace sh = 1.1"), 0);
            par_set_processors(1);
            const result serial = run(line, k);
            for (int P : {2, 4, 8}) {
                SCOPED_TRACE(P);
                ASSERT_EQ(test_run_line("replace hh = .1"), 0);
                ASSERT_EQ(test_run_line("replace sh = 1.1"), 0);
                par_set_processors(P);
                const result r = run(line, k);
                // 63 panels: 2, 4 and 7 blocks.
                EXPECT_EQ(par.threads, P == 8 ? 7 : P);
                // lnf() must equal the serial values exactly, running totals included. g() and
                // negH() are allowed rounding, since summing by blocks adds the panels in another
                // grouping.
                for (size_t o = 0; o < serial.ll.size(); ++o) ASSERT_EQ(r.ll[o], serial.ll[o]) << "obs " << o + 1;
                for (size_t i = 0; i < serial.g.size(); ++i) EXPECT_TRUE(close_rel(r.g[i], serial.g[i], 1e-13)) << i;
                for (size_t i = 0; i < serial.h.size(); ++i) EXPECT_TRUE(close_rel(r.h[i], serial.h[i], 1e-13)) << i;
#if KORVA_PARALLEL
                // The OpenMP limit must be P after the command, also for P = 8, where the region
                // used 7 threads.
                EXPECT_EQ(omp_get_max_threads(), P);
#endif
            }
            par_set_processors(1);
        }
    }
}

TEST_F(XtreThreads, BreakInTheRegion)
{
    // A long run on 4 threads (20,000 panels); a Break arrives while its
    // panels are evaluated. No matrix is stored, the panels done keep
    // their lnf() and the thread count is back at the setting.
    ASSERT_EQ(test_run_line("set obs 120000"), 0);
    // Panels of 6: observations 1 to 6 get id 0, and observation 120000 gets 19999.
    ASSERT_EQ(test_run_line("replace id = floor((_n - 1)/6)"), 0);
    ASSERT_EQ(test_run_line("replace x1 = mod(_n*7, 11)/8 - .5"), 0);
    ASSERT_EQ(test_run_line("replace x2 = mod(_n*5, 13)/10 - .6"), 0);
    ASSERT_EQ(test_run_line("replace yb = mod(_n*3 + id, 4) < 2"), 0);
    ASSERT_EQ(test_run_line("replace xbb = .4*x1 + (-.3)*x2 + .2"), 0);
    ASSERT_EQ(test_run_line("replace one = 1"), 0);
    ASSERT_EQ(test_run_line("replace ll = ."), 0);
    // hh and sh have values in the first 600 observations only, so new variables give every panel
    // its starts.
    ASSERT_EQ(test_run_line("generate double hh2 = .1"), 0);
    ASSERT_EQ(test_run_line("generate double sh2 = 1.1"), 0);
    // The lookups at the end show whether this run stored a matrix only if none was there before
    // it.
    mat_drop_global("G");
    mat_drop_global("NH");
    par_set_processors(4);
    // Lets the thread stop when the command ends without having written lnf(); join() would
    // otherwise wait for a cell that never changes.
    std::atomic<bool> done{false};
    // The Break comes once the first panel of block 0 has its lnf().
    const int ll_var = var("ll");
    std::thread breaker([&] {
        while (!done.load()) {
            // Observation 6 is the last of the first panel, where its total is stored. A value
            // below XTRE_MISSING means it has been written.
            if (expr_cell_number(ll_var, 6) < XTRE_MISSING) {
                interp.break_flag = 1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::string out;
    const int rc = test_run_line("_XTLLCalc yb x1 x2, xbeta(xbb) w(one) lnf(ll) b(b) g(G) negH(NH) ivar(id) "
                                 "shat(sh2) hh(hh2) quad(30) madapt logit",
                                 &out);
    done = true;
    breaker.join();
    // The flag is saved and cleared before the checks, because a failed ASSERT leaves the test at
    // once and the Break would still be set for whatever runs next.
    const bool broke = interp.break_flag != 0;
    interp.break_flag = 0;
    ASSERT_TRUE(broke) << "the run ended before the Break";
    EXPECT_NE(rc, 0);
    int64_t evaluated = 0, left = 0;
    // Looks at the first observation of each panel: an evaluated panel has a number there, one not
    // reached still has the missing value set above. The conditional picks which counter is
    // raised.
    for (int64_t o = 1; o <= 120000; o += 6) (expr_cell_number(var("ll"), o) < XTRE_MISSING ? evaluated : left) += 1;
    EXPECT_GT(evaluated, 0);
    EXPECT_GT(left, 0);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    EXPECT_FALSE(mat_lookup("G", &h));
    EXPECT_FALSE(mat_lookup("NH", &h));
#if KORVA_PARALLEL
    EXPECT_EQ(omp_get_max_threads(), 4);
#endif
    par_set_processors(1);
}

TEST(XtreBlocks, BalancedByObservations)
{
    // Lays panels of the given sizes end to end from observation 1: sizes 1 and 100 give the spans
    // 1 to 1 and 2 to 101.
    auto make = [](const std::vector<int64_t> &sizes) {
        std::vector<xtre_span> list;
        int64_t o = 1;
        for (int64_t s : sizes) {
            list.push_back({o, o + s - 1});
            o += s;
        }
        return list;
    };
    // ends holds, for each of the T blocks, the index one past its last panel, counted from 0. In
    // the last case 15 observations go to 2 blocks: two panels would give the first block 6, three
    // give it 9, and {3, 5} says it takes three.
    struct block_case {
        std::vector<int64_t> sizes;
        int T;
        std::vector<int64_t> ends;
    } cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1}, 4, {2, 4, 6, 8}},
        // A huge panel makes a block alone; the rest share the others.
        {{1, 100, 1, 1, 1, 1}, 3, {2, 5, 6}},
        {{100, 1, 1, 1}, 4, {1, 2, 3, 4}},
        // The last panels are kept for the later blocks.
        {{1, 1, 1, 100}, 3, {2, 3, 4}},
        {{3, 3, 3, 3, 3}, 2, {3, 5}},
    };
    for (const block_case &c : cases) {
        std::vector<int64_t> start, end;
        const std::vector<xtre_span> list = make(c.sizes);
        ASSERT_EQ(xtre_block_partition(c.T, list, start, end), 0);
        EXPECT_EQ(end, c.ends);
        for (int t = 0; t < c.T; ++t) {
            // Each block starts where the one before it ended and holds at least one panel, so no
            // panel is skipped or evaluated twice.
            EXPECT_EQ(start[static_cast<size_t>(t)], t == 0 ? 0 : end[static_cast<size_t>(t - 1)]);
            EXPECT_LT(start[static_cast<size_t>(t)], end[static_cast<size_t>(t)]);
        }
    }
    std::vector<int64_t> start, end;
    // Two panels cannot fill three blocks, so the partition is refused rather than leaving a block
    // empty.
    EXPECT_EQ(xtre_block_partition(3, make({1, 1}), start, end), -1);
}

TEST_F(XtreData, PanelSizeLimit)
{
    std::vector<xtre_span> list;
    int32_t max_panel = 0;
    // At most 2,147,483,620 observations in a panel.
    EXPECT_EQ(xtre_panel_append(list, 1, 2147483620LL, &max_panel), 0);
    // The size is kept in an int32_t, whose largest value, 2,147,483,647, is just above the limit.
    EXPECT_EQ(max_panel, 2147483620);
    {
        err_capture cap;
        EXPECT_EQ(xtre_panel_append(list, 1, 2147483621LL, &max_panel), 459);
        const std::string out = cap.text();
        EXPECT_NE(out.find("more than 2 billion obs. within group"), std::string::npos) << out;
    }
    // The refused panel must not have been added: the list still holds the first one alone.
    EXPECT_EQ(list.size(), 1u);
    // The scan over the data lists runs of equal identifiers.
    ASSERT_EQ(xtre_panel_scan(1, 24, var("id"), list, &max_panel), 0);
    // The list went in with one span, so a size of five shows that the scan starts it afresh.
    // max_panel likewise falls from 2147483620 to 10.
    ASSERT_EQ(list.size(), 5u);
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(list[static_cast<size_t>(p - 1)].first, PANEL_FIRST[p]);
        EXPECT_EQ(list[static_cast<size_t>(p - 1)].last, PANEL_LAST[p]);
    }
    EXPECT_EQ(max_panel, 10);
}

}  // namespace
}  // namespace xtre_test
