// The Newton-Raphson maximiser on small likelihoods: a logit against R's
// glm, the same logit in a centred basis, step halving and its log, the
// iteration log's columns and trace, every convergence status, the
// flat-region and halving failures, evaluator codes, and the refusals
// before any evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/interp/err_capture.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int MS = 400;

class Nr : public ::testing::Test {
protected:
    mlk_context ctx{};
    std::vector<double> b, g, H;
    int32_t saved_matsize = 0;
    void SetUp() override
    {
        saved_matsize = ksettings.matsize;
        ksettings.matsize = MS;
        // The defaults of the iteration options: a command without options.
        syntax_ctx none{};
        parse_ctx tok{};
        mlopt_parse(&tok, &none, &ctx, 0);
        ctx.zero_ll_converged = 1;
        ctx.log = 1;
        b.assign(MS, 0.0);
        g.assign(MS, 0.0);
        H.assign(static_cast<size_t>(MS) * MS, 0.0);
        calls = 0;
    }
    void TearDown() override
    {
        ksettings.matsize = saved_matsize;
        mem_set_source(nullptr);
    }
    int run(mlk_evaluator ev, std::string *log = nullptr, uint8_t gen_inverse = 0)
    {
        err_capture cap;
        const int rc = nr_maximize(gen_inverse, &ctx, ev, b.data(), g.data(), H.data());
        if (log) *log = cap.text();
        return rc;
    }

public:
    static int calls;
};
int Nr::calls = 0;

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        const size_t e = text.find('\n', p);
        out.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return out;
}

// minus the log likelihood of a logit of y on x - shift (b[0]) and a
// constant (b[1]), x = 1..10.
int logit_about(const double *b, double *f, double *g, double *H, int deriv, double shift)
{
    static const double y[10] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1};
    *f = 0;
    if (deriv) {
        g[0] = g[1] = 0;
        H[0] = H[1] = H[MS] = H[MS + 1] = 0;
    }
    for (int i = 0; i < 10; ++i) {
        const double x = i + 1 - shift, z = b[0] * x + b[1], p = 1 / (1 + std::exp(-z));
        *f -= y[i] * std::log(p) + (1 - y[i]) * std::log(1 - p);
        if (!deriv) continue;
        const double r = y[i] - p, w = p * (1 - p);
        g[0] -= r * x;
        g[1] -= r;
        H[0] += w * x * x;
        H[1] += w * x;
        H[MS] += w * x;
        H[MS + 1] += w;
    }
    return 0;
}

// The logit on x itself, its evaluations counted.
int logit(mlk_context *, const double *b, double *f, double *g, double *H, int deriv)
{
    ++Nr::calls;
    return logit_about(b, f, g, H, deriv, 0);
}

TEST_F(Nr, LogitAgreesWithGlm)
{
    ctx.k = 2;
    std::string log;
    ASSERT_EQ(run(logit, &log), 0);
    // R: glm(y ~ x, family = binomial) on x = 1..10.
    EXPECT_NEAR(ctx.ll, -5.4333650086, 1e-9);
    EXPECT_NEAR(b[0], 0.4438705365, 1e-7);
    EXPECT_NEAR(b[1], -2.4412879506, 1e-7);
    EXPECT_NEAR(std::sqrt(H[0]), 0.2980861674, 1e-7);
    EXPECT_NEAR(std::sqrt(H[MS + 1]), 1.7997743449, 1e-7);
    EXPECT_EQ(ctx.iterations, 5);
    EXPECT_EQ(ctx.status, 1);
    // Iterations 0 to 4 are logged; the fifth stops at its coefficient
    // test without an evaluation.
    EXPECT_EQ(calls, 5);
    const auto l = lines_of(log);
    ASSERT_EQ(l.size(), 5u) << log;
    EXPECT_EQ(l[0], "Iteration 0:   log likelihood = -6.9314718");
    EXPECT_EQ(l[2], "Iteration 2:   log likelihood =  -5.433612");
    EXPECT_EQ(l[4], "Iteration 4:   log likelihood =  -5.433365");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l[static_cast<size_t>(i)].rfind("Iteration " + std::to_string(i) + ":", 0), 0u);
        // The value field starts in column 33.
        EXPECT_EQ(l[static_cast<size_t>(i)].find(" = "), 29u);
    }
}

// The same logit on x less its mean 5.5, b[1] the constant of the centred
// x: the fit in the basis whose constant takes up -5.5 b[0].
int logit_centred(mlk_context *, const double *b, double *f, double *g, double *H, int deriv)
{
    return logit_about(b, f, g, H, deriv, 5.5);
}

TEST_F(Nr, ACentredBasisTakesTheRawStepsAndLogsTheRawCoefficients)
{
    ctx.k = 2;
    ctx.trace = 1;
    std::string raw_log, centred_log;
    ASSERT_EQ(run(logit, &raw_log), 0);
    const std::vector<double> b_raw(b.begin(), b.begin() + 2);
    const double V[3] = {H[0], H[1], H[MS + 1]};
    const int iterations = ctx.iterations;
    mlk_basis basis;
    basis.means = {5.5};
    basis.terms = {{1, 0, -5.5}};
    std::fill(b.begin(), b.end(), 0.0);
    {
        err_capture cap;
        ASSERT_EQ(nr_maximize(0, &ctx, logit_centred, b.data(), g.data(), H.data(), &basis), 0);
        centred_log = cap.text();
    }
    // The same iterations, and the trace shows the raw coefficients.
    EXPECT_EQ(ctx.iterations, iterations);
    EXPECT_EQ(centred_log, raw_log);
    // Mapped back, the estimates and the variance of the raw fit.
    double br[2];
    basis.to_raw(b.data(), br, 2);
    EXPECT_NEAR(br[0], b_raw[0], 1e-12);
    EXPECT_NEAR(br[1], b_raw[1], 1e-12);
    basis.cov_to_raw(H.data(), 2, MS);
    EXPECT_NEAR(H[0], V[0], 1e-12);
    EXPECT_NEAR(H[1], V[1], 1e-12);
    EXPECT_NEAR(H[MS], V[1], 1e-12);
    EXPECT_NEAR(H[MS + 1], V[2], 1e-11);
    // The basis and its inverse.
    double c[2];
    basis.to_basis(br, c, 2);
    EXPECT_NEAR(c[0], b[0], 1e-15);
    EXPECT_NEAR(c[1], b[1], 1e-14);
}

// f = sqrt(1 + b^2): Newton overshoots far; the step is halved until f
// falls.
int hump(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double s = std::sqrt(1 + b[0] * b[0]);
    *f = s;
    g[0] = b[0] / s;
    H[0] = 1 / (s * s * s);
    return 0;
}

TEST_F(Nr, HalvingsAndTheBackedUpNote)
{
    struct {
        double start;
        const char *line1;
    } cases[] = {
        // 5 halvings: b = 7 - 350 / 32.
        {7, "Iteration 1:   log likelihood =    -4.0625"},
        // 6 halvings: b = 10 - 1010 / 64.
        {10, "Iteration 1:   log likelihood = -5.8670991  (backed up)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        SetUp();
        ctx.k = 1;
        b[0] = c.start;
        std::string log;
        ASSERT_EQ(run(hump, &log), 0);
        EXPECT_EQ(lines_of(log)[1], c.line1);
        EXPECT_EQ(ctx.status, 1);
        EXPECT_NEAR(b[0], 0.0, 1e-12);
        EXPECT_NEAR(ctx.ll, -1.0, 1e-15);
    }
}

// A quadratic in k parameters with its minimum at 1, 2, 3, ...
int bowl(mlk_context *ctx, const double *b, double *f, double *g, double *H, int)
{
    *f = 1;
    for (int i = 0; i < ctx->k; ++i) {
        const double e = b[i] - (i + 1);
        *f += e * e;
        g[i] = 2 * e;
        for (int j = 0; j < ctx->k; ++j) H[i * MS + j] = i == j ? 2 : 0;
    }
    ++Nr::calls;
    return 0;
}

TEST_F(Nr, TraceShowsFiveCoefficientsToARow)
{
    ctx.k = 7;
    ctx.trace = 1;
    ctx.maxiter = 1;
    std::string log;
    ASSERT_EQ(run(bowl, &log), 0);
    const auto l = lines_of(log);
    ASSERT_EQ(l.size(), 6u) << log;
    EXPECT_EQ(l[0], "Iteration 0:   log likelihood =       -141");
    EXPECT_EQ(l[1], "                    0          0          0          0          0");
    EXPECT_EQ(l[2], "                    0          0");
    EXPECT_EQ(l[4], "                    1          2          3          4          5");
    EXPECT_EQ(l[5], "                    6          7");
    EXPECT_EQ(ctx.status, 3);
}

// f stays 5 while the gradient leads to b = 3.
int level(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    *f = 5;
    g[0] = 2 * (b[0] - 3);
    H[0] = 2;
    return 0;
}

TEST_F(Nr, StatusesAndIterationCounts)
{
    // iterate(0): one evaluation, the line of iteration 0, status 3, and H
    // inverted at the starting values.
    ctx.k = 2;
    ctx.maxiter = 0;
    std::string log;
    ASSERT_EQ(run(bowl, &log), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines_of(log).size(), 1u);
    EXPECT_EQ(ctx.status, 3);
    EXPECT_EQ(ctx.iterations, 0);
    EXPECT_DOUBLE_EQ(H[0], 0.5);
    // k = 0: the first iteration ends at its coefficient test.
    SetUp();
    ctx.k = 0;
    ASSERT_EQ(run(bowl), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ctx.status, 1);
    EXPECT_EQ(ctx.iterations, 1);
    // A criterion unchanged under the default ltolerance 0: status 2.
    SetUp();
    ctx.k = 1;
    ASSERT_EQ(run(level), 0);
    EXPECT_EQ(ctx.status, 2);
    EXPECT_EQ(ctx.iterations, 1);
    // A looser ltolerance stops the logit earlier with status 2.
    SetUp();
    ctx.k = 2;
    ctx.ltolerance = 1e-3;
    ASSERT_EQ(run(logit), 0);
    EXPECT_EQ(ctx.status, 2);
    EXPECT_EQ(ctx.iterations, 3);
}

// f = (b - 3)^2: one Newton step lands on the minimum, where f is 0.
int zero_at_three(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double e = b[0] - 3;
    *f = e * e;
    g[0] = 2 * e;
    H[0] = 2;
    return 0;
}

TEST_F(Nr, AZeroCriterionConvergesOnlyWhenAsked)
{
    ctx.k = 1;
    ASSERT_EQ(run(zero_at_three), 0);
    EXPECT_EQ(ctx.status, 2);
    EXPECT_EQ(ctx.iterations, 1);
    SetUp();
    ctx.k = 1;
    ctx.zero_ll_converged = 0;
    ASSERT_EQ(run(zero_at_three), 0);
    EXPECT_EQ(ctx.status, 1);
    EXPECT_EQ(ctx.iterations, 2);
}

// f = (b0 + b1)^2 / 2: a Hessian of rank 1 with a non-zero diagonal.
int ridge(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double s = b[0] + b[1];
    *f = s * s / 2;
    g[0] = g[1] = s;
    H[0] = H[1] = H[MS] = H[MS + 1] = 1;
    return 0;
}

TEST_F(Nr, ARidgedLastHessianGivesStatusFourAndZeroVariances)
{
    ctx.k = 2;
    b[0] = b[1] = 1;
    ctx.zero_ll_converged = 0;
    ASSERT_EQ(run(ridge), 0);
    EXPECT_EQ(ctx.status, 4);
    EXPECT_EQ(H[0], 0.0);
    EXPECT_EQ(H[MS + 1], 0.0);
    // The generalised inverse drops the direction instead.
    SetUp();
    ctx.k = 2;
    b[0] = b[1] = 1;
    ASSERT_EQ(run(ridge, nullptr, 1), 0);
    EXPECT_NE(ctx.status, 4);
    EXPECT_NEAR(b[0] + b[1], 0.0, 1e-12);
}

// f = c (b - 1000)^4: steps shrink by a third while the scaled gradient
// stays large.
int quartic(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double c = 1e12, e = b[0] - 1000;
    *f = c * e * e * e * e + 1;
    g[0] = 4 * c * e * e * e;
    H[0] = 12 * c * e * e;
    return 0;
}

TEST_F(Nr, NonrtoleranceStopsAtTheFirstSmallStep)
{
    ctx.k = 1;
    ASSERT_EQ(run(quartic), 0);
    const int with_test = ctx.iterations;
    EXPECT_EQ(ctx.status, 1);
    SetUp();
    ctx.k = 1;
    ctx.nrtolerance = -1;
    ASSERT_EQ(run(quartic), 0);
    EXPECT_EQ(ctx.status, 1);
    EXPECT_LT(ctx.iterations, with_test);
    // The estimates stop one Newton step beyond the last evaluated point.
    EXPECT_GT(std::fabs(b[0] - 1000), 1e-3);
}

int missing_after_start(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    *f = Nr::calls++ == 0 ? 5.0 : MISS;
    g[0] = 1;
    H[0] = 1;
    (void)b;
    return 0;
}

int missing_everywhere(mlk_context *, const double *, double *f, double *g, double *H, int)
{
    *f = INFINITY;
    g[0] = 1;
    H[0] = 1;
    return 0;
}

int counted_missing(mlk_context *, const double *, double *f, double *g, double *H, int)
{
    ++Nr::calls;
    *f = MISS;
    g[0] = 1;
    H[0] = 1;
    return 0;
}

int always_worse(mlk_context *, const double *, double *f, double *g, double *H, int)
{
    *f = 1.0 + Nr::calls++;
    g[0] = 1;
    H[0] = 1;
    return 0;
}

int fails_second(mlk_context *, const double *, double *f, double *g, double *H, int)
{
    *f = 1;
    g[0] = 1;
    H[0] = 1;
    return Nr::calls++ == 0 ? 0 : 459;
}

TEST_F(Nr, FailuresAndTheirMessages)
{
    struct {
        mlk_evaluator ev;
        double tolerance;
        int rc;
        const char *message;
    } cases[] = {
        // Missing after a step: halvings until the step is within the
        // tolerance, then the flat-region message.
        {missing_after_start, 1e-4, 430, "flat region resulting in a missing likelihood\n"},
        // Missing from the start: refused there, before any step.
        {missing_everywhere, 1e-4, 430, "flat region resulting in a missing likelihood\n"},
        // More than 50 halvings: 430 without a message.
        {always_worse, 0, 430, ""},
        // The evaluator's own code ends the fit.
        {fails_second, 1e-4, 459, ""},
    };
    for (const auto &c : cases) {
        SetUp();
        ctx.k = 1;
        ctx.log = 0;
        ctx.tolerance = c.tolerance;
        ctx.ll = 42;
        ctx.iterations = 7;
        std::string shown;
        EXPECT_EQ(run(c.ev, &shown), c.rc);
        EXPECT_EQ(shown, c.message);
        // Nothing of the context is written on failure.
        EXPECT_EQ(ctx.ll, 42);
        EXPECT_EQ(ctx.iterations, 7);
    }
    // The start is refused with one evaluation, also under iterate(0).
    for (int maxiter : {0, 16000}) {
        SetUp();
        ctx.k = 1;
        ctx.log = 1;
        ctx.maxiter = maxiter;
        std::string shown;
        EXPECT_EQ(run(counted_missing, &shown), 430);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(shown, "flat region resulting in a missing likelihood\n");
    }
}

// f = 2 - exp(-(b0 - 3)^2 / 2) + (b1 - b0)^2: a well around b0 = 3 whose
// sides (|b0 - 3| > 1) curve downward; b1 follows b0. From b0 = 0 the
// Hessian is indefinite: the sweep drops b0's direction.
int well(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double e = b[0] - 3, x = std::exp(-e * e / 2), c = b[1] - b[0];
    *f = 2 - x + c * c;
    g[0] = e * x - 2 * c;
    g[1] = 2 * c;
    H[0] = (1 - e * e) * x + 2;
    H[1] = H[MS] = -2;
    H[MS + 1] = 2;
    ++Nr::calls;
    return 0;
}

// The same well in b0 alone, and a b1 that the criterion does not depend
// on (its row and column of H are 0).
int well_and_idle(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double e = b[0] - 3, x = std::exp(-e * e / 2);
    *f = 2 - x;
    g[0] = e * x;
    g[1] = 0;
    H[0] = (1 - e * e) * x;
    H[1] = H[MS] = H[MS + 1] = 0;
    return 0;
}

// f = 1 + b0^2 - b1^2 / (1 + b1^2): a saddle at 0 with a downward b1 whose
// gradient is 0 there, so that no step leaves it; away from 0 f falls
// towards 0 as |b1| grows without bound.
int saddle(mlk_context *, const double *b, double *f, double *g, double *H, int)
{
    const double t = 1 + b[1] * b[1];
    *f = 1 + b[0] * b[0] - b[1] * b[1] / t;
    g[0] = 2 * b[0];
    g[1] = -2 * b[1] / (t * t);
    H[0] = 2;
    H[1] = H[MS] = 0;
    H[MS + 1] = (6 * b[1] * b[1] - 2) / (t * t * t);
    return 0;
}

TEST_F(Nr, ADownwardDirectionTakesGradientStepsAndNeverConverges)
{
    // From the downward side the fit climbs into the well and converges
    // at its bottom; the iterations whose Hessian is not positive definite
    // are marked.
    for (mlk_evaluator ev : {well, well_and_idle}) {
        SetUp();
        ctx.k = 2;
        b[1] = 5;
        std::string log;
        ASSERT_EQ(run(ev, &log, 1), 0);
        EXPECT_EQ(ctx.status, 1);
        EXPECT_NEAR(b[0], 3.0, 1e-6);
        EXPECT_NEAR(ctx.ll, -1.0, 1e-6);
        const auto l = lines_of(log);
        ASSERT_GE(l.size(), 3u) << log;
        EXPECT_NE(l[0].find("  (not concave)"), std::string::npos) << log;
        EXPECT_EQ(l.back().find("(not concave)"), std::string::npos) << log;
        // The idle b1 stays where it was, its variance 0.
        if (ev == well_and_idle) {
            EXPECT_EQ(b[1], 5.0);
            EXPECT_EQ(H[MS + 1], 0.0);
        }
    }
    // Started where the Hessian curves downward and the gradient is 0, no
    // step can be found: the iteration limit ends the fit, not convergence.
    SetUp();
    ctx.k = 2;
    ctx.maxiter = 20;
    b[0] = 1;
    std::string log;
    ASSERT_EQ(run(saddle, &log, 1), 0);
    EXPECT_EQ(ctx.status, 3);
    EXPECT_EQ(ctx.iterations, 20);
    const auto l = lines_of(log);
    ASSERT_EQ(l.size(), 21u) << log;
    EXPECT_EQ(l[20], "Iteration 20:  log likelihood =         -1  (not concave)");
    // A little off the saddle the gradient steps move b1 away from it,
    // where the likelihood keeps rising, to the iteration limit.
    SetUp();
    ctx.k = 2;
    ctx.maxiter = 30;
    b[1] = 1e-3;
    ASSERT_EQ(run(saddle, nullptr, 1), 0);
    EXPECT_EQ(ctx.status, 3);
    EXPECT_GT(std::fabs(b[1]), 10.0);
    EXPECT_GT(ctx.ll, -0.01);
}

void *refuse(size_t) { return nullptr; }
void no_free(void *) {}
void *refuse_pages(size_t) { return nullptr; }
void no_free_pages(void *, size_t) {}

TEST_F(Nr, RefusalsBeforeAnyEvaluation)
{
    // k above matsize: 908 without evaluating.
    ctx.k = MS + 1;
    std::string shown;
    EXPECT_EQ(run(bowl, &shown), 908);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(shown.rfind("matsize too small", 0), 0u) << shown;
    // The work vectors refused: 909 with its message.
    ctx.k = 2;
    static const mem_source none = {refuse, no_free, refuse_pages, no_free_pages};
    mem_set_source(&none);
    EXPECT_EQ(run(bowl, &shown), 909);
    mem_set_source(nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(shown, "op. sys. refuses to provide memory\n");
}

int with_aux(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv, int64_t n, void *p)
{
    EXPECT_EQ(n, 17);
    EXPECT_EQ(*static_cast<int *>(p), 99);
    return bowl(ctx, b, f, g, H, deriv);
}

TEST_F(Nr, TheSecondEntryPassesItsArgumentsThrough)
{
    ctx.k = 3;
    int tag = 99;
    err_capture cap;
    ASSERT_EQ(nr_maximize_ex(0, &ctx, with_aux, b.data(), g.data(), H.data(), 17, &tag), 0);
    EXPECT_DOUBLE_EQ(b[2], 3.0);
    EXPECT_DOUBLE_EQ(ctx.ll, -1.0);
}

}  // namespace
