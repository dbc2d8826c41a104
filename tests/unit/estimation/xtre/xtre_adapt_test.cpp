// The adaptive-quadrature set-up over panels: the panel table, the split
// by cost, whole panels per thread with the real mode search, the same
// variables at every thread count, and a Break.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_adapt.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_mode.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/data/test_dataset.h"

namespace {

std::vector<xtre_span> spans(const std::vector<int> &sizes)
{
    std::vector<xtre_span> panels;
    int64_t at = 1;
    for (int n : sizes) panels.push_back({at, at + n - 1}), at += n;
    return panels;
}

TEST(XtreSplit, SharesByCostStopBeforeTheLastPanelsAndNeedAPanelPerThread)
{
    struct split_case {
        std::vector<int> sizes;
        int threads;
        bool squared;
        std::vector<int64_t> bounds;
    };
    const std::vector<int> six{1, 2, 3, 4, 5, 6}, twenty(20, 1);
    const split_case cases[] = {
        {six, 1, false, {0, 6}},
        // Target 7; share 0 must stop before panel 6 - 3 - 1 = 2 and share 1
        // before panel 3, before either reaches the target.
        {six, 3, false, {0, 2, 3, 6}},
        // Costs (n + 1)^2 = 4 .. 49, target 69.5: share 0 stops before panel 3.
        {six, 2, true, {0, 3, 6}},
        {six, 3, true, {0, 2, 3, 6}},
        // A share takes the panel that reaches the target: 5 of cost 1 each.
        {twenty, 4, false, {0, 5, 10, 15, 20}},
        // Squared costs 4 each, target 20: the same shares.
        {twenty, 4, true, {0, 5, 10, 15, 20}},
        // As many panels as threads: the first shares may be empty.
        {{1, 1, 1, 1}, 4, false, {0, 0, 0, 1, 4}},
        // Fewer panels than threads: no split (the run is serial).
        {{3}, 4, false, {}},
        {{2, 2, 2}, 4, true, {}},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.threads);
        EXPECT_EQ(xtre_split_panels(spans(c.sizes), c.threads, c.squared), c.bounds);
    }
}

class XtreAdapt : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        par_set_processors(1);
    }
    void TearDown() override
    {
        interp.break_flag = 0;
        par_set_processors(1);
        dataset_clear(1);
        dsa_destroy(s);
    }
    std::vector<double> column(const char *name)
    {
        const int v = varname_find_exact(name);
        std::vector<double> out;
        for (int64_t o = 1; o <= static_cast<int64_t>(dsa_nobs(dsa_sys.cur)); ++o) out.push_back(expr_cell_number(v, o));
        return out;
    }
};

TEST_F(XtreAdapt, PanelTableFollowsRunsOfEqualIdentifiers)
{
    ASSERT_EQ(test_run_line("set obs 9"), 0);
    // 1 1 2 2 2 1 3 . .: the identifier 1 in two separated runs gives two
    // panels, and equal missing values make one panel.
    ASSERT_EQ(test_run_line("generate double id = cond(_n <= 2, 1, cond(_n <= 5, 2, cond(_n == 6, 1, cond(_n == 7, 3, .))))"), 0);
    std::vector<xtre_span> table;
    ASSERT_EQ(xtre_find_panels(1, 9, varname_find_exact("id"), &table), 0);
    ASSERT_EQ(table.size(), 5u);
    const int64_t expect[5][2] = {{1, 2}, {3, 5}, {6, 6}, {7, 7}, {8, 9}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i].first, expect[i][0]);
        EXPECT_EQ(table[i].last, expect[i][1]);
    }
    ASSERT_EQ(xtre_find_panels(4, 8, varname_find_exact("id"), &table), 0);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].first, 4);
    EXPECT_EQ(table[3].last, 8);
}

TEST_F(XtreAdapt, EveryThreadCountGivesTheSameModesAndScales)
{
    // 300 panels of 1 to 13 observations with a logit outcome.
    ASSERT_EQ(test_run_line("set obs 2100"), 0);
    ASSERT_EQ(test_run_line("generate long id = 0"), 0);
    ASSERT_EQ(test_run_line("replace id = cond(_n == 1, 1, id[_n - 1] + (sum(1) > 0 & mod(_n * 7, 13) == 0))"), 0);
    ASSERT_EQ(test_run_line("generate double x = mod(_n * 17, 23) / 10 - 1"), 0);
    ASSERT_EQ(test_run_line("generate byte y = mod(_n * 5 + id, 3) == 0"), 0);
    ASSERT_EQ(test_run_line("generate double hh = ."), 0);
    ASSERT_EQ(test_run_line("generate float shat = ."), 0);
    ASSERT_EQ(test_run_line("matrix b = (0.5, -0.25, 0.3)"), 0);
    std::vector<double> hh1, shat1;
    for (int procs : {1, 2, 4, 8}) {
        SCOPED_TRACE(procs);
        par_set_processors(procs);
        ASSERT_EQ(test_run_line("replace hh = ."), 0);
        ASSERT_EQ(test_run_line("replace shat = ."), 0);
        ASSERT_EQ(test_run_line("_GetAdap y x, shat(shat) hh(hh) ivar(id) b(b) logit"), 0);
        const std::vector<double> vh = column("hh"), vs = column("shat");
        if (procs == 1) {
            hh1 = vh, shat1 = vs;
            // Every observation is set, the same within each panel.
            const std::vector<double> id = column("id");
            for (size_t o = 0; o < vh.size(); ++o) {
                EXPECT_LT(vh[o], 1e300);
                if (o > 0 && id[o] == id[o - 1]) {
                    EXPECT_EQ(vh[o], vh[o - 1]);
                    EXPECT_EQ(vs[o], vs[o - 1]);
                }
            }
        }
        EXPECT_EQ(vh, hh1);
        EXPECT_EQ(vs, shat1);
    }
}

TEST_F(XtreAdapt, ABreakStopsTheRunWithItsCode)
{
    ASSERT_EQ(test_run_line("set obs 40"), 0);
    ASSERT_EQ(test_run_line("generate double xb = mod(_n, 5) / 4"), 0);
    ASSERT_EQ(test_run_line("generate long sg = cond(mod(_n, 3) == 0, -1, 1)"), 0);
    ASSERT_EQ(test_run_line("generate double hh = 7"), 0);
    ASSERT_EQ(test_run_line("generate double shat = 7"), 0);
    xtre_panel proto;
    proto.xb_var = varname_find_exact("xb");
    proto.sign_var = varname_find_exact("sg");
    proto.sigma_u = 1;
    xtre_family_callbacks(2, &proto.value_fn, &proto.d1_fn, &proto.d2_fn);
    const std::vector<xtre_span> panels = spans(std::vector<int>(10, 4));
    for (int procs : {1, 4}) {
        par_set_processors(procs);
        interp.break_flag = 1;
        EXPECT_EQ(xtre_adapt_run(panels, proto, xtre_panel_mode_search, varname_find_exact("hh"),
                                 varname_find_exact("shat"), true),
                  1);
        interp.break_flag = 0;
    }
    // The panels were not searched: the variables keep their values.
    EXPECT_EQ(column("hh"), std::vector<double>(40, 7.0));
}

}  // namespace
