// _qreg under Break: a Break taken at a "more" pause while the iteration
// log is printed ends the command with code 1 and no results. The sum
// vector "mns" the fit leaves for its post-estimation readers.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

class Qreg : public EstDataset {
protected:
    void TearDown() override
    {
        interp.break_flag = 0;
        interp.pending_break = 0;
        EstDataset::TearDown();
    }
};

TEST_F(Qreg, BreakInTheLogEndsTheFit)
{
    run("set obs 200");
    run("generate double x = sin(_n) * 3");
    run("generate double y = x + cos(_n * 7) * 2");
    // Without Break the fit takes more than two iterations.
    run("_qreg y x, nolog");
    double ic = 0;
    ASSERT_EQ(ret_lookup("ic"), RESULT_NUMERIC);
    ic = result_found_value();
    ASSERT_GT(ic, 2);
    kmcl_capture cap;
    kmcl_capture_begin(&cap);
    cap.stream->page_length = 3;
    cap.more_key = 'q';
    interp.quiet_level = 0;
    const int rc = cmd_exec_builtin_string("_qreg y x");
    kmcl_capture_end(&cap);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(cap.more_count, 1);
    ASSERT_GE(cap.lines.size(), 3u);
    EXPECT_EQ(cap.lines[1].substr(0, 48), "Iteration  1: sum of abs. weighted deviations = ");
    EXPECT_EQ(cap.lines.size(), 3u);
    EXPECT_EQ(est.est_state, 0);
}

// "mns" is g = sum over the observations off the basis of w psi x, psi = q
// above the fit and q - 1 below, for the covariates as they are in the data
// (far from zero or not) and the constant: recomputed here from e(b), the
// data and r(basis).
class QregSums : public EstFitDataset {};

TEST_F(QregSums, MnsIsTheSumVectorOfTheData)
{
    const struct {
        double shift, q;
        const char *weight;
    } cases[] = {{0, 0.5, ""}, {1e4, 0.3, ""}, {1e7, 0.7, "[fweight = w]"}, {-1e4, 0.5, "[aweight = w]"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shift);
        run("drop _all");
        run("set obs 61");
        run("generate double x1 = sin(_n * 1.3) * 4 + " + std::to_string(c.shift));
        run("generate double x2 = cos(_n * 0.7) * 2 - " + std::to_string(c.shift));
        run("generate double y = 1 + 0.5 * sin(_n * 1.3) * 4 + cos(_n * 2.9) * 3");
        run("generate w = 1 + mod(_n, 3)");
        std::ostringstream cmd;
        cmd << "_qreg y x1 x2 " << c.weight << ", quantile(" << c.q << ") nolog";
        run(cmd.str());
        ASSERT_EQ(ret_lookup("basis"), RESULT_STRING);
        char text[256];
        result_found_text(text, sizeof text);
        std::vector<int64_t> basis;
        std::istringstream in(text);
        for (int64_t o; in >> o;) basis.push_back(o);
        double b[3] = {}, mns[3] = {};
        const int saved = matst.matrix_class;
        matst.matrix_class = MAT_CLASS_EST;
        ASSERT_FALSE(mat_copy_full("_b", b));
        ASSERT_FALSE(mat_copy_full("mns", mns));
        matst.matrix_class = saved;
        const int vy = var("y"), v1 = var("x1"), v2 = var("x2"), vw = var("w");
        double wsum = 0;
        for (int64_t o = 1; o <= 61; ++o) wsum += value(vw, o);
        double g[3] = {}, size[3] = {};
        for (int64_t o = 1; o <= 61; ++o) {
            bool in_basis = false;
            for (int64_t e : basis) in_basis = in_basis || e == o;
            if (in_basis) continue;
            const double x[3] = {value(v1, o), value(v2, o), 1.0};
            const double r = value(vy, o) - b[0] * x[0] - b[1] * x[1] - b[2];
            double w = 1;
            if (c.weight[0]) w = value(vw, o);
            if (c.weight[0] && c.weight[1] == 'a') w *= 61 / wsum;
            const double psi = r >= 0 ? c.q : c.q - 1;
            for (int j = 0; j < 3; ++j) g[j] += w * psi * x[j], size[j] += std::fabs(w * x[j]);
        }
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(mns[j], g[j], 1e-9 * size[j]) << j;
    }
}

}  // namespace
