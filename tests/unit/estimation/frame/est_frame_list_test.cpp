// The sample list of the estimator frame: the observations whose outcome
// marker is above 0, in order, within the in range, the same at every
// thread count as a plain scan of the marker gives them (also after
// observations left the sample behind the marking); an empty sample
// gives an empty list, and the thread plan carries the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

class EstFrameList : public ParallelDataset {
protected:
    std::vector<char> line;
    void run(const std::string &l) { ASSERT_EQ(test_run_line(l), 0) << l; }

    // Parses the line and marks its sample as the estimators do (mode 3,
    // "(e)" reused); the plain scan of the marker over the in range.
    std::vector<int64_t> mark(const std::string &text)
    {
        line.assign(text.begin(), text.end());
        line.push_back('\0');
        syntax_ctx *sc = &syntax_global;
        syntax_ctx_ensure(sc);
        syntax_ctx_reset(sc);
        sc->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, line.data());
        EXPECT_EQ(syntax_parse(&interp.parse, sc), 0);
        EXPECT_EQ(esample_ensure(), 0);
        touse.touse_nocheck = 1;
        EXPECT_EQ(touse_mark(sc, 1, 3, 0, 0, 0), 0);
        touse.touse_nocheck = 0;
        std::vector<int64_t> want;
        for (int64_t o = sc->first; o <= sc->last; ++o)
            if (expr_cell_number(touse.touse_outcome_var, o) > 0) want.push_back(o);
        return want;
    }
};

TEST_F(EstFrameList, SameListAtEveryThreadCount)
{
    par_thresholds.MIN_MARK = 10;
    par_thresholds.MIN_PROBIT = 10;
    run("set obs 5000");
    run("generate double y = mod(_n * 7, 5) < 2");
    run("generate double x = cond(mod(_n, 13) == 0, ., sin(_n))");
    run("generate float z = cond(mod(_n, 29) == 3, ., _n / 7)");
    run("generate byte nil = cond(_n > 2000, ., 1)");
    struct list_case {
        const char *text;
        bool empty;
        int64_t set_aside;  // after the marking, every observation divisible by it leaves the sample (0: none)
    };
    const list_case cases[] = {
        {"y x z", false, 0},
        {"y x z in 101/4900", false, 0},
        {"y z if mod(_n, 3) != 1", false, 0},
        {"y nil in 2001/5000", true, 0},
        // Every observation in (pieces without a gap), and full pieces
        // before empty ones.
        {"y in 101/4900", false, 0},
        {"y nil", false, 0},
        // Observations set aside after the marking, as a perfect predictor
        // sets them aside (the sample count lowered with them): the list
        // no longer takes the whole in range.
        {"y in 101/4900", false, 7},
        {"y", false, 4999},
    };
    for (const list_case &lc : cases) {
        SCOPED_TRACE(lc.text);
        par_set_processors(1);
        std::vector<int64_t> want = mark(lc.text);
        if (lc.set_aside) {
            std::vector<int64_t> kept;
            for (int64_t o : want) {
                if (o % lc.set_aside) {
                    kept.push_back(o);
                    continue;
                }
                dsa_put_double(dsa_sys.cur, touse.touse_outcome_var, static_cast<uint64_t>(o), 0.0);
                --syntax_global.obs_count;
            }
            want = kept;
        }
        EXPECT_EQ(want.empty(), lc.empty);
        for (int32_t p : {1, 2, 3, 8}) {
            SCOPED_TRACE(p);
            par_set_processors(p);
            est_obs_list got;
            ASSERT_EQ(est_frame_sample_list(&got), 0);
            EXPECT_EQ(std::vector<int64_t>(got.begin(), got.end()), want);
            EXPECT_EQ(par.threads, p);
            est_frame_threads plan;
            ASSERT_EQ(est_frame_threads_begin(&plan, par_thresholds.MIN_PROBIT), 0);
            if (plan.parallel) EXPECT_EQ(std::vector<int64_t>(plan.list.begin(), plan.list.end()), want);
            else EXPECT_TRUE(plan.list.empty());
#if KORVA_PARALLEL
            if (p > 1 && !lc.empty) EXPECT_TRUE(plan.parallel);
#endif
            est_frame_threads_end(&plan);
            EXPECT_TRUE(plan.list.empty());
            EXPECT_EQ(par.threads, p);
        }
    }
}

}  // namespace
