// _tobit on several threads: the same estimates and log likelihood at
// every run with four threads, and within 1e-8 of the serial fit; the
// censoring kinds; and a left-censored observation far above its
// prediction, which adds nothing to the likelihood.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/tobit/tobit.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

// Fits are run as command lines on a generated dataset and read back from the global stores the
// commands leave behind: the coefficients from the matrix _b, the log likelihood from a stored
// payload. A result must therefore be fetched before the next command replaces it. The fixture
// starts every test on one processor. The censoring rule is also checked directly, without a
// dataset.
class Tobit : public ParallelDataset {
protected:
    void SetUp() override
    {
        ParallelDataset::SetUp();
        if (HasFatalFailure()) return;
        par_set_processors(1);
    }
    struct fit {
        std::vector<double> b;
        double ll;
    };
    // Copies the results out, so a fit stays valid after later commands. If nothing is stored, b
    // stays empty and ll is 0. The matrix class stays at MAT_CLASS_EST afterwards.
    static fit last()
    {
        fit f;
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle h;
        if (mat_lookup("_b", &h))
            for (int j = 0; j < h.cols; ++j) f.b.push_back(mat_el(&h, 0, j));
        mlk_context ctx{};
        if (const void *p = nobj_find_payload("probit", MAT_CLASS_EST)) std::memcpy(&ctx, p, sizeof ctx);
        f.ll = ctx.ll;
        return f;
    }
};

TEST_F(Tobit, ThreadCountsAgreeAndRepeatedRunsAreIdentical)
{
    ASSERT_EQ(test_run_line("set obs 1200"), 0);
    ASSERT_EQ(test_run_line("generate double x1 = mod(_n * 7, 101) / 10"), 0);
    ASSERT_EQ(test_run_line("generate double x2 = mod(_n * 13, 37) / 5"), 0);
    // Observation 1 has x1 = .7 and x2 = 2.6, so y = .57 + 3/9, about .90: left-censored under
    // ll(1).
    ASSERT_EQ(test_run_line("generate double y = 1 + .5 * x1 - .3 * x2 + (mod(_n * 29, 53) - 26) / 9"), 0);
    ASSERT_EQ(test_run_line("generate double w = 1 + mod(_n, 3)"), 0);
    par_thresholds.MIN_TOBIT = 3;
    for (const char *line : {"_tobit y x1 x2, ll(1) ul(6) nolog", "_tobit y x1 x2 [fw=w], ll(0) nolog",
                             "_tobit y x1 x2 [aw=w], ul(5) nolog"}) {
        SCOPED_TRACE(line);
        par_set_processors(1);
        ASSERT_EQ(test_run_line(line), 0);
        const fit serial = last();
        // Two slopes, the constant and the scale of the error. An empty vector would let the
        // comparisons below pass without comparing anything.
        ASSERT_EQ(serial.b.size(), 4u);
        par_set_processors(4);
        ASSERT_EQ(test_run_line(line), 0);
        const fit first = last();
        for (int run = 0; run < 3; ++run) {
            ASSERT_EQ(test_run_line(line), 0);
            const fit again = last();
            // Exact equality: a different order of summation between runs could already change the
            // last bit and fail here.
            EXPECT_EQ(again.b, first.b);
            EXPECT_EQ(again.ll, first.ll);
        }
        for (size_t j = 0; j < serial.b.size(); ++j) EXPECT_NEAR(first.b[j], serial.b[j], 1e-8 * (1 + std::fabs(serial.b[j])));
        EXPECT_NEAR(first.ll, serial.ll, 1e-8 * std::fabs(serial.ll));
    }
}

TEST(TobitKinds, CensoringKinds)
{
    // The upper limit comes first, then the lower; the last two fields switch them on in the same
    // order.
    tobit_limits both{2.1, 2.1, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(tobit_censor_kind(2.1, &both, 1), TOBIT_LEFT);  // at both limits: left
    EXPECT_EQ(tobit_censor_kind(2.2, &both, 1), TOBIT_RIGHT);
    tobit_limits lower{0x1p1023, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(tobit_censor_kind(1, &lower, 1), TOBIT_LEFT);
    EXPECT_EQ(tobit_censor_kind(1e300, &lower, 1), TOBIT_UNCENSORED);
    tobit_limits upper{5, 0x1p1023, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(tobit_censor_kind(-1e300, &upper, 1), TOBIT_UNCENSORED);
    EXPECT_EQ(tobit_censor_kind(5, &upper, 1), TOBIT_RIGHT);
}

TEST_F(Tobit, AFarLeftCensoredObservationAddsNothing)
{
    // Observation 11 is left-censored at 100, far above any prediction
    // (z > 6): the fit is the one without it.
    ASSERT_EQ(test_run_line("set obs 11"), 0);
    ASSERT_EQ(test_run_line("generate double x = cond(_n == 11, 1, _n)"), 0);
    // Observation 7 gets 9/2 + 7/4 = 6.25, above 4, so c marks it right-censored; observation 1
    // gets 3.75 and is uncensored.
    ASSERT_EQ(test_run_line("generate double y = cond(_n == 11, 100, mod(_n * 7, 10) / 2 + _n / 4)"), 0);
    ASSERT_EQ(test_run_line("generate double c = cond(_n == 11, -1, cond(y > 4, 1, 0))"), 0);
    ASSERT_EQ(test_run_line("_cnreg y x in 1/10, censored(c) nolog"), 0);
    const fit without = last();
    ASSERT_EQ(test_run_line("_cnreg y x, censored(c) nolog"), 0);
    const fit with = last();
    ASSERT_EQ(with.b.size(), without.b.size());
    for (size_t j = 0; j < with.b.size(); ++j) EXPECT_NEAR(with.b[j], without.b[j], 1e-9);
    EXPECT_NEAR(with.ll, without.ll, 1e-9);
}

}  // namespace
