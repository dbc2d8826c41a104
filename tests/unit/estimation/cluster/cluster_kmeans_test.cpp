// k-means and k-medians: centre updates by storage type, compensated
// means, medians, binary shares and medians, the iteration limit, the tie
// rule of the assignment step and the donors of the empty-cluster repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/winhost/window/gui_refresh.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

using Kmeans = EstDataset;

// Members in observations 1..n of a variable of the given type, the one
// centre (starting at 0) in observation n + 1: the centre after a run. A
// second variable, 1 at every member, lets the binary measures run.
double one_centre(const std::string &type, const std::vector<double> &members, const std::string &options)
{
    const int n = static_cast<int>(members.size());
    std::vector<double> rows(members);
    rows.push_back(0);
    dataset_clear(1);
    cl_test_columns("m", 1, rows.data(), n + 1);
    EXPECT_EQ(test_run_line("generate " + type + " w = m1"), 0);
    EXPECT_EQ(test_run_line("generate z = _n <= " + std::to_string(n)), 0);
    std::string err;
    EXPECT_EQ(test_run_line("_cluster w z if _n <= " + std::to_string(n) + ", " + options + " kmeans(1) generate(g)",
                            &err),
              0)
        << err;
    return cl_test_value("w", n + 1);
}

TEST_F(Kmeans, MeanCentresByStorageType)
{
    struct mean_case {
        const char *type;
        std::vector<double> members;
        const char *options;
        double want;
    };
    for (const mean_case &c : std::vector<mean_case>{
             {"double", {1, 2, 4}, "L2 means", 2.3333333333333335},
             {"float", {1, 2, 4}, "L2 means", 2.3333332538604736},
             {"int", {1, 2, 4}, "L2 means", 2},
             {"double", {1e16, 1, -1e16}, "L1 means", 1.0 / 3},
             {"double", std::vector<double>(10, 0.1), "L2 means", 0.1},
             // Shares of non-zero values under a binary measure.
             {"double", {1, 0, 1, 1}, "Jaccard means", 0.75},
             {"double", {1, 0, 2, 1}, "matching means", 0.75},
             {"byte", {1, 0, 1, 1}, "Jaccard means", 0},
         }) {
        EXPECT_EQ(one_centre(c.type, c.members, c.options), c.want) << c.type << " " << c.options;
    }
}

TEST_F(Kmeans, MedianCentres)
{
    struct median_case {
        const char *type;
        std::vector<double> members;
        const char *options;
        double want;
    };
    for (const median_case &c : std::vector<median_case>{
             {"double", {3, 8}, "L1 medians", 5.5},
             {"float", {8, 3}, "L1 medians", 5.5},
             {"int", {3, 8}, "L1 medians", 5},
             {"long", {3, 8}, "L1 medians", 5},
             {"double", {9, 1, 5}, "L1 medians", 5},
             {"double", {20, 1, 10, 2}, "L2 medians", 6},
             {"double", {4, 7, 4}, "L1 medians", 4},
             {"double", {7}, "L1 medians", 7},
             // Binary data: from the zeros among the members.
             {"double", {0, 1, 0, 1, 0}, "Jaccard medians", 0},
             {"double", {0, 1, 0, 1, 1}, "Jaccard medians", 1},
             {"double", {0, 1, 0, 1}, "Jaccard medians", 0.5},
             {"byte", {0, 1, 0, 1}, "Jaccard medians", 0},
             {"double", {0, 1, 0, 0}, "Jaccard medians", 0},
             {"double", {0, 1, 2, 1}, "Jaccard medians", 1},
         }) {
        EXPECT_EQ(one_centre(c.type, c.members, c.options), c.want) << c.type << " " << c.options;
    }
}

// Observations 0, 2, 3, 10 from centres 0 and 1: each iteration moves one
// observation until the third.
TEST_F(Kmeans, IterationLimitCountsPassesAndUpdates)
{
    struct limit_case {
        const char *limit;
        std::vector<double> g;
        double c1, c2;
    };
    for (const limit_case &c : std::vector<limit_case>{
             {"iterate(1)", {1, 2, 2, 2}, 0, 5},
             {"iterate(2)", {1, 1, 2, 2}, 1, 6.5},
             {"", {1, 1, 1, 2}, 5.0 / 3, 10},
         }) {
        const double rows[] = {0, 2, 3, 10, 0, 1};
        cl_test_columns("x", 1, rows, 6);
        ASSERT_EQ(test_run_line(std::string("_cluster x1 if _n <= 4, L2 kmeans(2) means generate(g) ") + c.limit), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cl_test_value("g", i + 1), c.g[i]) << c.limit << " obs " << i + 1;
        EXPECT_EQ(cl_test_value("x1", 5), c.c1) << c.limit;
        EXPECT_EQ(cl_test_value("x1", 6), c.c2) << c.limit;
        ASSERT_EQ(test_run_line("drop g"), 0);
    }
}

TEST_F(Kmeans, SingleMembersNeverDonate)
{
    // The first pass leaves cluster 3 empty; cluster 2's one member lies
    // farther from its centre than cluster 1's, yet cluster 1 donates.
    const double rows[] = {0, 1, 100, 0.5, 90, 1000};
    cl_test_columns("x", 1, rows, 6);
    ASSERT_EQ(test_run_line("_cluster x1 if _n <= 3, L2 kmeans(3) means generate(g)"), 0);
    EXPECT_EQ(cl_test_column("g"), (std::vector<double>{3, 1, 2, CL_TEST_DOT, CL_TEST_DOT, CL_TEST_DOT}));
    EXPECT_EQ(cl_test_value("x1", 4), 1);
    EXPECT_EQ(cl_test_value("x1", 5), 100);
    EXPECT_EQ(cl_test_value("x1", 6), 0);
}

// The assignment step run directly: n selected observations, then three
// centres.
class KmeansAssign : public EstDataset {
protected:
    void data(const std::vector<double> &rows, int p, int32_t n, int32_t current)
    {
        dataset_clear(1);
        const int N = static_cast<int>(rows.size()) / p;
        n_ = n;
        cl_test_columns("a", p, rows.data(), N);
        run("generate long g = 2147483621");
        run("replace g = " + std::to_string(current) + " in 1");
        for (const char *v : {"list_", "tally_", "spread_"}) run(std::string("generate double ") + v + " = 0");
        for (int r = 1; r <= N; ++r) dsa_put_double(s, var("list_"), r, r);
        line_ = "a1-a" + std::to_string(p);
        syntax_ctx *sc = &syntax_global;
        ASSERT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        parse_ctx_point(&interp.parse, line_.data());
        ASSERT_EQ(syntax_parse(&interp.parse, sc), 0);
    }
    int var(const char *name) { return varname_find_checked(name, false); }
    // The cluster of observation 1 after one pass.
    int32_t assign(int32_t code, uint8_t *changed)
    {
        const uint8_t binary = code <= 14;
        EXPECT_EQ(kmeans_assign_serial(code, 0, binary, 3, n_, var("g"), var("list_"), var("tally_"),
                                       var("spread_"), changed),
                  0);
        return dsa_get_long(s, var("g"), 1);
    }
    std::string line_;
    int32_t n_ = 0;
};

TEST_F(KmeansAssign, TiesGoToTheLowerCentreUnlessCurrentOrEqual)
{
    uint8_t changed = 9;
    // 5 against centres 100, 4 and 6: centres 2 and 3 tie; the other rows
    // sit at the centres.
    const std::vector<double> tie = {5, 100, 6, 4, 100, 4, 6};
    data(tie, 1, 4, 2147483621);
    EXPECT_EQ(assign(21, &changed), 2);
    EXPECT_EQ(changed, 1);
    data(tie, 1, 4, 3);
    run("replace g = 1 in 2");
    run("replace g = 3 in 3");
    run("replace g = 2 in 4");
    EXPECT_EQ(assign(21, &changed), 3);
    EXPECT_EQ(changed, 0);
    // Russell: (1, 0) is as far from (1, 0.7) as from (1, 0), which it
    // equals: the later centre wins.
    data({1, 0, 1, 0.7, 0, 0, 0, 0, 1, 0.7, 1, 0}, 2, 3, 2147483621);
    EXPECT_EQ(assign(6, &changed), 3);
}

TEST_F(Kmeans, AFailedRunThatMovedACentreRefreshesTheViews)
{
    // Four equal observations and two centres that differ from them: the
    // repair moves centre 1 onto them, the next pass empties cluster 2 and
    // no cluster can donate. The command fails, centre 1 keeps what the
    // repair wrote, and the views of the data must be told.
    const struct {
        const char *options;
        double member;  // x1 of the four observations (x2 is 1)
        double c2;      // x1 of centre 2 (x2 is 1; centre 1 is 0, 0)
    } cases[] = {
        {"L2 means", 5, 9},
        {"L1 medians", 5, 9},
        {"Jaccard means", 1, 0},
        {"Jaccard medians", 1, 0},
    };
    for (const auto &c : cases) {
        const double m = c.member;
        const double rows[] = {m, 1, m, 1, m, 1, m, 1, 0, 0, c.c2, 1};
        dataset_clear(1);
        cl_test_columns("x", 2, rows, 6);
        interp.last_rc = 0;
        gui_refresh_compare();
        std::string err;
        interp.last_rc =
            test_run_line(std::string("_cluster x1 x2 if _n <= 4, ") + c.options + " kmeans(2) generate(g)", &err);
        EXPECT_EQ(interp.last_rc, 198) << c.options << err;
        EXPECT_NE(err.find("not enough unique observations"), std::string::npos) << c.options << err;
        EXPECT_EQ(cl_test_value("x1", 5), m) << c.options;
        const gui_refresh_plan p = gui_refresh_compare();
        interp.last_rc = 0;
        EXPECT_TRUE(p.data_editor) << c.options;
        EXPECT_TRUE(p.structure_changed) << c.options;
    }
}

TEST_F(Kmeans, BinaryWalkAndCountAgree)
{
    // 60 observations of six binary variables in four clusters: the serial
    // walk and the parallel count of zeros give the same medians.
    std::vector<double> rows;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 6; ++j) rows.push_back(((i * 7 + j * 3) % 5) < 2 ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 6; ++j) rows.push_back((c + j) % 2);
    std::vector<std::vector<double>> centres;
    const parallel_thresholds saved = par_thresholds;
    for (int32_t procs : {1, 4}) {
        cl_test_columns("b", 6, rows.data(), 64);
        par_set_processors(procs);
        par_thresholds.MIN_KMEANS = 2;
        ASSERT_EQ(test_run_line("_cluster b1-b6 if _n <= 60, Jaccard kmeans(4) medians generate(g)"), 0);
        std::vector<double> c;
        for (int j = 1; j <= 6; ++j)
            for (int o = 61; o <= 64; ++o) c.push_back(cl_test_value(("b" + std::to_string(j)).c_str(), o));
        c.push_back(cl_test_value("g", 1));
        centres.push_back(c);
        ASSERT_EQ(test_run_line("drop g"), 0);
    }
    par_set_processors(1);
    par_thresholds = saved;
    EXPECT_EQ(centres[0], centres[1]);
}

}  // namespace
