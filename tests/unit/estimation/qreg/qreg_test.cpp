// _qreg under Break: a Break taken at a "more" pause while the iteration
// log is printed ends the command with code 1 and no results.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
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

}  // namespace
