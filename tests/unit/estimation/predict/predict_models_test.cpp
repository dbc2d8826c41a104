// _predict after the models whose design rows come from their cells: a
// version-10 anova on a hand-built model and fit, whose design row gives
// the regression's own predictions for the same saturated design (an
// unseen combination of levels is missing, the results do not depend on
// the number of threads); and after both, a cell whose column lies outside
// the design row gives a missing value instead of a write past the row.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/anova/anova10_fit_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

constexpr double MISS = 0x1p1023;

class PredictModels : public Anova10Fit {
protected:
    std::vector<double> column(const char *name)
    {
        const int v = var(name);
        std::vector<double> out;
        for (int64_t i = 1; i <= (int64_t)dsa_nobs(dsa_sys.cur); ++i) out.push_back(value(v, i));
        return out;
    }
};

TEST_F(PredictModels, CellsOfTheModelGiveThePredictions)
{
    // a (2) x b (3) without the cell a2 b3; its observation is added after
    // the fit.
    load("input a b y\n1 1 12\n1 1 14\n1 2 13\n1 2 15\n1 3 20\n1 3 23\n2 1 21\n2 1 22\n2 1 22\n2 2 9\n2 2 11\nend");
    run("quietly _regress y i.a i.b i.a#i.b");
    const char *stats[] = {"", "residuals", "stdp", "stdf", "hat", "rstandard", "cooksd"};
    for (size_t k = 0; k < 7; ++k) run("quietly _predict double r" + std::to_string(k) + ", " + stats[k]);
    model_ptr m = fit_v10("y", {{{"a"}}, {{"b"}}, {{"a", "b"}}});
    run("quietly set obs 12");
    run("quietly replace a = 2 in 12");
    run("quietly replace b = 3 in 12");
    run("quietly replace y = 5 in 12");
    est.est_state = 2;
    for (size_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(stats[k]);
        const std::string v = "v" + std::to_string(k);
        run("quietly _predict double " + v + ", " + stats[k]);
        const std::vector<double> want = column(("r" + std::to_string(k)).c_str()), got = column(v.c_str());
        for (size_t i = 0; i < 11; ++i) EXPECT_NEAR(got[i], want[i], 1e-12 * (1 + std::fabs(want[i]))) << i;
        EXPECT_EQ(got[11], MISS);
    }
    EXPECT_NEAR(column("v0")[0], 13, 1e-12);
    EXPECT_NEAR(column("v0")[4], 21.5, 1e-12);
    // Several threads (four, or as many as the machine has): the same
    // values bit for bit.
    run("quietly set processors " + std::to_string(std::min(4, omp_get_num_procs())));
    run("quietly set debug on");
    run("set vx MIN_PREDICT 1");
    for (size_t k = 0; k < 7; ++k) {
        const std::string v = "w" + std::to_string(k);
        run("quietly _predict double " + v + ", " + stats[k]);
        EXPECT_EQ(column(v.c_str()), column(("v" + std::to_string(k)).c_str())) << stats[k];
    }
    run("set vx MIN_PREDICT 100");
    run("quietly set debug off");
    run("quietly set processors 1");
    // A cell whose column points past the design row (a damaged record):
    // its observations are missing.
    const int32_t t = anova10_term_at(m.get(), 2);
    anova_wr32(&m->terms[(size_t)anova10_cell_offset(m.get(), t, 0)], 1000);
    ASSERT_EQ(anova10_model_store(m.get()), 0);
    est.est_state = 2;
    run("quietly _predict double bad");
    const std::vector<double> bad = column("bad");
    EXPECT_EQ(bad[0], MISS);
    EXPECT_EQ(bad[1], MISS);
    EXPECT_NEAR(bad[2], 14, 1e-12);
    // A term claiming more cells than its record holds: no model to
    // predict from, nothing read past the record.
    anova_wr32(&m->terms[(size_t)t + 13], 1000);
    ASSERT_EQ(anova10_model_store(m.get()), 0);
    est.est_state = 2;
    {
        err_capture cap;
        EXPECT_EQ(test_run_line("_predict double lying"), 909);
    }
    // The model's variable list names a variable no longer there.
    anova_wr32(&m->terms[(size_t)t + 13], 5);
    ASSERT_EQ(anova10_model_store(m.get()), 0);
    est.est_state = 2;
    run("drop b bad");
    err_capture cap;
    EXPECT_EQ(test_run_line("_predict double gone"), 111) << cap.text();
}

TEST_F(PredictModels, ManovaCellOutsideTheDesignRowIsMissing)
{
    load("input g y1 y2\n1 2 5\n1 3 4.5\n2 6 5\n2 7.5 6.5\n3 9 7\n3 10.5 6\nend");
    run("quietly _manova y1 y2 = i.g");
    run("quietly _predict double p, equation(#2)");
    const std::vector<double> p = column("p");
    EXPECT_NEAR(p[0], 4.75, 1e-12);
    EXPECT_NEAR(p[5], 6.5, 1e-12);
    // The stored cell of g = 2 moved past the equation's columns.
    std::unique_ptr<manova_model, void (*)(manova_model *)> m(manova_model_load(nullptr), manova_model_free);
    ASSERT_TRUE(m);
    const int32_t t = anova_term_at(&m->am, 0);
    ASSERT_EQ(anova_term_ncells(&m->am, t), 3);
    int32_t k = 0;
    ASSERT_NE(nobj_find("zmanova", MAT_CLASS_EST, &k), nullptr);
    for (int32_t col : {m->am.ncols + 1, 1000}) {
        anova_wr32(&m->am.terms[(size_t)anova_cell_offset(&m->am, t, 1)], col);
        ASSERT_NE(manova_model_store(m.get(), k), nullptr);
        const std::string v = "q" + std::to_string(col);
        run("quietly _predict double " + v + ", equation(#2)");
        const std::vector<double> q = column(v.c_str());
        EXPECT_NEAR(q[0], 4.75, 1e-12) << col;
        EXPECT_EQ(q[2], MISS) << col;
        EXPECT_EQ(q[3], MISS) << col;
        EXPECT_NEAR(q[4], 6.5, 1e-12) << col;
    }
}

}  // namespace
