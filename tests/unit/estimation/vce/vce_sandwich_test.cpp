// The kernel estimators' variance options and robust sandwich on hand-built
// contexts: the small-sample factors, the per-observation and cluster
// routes (frequency weights as copies, string clusters), the options with
// their refusals, the score variables, and the cluster note.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

// The tests fill a vce_work record by hand or from parsed options, run the variance code on it and
// compare with values worked out independently. Parsing comes first, because the variance routines
// read the variables, weights and options from syntax_global. Results come back in the matrix
// passed in, in stored results and macros, or as captured text. With V set to the identity, the
// sandwich V*M*V leaves the meat M itself to be compared.
class Vce : public EstDataset {
protected:
    // Holds the text that interp.parse points into, so it must outlive the parse; the next call of
    // parse() replaces it.
    std::vector<char> line;
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested for here.
        EstDataset::SetUp();
        if (HasFatalFailure()) return;
        interp.by_last_group = 1;
    }
    // The position is looked up at each call because it changes when variables are dropped and
    // generated again. Positions count from 1.
    int var(const char *name) { return varname_find_exact(name); }
    // Parses the rest of a command line (varlist, if, in, weights, options)
    // into the global context.
    int parse(const std::string &text, std::string *msg = nullptr)
    {
        line.assign(text.begin(), text.end());
        line.push_back('\0');
        syntax_ctx *ctx = &syntax_global;
        syntax_ctx_ensure(ctx);
        // The reset comes before the permissions, which it could otherwise wipe out, and keeps
        // options of an earlier parse from carrying over.
        syntax_ctx_reset(ctx);
        ctx->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
        ctx->weight_setting = SYNTAX_ALLOWED;
        ctx->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, line.data());
        err_capture cap;
        const int rc = syntax_parse(&interp.parse, ctx);
        if (msg) *msg = cap.text();
        return rc;
    }
    // The robust variance of y on x with the constant, V = I, over rows
    // 1..n of the index variable idx (the per-observation route) or by
    // the cluster variable; the meat's factor is switched off.
    std::vector<double> meat(const std::string &weights, int cluster, int64_t n, double total)
    {
        EXPECT_EQ(parse("y x " + weights), 0);
        vce_work w;
        vce_work_init(&syntax_global, &w);
        w.score_var = var("sc");
        w.weight_var = weights.empty() ? 0 : var("f");
        // Per observation, idx lists the rows and index_count says how many. By cluster, the count
        // is 0 and the mark variable selects the rows instead.
        w.sample_var = static_cast<uint32_t>(var("idx"));
        w.index_count = cluster ? 0 : n;
        if (cluster) w.sample_var = static_cast<uint32_t>(var("mark"));
        w.cluster_var = cluster;
        // The number of observations after weighting: 4 rows with one weight of 3 count as 6.
        w.n = total;
        w.no_adjust = 1;
        const int64_t ms = ksettings.matsize;
        std::vector<double> V(static_cast<size_t>(ms * ms), 0.0), X(static_cast<size_t>(ms), 0.0);
        // The matrices have rows of matsize elements, so the 2 by 2 result lies at 0, 1, ms and ms
        // + 1. Index 0 is x and index 1 the constant.
        V[0] = V[ms + 1] = 1.0;
        EXPECT_EQ(vce_robust_post(&syntax_global, &w, V.data(), X.data()), 0);
        return {V[0], V[ms], V[ms + 1]};
    }
};

TEST_F(Vce, SmallSampleFactors)
{
    struct row {
        const char *what;
        int cluster;
        int32_t n_params;
        int64_t absorb;
        uint8_t regress_df, zero, none;
        // d counts the units that are summed, observations or clusters; n0 counts observations.
        double d, n0;
        double factor;
        uint64_t df_r;
    };
    // The regression factor multiplies 4/3 by (10 - 1)/(10 - 3). Clusters leave d - 1 degrees of
    // freedom whatever the number of parameters. Where a denominator would be zero or less, as
    // with 3 observations and 3 parameters or a single cluster, the factor is 0. Switching the
    // adjustment off changes the factor but not the degrees of freedom.
    const row rows[] = {
        {"observations, one parameter", 0, 1, 0, 0, 0, 0, 10, 10, 10.0 / 9, 9},
        {"clusters", 1, 3, 0, 0, 0, 0, 4, 10, 4.0 / 3, 3},
        {"clusters with the regression factor", 1, 3, 0, 1, 0, 0, 4, 10, 4.0 / 3 * (9.0 / 7), 3},
        {"no more observations than parameters", 0, 3, 0, 0, 0, 0, 3, 3, 0, 0},
        {"one cluster", 1, 3, 0, 1, 0, 0, 1, 10, 0, 0},
        {"absorbed groups", 0, 3, 5, 0, 0, 0, 20, 20, 20.0 / (20 - 3 - 5 + 1), 13},
        {"zero meat asked for", 0, 1, 0, 0, 1, 0, 10, 10, 0, 9},
        {"no adjustment", 0, 1, 0, 0, 0, 1, 10, 10, 1, 9},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        vce_work w;
        w.cluster_var = r.cluster;
        w.n_params = r.n_params;
        w.absorb_groups = r.absorb;
        w.regress_df = r.regress_df;
        w.zero_factor = r.zero;
        w.no_adjust = r.none;
        // No row expects 99, so a df that is never written shows up.
        uint64_t df = 99;
        EXPECT_DOUBLE_EQ(vce_factor(&w, r.d, r.n0, &df), r.factor);
        EXPECT_EQ(df, r.df_r);
    }
}

TEST_F(Vce, FrequencyWeightsCountAsCopiesAndStringClustersAsNumbers)
{
    // Observation 1 carries weight 3 (its score holds 3 times the score).
    run("set obs 4");
    run("generate double y = _n");
    run("generate double x = _n * _n / 4");
    run("generate double f = cond(_n == 1, 3, 1)");
    run("generate double sc = cond(_n == 1, 3, 1) * (_n - 2.5)");
    run("generate double idx = _n");
    // Observation 1 has s = -1.5, stored as -4.5. Its share of the constant's element must be 3 *
    // 2.25 = 6.75, as for three copies, and not the plain square 20.25.
    const std::vector<double> weighted = meat("[fw=f]", 0, 4, 6);
    // The same data with observation 1 three times and unweighted scores.
    run("drop _all");
    run("set obs 6");
    // Gives y = 1, 1, 1, 2, 3, 4; x and the scores then follow the same formulas as in the
    // weighted data.
    run("generate double y = cond(_n <= 3, 1, _n - 2)");
    run("generate double x = y * y / 4");
    run("generate double sc = y - 2.5");
    run("generate double idx = _n");
    const std::vector<double> copies = meat("", 0, 6, 6);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(weighted[i], copies[i], 1e-12 * std::fabs(copies[i])) << i;
    // Clusters by number and by text: the same meat, G counted alike.
    run("generate double g = ceil(_n / 2)");
    // The texts have different lengths but sort in the order of the numbers 1, 2, 3, and the two
    // results are compared for exact equality below.
    run("generate str3 gs = cond(g == 1, \"a\", cond(g == 2, \"bb\", \"c\"))");
    run("generate byte mark = 1");
    const std::vector<double> numeric = meat("", var("g"), 6, 6);
    EXPECT_STREQ(mac_value("S_E_cn"), "3");
    const std::vector<double> text = meat("", var("gs"), 6, 6);
    EXPECT_EQ(numeric, text);
    EXPECT_STREQ(mac_value("S_E_cvn"), "gs");
    // The lookup selects the result that result_found_text then copies, so the two calls stay
    // together.
    ASSERT_EQ(eret_lookup("vce"), RESULT_STRING);
    char buf[32];
    result_found_text(buf, sizeof buf);
    EXPECT_STREQ(buf, "cluster");
    // By hand: the cluster totals of s*(x, 1).
    double m00 = 0, m10 = 0, m11 = 0;
    // Scores are added within a cluster before squaring. Observations 1 and 2 both have s = -1.5
    // and x = .25, so u1 = -3 adds 9 to m11, where separate squares would add 4.5.
    for (int c = 0; c < 3; ++c) {
        double u0 = 0, u1 = 0;
        for (int i = 2 * c + 1; i <= 2 * c + 2; ++i) {
            const double yy = i <= 3 ? 1 : i - 2, xx = yy * yy / 4, ss = yy - 2.5;
            u0 += ss * xx;
            u1 += ss;
        }
        m00 += u0 * u0;
        m10 += u1 * u0;
        m11 += u1 * u1;
    }
    EXPECT_NEAR(numeric[0], m00, 1e-12);
    EXPECT_NEAR(numeric[1], m10, 1e-12);
    EXPECT_NEAR(numeric[2], m11, 1e-12);
}

// The plain route (a marked sample, no weights, no clusters): the squared
// scores are taken from the records the sample scan reads. The meat equals
// the sum of s^2 (x, 1)(x, 1)' over the marked observations only (a
// missing score outside the sample is not read), alike on 1 and 8
// processors with the scan split into parts; a missing score inside the
// sample ends in 459.
TEST_F(Vce, PlainRouteSquaresTheScoresOfTheMarkedSample)
{
    const parallel_thresholds saved = par_thresholds;
    run("set obs 3001");
    run("generate double y = mod(_n * 7, 13)");
    run("generate double x = mod(_n * 5, 11) / 3 - 1");
    run("generate byte mark = mod(_n, 4) != 0");
    run("generate double sc = cond(mark, mod(_n * 3, 17) / 4 - 2, .)");
    // Runs one fit and puts the processor count and thresholds back before returning. The checks
    // inside are EXPECT because ASSERT cannot be used in a function that returns a value.
    auto plain = [&](int procs, int *rc) {
        par_set_processors(procs);
        par_thresholds.MIN_SETFA = 2;
        par_thresholds.MIN_SUMM = 2;
        EXPECT_EQ(parse("y x"), 0);
        vce_work w;
        vce_work_init(&syntax_global, &w);
        w.score_var = var("sc");
        w.sample_var = static_cast<uint32_t>(var("mark"));
        // Of 3001 observations, 750 are multiples of 4 and unmarked, which leaves 2251.
        w.n = 2251;
        w.no_adjust = 1;
        const int64_t ms = ksettings.matsize;
        std::vector<double> V(static_cast<size_t>(ms * ms), 0.0), X(static_cast<size_t>(ms), 0.0);
        V[0] = V[ms + 1] = 1.0;
        err_capture cap;
        *rc = vce_robust_post(&syntax_global, &w, V.data(), X.data());
        par_set_processors(1);
        par_thresholds = saved;
        return std::vector<double>{V[0], V[ms], V[ms + 1]};
    };
    int rc1 = -1, rc8 = -1;
    const std::vector<double> one = plain(1, &rc1), eight = plain(8, &rc8);
    ASSERT_EQ(rc1, 0);
    ASSERT_EQ(rc8, 0);
    double m00 = 0, m10 = 0, m11 = 0;
    for (int i = 1; i <= 3001; ++i) {
        if (i % 4 == 0) continue;
        // The same formulas as the generated variables: for i = 1, xx = 5/3 - 1 and ss = 3/4 - 2 =
        // -1.25.
        const double xx = (i * 5 % 11) / 3.0 - 1, ss = (i * 3 % 17) / 4.0 - 2;
        m00 += ss * ss * xx * xx;
        m10 += ss * ss * xx;
        m11 += ss * ss;
    }
    const double want[3] = {m00, m10, m11};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(one[i], want[i], 1e-11 * std::fabs(want[i])) << i;
        EXPECT_NEAR(eight[i], want[i], 1e-11 * std::fabs(want[i])) << i;
    }
    // 2001 is not a multiple of 4, so this observation is in the sample.
    run("replace sc = . in 2001");
    int rc = 0;
    plain(1, &rc);
    EXPECT_EQ(rc, 459);
    plain(8, &rc);
    EXPECT_EQ(rc, 459);
}

TEST_F(Vce, OptionsAndTheirRefusals)
{
    run("set obs 3");
    run("generate double y = _n");
    run("generate double x = _n");
    run("generate double w = 2");
    run("generate double g = _n");
    struct row {
        const char *text;
        int rc;
        const char *msg;
        uint8_t robust, kind_after;
    };
    // Probability weights imply robust and are turned into analytic weights, which is why
    // kind_after is WEIGHT_AW. Refusing them with norobust leaves an exact message to compare.
    const row rows[] = {
        {"y x [pw=w]", 0, "", 1, WEIGHT_AW},
        {"y x [pw=w], robust", 0, "", 1, WEIGHT_AW},
        {"y x [pw=w], norobust", 403, "may not specify norobust with pweights\n", 0, WEIGHT_PW},
        {"y x [aw=w]", 0, "", 0, WEIGHT_AW},
        {"y x, r", 0, "", 1, 0},
        {"y x, cluster(g)", 0, "", 1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        ASSERT_EQ(parse(r.text), 0);
        vce_work w;
        err_capture cap;
        EXPECT_EQ(vce_opts_parse(&syntax_global, &w, 2, nullptr), r.rc);
        EXPECT_EQ(cap.text(), r.msg);
        // A refused row stops here; its robust and kind_after entries are not compared.
        if (r.rc) continue;
        EXPECT_EQ(w.robust, r.robust);
        EXPECT_EQ(syntax_global.weight_kind, r.kind_after);
    }
    // The score variable: a new double of missing values.
    ASSERT_EQ(parse("y x, sc(s1)"), 0);
    vce_work w;
    EXPECT_EQ(vce_opts_parse(&syntax_global, &w, 2, "score"), 0);
    ASSERT_EQ(w.score_var, var("s1"));
    EXPECT_EQ(w.has_score, 1);
    EXPECT_EQ(dsa_sys.mirror.typ[w.score_var - 1], ST_DOUBLE);
    // Missing values start at 0x1p1023, so "not below it" accepts any of them.
    EXPECT_FALSE(dsa_get_double(s, w.score_var, 2) < 0x1p1023);
    // The call above has already created s1, so asking for the same name again is refused with
    // 110.
    ASSERT_EQ(parse("y x, score(s1)"), 0);
    vce_work again;
    EXPECT_EQ(vce_opts_parse(&syntax_global, &again, 2, "score"), 110);
}

TEST_F(Vce, ScoreOptionOfSeveralEquations)
{
    run("set obs 2");
    struct row {
        int n;
        const char *text;
        int rc;
        const char *msg;
        const char *first;   // the first variable made
    };
    // A list must name exactly n variables. A stub must leave room for its largest number within 8
    // characters: sevenbb9 fits, sevenbb12 does not, sixsix12 does. The refused sevenbb* for 12
    // must leave nothing behind, since the next row expects sevenbb1 as a newly added variable.
    const row rows[] = {
        {2, "a1 a2", 0, "", "a1"},
        {2, "b1", 198, "invalid score()\n", nullptr},
        {2, "c1 c2 c3", 198, "invalid score()\n", nullptr},
        {9, "eightbyt*", 198, "invalid score()\n", nullptr},
        {12, "sevenbb*", 198, "invalid score()\n", nullptr},
        {9, "sevenbb*", 0, "", "sevenbb1"},
        {12, "sixsix*", 0, "", "sixsix1"},
        {2, "st* x", 198, "invalid score()\n", nullptr},
        {2, "*", 198, "nothing found where name expected\n", nullptr},
        {2, "1st*", 198, "'1st' found where name expected\n", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // New variables go to the end in one run, so the first is at before + 1 and the count
        // grows by n.
        const int before = static_cast<int>(dsa_sys.mirror.K);
        int first = -1;
        err_capture cap;
        EXPECT_EQ(score_vars_make(&first, false, r.n, r.text, 1), r.rc);
        EXPECT_EQ(cap.text(), r.msg);
        if (!r.first) continue;
        EXPECT_EQ(first, before + 1);
        EXPECT_EQ(var(r.first), before + 1);
        EXPECT_EQ(static_cast<int>(dsa_sys.mirror.K), before + r.n);
    }
    EXPECT_GT(var("sevenbb9"), 0);
    EXPECT_GT(var("sixsix12"), 0);
}

TEST_F(Vce, ClusterNoteEndsInColumn78)
{
    struct row {
        const char *clustvar, *count, *prefix;
        const char *text;
    };
    const row rows[] = {
        {"g", "3", "", "(Std. Err. adjusted for 3 clusters in g)"},
        {"a_rather_long_cluster_name", "1200", "", "(Std. Err. adjusted for 1200 clusters in a_rather_long_cluster_name)"},
        {"g", "", "", "(Std. Err. adjusted for clustering on g)"},
        {"g", "7", "bootstrap", "(Replications based on 7 clusters in g)"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // Without this, the third row, which sets no count, would still find the 1200 clusters of
        // the second.
        eret_clear(0);
        mac_store("S_E_cvn", "");
        mac_store("S_E_cn", "");
        ASSERT_EQ(eret_set_macro("clustvar", r.clustvar, RESULT_VISIBLE), 0);
        if (r.count[0]) {
            ASSERT_EQ(eret_set_scalar("N_clust", std::atof(r.count), RESULT_VISIBLE), 0);
        }
        if (r.prefix[0]) {
            ASSERT_EQ(eret_set_macro("prefix", r.prefix, RESULT_VISIBLE), 0);
        }
        err_capture cap;
        vce_note_print();
        const std::string out = cap.text();
        // The first text has 40 characters and so gets 38 blanks. The subtraction is unsigned, so
        // a text added here must not be longer than 78.
        const std::string want = std::string(78 - std::strlen(r.text), ' ') + r.text + "\n";
        EXPECT_EQ(out, want);
    }
    // With no cluster variable stored, and the macros still empty from the last row, nothing is
    // printed, not even a newline.
    eret_clear(0);
    err_capture cap;
    vce_note_print();
    EXPECT_EQ(cap.text(), "");
}

}  // namespace
