// The adaptive-quadrature set-up over panels with a stand-in panel search
// (mode: the panel's mean of y, scale: its size plus the thread-independent
// first observation / 1000): the split by cost, whole panels per thread,
// the same variables at every thread count, and a panel of one observation.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_adapt.h"
#include "kernel/expr/expr_vm.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/varname.h"
#include "tests/unit/data/test_dataset.h"

namespace {

TEST(XtreSplit, RunsOfAboutEqualCost)
{
    // Panel sizes 1, 2, 3, 4, 5, 6: cost n totals 21.
    std::vector<xtre_panel> panels;
    int64_t at = 1;
    for (int n = 1; n <= 6; ++n) panels.push_back({at, at + n - 1}), at += n;
    EXPECT_EQ(xtre_split_panels(panels, 1, false), (std::vector<int64_t>{0, 6}));
    // Target 7: 1+2+3+4 = 10 reaches it at the fourth panel, the rest go last.
    EXPECT_EQ(xtre_split_panels(panels, 3, false), (std::vector<int64_t>{0, 4, 6, 6}));
    // Squared cost (n+1)^2: 4, 9, 16, 25, 36, 49, total 139, target 46.33:
    // 4+9+16+25 = 54, then 36+49 = 85; the last run is left empty.
    EXPECT_EQ(xtre_split_panels(panels, 3, true), (std::vector<int64_t>{0, 4, 6, 6}));
    EXPECT_EQ(xtre_split_panels(panels, 2, true), (std::vector<int64_t>{0, 5, 6}));
    // More threads than panels: the later runs are empty.
    const std::vector<int64_t> b = xtre_split_panels({{1, 1}}, 4, false);
    EXPECT_EQ(b.front(), 0);
    EXPECT_EQ(b.back(), 1);
}

struct stand_in {
    int32_t y;
};

int mean_search(xtre_search_ctx *ctx)
{
    const stand_in *s = static_cast<const stand_in *>(ctx->user);
    double sum = 0;
    for (int64_t o = ctx->first; o <= ctx->last; ++o) sum += expr_cell_number(s->y, o);
    const double n = static_cast<double>(ctx->last - ctx->first + 1);
    ctx->mode = sum / n;
    ctx->scale = n + static_cast<double>(ctx->first) / 1000;
    return 0;
}

int failing_search(xtre_search_ctx *ctx) { return ctx->first > 50 ? 459 : 0; }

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
        par_set_processors(1);
        dataset_clear(1);
        dsa_destroy(s);
    }
};

TEST_F(XtreAdapt, EveryPanelGetsItsModeAndScaleAtAnyThreadCount)
{
    ASSERT_EQ(test_run_line("set obs 100"), 0);
    ASSERT_EQ(test_run_line("generate double y = mod(_n * 17, 23)"), 0);
    ASSERT_EQ(test_run_line("generate double hh = ."), 0);
    ASSERT_EQ(test_run_line("generate float shat = ."), 0);
    // Panels of 1 to 13 observations, the first of one observation.
    std::vector<xtre_panel> panels;
    int64_t at = 1;
    for (int n = 1; at <= 100; n = n % 13 + 1) {
        const int64_t last = std::min<int64_t>(100, at + n - 1);
        panels.push_back({at, last});
        at = last + 1;
    }
    stand_in st{varname_find_exact("y")};
    xtre_search_ctx proto;
    proto.user = &st;
    const int hh = varname_find_exact("hh"), shat = varname_find_exact("shat");
    std::vector<double> first_hh, first_shat;
    for (int procs : {1, 2, 4}) {
        SCOPED_TRACE(procs);
        par_set_processors(procs);
        ASSERT_EQ(test_run_line("replace hh = ."), 0);
        ASSERT_EQ(xtre_adapt_run(panels, proto, mean_search, hh, shat, procs == 4), 0);
        std::vector<double> vh, vs;
        for (int64_t o = 1; o <= 100; ++o) vh.push_back(expr_cell_number(hh, o)), vs.push_back(expr_cell_number(shat, o));
        if (procs == 1) {
            first_hh = vh, first_shat = vs;
            // The reference: each panel's mean, the whole panel alike.
            for (const xtre_panel &p : panels) {
                double sum = 0;
                for (int64_t o = p.first; o <= p.last; ++o) sum += expr_cell_number(st.y, o);
                for (int64_t o = p.first; o <= p.last; ++o)
                    EXPECT_DOUBLE_EQ(vh[static_cast<size_t>(o - 1)], sum / static_cast<double>(p.last - p.first + 1));
            }
            EXPECT_EQ(vh[0], expr_cell_number(st.y, 1));  // the panel of one observation
        }
        EXPECT_EQ(vh, first_hh);
        EXPECT_EQ(vs, first_shat);
    }
    // A search that fails stops the set-up with its code.
    par_set_processors(4);
    EXPECT_EQ(xtre_adapt_run(panels, proto, failing_search, hh, shat, false), 459);
}

}  // namespace
