// The iteration options of the kernel maximisers: every option of the
// edge table read into the fit context, its range messages, the options
// left to the command's leftover check, and the defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// One parse of option texts: the code, the messages, the context and the
// leftover check's code and text after it.
struct parsed {
    int rc = 0;
    std::string text;
    mlk_context ctx{};
    int leftover = 0;
    std::string leftover_text;
};

parsed parse(std::vector<std::string> texts, int offset_min = 0, uint8_t log_default = 1)
{
    syntax_ctx sc{};
    syntax_ctx_reset(&sc);
    for (auto &t : texts) sc.options[sc.option_count++] = t.data();
    parse_ctx tok{};
    parsed p;
    p.ctx.log = log_default;
    {
        err_capture cap;
        p.rc = mlopt_parse(&tok, &sc, &p.ctx, offset_min);
        p.text = cap.text();
    }
    err_capture cap;
    p.leftover = opt_report_leftover(&tok, &sc);
    p.leftover_text = cap.text();
    return p;
}

class MlOpt : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    int32_t saved_maxiter = 0;
    void SetUp() override
    {
        s = test_dataset_start(3);
        ASSERT_NE(s, nullptr);
        dsa_mirror_load(s);
        ASSERT_EQ(test_run_line("generate z = _n"), 0);
        saved_maxiter = perm_settings.maxiter;
    }
    void TearDown() override
    {
        perm_settings.maxiter = saved_maxiter;
        dataset_clear(1);
        dsa_destroy(s);
    }
};

TEST_F(MlOpt, DefaultsWithoutOptions)
{
    perm_settings.maxiter = 250;
    parsed p = parse({}, 3, 0);
    EXPECT_EQ(p.rc, 0);
    EXPECT_EQ(p.ctx.maxiter, 250);
    EXPECT_EQ(p.ctx.tolerance, 1e-4);
    EXPECT_EQ(p.ctx.tolerance_set, 0);
    EXPECT_EQ(p.ctx.ltolerance, 0.0);
    EXPECT_EQ(p.ctx.nrtolerance, 1e-5);
    EXPECT_EQ(p.ctx.trace, 0);
    EXPECT_EQ(p.ctx.log, 0);   // the caller's default stays
    EXPECT_EQ(p.ctx.offset_var, 0);
    EXPECT_STREQ(p.ctx.crittype, "log likelihood");
    EXPECT_EQ(p.ctx.crittype_set, 0);
}

TEST_F(MlOpt, EdgeTable)
{
    struct row {
        std::vector<std::string> opts;
        int rc;              // mlopt_parse
        const char *text;    // its message
        int leftover;        // the command's check afterwards
    };
    const row rows[] = {
        {{"iter(0)"}, 0, "", 0},
        {{"iterate(16000)"}, 0, "", 0},
        {{"iterate(16001)"}, 198, "iterate must be between 0 and 16000\n", 0},
        {{"iterate(-1)"}, 198, "iterate must be between 0 and 16000\n", 0},
        {{"iterate(2.5)"}, 0, "", 198},
        {{"tol(0)"}, 0, "", 0},
        {{"tolerance(.1)"}, 0, "", 0},
        {{"tolerance(.2)"}, 198, "tolerance must be between 0 and .1\n", 0},
        {{"tolerance(-1e-8)"}, 198, "tolerance must be between 0 and .1\n", 0},
        {{"tolerance(.)"}, 198, "tolerance must be between 0 and .1\n", 0},
        {{"ltol(.5)"}, 198, "ltolerance must be between 0 and .1\n", 0},
        {{"nrtol(1)"}, 198, "nrtolerance must be between 0 and .1\n", 0},
        {{"tolerance(1 2)"}, 0, "", 198},
        {{"nonrtolerance", "nrtolerance(.01)"}, 0, "", 198},
        {{"crittype(log pseudolikelihood)"}, 0, "", 0},
        {{"crittype(a b c d e f g h i j k l m n o p q)"}, 0, "", 198},
        {{"offset(z)"}, 0, "", 198},   // no offset option here
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.opts[0]);
        parsed p = parse(r.opts);
        EXPECT_EQ(p.rc, r.rc);
        EXPECT_EQ(p.text, r.text);
        if (p.rc == 0) EXPECT_EQ(p.leftover, r.leftover) << p.leftover_text;
    }
}

TEST_F(MlOpt, ValuesReachTheContext)
{
    parsed p = parse({"iter(12)", "tol(1e-6)", "ltol(1e-7)", "nrtol(.001)", "trace", "nolog",
                      "crittype(log  pseudolikelihood)", "offs(z)"},
                     3);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.leftover, 0) << p.leftover_text;
    EXPECT_EQ(p.ctx.maxiter, 12);
    EXPECT_EQ(p.ctx.tolerance, 1e-6);
    EXPECT_EQ(p.ctx.tolerance_set, 1);
    EXPECT_EQ(p.ctx.ltolerance, 1e-7);
    EXPECT_EQ(p.ctx.ltolerance_set, 1);
    EXPECT_EQ(p.ctx.nrtolerance, .001);
    EXPECT_EQ(p.ctx.trace, 1);
    EXPECT_EQ(p.ctx.log, 1);   // trace shows the log whatever nolog says
    EXPECT_EQ(p.ctx.offset_var, 1);
    EXPECT_STREQ(p.ctx.crittype, "log pseudolikelihood");
    EXPECT_EQ(p.ctx.crittype_set, 1);

    parsed q = parse({"nonrtolerance", "nolog"});
    EXPECT_EQ(q.ctx.nrtolerance, -1.0);
    EXPECT_EQ(q.ctx.log, 0);
    // A changed maxiter is every estimator's default.
    perm_settings.maxiter = 40;
    EXPECT_EQ(parse({}).ctx.maxiter, 40);
}

}  // namespace
