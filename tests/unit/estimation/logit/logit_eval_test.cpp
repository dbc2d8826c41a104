// The binary-outcome evaluators and scores: the determined cut-offs and the
// classification cells, f, g and H against statsmodels with and without
// weights, the derivative requests, the parallel evaluators at several
// thread counts and their reproducibility, the serial choice for small
// samples, Break, and the scores with their far tails.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/logit/logit_eval.h"
#include "kernel/estimation/logit/logit_scores.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/settings/set_vx_cmd.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/estimation/logit/logit_eval_ref.inc"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

struct eval_out {
    double f = 0;
    std::vector<double> g, H;
};

class LogitEval : public ParallelDataset {
protected:
    std::vector<char> line;
    mlk_context c{};
    std::vector<int64_t> list;

    void run(const std::string &l) { ASSERT_EQ(test_run_line(l), 0) << l; }

    // Parses the varlist (with a weight), marks the sample as the command
    // does (outcome codes and weights) and sets up the context for k_x
    // regressors and a constant; list gets the sample's observations.
    void mark(const std::string &varlist, int32_t model, bool weighted)
    {
        line.assign(varlist.begin(), varlist.end());
        line.push_back('\0');
        syntax_ctx *sc = &syntax_global;
        syntax_ctx_ensure(sc);
        syntax_ctx_reset(sc);
        sc->options_setting = SYNTAX_ALLOWED;
        sc->weight_setting = SYNTAX_ALLOWED;
        sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_PW | WEIGHT_IW;
        parse_ctx_point(&interp.parse, line.data());
        ASSERT_EQ(syntax_parse(&interp.parse, sc), 0);
        ASSERT_EQ(esample_ensure(), 0);
        touse.touse_nocheck = 1;
        ASSERT_EQ(touse_mark(sc, 1, 3, 0, 0, 0), 0);
        touse.touse_nocheck = 0;
        c = mlk_context{};
        c.model = model;
        c.k_x = sc->var_count - 1;
        c.has_cons = 1;
        c.k = c.k_x + 1;
        c.weighted = weighted ? 1 : 0;
        list.clear();
        for (int64_t obs = sc->first; obs <= sc->last; ++obs)
            if (expr_cell_number(touse.touse_outcome_var, obs) != 0) list.push_back(obs);
    }

    eval_out blank() const
    {
        const int64_t ms = ksettings.matsize;
        eval_out o;
        o.g.assign(static_cast<size_t>(ms), 0.0);
        o.H.assign(static_cast<size_t>(ms * ms), 0.0);
        return o;
    }

    // The serial evaluator of the context's model.
    int serial(const double *b, eval_out *o, int deriv = 1)
    {
        return c.model == MODEL_PROBIT ? probit_lnf(&c, b, &o->f, o->g.data(), o->H.data(), deriv)
                                       : logit_lnf(&c, b, &o->f, o->g.data(), o->H.data(), deriv);
    }
    // The parallel one on the threads the partitioner chooses for the list
    // at processors p (its own thread count forced when threads > 0).
    int parallel(const double *b, eval_out *o, int deriv = 1)
    {
        auto ev = c.model == MODEL_PROBIT ? probit_lnf_par : logit_lnf_par;
        return ev(&c, b, &o->f, o->g.data(), o->H.data(), deriv, static_cast<int64_t>(list.size()), list.data());
    }

    // Sets processors p and asks the partitioner as the fit does; true when
    // it chooses the parallel evaluators (par.threads then holds the count).
    bool plan(int32_t p)
    {
        par_set_processors(p);
        int64_t chunk = 0;
        bool par_ok = false;
        if (p > 1) par_partition(static_cast<int64_t>(list.size()), par_thresholds.MIN_PROBIT, &chunk, &par_ok);
        if (!par_ok) par.threads = par_processors();
        return par_ok;
    }

    // The fixture of the reference values: x1, x2, y, w.
    void load_ref()
    {
        const double x1[] = LOGIT_REF_X1, x2[] = LOGIT_REF_X2, y[] = LOGIT_REF_Y, w[] = LOGIT_REF_W;
        const int n = static_cast<int>(sizeof y / sizeof y[0]);
        run("set obs " + std::to_string(n));
        const char *names[] = {"x1", "x2", "y", "w"};
        const double *cols[] = {x1, x2, y, w};
        for (int v = 0; v < 4; ++v) {
            run(std::string("generate double ") + names[v] + " = 0");
            for (int i = 0; i < n; ++i) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "replace %s = %.17g in %d", names[v], cols[v][i], i + 1);
                run(buf);
            }
        }
    }

    // A larger sample for the thread counts.
    void load_large(int n)
    {
        run("set obs " + std::to_string(n));
        run("generate double x1 = sin(_n) + _n / 150");
        run("generate double x2 = mod(_n * 7, 13) / 13");
        run("generate double y = sin(3 * _n) + x1 - x2 > 0.2");
        run("generate double w = 1 + mod(_n, 4)");
    }
};

double rel(double a, double b) { return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-300}); }

// Max relative difference of f, g and H (k x k at stride matsize).
double max_rel(const eval_out &a, const eval_out &b, int k)
{
    const int64_t ms = ksettings.matsize;
    double m = rel(a.f, b.f);
    for (int i = 0; i < k; ++i) {
        m = std::max(m, rel(a.g[i], b.g[i]));
        for (int j = 0; j < k; ++j) m = std::max(m, rel(a.H[i * ms + j], b.H[i * ms + j]));
    }
    return m;
}

bool same_bits(const eval_out &a, const eval_out &b, int k)
{
    const int64_t ms = ksettings.matsize;
    if (a.f != b.f) return false;
    for (int i = 0; i < k; ++i) {
        if (a.g[i] != b.g[i]) return false;
        for (int j = 0; j < k; ++j)
            if (a.H[i * ms + j] != b.H[i * ms + j]) return false;
    }
    return true;
}

// One observation pair (two identical observations) at a given predictor:
// whether it enters the likelihood, where it is counted, and at which
// predictor it enters.
TEST_F(LogitEval, CutoffsAndClassificationCells)
{
    struct row {
        int32_t model;
        int y;
        double xb;
        int determined;    // -1 enters, else the determined cell (0 failure, 1 success)
        int class_cell;    // 2 y + (xb >= 0)
        double enters_at;  // the predictor it enters with
    } cases[] = {
        {MODEL_PROBIT, 1, 7, 1, 3, 0},     // beyond 6 on its side: determined
        {MODEL_PROBIT, 1, -7, -1, 2, -6},  // beyond 6 on the wrong side: enters at -6
        {MODEL_PROBIT, 0, 6, -1, 1, 6},    // at the cut-off itself: enters
        {MODEL_PROBIT, 0, -6.5, 0, 0, 0},
        {MODEL_LOGIT, 1, 18, -1, 3, 18},   // exactly 18 enters with 18
        {MODEL_LOGIT, 1, 18.5, 1, 3, 0},   // beyond: determined
        {MODEL_LOGIT, 0, 20, -1, 1, 18},   // wrong side: enters at 18
        {MODEL_LOGIT, 0, -18.5, 0, 0, 0},
        {MODEL_LOGIT, 0, 0, -1, 1, 0},     // xb = 0 is "Pr >= .5"
        {MODEL_PROBIT, 1, 0, -1, 3, 0},
    };
    const int64_t ms = ksettings.matsize;
    run("set obs 2");
    run("generate double y = 0");
    for (const row &r : cases) {
        SCOPED_TRACE(std::to_string(r.model) + " y=" + std::to_string(r.y) + " xb=" + std::to_string(r.xb));
        run("replace y = " + std::to_string(r.y));
        mark("y", r.model, false);
        for (bool par_path : {false, true}) {
            eval_out o = blank(), want = blank();
            const double b[] = {r.xb}, at[] = {r.enters_at};
            if (par_path) {
                par_set_processors(4);
                par.threads = 2;  // one observation per thread
                ASSERT_EQ(parallel(b, &o), 0);
            } else {
                ASSERT_EQ(serial(b, &o), 0);
            }
            for (int cell = 0; cell < 4; ++cell)
                EXPECT_EQ(c.est_counts[cell], cell == r.class_cell ? 2 : 0) << cell;
            EXPECT_EQ(c.est_counts[4], r.determined == 0 ? 2 : 0);
            EXPECT_EQ(c.est_counts[5], r.determined == 1 ? 2 : 0);
            if (r.determined >= 0) {
                EXPECT_EQ(o.f, 0);
                EXPECT_EQ(o.g[0], 0);
                EXPECT_EQ(o.H[0], 0);
                continue;
            }
            ASSERT_EQ(serial(at, &want), 0);
            EXPECT_GT(o.f, 0);
            EXPECT_EQ(o.f, want.f);
            EXPECT_EQ(o.g[0], want.g[0]);
            EXPECT_EQ(o.H[0 * ms + 0], want.H[0]);
            const double z = r.enters_at;
            const double lnl = r.model == MODEL_PROBIT ? std::log(normal_cdf(r.y ? z : -z))
                                                       : std::log(r.y ? 1 / (1 + std::exp(-z)) : 1 / (1 + std::exp(z)));
            // 1 - p is formed by subtraction, which leaves a failure at 18
            // about 1e-8 of its probability.
            EXPECT_NEAR(o.f, -2 * lnl, 1e-10 * std::fabs(lnl) + 1e-300);
        }
        par_set_processors(1);
    }
}

TEST_F(LogitEval, ValuesGradientAndHessianAgainstStatsmodels)
{
    struct ref_case {
        int probit, weighted;
        double f;
        double g[3];
        double H[9];
    } cases[] = {LOGIT_REF_CASES};
    const double b[] = LOGIT_REF_B, w[] = LOGIT_REF_W, y[] = LOGIT_REF_Y;
    load_ref();
    const int64_t ms = ksettings.matsize;
    for (const ref_case &r : cases) {
        SCOPED_TRACE(std::string(r.probit ? "probit" : "logit") + (r.weighted ? " weighted" : ""));
        mark(r.weighted ? "y x1 x2 [iweight = w]" : "y x1 x2", r.probit ? MODEL_PROBIT : MODEL_LOGIT, r.weighted);
        for (int cell = 0; cell < 4; ++cell) c.est_values[cell] = 100.0 + cell;
        for (int deriv : {1, 2}) {
            eval_out o = blank();
            std::fill(o.H.begin(), o.H.end(), 7.0);
            ASSERT_EQ(serial(b, &o, deriv), 0);
            EXPECT_NEAR(o.f, r.f, 1e-13 * r.f);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(o.g[i], r.g[i], 1e-12 * std::fabs(r.g[i]) + 1e-14) << i;
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(o.H[i * ms + j], r.H[i * 3 + j], 1e-12 * std::fabs(r.H[i * 3 + j])) << i << j;
            }
        }
        // The plain counters count observations, the weighted ones weights.
        double w0 = 0, w1 = 0, wc = 0;
        int64_t n = 0;
        for (size_t i = 0; i < sizeof w / sizeof w[0]; ++i) (y[i] ? w1 : w0) += w[i];
        for (int cell = 0; cell < 4; ++cell) {
            n += c.est_counts[cell];
            wc += c.est_values[MLK_WCLASS + cell];
        }
        EXPECT_EQ(n, 16);
        EXPECT_EQ(c.est_counts[4] + c.est_counts[5], 0);
        if (r.weighted) {
            EXPECT_EQ(wc, w0 + w1);
            EXPECT_EQ(c.est_values[MLK_WCLASS + 2] + c.est_values[MLK_WCLASS + 3], w1);
        }
        // The outcome's mean, sd, successes and failures, which the rules
        // check leaves in the first cells, are not counters.
        for (int cell = 0; cell < 4; ++cell) EXPECT_EQ(c.est_values[cell], 100.0 + cell) << cell;
        // The parallel evaluator on two threads gives the same sums.
        par_set_processors(2);
        par.threads = 2;
        eval_out p = blank();
        ASSERT_EQ(parallel(b, &p), 0);
        eval_out s = blank();
        ASSERT_EQ(serial(b, &s), 0);
        EXPECT_LT(max_rel(p, s, 3), 1e-13);
        par_set_processors(1);
    }
}

TEST_F(LogitEval, ValueOnlyLeavesGradientAndHessianAlone)
{
    const double b[] = LOGIT_REF_B;
    load_ref();
    for (int32_t model : {MODEL_LOGIT, MODEL_PROBIT}) {
        mark("y x1 x2", model, false);
        eval_out full = blank();
        ASSERT_EQ(serial(b, &full), 0);
        for (bool par_path : {false, true}) {
            eval_out o = blank();
            std::fill(o.g.begin(), o.g.end(), 7.0);
            std::fill(o.H.begin(), o.H.end(), 7.0);
            par_set_processors(par_path ? 2 : 1);
            par.threads = par_path ? 2 : 1;
            ASSERT_EQ(par_path ? parallel(b, &o, 0) : serial(b, &o, 0), 0);
            EXPECT_NEAR(o.f, full.f, 1e-14 * full.f);
            for (double v : o.g) ASSERT_EQ(v, 7.0);
            for (double v : o.H) ASSERT_EQ(v, 7.0);
        }
        par_set_processors(1);
    }
}

// Thread counts 1, 2, 4 and 8 agree to 1e-12; two runs at one count agree
// to the bit. With too few observations for the threshold the fit stays
// serial; lowered by set vx, the same sample runs in parallel.
TEST_F(LogitEval, ThreadCountsAndReproducibility)
{
    load_large(3000);
    const double b[] = {1.2, -1.1, 0.15};
    for (bool weighted : {false, true})
        for (int32_t model : {MODEL_LOGIT, MODEL_PROBIT}) {
            SCOPED_TRACE(std::to_string(model) + (weighted ? " weighted" : ""));
            mark(weighted ? "y x1 x2 [iweight = w]" : "y x1 x2", model, weighted);
            eval_out base = blank();
            ASSERT_FALSE(plan(1));
            ASSERT_EQ(serial(b, &base), 0);
            const mlk_context counted = c;
            EXPECT_GT(counted.est_counts[5], 0);  // determined successes far out on x1
            for (int32_t p : {2, 4, 8}) {
                const bool par_ok = plan(p);
#if KORVA_PARALLEL
                ASSERT_TRUE(par_ok) << p;
#endif
                if (!par_ok) continue;
                EXPECT_EQ(par.threads, p);
                eval_out one = blank(), two = blank();
                ASSERT_EQ(parallel(b, &one), 0);
                ASSERT_EQ(parallel(b, &two), 0);
                EXPECT_EQ(par.threads, p);  // the chosen count stays in force
                EXPECT_LT(max_rel(one, base, 3), 1e-12) << p;
                EXPECT_TRUE(same_bits(one, two, 3)) << p;
                for (int cell = 0; cell < 6; ++cell) {
                    EXPECT_EQ(c.est_counts[cell], counted.est_counts[cell]) << cell;
                    EXPECT_EQ(c.est_values[MLK_WCLASS + cell], counted.est_values[MLK_WCLASS + cell]) << cell;
                }
            }
            par_set_processors(1);
        }
}

// The evaluators read each cell from the record by the storage type found
// for its variable: byte, int, long and float regressors, outcome, offset
// and weight give bit for bit what their values stored as doubles give,
// serially and on several threads, with the same classification counts.
TEST_F(LogitEval, StorageTypesReadAsTheirDoubles)
{
    load_large(3000);
    run("generate byte yb = y");
    run("generate float xf = x1");
    run("generate double xfd = xf");
    run("generate int xi = mod(_n * 7, 13) - 6");
    run("generate double xid = xi");
    run("generate long xl = mod(_n * 11, 17) - 8");
    run("generate double xld = xl");
    run("generate float of = mod(_n, 5) / 4");
    run("generate double od = of");
    run("generate int wi = w");
    const double b[] = {0.9, -0.2, 0.15, 0.3};
    for (int32_t model : {MODEL_LOGIT, MODEL_PROBIT})
        for (bool weighted : {false, true}) {
            SCOPED_TRACE(std::to_string(model) + (weighted ? " weighted" : ""));
            eval_out typed[2], dbl[2];
            mlk_context counted[2];
            for (int form = 0; form < 2; ++form) {
                const std::string vars = form ? "y xfd xid xld" : "yb xf xi xl";
                const std::string wt = weighted ? (form ? " [iweight = w]" : " [iweight = wi]") : "";
                mark(vars + wt, model, weighted);
                c.offset_var = varname_find_exact(form ? "od" : "of");
                eval_out *o = form ? dbl : typed;
                o[0] = blank();
                o[1] = blank();
                ASSERT_FALSE(plan(1));
                ASSERT_EQ(serial(b, &o[0]), 0);
                counted[form] = c;
                const bool par_ok = plan(4);
#if KORVA_PARALLEL
                ASSERT_TRUE(par_ok);
#endif
                if (par_ok) ASSERT_EQ(parallel(b, &o[1]), 0);
                else o[1] = o[0];
                par_set_processors(1);
            }
            EXPECT_TRUE(same_bits(typed[0], dbl[0], 4));
            EXPECT_TRUE(same_bits(typed[1], dbl[1], 4));
            EXPECT_LT(max_rel(typed[1], typed[0], 4), 1e-12);
            for (int cell = 0; cell < 6; ++cell) {
                EXPECT_EQ(counted[0].est_counts[cell], counted[1].est_counts[cell]) << cell;
                EXPECT_EQ(counted[0].est_values[MLK_WCLASS + cell], counted[1].est_values[MLK_WCLASS + cell]) << cell;
            }
        }
}

TEST_F(LogitEval, SmallSamplesStaySerial)
{
    load_large(150);
    const double b[] = {0.8, -1.1, 0.15};
    mark("y x1 x2", MODEL_PROBIT, false);
    eval_out base = blank();
    ASSERT_EQ(serial(b, &base), 0);
    EXPECT_FALSE(plan(4));  // 150 observations: chunks of 38 are below MIN_PROBIT
    // The threshold lowered as set vx does it.
    static char args[] = "MIN_PROBIT 10";
    parse_ctx_point(&interp.parse, args);
    interp.parse.pushed_back = 0;
    ASSERT_EQ(set_par_threshold(), 0);
    ASSERT_EQ(par_thresholds.MIN_PROBIT, 10);
    const bool par_ok = plan(4);
#if KORVA_PARALLEL
    ASSERT_TRUE(par_ok);
#endif
    if (par_ok) {
        eval_out o = blank();
        ASSERT_EQ(parallel(b, &o), 0);
        EXPECT_LT(max_rel(o, base, 3), 1e-12);
    }
    par_set_processors(1);
}

TEST_F(LogitEval, BreakStopsTheLoops)
{
    load_large(400);
    const double b[] = {0.8, -1.1, 0.15};
    mark("y x1 x2", MODEL_LOGIT, false);
    run("generate double sc = -99");
    const int sv = varname_find_exact("sc");
    interp.break_flag = 1;
    eval_out o = blank();
    EXPECT_EQ(serial(b, &o), 1);
    EXPECT_EQ(logit_scores(sv, &c, b), 1);
    par_set_processors(2);
    par.threads = 2;
    EXPECT_EQ(parallel(b, &o), 1);
    EXPECT_EQ(logit_scores_par(sv, &c, b, static_cast<int64_t>(list.size()), list.data()), 1);
    interp.break_flag = 0;
    EXPECT_EQ(expr_cell_number(sv, 1), -99);
    // A thread count beyond the processors setting is refused.
    par.threads = 3;
    EXPECT_EQ(parallel(b, &o), 909);
    EXPECT_EQ(logit_scores_par(sv, &c, b, static_cast<int64_t>(list.size()), list.data()), 909);
    par_set_processors(1);
}

TEST_F(LogitEval, ScoreTails)
{
    auto old_failure = [](double z) {
        return -std::exp(-z * z / 2) / 2.5066282746310007 / (1 - normal_cdf(z));
    };
    struct row {
        int probit, y;
        double xb, want, tol;
    } cases[] = {
        {1, 0, 10, PROBIT_REF_FAILURE_10, 1e-14},  // the old form lost every digit here
        {1, 0, 5, PROBIT_REF_FAILURE_5, 1e-14},
        {1, 1, -40, 40, 0},                        // beyond 35 on the wrong side: the asymptote
        {1, 0, 40, -40, 0},
        {1, 1, 40, 0, 0},                          // far on its own side: no hazard
        {1, 0, -40, 0, 0},
        {0, 0, 800, -1, 0},                        // logit: p exactly 1
        {0, 1, 800, 0, 0},
        {0, 1, -800, 1, 0},
        {0, 0, -800, 0, 0},
    };
    for (const row &r : cases) {
        const double got = r.probit ? probit_score(r.y, r.xb) : logit_score(r.y, r.xb);
        EXPECT_NEAR(got, r.want, r.tol * std::fabs(r.want)) << r.probit << " " << r.y << " " << r.xb;
    }
    // A failure at 5 scores as it did with the complement of the lower tail.
    EXPECT_NEAR(probit_score(0, 5), old_failure(5), 1e-8 * 5.2);
    EXPECT_NE(old_failure(10), PROBIT_REF_FAILURE_10);
}

// The score variables: every sample observation (determined ones too, at
// the unlimited predictor), times the weight; the rest keep their values.
TEST_F(LogitEval, ScoreVariables)
{
    const double b[] = LOGIT_REF_B, w[] = LOGIT_REF_W;
    const double want_l[] = LOGIT_REF_SCORES_LOGIT, want_p[] = LOGIT_REF_SCORES_PROBIT;
    load_ref();
    run("set obs 18");
    run("replace y = 1 in 17");
    run("replace x1 = 40 in 17");  // xb = 30.25: determined
    run("replace x2 = 0 in 17/18");
    run("replace w = 1 in 17");
    run("generate double sc = -99");
    run("generate float scf = -99");
    const int sv = varname_find_exact("sc"), sf = varname_find_exact("scf");
    for (int32_t model : {MODEL_LOGIT, MODEL_PROBIT})
        for (bool weighted : {false, true})
            for (bool par_path : {false, true}) {
                SCOPED_TRACE(std::to_string(model) + (weighted ? " weighted" : "") + (par_path ? " par" : ""));
                mark(weighted ? "y x1 x2 [iweight = w]" : "y x1 x2", model, weighted);
                ASSERT_EQ(list.size(), 17u);  // observation 18 has no outcome
                if (par_path) {
                    par_set_processors(4);
                    par.threads = 3;
                    ASSERT_EQ(logit_scores_par(sv, &c, b, 17, list.data()), 0);
                    ASSERT_EQ(logit_scores_par(sf, &c, b, 17, list.data()), 0);
                    par_set_processors(1);
                } else {
                    ASSERT_EQ(logit_scores(sv, &c, b), 0);
                    ASSERT_EQ(logit_scores(sf, &c, b), 0);
                }
                const double *want = model == MODEL_PROBIT ? want_p : want_l;
                for (int i = 0; i < 16; ++i) {
                    const double sw = want[i] * (weighted ? w[i] : 1);
                    EXPECT_NEAR(expr_cell_number(sv, i + 1), sw, 1e-14 * std::fabs(sw)) << i;
                    EXPECT_EQ(expr_cell_number(sf, i + 1), static_cast<double>(static_cast<float>(expr_cell_number(sv, i + 1))));
                }
                const double xb17 = 40 * b[0] + b[2];
                const double d = model == MODEL_PROBIT ? probit_score(1, xb17) : logit_score(1, xb17);
                EXPECT_EQ(expr_cell_number(sv, 17), d);
                EXPECT_GT(d, 0);
                EXPECT_EQ(expr_cell_number(sv, 18), -99);
            }
}

}  // namespace
