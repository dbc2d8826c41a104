// The pairwise hierarchical engine against scipy (values kept in
// cluster_hier_link_ref.inc by tests/ref/cluster_hier_ref.py): for every
// linkage the sorted heights of the dendrogram order equal scipy's merge
// heights, and at every cut height the runs of consecutive positions
// joined below it are the clusters fcluster gives; the same through a
// dissimilarity matrix. The filled dissimilarity array equals pdist for
// every measure scipy has, serially and on threads; the measures' special
// cases (the binary table, all-zero, all-one and complementary rows, the
// continuous edge cases and Gower's mixed example) give their known values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kernel/estimation/cluster/cluster_dist.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

#include "tests/unit/estimation/cluster/cluster_hier_link_ref.inc"
#include "tests/unit/estimation/cluster/cluster_hier_ref.inc"

using HierRef = EstDataset;

// The leading space matters, because the text is appended straight to the linkage word. The tests
// read id, ord and hgt back by these names.
const char *const RESULTS = " idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)";

// Q: the n x n symmetric matrix of scipy's condensed distances.
void make_matrix(const double *condensed, int n)
{
    // An ASSERT that fails in here ends only this helper; the command that reads Q still runs.
    matrix_handle h;
    ASSERT_EQ(mat_create_global(&h, "Q", MAT_FULL, n, n), 0);
    for (int i = 0; i < n; ++i) {
        mat_put_el(&h, i, i, 0.0);
        for (int j = i + 1; j < n; ++j) {
            // The condensed array lists the pairs i < j row by row. For n = 4 and the pair (1, 3)
            // the index is 4 - 1 + 1 = 4, after 01, 02, 03 and 12.
            const double v = condensed[n * i - i * (i + 1) / 2 + (j - i - 1)];
            mat_put_el(&h, i, j, v);
            mat_put_el(&h, j, i, v);
        }
    }
}

TEST_F(HierRef, HeightsAndPartitionsAgreeWithScipy)
{
    for (const hlref_case &c : HLREF_CASES) {
        const std::string option = c.option, what = std::string(c.linkage) + " " + option + " n=" + std::to_string(c.n);
        // Each case starts from an empty dataset, so the result variables of the previous one are
        // gone when the command creates them again.
        dataset_clear(1);
        cl_test_columns("x", SLREF_P, SLREF_CONT, c.n);
        std::string line;
        if (option == "matrix") {
            make_matrix(HLREF_Q, HLREF_QN);
            line = std::string("_clustermat, dmatrix(Q) ") + c.linkage + RESULTS;
        } else {
            line = "_cluster x1-x3, " + option + " " + c.linkage + RESULTS;
        }
        std::string err;
        ASSERT_EQ(test_run_line(line, &err), 0) << what << ": " << err;
        std::vector<int> row(c.n);
        // n positions have n - 1 joins between neighbours. The height at position j joins it to
        // position j + 1, so the last position's height is not read.
        std::vector<double> d(c.n - 1);
        for (int j = 1; j <= c.n; ++j) {
            // ord gives the observation, counted from 1, at each position of the dendrogram.
            row[j - 1] = static_cast<int>(cl_test_value("ord", j));
            EXPECT_EQ(cl_test_value("id", j), j) << what;
            if (j < c.n) d[j - 1] = cl_test_value("hgt", j);
        }
        // The order has to begin with observation 1.
        EXPECT_EQ(row[0], 1) << what;
        // A fatal failure inside the helper would only leave the helper. The wrapper ends the
        // whole test at the first bad case.
        ASSERT_NO_FATAL_FAILURE(cl_test_dendrogram_matches(c, row, d, what));
    }
}

class HierFill : public EstDataset {
protected:
    // The measure parsed from the option word, the varlist of stem1-stemp
    // set as _cluster's, the row map rows 1 .. n, and D filled.
    std::vector<double> fill(const std::string &stem, int p, const std::string &option, int n)
    {
        // The text is kept in a member because the parser is pointed at its buffer, which a local
        // string would free on return. An example is "x1-x2, Canberra".
        text_ = stem + "1-" + stem + std::to_string(p) + ", " + option;
        syntax_ctx *sc = &syntax_global;
        // The checks are EXPECT throughout, since ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_EQ(syntax_ctx_ensure(sc), 0);
        // syntax_global is shared, so what an earlier fill left in it is cleared first. The option
        // setting comes after the reset and before the parse.
        syntax_ctx_reset(sc);
        sc->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, text_.data());
        EXPECT_EQ(syntax_parse(&interp.parse, sc), 0) << text_;
        int32_t code = 0;
        double arg = 0;
        uint8_t continuous = 0;
        // No text is passed: the measure is read from the state the parse above left behind.
        EXPECT_EQ(cluster_measure_parse(&code, &arg, true, true, &continuous), 0) << option;
        // Both variables must already exist, so a caller generates rm and mv before it calls fill.
        const int32_t rowmap = varname_find_checked("rm", false), meanvar = varname_find_checked("mv", false);
        // The pairs are counted from entry 1, so n = 4 needs 6 + 1 entries. The -7 shows whether
        // entry 0 was written.
        std::vector<double> D(static_cast<size_t>(n) * (n - 1) / 2 + 1, -7.0);
        EXPECT_EQ(cluster_dist_fill(code, arg, rowmap, n, D.data(), meanvar), 0) << option;
        return D;
    }
    // Loads the continuous and the binary columns together, so that one dataset serves measures of
    // both kinds.
    void data(int n)
    {
        dataset_clear(1);
        cl_test_columns("x", SLREF_P, SLREF_CONT, n);
        cl_test_columns("b", SLREF_PB, SLREF_BIN, n);
        run("generate long rm = _n");
        run("generate double mv = 0");
    }
    std::string text_;
};

TEST_F(HierFill, FilledArrayEqualsPdist)
{
    const int n = PDREF_N;
    data(n);
    for (const pdref_case &c : PDREF_CASES) {
        const bool bin = std::string(c.stem) == "b";
        const std::vector<double> D = fill(c.stem, bin ? SLREF_PB : SLREF_P, c.option, n);
        EXPECT_EQ(D[0], -7.0) << c.option << ": entry 0 written";
        // i is the later row and j the earlier, both counted from 1; cl_tri turns them into the
        // position in D.
        for (int i = 2; i <= n; ++i)
            for (int j = 1; j < i; ++j) {
                // scipy's pair (j - 1, i - 1) in its condensed order.
                const int a = j - 1, b = i - 1;
                // The same condensed index as in make_matrix, with the smaller row first: for n =
                // 4, rows 4 and 2 become a = 1, b = 3 and entry 4.
                const double want = c.values[n * a - a * (a + 1) / 2 + (b - a - 1)];
                EXPECT_LE(std::fabs(D[cl_tri(i, j)] - want), 1e-15 * std::max(1.0, std::fabs(want)))
                    << c.option << " pair " << i << "," << j;
            }
    }
}

TEST_F(HierFill, KnownValuesOfTheMeasures)
{
    // The order ties to the want arrays below: entry m of want belongs to words[m].
    const char *const words[14] = {"Kulczynski", "Anderberg", "Hamann", "matching", "Jaccard", "Russell", "Dice",
                                   "antiDice",   "Rogers",    "Sneath", "Ochiai",   "Yule",    "Gower2", "Pearson"};
    const double third = 1.0 / 3, two_thirds = 2.0 / 3;
    const struct {
        const char *what;
        // In the first case the rows are 1110 and 1101. Jaccard is 1 - 2/4 = 0.5, and Yule is 1 -
        // (0 - 1)/(0 + 1) = 2, the largest value it can take.
        double rows[8];  // the earlier row, then the later one
        double want[14];
    } binary[] = {
        {"a=2 b=1 c=1 d=0",
         {1, 1, 1, 0, 1, 1, 0, 1},
         {third, two_thirds, 1, 0.5, 0.5, 0.5, third, two_thirds, two_thirds, third, third, 2, 1, 4.0 / 3}},
        {"both all zero", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"both all one", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"complementary", {1, 0, 1, 0, 0, 1, 0, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2}},
        {"2, -1 and . count as present", {2, -1, CL_TEST_DOT, 0, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : binary) {
        dataset_clear(1);
        cl_test_columns("b", 4, c.rows, 2);
        run("generate long rm = _n");
        run("generate double mv = 0");
        for (int m = 0; m < 14; ++m) {
            // Two rows make one pair, so D[1] is the whole result.
            const std::vector<double> D = fill("b", 4, words[m], 2);
            EXPECT_NEAR(D[1], c.want[m], 1e-15) << c.what << " " << words[m];
        }
    }
    const struct {
        const char *option;
        int p;
        // Two rows of two values. Canberra on (3, 0) and (-3, 5) is 6/6 + 5/5 = 2, and a 0 against
        // 0 adds nothing. L(0.5) is (1 + 2) squared = 9, Lpower(3) is 1 + 8 = 9. A missing value,
        // or a square too large for a double, gives missing.
        double rows[4];
        double want;
    } continuous[] = {
        {"Canberra", 2, {3, 0, -3, 5}, 2.0},      {"Canberra", 2, {0, 4, 0, 4}, 0.0},
        {"angular", 2, {0, 0, 1, 2}, 1.0},        {"angular", 2, {1, 2, -2, -4}, 2.0},
        {"angular", 2, {1, 2, 2, 4}, 0.0},        {"angular", 2, {0, 0, 0, 0}, 0.0},
        {"correlation", 2, {3, 3, 1, 2}, 1.0},    {"correlation", 2, {1, 2, 2, 1}, 2.0},
        {"correlation", 2, {5, 5, 5, 5}, 0.0},    {"Linfinity", 2, {1, 5, 4, 2}, 3.0},
        {"L1", 2, {CL_TEST_DOT, 0, 0, 0}, CL_TEST_DOT}, {"L2squared", 2, {1e200, 0, -1e200, 0}, CL_TEST_DOT},
        {"L(0.5)", 2, {0, 0, 1, 4}, 9.0},         {"Lpower(3)", 2, {0, 0, 1, 2}, 9.0},
        {"Gower", 2, {1, 2, 0, 7}, 1.0},
    };
    for (const auto &c : continuous) {
        dataset_clear(1);
        cl_test_columns("x", c.p, c.rows, 2);
        run("generate long rm = _n");
        run("generate double mv = 0");
        const std::vector<double> D = fill("x", c.p, c.option, 2);
        EXPECT_NEAR(D[1], c.want, 1e-15 * std::max(1.0, c.want)) << c.option << " " << c.rows[0] << " " << c.rows[2];
    }
    // Gower: a binary variable and a continuous one whose range over the
    // sample is 10 (a third observation widens it).
    dataset_clear(1);
    const double gower[] = {1, 2, 0, 7, 0, 12};
    cl_test_columns("x", 2, gower, 3);
    run("generate long rm = _n");
    run("generate double mv = 0");
    const std::vector<double> D = fill("x", 2, "Gower", 3);
    // Rows 2 and 1: the binary variable differs (1) and the other gives 5/10, so the mean is 0.75.
    // The order in D is (2,1), (3,1), (3,2).
    EXPECT_EQ(D[1], 0.75);
    EXPECT_EQ(D[2], 0.5 * (1 + 1.0));
    // Rows 3 and 2: the binary variable agrees (0) and 5/10 remains, so the mean is 0.25.
    EXPECT_EQ(D[3], 0.25);
}

TEST_F(HierFill, ThreadsFillTheSameArray)
{
    // The bands of every thread count cover rows 2 .. N once each.
    for (int N : {2, 3, 5, 17, 101})
        for (int T = 1; T <= 8; ++T) {
            // f is (N - 1) / (2T) rounded up, the rows per band when each thread has a front and a
            // back one. N = 17 and T = 3 give 21 / 6 = 3.
            const int f = (N - 1 + 2 * T - 1) / (2 * T);
            std::vector<int> hits(static_cast<size_t>(N) + 1, 0);
            for (int t = 0; t < T; ++t) {
                const cl_bands b = cl_band_of(N, f, t);
                // The upper bounds are exclusive, so a band whose bounds meet adds no row. With N
                // = 2 and eight threads only one band may hold row 2.
                for (int r = b.front_lo; r < b.front_hi; ++r) ++hits[r];
                for (int r = b.back_lo; r < b.back_hi; ++r) ++hits[r];
            }
            // Row 1 has no earlier row to pair with, so the check starts at 2.
            for (int r = 2; r <= N; ++r) EXPECT_EQ(hits[r], 1) << "N=" << N << " T=" << T << " row " << r;
        }
    const struct {
        const char *option, *stem;
        int p;
    } measures[] = {{"L2", "x", SLREF_P},          {"L(1.5)", "x", SLREF_P},  {"correlation", "x", SLREF_P},
                    {"angular", "x", SLREF_P},     {"Canberra", "x", SLREF_P}, {"Gower", "x", SLREF_P},
                    {"Jaccard", "b", SLREF_PB},    {"Hamann", "b", SLREF_PB},  {"Pearson", "b", SLREF_PB},
                    {"Anderberg", "b", SLREF_PB}};
    const int n = 60;
    for (const auto &m : measures) {
        const char *o = m.option;
        std::vector<double> serial;
        // One processor has to come first, because its array is the reference for the others.
        for (int procs : {1, 2, 8}) {
            data(n);
            par_set_processors(procs);
            // The threshold is a global, lowered so that 60 rows can go to threads, and put back
            // with the processor count before the comparison can end the test.
            const int64_t saved = par_thresholds.MIN_LINK;
            par_thresholds.MIN_LINK = 1;
            std::vector<double> D = fill(m.stem, m.p, o, n);
            par_thresholds.MIN_LINK = saved;
            par_set_processors(1);
            if (procs == 1) {
                serial = D;
                continue;
            }
            // Equality is exact: an entry belongs to a single pair, so the split into bands must
            // not change its rounding. Entry 0 holds no pair and is skipped.
            for (size_t k = 1; k < D.size(); ++k)
                ASSERT_EQ(D[k], serial[k]) << o << " processors " << procs << " entry " << k;
        }
    }
}

}  // namespace
