// The single-equation engine on hand-built results: the probabilities of
// the yes/no-outcome fits and the relative hazard at the edges of their
// formulas, the perfect-prediction rules with `rules` and `asif` and the
// note for a rule whose covariate is gone, the ancillary parameters of a
// fit context left out of the index, the labels, the count of missing
// values, and the refusals without coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

constexpr double MISS = 0x1p1023;

class PredictEngine : public EstDataset {
protected:
    void TearDown() override
    {
        if (void *p = nobj_find_payload("rules", 5)) nobj_free(p);
        ms_drop("rules_stripe", 49, 0);
        if (void *p = nobj_find_payload("probit", 5)) nobj_free(p);
        est.est_state = 0;
        EstDataset::TearDown();
    }
    // Fills variable `name` with the values, one observation each.
    void column(const char *name, const std::vector<double> &v)
    {
        run("generate double " + std::string(name) + " = .");
        const int k = varname_find_exact(name);
        for (size_t i = 0; i < v.size(); ++i) dsa_put_double(dsa_sys.cur, k, i + 1, v[i]);
    }
    std::vector<double> values(const char *name)
    {
        std::vector<double> out;
        const int k = varname_find_exact(name);
        EXPECT_GT(k, 0) << name;
        if (k <= 0) return out;
        for (uint64_t i = 1; i <= dsa_sys.mirror.N; ++i) out.push_back(expr_cell_number(k, static_cast<int64_t>(i)));
        return out;
    }
    std::string label(const char *name)
    {
        char buf[VARLAB_BUF_SIZE];
        return var_label_get(varname_find_exact(name), buf);
    }
    // Posts b (and V) with the column names and sets the estimation kind.
    void post(const std::string &b, const std::string &names, int kind, const std::string &V = "")
    {
        run("matrix b = " + b);
        run("matrix colnames b = " + names);
        if (!V.empty()) {
            run("matrix V = " + V);
            run("matrix colnames V = " + names);
            run("matrix rownames V = " + names);
        }
        run(V.empty() ? "ereturn post b" : "ereturn post b V");
        est.est_state = kind;
        // _logit (4) and _probit (3) also keep their fit context as
        // "probit", with k the number of coefficients and no ancillary ones.
        if (kind == 3 || kind == 4) {
            mlk_context fit{};
            fit.k = static_cast<int32_t>(std::count(names.begin(), names.end(), ' ') + 1);
            fit.model = kind;
            fit.has_cons = names.find("_cons") != std::string::npos;
            fit.k_x = fit.k - fit.has_cons;
            if (void *old = nobj_find_payload("probit", 5)) nobj_free(old);
            ASSERT_NE(nobj_alloc_copy("probit", 5, fit.k, &fit, sizeof fit), nullptr);
        }
    }
    std::string predict(const std::string &line, int expect_rc = 0)
    {
        std::string out;
        EXPECT_EQ(test_run_line(line, &out), expect_rc) << line << "\n" << out;
        return out;
    }
    void add_rule(double value, uint8_t kind, uint8_t outcome, const char *name)
    {
        if (!nobj_find_payload("rules", 5)) {
            ASSERT_NE(nobj_alloc("rules", 5, 0, sizeof(rule_record) * 8), nullptr);
            ASSERT_NE(ms_create("rules_stripe", 49, 8), nullptr);
        }
        rule_record r{value, 1, kind, outcome};
        ASSERT_EQ(est_rule_append(r, name), 0);
    }
};

const std::vector<double> INDEX = {18, 17.5, 0, -709, -709.5, -800, 3, 20, 709, 709.5, -1.25};

TEST_F(PredictEngine, ProbabilitiesAndHazardsAtTheEdges)
{
    run("set obs 11");
    column("x", INDEX);
    struct kase {
        int kind;
        const char *label;
        double (*f)(double);
    };
    const kase kases[] = {
        {4, "Probability of positive outcome",
         [](double z) { return z >= 18 ? 1.0 : z < -709 ? 0.0 : std::exp(z) / (1 + std::exp(z)); }},
        {3, "Probability of positive outcome", [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }},
        {5, "Relative hazard", [](double z) { return z > 709 ? MISS : z < -709 ? 0.0 : std::exp(z); }},
    };
    for (const kase &k : kases) {
        post("(1)", "x", k.kind);
        predict("_predict double p");
        const std::vector<double> got = values("p");
        ASSERT_EQ(got.size(), INDEX.size());
        for (size_t i = 0; i < INDEX.size(); ++i) {
            const double want = k.f(INDEX[i]);
            if (want >= MISS) EXPECT_GE(got[i], MISS) << k.kind << " at " << INDEX[i];
            else EXPECT_NEAR(got[i], want, 1e-15 * std::fabs(want) + 1e-300) << k.kind << " at " << INDEX[i];
        }
        EXPECT_EQ(label("p"), k.label) << k.kind;
        run("drop p");
    }
    // The exact edges: 1 from an index of 18 on, 0 below -709, exp(20).
    post("(1)", "x", 4);
    predict("_predict double p");
    std::vector<double> p = values("p");
    EXPECT_EQ(p[0], 1.0);
    EXPECT_LT(p[1], 1.0);
    EXPECT_EQ(p[4], 0.0);
    EXPECT_GT(p[3], 0.0);
    run("drop p");
    post("(1)", "x", 5);
    const std::string note = predict("_predict double p");
    p = values("p");
    EXPECT_EQ(p[7], std::exp(20.0));
    EXPECT_GE(p[9], MISS);
    EXPECT_EQ(note, "(1 missing value generated)\n");
}

TEST_F(PredictEngine, RulesPredictCoveredObservations)
{
    run("set obs 6");
    column("x", {1, 2, 3, 4, 5, 6});
    column("za", {0, 1, 0, 0, 0, 0});      // kind 1: anything but 0 predicts outcome 1
    column("zb", {2, 2, 3, 1, 2, 2});      // kind 2: above 2 positive, below negative
    column("zc", {5, 5, 5, 5, 7, 4});      // kind 3: below 5 positive
    post("(0.5, 0.25)", "x _cons", 4, "(0.25, 0 \\ 0, 0.5)");
    add_rule(0, RULE_NE, 1, "za");
    add_rule(2, RULE_GT, 0, "zb");
    add_rule(0, RULE_COLLINEAR, 0, "x");   // carries no prediction
    add_rule(5, RULE_LT, 0, "zc");
    add_rule(1, RULE_NE, 0, "gone");       // its covariate no longer exists
    const double e = std::exp(0.5 * 1 + 0.25);
    // Without `rules` the covered observations are missing.
    std::string out = predict("_predict double p");
    EXPECT_EQ(out, "(note: assuming gone ==         1)\n(5 missing values generated)\n");
    std::vector<double> p = values("p");
    EXPECT_NEAR(p[0], e / (1 + e), 1e-15);
    for (int i = 1; i < 6; ++i) EXPECT_GE(p[i], MISS) << i;
    // With `rules` each takes its rule's outcome.
    out = predict("_predict double q, rules");
    EXPECT_EQ(out, "(note: assuming gone ==         1)\n");
    EXPECT_EQ(values("q"), (std::vector<double>{e / (1 + e), 1, 1, 0, 0, 1}));
    // The index itself is +-1e37 under `rules`.
    predict("_predict double i, xb rules");
    EXPECT_EQ(values("i")[2], 1e37);
    EXPECT_EQ(values("i")[3], -1e37);
    // asif: every observation from the coefficients, no note.
    out = predict("_predict double a, asif");
    EXPECT_EQ(out, "");
    const std::vector<double> a = values("a");
    for (int i = 0; i < 6; ++i) {
        const double ei = std::exp(0.5 * (i + 1) + 0.25);
        EXPECT_NEAR(a[i], ei / (1 + ei), 1e-15) << i;
    }
    // stdp reads no `rules`, which is then an option not allowed.
    predict("_predict double s, stdp rules", 198);
    EXPECT_EQ(varname_find_exact("s"), 0);
    predict("_predict double s, stdp");
    EXPECT_NEAR(values("s")[0], std::sqrt(0.25 + 0.5), 1e-15);
}

TEST_F(PredictEngine, AncillaryParametersStayOutOfTheIndex)
{
    run("set obs 3");
    column("x", {1, 2, 3});
    // A censored-normal fit: the index is x and _cons, sigma is ancillary.
    post("(2, 1, 7)", "x _cons sigma", 8);
    mlk_context fit{};
    fit.k = 3;
    fit.k_aux = 1;
    ASSERT_NE(nobj_alloc_copy("probit", 5, 3, &fit, sizeof fit), nullptr);
    predict("_predict double p");
    EXPECT_EQ(values("p"), (std::vector<double>{3, 5, 7}));
    EXPECT_EQ(label("p"), "Linear prediction");
    // Its class knows no residuals.
    predict("_predict double r, residuals", 198);
}

TEST_F(PredictEngine, CountsAndRefusals)
{
    run("set obs 5");
    column("x", {1, 2, 3, 4, 5});
    post("(1, 1)", "x _cons", 18);
    // Observations outside the range are missing and counted.
    EXPECT_EQ(predict("_predict double p in 2/3"), "(3 missing values generated)\n");
    EXPECT_EQ(values("p")[1], 3.0);
    EXPECT_GE(values("p")[3], MISS);
    // Without coefficients: 321, and nothing is created.
    eret_clear(0);
    est.est_state = 1;
    EXPECT_EQ(predict("_predict double q", 321), "requested action not valid after most recent estimation command\n");
    EXPECT_EQ(varname_find_exact("q"), 0);
    // A variance that is needed and absent: 321 too.
    post("(1, 1)", "x _cons", 18);
    predict("_predict double s, stdp", 321);
    // No results of a kind the command serves: 301.
    est.est_state = 7;
    EXPECT_EQ(predict("_predict double t", 301), "last estimates not found\n");
}

TEST_F(PredictEngine, RegressorsOfEveryStorageType)
{
    run("set obs 4");
    run("generate double xd = _n / 4");
    run("generate float xf = _n / 4");
    run("generate byte xb = _n");
    run("replace xf = . in 2");
    run("replace xb = .a in 3");
    post("(2, 1, 0.5, 3)", "xd xf xb _cons", 18);
    EXPECT_EQ(predict("_predict double p"), "(2 missing values generated)\n");
    const std::vector<double> p = values("p");
    EXPECT_EQ(p[0], 0.5 + 0.25 + 0.5 + 3);
    EXPECT_GE(p[1], MISS);
    EXPECT_GE(p[2], MISS);
    EXPECT_EQ(p[3], 2 + 1 + 2 + 3.0);
    // A float new variable holds the rounded value.
    predict("_predict p2");
    EXPECT_EQ(values("p2")[0], static_cast<double>(static_cast<float>(4.25)));
}

TEST_F(PredictEngine, LaggedRegressorIsReadWithinThePanel)
{
    run("set obs 6");
    column("id", {1, 1, 1, 2, 2, 2});
    column("t", {1, 2, 3, 1, 2, 3});
    column("x", {1, 2, 3, 4, 5, 6});
    run("sort id t");
    run("char _dta[_TStvar] t");
    run("char _dta[_TSpanel] id");
    post("(2, 1)", "L.x _cons", 18, "(1, 0 \\ 0, 4)");
    EXPECT_EQ(predict("_predict double p"), "(2 missing values generated)\n");
    const std::vector<double> p = values("p");
    ASSERT_EQ(p.size(), 6u);
    EXPECT_GE(p[0], MISS);
    EXPECT_GE(p[3], MISS);
    EXPECT_EQ(p[1], 3.0);
    EXPECT_EQ(p[2], 5.0);
    EXPECT_EQ(p[4], 9.0);
    EXPECT_EQ(p[5], 11.0);
    // Its standard error reads the same lagged value.
    predict("_predict double s, stdp");
    EXPECT_EQ(values("s")[2], std::sqrt(2.0 * 2.0 * 1 + 4));
}

}  // namespace
