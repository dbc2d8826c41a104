// The random-effects test panels (see tests/ref/xtre_ref.py, which computes
// the reference values in xtre_ref.inc on the same data): 24 observations
// in five panels of 1, 3, 4, 6 and 10 observations (and 8 more of panel 6,
// so that a rule of 30 points fits), two covariates, a
// binary outcome, a count, interval limits with censoring codes, the
// linear predictions of the reference coefficients and the +-1 outcome.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/data/test_dataset.h"

namespace xtre_test {

#include "tests/unit/estimation/xtre/xtre_ref.inc"

// Panel p (1..5): its first and last observation.
constexpr int64_t PANEL_FIRST[6] = {0, 1, 2, 5, 9, 15};
constexpr int64_t PANEL_LAST[6] = {0, 1, 4, 8, 14, 24};
// Family codes in the order of the reference tables.
constexpr int FAMILY_CODE[5] = {1, 2, 3, 4, 6};
const double THETA = -0.2;

inline int var(const char *name) { return varname_find_exact(name); }

inline bool close_rel(double a, double b, double tol) { return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b)); }

class XtreData : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(0);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        interp.committed_vars = 0;
        interp.break_flag = 0;
        par_set_processors(1);
        const char *lines[] = {
            "set obs 32",
            "generate byte id = cond(_n == 1, 1, cond(_n <= 4, 2, cond(_n <= 8, 3, cond(_n <= 14, 4, cond(_n <= 24, 5, 6)))))",
            "generate double x1 = mod(_n*7, 11)/8 - .5",
            "generate double x2 = mod(_n*5, 13)/10 - .6",
            "generate byte yb = mod(_n*3 + id, 4) < 2",
            "generate byte yc = mod(_n*5 + id, 4)",
            "generate double y1 = x1 + mod(_n*3, 7)/5 - .6",
            "generate double y2 = y1 + .5 + mod(_n, 3)/4",
            "generate byte cv = cond(id <= 4, id, 1 + mod(_n, 4))",
            "generate double xbb = .4*x1 + (-.3)*x2 + .2",
            "generate double xbi = .5*x1 + (-.4)*x2 + .1",
            "generate long sg = cond(yb == 0, -1, 1)",
            "generate byte one = 1",
        };
        for (const char *l : lines) ASSERT_EQ(test_run_line(l), 0) << l;
    }
    void TearDown() override
    {
        interp.break_flag = 0;
        xtre_current = nullptr;
        par_set_processors(1);
        dataset_clear(1);
        dsa_destroy(s);
    }
    // The record of a family (index into the reference tables) on panel p.
    xtre_panel record(int fam, int p)
    {
        xtre_panel r;
        const int code = FAMILY_CODE[fam];
        xtre_family_callbacks(code, &r.value_fn, &r.d1_fn, &r.d2_fn);
        r.first_obs = PANEL_FIRST[p];
        r.last_obs = PANEL_LAST[p];
        r.sign_var = var("sg");
        if (code == 6) {
            r.xb_var = var("xbi");
            r.y_var = var("y1");
            r.y2_var = var("y2");
            r.cens_var = var("cv");
            r.sigma_u = 0.8;
            r.sigma_e = 0.7;
        } else {
            r.xb_var = var("xbb");
            r.y_var = var("yc");
            r.sigma_u = std::exp(THETA / 2);
        }
        return r;
    }
};

}  // namespace xtre_test
