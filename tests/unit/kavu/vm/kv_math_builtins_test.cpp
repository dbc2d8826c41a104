// Kavu's elementwise numeric built-ins: the same bits as the expression
// functions, broadcasting and its errors, missing values and edge values,
// in-place reuse, processors 1 vs 8, Break in a parallel loop, dataset
// views against their arrays, random draws
// and their messages, rdiscrete, Box-Cox smearing, and reference values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/expr/expr_test_compile.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

constexpr double MISS = MATH_MISSING;

// Comparing patterns is stricter than ==: it tells -0 from 0 and lets a NaN equal itself. The
// tests use it where two routes must give the same double and not just a close one.
uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

void drop(const char *name)
{
    // A name without a global is passed over, so tests can drop a name before its first use and
    // again at the end.
    if (KavuValue *g = kv_find_global(name)) kv_release(g);
}

// Runs "kvm_y = <call>" and gives kvm_y (null when the statement failed).
KavuValue *kavu_result(const std::string &call, int *rc = nullptr)
{
    // The old result goes first, so a failed statement can't hand back the value of an earlier
    // one. It also means that a pointer from the previous call is no longer to be used: tests that
    // compare two results copy the elements out in between.
    drop("kvm_y");
    const kv_outcome o = kv_test_run("kvm_y = " + call);
    if (rc) *rc = o.rc;
    return o.rc == 0 ? kv_find_global("kvm_y") : nullptr;
}

// Any failure, a nonreal result or a size other than 1 x 1 gives -12345.678, a number that no case
// expects, so the comparison in the caller fails and prints it.
double kavu_scalar(const std::string &call)
{
    KavuValue *y = kavu_result(call);
    if (!y || y->eltype != KV_REAL || y->rows != 1 || y->cols != 1) return -12345.678;
    return kv_real(y)[0];
}

// The elements in row-major order. A failed statement, a nonreal result and a result without
// elements all give an empty vector, so the size tells whether there was anything to compare.
std::vector<double> kavu_elements(const std::string &call)
{
    KavuValue *y = kavu_result(call);
    if (!y || y->eltype != KV_REAL) return {};
    return std::vector<double>(kv_real(y), kv_real(y) + y->rows * y->cols);
}

// A named real matrix filled from f(k).
template <class F>
KavuValue *make_global(const char *name, int64_t r, int64_t c, F f)
{
    drop(name);
    // Elements are stored row by row: f receives k = i * c + j for element (i, j). With r or c
    // zero the loop does not run and the global is simply empty.
    KavuValue *v = kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    for (int64_t k = 0; k < r * c; ++k) kv_real(v)[k] = f(k);
    return v;
}

// Looks the name up as of version 1500, whatever interp.version is at the moment. The name must
// exist there, because the result is used as an index into the table without a check.
int32_t id_of(const char *name) { return kvc_builtin_table[kvc_find_builtin(name, 1500)].id; }

// The version, the number of processors and the break flag are globals of the process. The fixture
// saves or resets them around each test, so a test may change them freely and may also leave early
// through an ASSERT.
class KvMath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        version_ = interp.version;
        processors_ = par_processors();
    }
    void TearDown() override
    {
        interp.version = version_;
        par_set_processors(processors_);
        // A flag left set would end later built-ins with error 1, as the Break test below shows.
        interp.break_flag = 0;
        // The names every test here builds its matrices under. A test that uses a further name has
        // to drop it itself or add it to this list.
        for (const char *g : {"kvm_y", "kvm_x", "kvm_a", "kvm_b", "kvm_c", "kvm_s", "kvm_p"}) drop(g);
    }
    int32_t version_ = 0;
    int32_t processors_ = 1;
};

// The two calls are kept as separate texts because the languages differ in some names, such as
// floatround() and float(), and in the argument order of atan2().
struct same_case {
    const char *kavu;
    const char *expr;
};

// Every family against the expression language, argument orders included.
const same_case SAME[] = {
    {"normal(1.5)", "normal(1.5)"}, {"normal(-8.25)", "normal(-8.25)"}, {"normal(.)", "normal(.)"},
    {"invnormal(0.025)", "invnormal(0.025)"}, {"lnnormal(-3)", "lnnormal(-3)"},
    {"normalden(0.5)", "normalden(0.5)"}, {"normalden(2, 2)", "normalden(2, 2)"},
    {"normalden(1, 0.5, 2)", "normalden(1, 0.5, 2)"}, {"lnnormalden(0.75)", "lnnormalden(0.75)"},
    {"lnnormalden(2, 2)", "lnnormalden(2, 2)"}, {"lnnormalden(1, 0.5, 2)", "lnnormalden(1, 0.5, 2)"},
    {"binormal(0.5, 0.25, 0.3)", "binormal(0.5, 0.25, 0.3)"}, {"binormal(0.5, -0.25, 0.3)", "binormal(0.5,-0.25,0.3)"},
    {"chi2(3, 2.5)", "chi2(3, 2.5)"}, {"chi2tail(3, 2.5)", "chi2tail(3, 2.5)"},
    {"invchi2(3, 0.25)", "invchi2(3, 0.25)"}, {"invchi2tail(3, 0.25)", "invchi2tail(3, 0.25)"},
    {"chi2den(3, 2.5)", "chi2den(3, 2.5)"}, {"F(2, 7, 1.5)", "F(2, 7, 1.5)"}, {"Ftail(2, 7, 1.5)", "Ftail(2, 7, 1.5)"},
    {"Fden(2, 7, 1.5)", "Fden(2, 7, 1.5)"}, {"invF(2, 7, 0.75)", "invF(2, 7, 0.75)"},
    {"invFtail(2, 7, 0.25)", "invFtail(2, 7, 0.25)"}, {"t(5, 1.25)", "t(5, 1.25)"},
    {"ttail(5, 1.25)", "ttail(5, 1.25)"}, {"tden(5, 1.25)", "tden(5, 1.25)"}, {"invt(5, 0.875)", "invt(5, 0.875)"},
    {"invttail(5, 0.025)", "invttail(5, 0.025)"}, {"nt(5, 1, 1.5)", "nt(5, 1, 1.5)"},
    {"nttail(5, 1, 1.5)", "nttail(5, 1, 1.5)"}, {"ntden(5, 1, 1.5)", "ntden(5, 1, 1.5)"},
    {"invnt(5, 1, 0.5)", "invnt(5, 1, 0.5)"}, {"invnttail(5, 1, 0.5)", "invnttail(5, 1, 0.5)"},
    {"npnt(5, 1.5, 0.375)", "npnt(5, 1.5, 0.375)"}, {"nchi2(3, 2, 4)", "nchi2(3, 2, 4)"},
    {"nchi2tail(3, 2, 4)", "nchi2tail(3, 2, 4)"}, {"nchi2den(3, 2, 4)", "nchi2den(3, 2, 4)"},
    {"invnchi2(3, 2, 0.5)", "invnchi2(3, 2, 0.5)"}, {"invnchi2tail(3, 2, 0.5)", "invnchi2tail(3, 2, 0.5)"},
    {"npnchi2(3, 4, 0.5)", "npnchi2(3, 4, 0.5)"}, {"nF(2, 7, 1.5, 1.25)", "nF(2, 7, 1.5, 1.25)"},
    {"nFden(2, 7, 1.5, 1.25)", "nFden(2, 7, 1.5, 1.25)"}, {"nFtail(2, 7, 1.5, 1.25)", "nFtail(2, 7, 1.5, 1.25)"},
    {"invnF(2, 7, 1.5, 0.5)", "invnF(2, 7, 1.5, 0.5)"}, {"invnFtail(2, 7, 1.5, 0.5)", "invnFtail(2, 7, 1.5, 0.5)"},
    {"npnF(2, 7, 1.5, 0.375)", "npnF(2, 7, 1.5, 0.375)"}, {"nibeta(2, 3, 1, 0.5)", "nibeta(2, 3, 1, 0.5)"},
    {"nbetaden(2, 3, 1, 0.5)", "nbetaden(2, 3, 1, 0.5)"}, {"invnibeta(2, 3, 1, 0.5)", "invnibeta(2, 3, 1, 0.5)"},
    {"ibeta(2, 3, 0.375)", "ibeta(2, 3, 0.375)"}, {"ibetatail(2, 3, 0.375)", "ibetatail(2, 3, 0.375)"},
    {"betaden(2, 3, 0.375)", "betaden(2, 3, 0.375)"}, {"invibeta(2, 3, 0.25)", "invibeta(2, 3, 0.25)"},
    {"invibetatail(2, 3, 0.25)", "invibetatail(2, 3, 0.25)"}, {"gammap(2.5, 1.5)", "gammap(2.5, 1.5)"},
    {"gammaptail(2.5, 1.5)", "gammaptail(2.5, 1.5)"}, {"invgammap(2.5, 0.25)", "invgammap(2.5, 0.25)"},
    {"invgammaptail(2.5, 0.25)", "invgammaptail(2.5, 0.25)"},
    {"gammaden(2, 1.5, 0.25, 3)", "gammaden(2, 1.5, 0.25, 3)"}, {"dgammapda(2.5, 1.5)", "dgammapda(2.5, 1.5)"},
    {"dgammapdx(2.5, 1.5)", "dgammapdx(2.5, 1.5)"}, {"dgammapdada(2.5, 1.5)", "dgammapdada(2.5, 1.5)"},
    {"dgammapdadx(2.5, 1.5)", "dgammapdadx(2.5, 1.5)"}, {"dgammapdxdx(2.5, 1.5)", "dgammapdxdx(2.5, 1.5)"},
    {"digamma(2.5)", "digamma(2.5)"}, {"trigamma(2.5)", "trigamma(2.5)"}, {"comb(10, 3)", "comb(10, 3)"},
    {"lnigammaden(2, 1.5, 0.75)", "lnigammaden(2, 1.5, 0.75)"}, {"igaussian(1.5, 2, 1)", "igaussian(1.5, 2, 1)"},
    {"igaussianden(1.5, 2, 1)", "igaussianden(1.5, 2, 1)"}, {"igaussiantail(1.5, 2, 1)", "igaussiantail(1.5, 2, 1)"},
    {"invigaussian(1.5, 2, 0.25)", "invigaussian(1.5, 2, 0.25)"},
    {"invigaussiantail(1.5, 2, 0.25)", "invigaussiantail(1.5, 2, 0.25)"},
    {"lnigaussianden(1.5, 2, 1)", "lnigaussianden(1.5, 2, 1)"}, {"laplace(0.5, 2, 1)", "laplace(0.5, 2, 1)"},
    {"laplaceden(0.5, 2, 1)", "laplaceden(0.5, 2, 1)"}, {"laplacetail(0.5, 2, 1)", "laplacetail(0.5, 2, 1)"},
    {"invlaplace(0.5, 2, 0.25)", "invlaplace(0.5, 2, 0.25)"}, {"invlaplacetail(0.5, 2, 0.25)", "invlaplacetail(0.5, 2, 0.25)"},
    {"lnlaplaceden(0.5, 2, 1)", "lnlaplaceden(0.5, 2, 1)"}, {"cauchy(0.5, 2, 1)", "cauchy(0.5, 2, 1)"},
    {"cauchyden(0.5, 2, 1)", "cauchyden(0.5, 2, 1)"}, {"cauchytail(0.5, 2, 1)", "cauchytail(0.5, 2, 1)"},
    {"invcauchy(0.5, 2, 0.25)", "invcauchy(0.5, 2, 0.25)"}, {"invcauchytail(0.5, 2, 0.25)", "invcauchytail(0.5, 2, 0.25)"},
    {"lncauchyden(0.5, 2, 1)", "lncauchyden(0.5, 2, 1)"}, {"exponential(2, 1.5)", "exponential(2, 1.5)"},
    {"exponentialtail(2, 1.5)", "exponentialtail(2, 1.5)"}, {"exponentialden(2, 1.5)", "exponentialden(2, 1.5)"},
    {"invexponential(2, 0.25)", "invexponential(2, 0.25)"}, {"invexponentialtail(2, 0.25)", "invexponentialtail(2, 0.25)"},
    {"weibull(1.5, 2, 1)", "weibull(1.5, 2, 1)"}, {"weibull(1.5, 2, 0.25, 1)", "weibull(1.5, 2, 0.25, 1)"},
    {"weibulltail(1.5, 2, 1)", "weibulltail(1.5, 2, 1)"}, {"weibullden(1.5, 2, 0.25, 1)", "weibullden(1.5, 2, 0.25, 1)"},
    {"invweibull(1.5, 2, 0.25)", "invweibull(1.5, 2, 0.25)"}, {"invweibulltail(1.5, 2, 0.25, 0.25)", "invweibulltail(1.5, 2, 0.25, 0.25)"},
    {"weibullph(1.5, 2, 1)", "weibullph(1.5, 2, 1)"}, {"weibullphtail(1.5, 2, 0.25, 1)", "weibullphtail(1.5, 2, 0.25, 1)"},
    {"weibullphden(1.5, 2, 1)", "weibullphden(1.5, 2, 1)"}, {"invweibullph(1.5, 2, 0.25)", "invweibullph(1.5, 2, 0.25)"},
    {"invweibullphtail(1.5, 2, 0.25, 0.25)", "invweibullphtail(1.5, 2, 0.25, 0.25)"},
    {"lngentden(0.5, 1.5, 4, 1)", "lngentden(0.5, 1.5, 4, 1)"}, {"srangeprob(3, 2, 10, 2.5)", "srangeprob(3, 2, 10, 2.5)"},
    {"invsrangeprob(3, 2, 10, 0.5)", "invsrangeprob(3, 2, 10, 0.5)"}, {"tukeyprob(3, 10, 2.5)", "tukeyprob(3, 10, 2.5)"},
    {"invtukeyprob(3, 10, 0.5)", "invtukeyprob(3, 10, 0.5)"}, {"dunnettprob(3, 10, 2)", "dunnettprob(3, 10, 2)"},
    {"invdunnettprob(3, 10, 0.875)", "invdunnettprob(3, 10, 0.875)"}, {"binomial(10, 3, 0.375)", "binomial(10, 3, 0.375)"},
    {"binomial(10.5, 3.75, 0.375)", "binomial(10.5, 3.75, 0.375)"}, {"binomialtail(10, 3, 0.375)", "binomialtail(10, 3, 0.375)"},
    {"invbinomialtail(10, 3, 0.5)", "invbinomialtail(10, 3, 0.5)"},
    {"trinormal(0.5, 0.25, 1, 0.3, 0.2, 0.1)", "trinormal(0.5, 0.25, 1, 0.3, 0.2, 0.1)"},
    {"trinormal(0.5, 0.25, 1, 0.3, 0.2, 0.1, 20)", "trinormal(0.5, 0.25, 1, 0.3, 0.2, 0.1, 20)"},
    // atan2's arguments are in the other order.
    {"atan2(0, 1)", "atan2(1, 0)"}, {"atan2(1.5, -2)", "atan2(-2, 1.5)"},
    {"trunc(-2.5)", "trunc(-2.5)"}, {"floor(-2.5)", "floor(-2.5)"}, {"ceil(-2.5)", "ceil(-2.5)"},
    {"ceil(-0.5)", "ceil(-0.5)"}, {"round(-2.5)", "round(-2.5)"}, {"round(2.375, 0.25)", "round(2.375, 0.25)"},
    {"mod(7.5, 2)", "mod(7.5, 2)"}, {"mod(-7, 3)", "mod(-7, 3)"}, {"floatround(0.1)", "float(0.1)"},
    {"sqrt(2)", "sqrt(2)"}, {"exp(1.5)", "exp(1.5)"}, {"exp(710)", "exp(710)"}, {"ln(2.5)", "ln(2.5)"},
    {"log(2.5)", "ln(2.5)"}, {"lnfactorial(10)", "lnfactorial(10)"}, {"sin(1.25)", "sin(1.25)"},
    {"cos(1.25)", "cos(1.25)"}, {"tan(1.25)", "tan(1.25)"}, {"sinh(1.5)", "sinh(1.5)"}, {"cosh(1.5)", "cosh(1.5)"},
    {"asinr(0.5)", "asin(0.5)"}, {"acosr(0.5)", "acos(0.5)"}, {"atanr(0.5)", "atan(0.5)"},
    {"asinhr(0.5)", "asinh(0.5)"}, {"acoshr(1.5)", "acosh(1.5)"}, {"lngamma(2.5)", "lngamma(2.5)"},
    {"lngamma(-2.5)", "lngamma(-2.5)"}, {"expm1(0.001)", "expm1(0.001)"}, {"ln1p(0.001)", "ln1p(0.001)"},
    {"log1p(0.001)", "log1p(0.001)"}, {"ln1m(0.001)", "ln1m(0.001)"}, {"log1m(0.001)", "log1m(0.001)"},
    {"poissonp(2.5, 3)", "poissonp(2.5, 3)"}, {"poisson(2.5, 3)", "poisson(2.5, 3)"},
    {"poissontail(2.5, 3)", "poissontail(2.5, 3)"}, {"invpoisson(3, 0.5)", "invpoisson(3, 0.5)"},
    {"invpoissontail(3, 0.5)", "invpoissontail(3, 0.5)"}, {"binomialp(10, 3, 0.375)", "binomialp(10, 3, 0.375)"},
    {"nbinomialp(3, 2, 0.375)", "nbinomialp(3, 2, 0.375)"}, {"nbinomial(3, 2, 0.375)", "nbinomial(3, 2, 0.375)"},
    {"nbinomialtail(3, 2, 0.375)", "nbinomialtail(3, 2, 0.375)"}, {"invnbinomial(3, 2, 0.5)", "invnbinomial(3, 2, 0.5)"},
    {"invnbinomialtail(3, 2, 0.5)", "invnbinomialtail(3, 2, 0.5)"},
    {"hypergeometric(20, 8, 5, 2)", "hypergeometric(20, 8, 5, 2)"},
    {"hypergeometricp(20, 8, 5, 2)", "hypergeometricp(20, 8, 5, 2)"},
    {"abs(-2.5)", "abs(-2.5)"}, {"reldif(1.5, 2)", "reldif(1.5, 2)"}, {"mreldif(1.5, 2)", "reldif(1.5, 2)"},
};

}  // namespace

TEST_F(KvMath, SameBitsAsTheExpressionFunctions)
{
    for (const same_case &c : SAME) {
        compiled e(c.expr);
        EXPECT_EQ(e.rc, 0) << c.expr << (e.shown.empty() ? "" : e.shown[0]);
        // A row that does not compile is reported and skipped, so the rest of the table still
        // runs.
        if (e.rc) continue;
        const double want = e.value();
        const double got = kavu_scalar(c.kavu);
        // No tolerance: both languages must arrive at the same double, missing codes and the sign
        // of zero included.
        EXPECT_EQ(bits(got), bits(want)) << c.kavu << " = " << got << ", " << c.expr << " = " << want;
    }
}

TEST_F(KvMath, VersionSwitchesFollowTheExpression)
{
    for (int32_t v : {920, 1200, 1300, 1500}) {
        // Both the expression and the Kavu call are compiled and run after this assignment, so the
        // two are compared under the same version.
        interp.version = v;
        for (const same_case &c : {same_case{"invbinomial(10, 3, 0.5)", "invbinomial(10, 3, 0.5)"},
                                   same_case{"normalden(2, 2)", "normalden(2, 2)"},
                                   same_case{"lnnormalden(2, 2)", "lnnormalden(2, 2)"}}) {
            compiled e(c.expr);
            ASSERT_EQ(e.rc, 0) << c.expr;
            EXPECT_EQ(bits(kavu_scalar(c.kavu)), bits(e.value())) << c.kavu << " under " << v;
        }
    }
    interp.version = 1200;
    const double v12 = kavu_scalar("normalden(2, 2)");
    interp.version = 1300;
    // Under 1200 the second argument only divides the density: normalden(2, 2) is the density at
    // 2, halved. Under 1300 it also scales the first argument, so the value is the density at 2 /
    // 2 = 1, halved. The right-hand sides use the one-argument form, evaluated under 1300.
    EXPECT_EQ(v12, kavu_scalar("normalden(2) :/ 2"));
    EXPECT_EQ(kavu_scalar("normalden(2, 2)"), kavu_scalar("normalden(1) :/ 2"));
    // Binomial() (a name of older versions) is binomialtail() with floored counts.
    int row = -1;
    // Tries versions in steps of 50 until one knows the name, and keeps the first row found. The
    // row does not depend on interp.version.
    for (int v = 100; v <= 1500 && row < 0; v += 50) row = kvc_find_builtin("Binomial", v);
    ASSERT_GE(row, 0);
    KavuValue **base = kv_vm.top;
    // The arguments are pushed left to right and the handler is called directly, which avoids
    // compiling a name that current code does not offer. The counts 10.5 and 3.0 should act as 10
    // and 3.
    for (double x : {10.5, 3.0, 0.375}) ASSERT_TRUE(kv_push_real(x));
    kv_builtin_for(kvc_builtin_table[row].id)(3, kvc_builtin_table[row].id);
    ASSERT_EQ(kv_vm.error_word, 0);
    // The three arguments are gone and one result stands in the slot of the first.
    ASSERT_EQ(kv_vm.top, base + 1);
    EXPECT_EQ(bits(kv_real(*kv_vm.top)[0]), bits(compiled("binomialtail(10, 3, 0.375)").value()));
    kv_pop_release();
    interp.version = 920;
    const double old = kavu_scalar("invbinomial(10, 3, 0.5)");
    interp.version = 1500;
    // Shows that the version matters for these arguments at all; the loop above would also pass if
    // both languages ignored it.
    EXPECT_NE(bits(old), bits(kavu_scalar("invbinomial(10, 3, 0.5)")));
}

TEST_F(KvMath, EdgeValues)
{
    // Missing values are ordinary doubles from MISS upward: . is MISS, .a is MISS + 2^1011, .b two
    // such steps up, .z twenty-six. Rounding functions hand the code through, while mod(.a, 2)
    // gives plain missing. For floatround, floats just below 2^127 lie 2^103 apart: 2^127 - 2^101
    // rounds up to 2^127, which is missing, and 2^127 - 2^104 is itself a float.
    struct edge {
        const char *call;
        double want;
    } cases[] = {
        {"normal(.)", MISS}, {"floor(.a)", MISS + 0x1p1011}, {"trunc(.a)", MISS + 0x1p1011},
        {"ceil(.a)", MISS + 0x1p1011}, {"round(.b)", MISS + 2 * 0x1p1011}, {"mod(.a, 2)", MISS},
        {"mod(7, -3)", MISS}, {"mod(7, 0)", MISS}, {"mod(7, 3)", 1}, {"mod(-7, 3)", 2}, {"mod(7.5, 2)", 1.5},
        {"round(-2.5)", -2}, {"round(2.5)", 3}, {"trunc(-2.5)", -2}, {"trunc(2.5)", 2}, {"ceil(2.5)", 3},
        {"floor(-2.5)", -3}, {"floatround(0.1)", static_cast<double>(0.1f)}, {"floatround(1e39)", MISS},
        {"floatround(170141180925168031275228500722477694976)", MISS},  // 2^127 - 2^101
        {"floatround(170141163178059628080016879768632819712)", 0x1p127 - 0x1p104},
        {"floatround(1e-40)", 0}, {"floatround(.z)", MISS + 26 * 0x1p1011},
        {"logistic(0)", 0.5}, {"logistic(800)", 1}, {"logistic(-800)", 0}, {"logistictail(800)", 0},
        {"logisticden(0)", 0.25}, {"logisticden(2, 0)", 0.125}, {"logisticden(0, 1e-300, 1e10)", 0},
        {"logisticden(0, 1, 800)", 0}, {"invlogistic(0.5)", 0}, {"invlogistic(0.75)", std::log(3.0)},
        {"invlogistic(1)", MISS}, {"invlogistic(0)", MISS}, {"invlogistic(1e-310)", MISS},
        {"invlogistictail(0.25)", std::log(3.0)}, {"logistic(0, 0, 1)", MISS}, {"logistic(., 1, 1)", MISS},
        {"logistic(0, 1, .a)", MISS}, {"normalden(40)", 0}, {"normalden(1, 0)", MISS}, {"normalden(1, -1)", MISS},
        {"lnnormalden(1, .)", MISS}, {"F(2, ., 1.5)", MISS}, {"weibull(1, 2, -1)", 0}, {"weibull(0, 2, 1)", MISS},
        {"invweibull(1, 2, 1)", MISS}, {"invweibull(1, 2, 0)", MISS}, {"atan2(1, 0)", 0},
        {"atan2(., 1)", MISS}, {"sqrt(-4)", MISS}, {"ln(0)", MISS}, {"exp(-710)", 0}, {"factorial(5)", 120},
        {"factorial(2.5)", MISS}, {"trinormal(1e300, 1e300, 1e300, 2, 2, 2)", MISS},
        {"hypergeometric(20.75, 8.5, 5.25, 2.875)", kavu_scalar("hypergeometric(20, 8, 5, 2)")},
    };
    for (const edge &c : cases) {
        // The comparison is by bits, so a result of -0 would fail where 0 is expected. The second
        // call only serves the message.
        EXPECT_EQ(bits(kavu_scalar(c.call)), bits(c.want)) << c.call << " gave " << kavu_scalar(c.call);
    }
    EXPECT_NEAR(kavu_scalar("logistic(1)"), 0.7310585786300049, 1e-15);
    EXPECT_NEAR(kavu_scalar("normalden(1)"), 0.24197072451914337, 1e-16);
    EXPECT_NEAR(kavu_scalar("lnnormalden(0)"), -0.9189385332046727, 1e-15);
    // Kavu takes the horizontal coordinate first: (0, 1) points straight up, and the angle is pi /
    // 2, written as twice atan(1).
    EXPECT_EQ(kavu_scalar("atan2(0, 1)"), 2 * std::atan(1.0));
}

TEST_F(KvMath, BroadcastSizesAndErrors)
{
    // A 1 x 4 row (0, 0.25, 0.5, 0.75) against a 3 x 1 column (1, 2, 3): each is repeated along
    // its dimension of size 1, which gives a 3 x 4 result.
    make_global("kvm_a", 1, 4, [](int64_t k) { return 0.25 * static_cast<double>(k); });
    make_global("kvm_b", 3, 1, [](int64_t k) { return 1.0 + static_cast<double>(k); });
    KavuValue *y = kavu_result("chi2(kvm_b, kvm_a)");
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->rows, 3);
    ASSERT_EQ(y->cols, 4);
    for (int64_t i = 0; i < 3; ++i)
        for (int64_t j = 0; j < 4; ++j) {
            // std::to_string prints six decimals, which is exact for these multiples of 0.25;
            // other values would need more digits to name the same double.
            compiled e("chi2(" + std::to_string(1 + i) + ", " + std::to_string(0.25 * static_cast<double>(j)) + ")");
            EXPECT_EQ(bits(kv_real(y)[i * 4 + j]), bits(e.value())) << i << "," << j;
        }
    make_global("kvm_c", 4, 1, [](int64_t) { return 1.0; });
    make_global("kvm_x", 3, 4, [](int64_t) { return 1.0; });
    // An empty matrix is not stretched against a scalar, nor the scalar cut down to it:
    // chi2(kvm_s, 1) is a conformability error. The 4 x 1 and 3 x 4 pair fails because neither row
    // count is 1.
    make_global("kvm_s", 0, 0, [](int64_t) { return 0.0; });
    struct err {
        const char *statement;
        int rc;
        const char *first_line;
    } errors[] = {
        {"chi2(kvm_c, kvm_x)", 3200, "chi2():  3200  conformability error"},
        {"chi2(kvm_s, 1)", 3200, "chi2():  3200  conformability error"},
        {"normal(\"a\")", 3253, "normal():  3253  nonreal found where real required"},
        {"normal(1+2i)", 3253, "normal():  3253  nonreal found where real required"},
        {"normal(&kvm_x)", 3253, "normal():  3253  nonreal found where real required"},
        {"F(1, 2, \"a\")", 3253, "F():  3253  nonreal found where real required"},
        {"factorial(2+0i)", 3253, "factorial():  3253  nonreal found where real required"},
        {"sqrt(\"a\")", 3251, "sqrt():  3251  nonnumeric found where numeric required"},
        {"arg(1)", 3252, "arg():  3252  noncomplex found where complex required"},
    };
    for (const err &c : errors) {
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement;
        // The text is searched for anywhere in the output, since only the message line and not its
        // place is being tested.
        EXPECT_NE(o.shown.find(c.first_line), std::string::npos) << c.statement << "\n" << o.shown;
    }
    // 0 x 0 alone gives 0 x 0; a 0 x 5 keeps its shape and type.
    y = kavu_result("normal(kvm_s)");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->rows, 0);
    EXPECT_EQ(y->cols, 0);
    // No elements, but five columns: the shape must come from the argument and not collapse to 0 x
    // 0.
    make_global("kvm_p", 0, 5, [](int64_t) { return 0.0; });
    y = kavu_result("sqrt(kvm_p)");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->rows, 0);
    EXPECT_EQ(y->cols, 5);
}

TEST_F(KvMath, HandlersRefuseFunctionsAndOtherCounts)
{
    // A function record where a matrix belongs: 3102, the stack as it was.
    ASSERT_EQ(kv_test_run("kvm_y = 1").rc, 0);
    // A function record is a stack value that is not a matrix. It is pushed several times below
    // and freed once at the end, after the last of those stack slots has been popped.
    KavuValue *f = kv_new_function(nullptr, "kvm_fn", nullptr, 8);
    ASSERT_NE(f, nullptr);
    KavuValue **base = kv_vm.top;
    for (const char *name : {"normal", "sqrt", "poissonp", "C", "abs", "rnormal", "_boxcox_smearing_u"}) {
        const int32_t id = id_of(name);
        // The argument count must be one the built-in accepts, or the call would end with 3001
        // before it looked at what the arguments are.
        const int32_t n = std::string(name) == "poissonp" ? 2 : std::string(name) == "rnormal" ? 4
                          : std::string(name) == "_boxcox_smearing_u"                       ? 4
                                                                                            : 1;
        // For rnormal only the last argument is the function record; the first three are the
        // scalar 1, so that the size arguments are good and the fault lies in a parameter. The
        // other built-ins get the record in every place.
        for (int32_t k = 0; k < n; ++k) ASSERT_TRUE(kv_push(k == n - 1 || std::string(name) != "rnormal" ? f : kv_find_global("kvm_y")));
        kv_vm.error_word = 0;
        kv_builtin_for(id)(n, id);
        EXPECT_EQ(kv_vm.error_word, 3102) << name;
        // A refused call leaves its n arguments on the stack, so the test removes them and clears
        // the error and the running name before the next one.
        EXPECT_EQ(kv_vm.top, base + n) << name;
        while (kv_vm.top > base) kv_pop_release();
        kv_vm.error_word = 0;
        kv_vm.running_builtin = nullptr;
    }
    // A count the built-in has no form for: 3001, nothing removed.
    for (auto [name, n] : {std::pair<const char *, int32_t>{"normal", 2}, {"normalden", 4}, {"logistic", 4},
                           {"round", 3}, {"weibull", 2}, {"trinormal", 5}, {"mod", 1}, {"rlogistic", 5},
                           {"runiform", 3}, {"mt64bits", 1}, {"rseed", 2}}) {
        // Here each argument is a valid real scalar, so the count is the only thing the handler
        // can object to.
        for (int32_t k = 0; k < n; ++k) ASSERT_TRUE(kv_push(kv_find_global("kvm_y")));
        kv_vm.error_word = 0;
        kv_builtin_for(id_of(name))(n, id_of(name));
        EXPECT_EQ(kv_vm.error_word, 3001) << name;
        EXPECT_EQ(kv_vm.top, base + n) << name;
        while (kv_vm.top > base) kv_pop_release();
        kv_vm.error_word = 0;
        kv_vm.running_builtin = nullptr;
    }
    kv_free_function(f);
}

TEST_F(KvMath, ElementwiseMathInPlaceAndComplex)
{
    // A temporary held only by the stack is overwritten in place.
    KavuValue **base = kv_vm.top;
    // The matrix holds -1, 0, 1, 2. It has no name and no other holder, which is what permits the
    // handler to write the roots over it.
    KavuValue *t = kv_new_matrix(KV_REAL, 2, 2);
    for (int k = 0; k < 4; ++k) kv_real(t)[k] = static_cast<double>(k) - 1;
    ASSERT_TRUE(kv_push(t));
    void *block = t->data;
    kv_builtin_for(id_of("sqrt"))(1, id_of("sqrt"));
    ASSERT_EQ(kv_vm.error_word, 0);
    ASSERT_EQ(kv_vm.top, base + 1);
    // Both the value and its data block have to be the old ones; a new matrix with the same
    // numbers would not do.
    EXPECT_EQ(*kv_vm.top, t);
    EXPECT_EQ(t->data, block);
    // The root of the first element, -1, is missing; the last element was 2.
    EXPECT_EQ(kv_real(t)[0], MISS);
    EXPECT_EQ(kv_real(t)[3], std::sqrt(2.0));
    kv_pop_release();
    // A named argument is not changed.
    make_global("kvm_x", 1, 2, [](int64_t k) { return 4.0 * static_cast<double>(k + 1); });
    KavuValue *y = kavu_result("sqrt(kvm_x)");
    ASSERT_NE(y, nullptr);
    // A global is held by its name as well as by the stack, so the roots must go into a new matrix
    // and the 4 stay.
    EXPECT_EQ(kv_real(kv_find_global("kvm_x"))[0], 4);
    EXPECT_EQ(kv_real(y)[1], std::sqrt(8.0));
    // sqrt of the complex -4 is 2i exactly; arg of -1 + 0i is pi.
    y = kavu_result("sqrt(-4+0i)");
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->eltype, KV_COMPLEX);
    EXPECT_EQ(kv_real(y)[0], 0);
    EXPECT_EQ(kv_real(y)[1], 2);
    // A negative real number with a zero imaginary part lies on the upper side of the cut, so the
    // angle is +pi and not -pi.
    EXPECT_EQ(kavu_scalar("arg(-1+0i)"), std::atan2(0.0, -1.0));
    EXPECT_EQ(kavu_scalar("arg(0i)"), 0);
    EXPECT_EQ(kavu_elements("ln((1, 0, -1))"), kavu_elements("log((1, 0, -1))"));
}

TEST_F(KvMath, ComplexPartsAbsAndRelativeDifferences)
{
    // A complex block holds all real parts and then all imaginary parts: C((1, 2), 5) is 1, 2, 5,
    // 5. A missing part makes the whole element missing, with its code in both planes. The
    // relative difference is |x - y| / (|y| + 1), so reldif(2, 3) is 1 / 4, and mreldif takes the
    // largest, here |5 - 1| / 2 = 2.
    struct c_case {
        const char *call;
        std::vector<double> want;  // the data block: real parts, then imaginary parts
        int16_t eltype;
    } cases[] = {
        {"C(1, 2)", {1, 2}, KV_COMPLEX},
        {"C(3)", {3, 0}, KV_COMPLEX},
        {"C((1, .b), (., 2))", {MISS, MISS + 2 * 0x1p1011, MISS, MISS + 2 * 0x1p1011}, KV_COMPLEX},
        {"C((1, 2), 5)", {1, 2, 5, 5}, KV_COMPLEX},
        {"Re(1+2i)", {1}, KV_REAL},
        {"Im(1+2i)", {2}, KV_REAL},
        {"Im((1, 2))", {0, 0}, KV_REAL},
        {"conj(1+2i)", {1, -2}, KV_COMPLEX},
        {"conj(3)", {3}, KV_REAL},
        {"abs((-1, .a, 2))", {1, MISS, 2}, KV_REAL},
        {"abs(-3+4i)", {5}, KV_REAL},
        {"isrealvalues((1+0i, 2))", {1}, KV_REAL},
        {"isrealvalues((1+1i, 2))", {0}, KV_REAL},
        {"reldif((1, 2, .), (1, 3, .))", {0, 0.25, 0}, KV_REAL},
        {"reldif(3+4i, 0i)", {5}, KV_REAL},
        {"mreldif((1, 2, 5), (1, 3, 1))", {2}, KV_REAL},
        {"mreldif((1, .), (1, 2))", {MISS}, KV_REAL},
        {"mreldifre((3+4i, 1))", {4.0 / 6.0}, KV_REAL},
        {"mreldifsym((1, 2 \\ 2, 1))", {0}, KV_REAL},
        {"mreldifsym((1, 3 \\ 1, 1))", {1}, KV_REAL},
        {"mreldifsym((1, . \\ .a, 1))", {MISS}, KV_REAL},
        {"mreldifsym((1, . \\ ., 1))", {0}, KV_REAL},
        {"mreldifsym((1, 2+1i \\ 2-1i, 1))", {0}, KV_REAL},
        {"reldif(3, 1)", {1}, KV_REAL},
        {"reldif(., .a)", {MISS}, KV_REAL},
        {"abs((-2, .b))", {2, MISS}, KV_REAL},
    };
    for (const c_case &c : cases) {
        KavuValue *y = kavu_result(c.call);
        ASSERT_NE(y, nullptr) << c.call;
        EXPECT_EQ(y->eltype, c.eltype) << c.call;
        // Counts doubles and not elements, so a complex result must match in both planes.
        const int64_t n = y->rows * y->cols * (y->eltype == KV_COMPLEX ? 2 : 1);
        ASSERT_EQ(n, static_cast<int64_t>(c.want.size())) << c.call;
        // Moduli come from the hypot iteration: within a few units in the last place.
        for (int64_t k = 0; k < n; ++k)
            EXPECT_TRUE(kv_real(y)[k] == c.want[k] || std::fabs(kv_real(y)[k] - c.want[k]) <= 4e-16 * c.want[k])
                << c.call << " element " << k << ": " << kv_real(y)[k];
    }
    for (auto [call, rc] : {std::pair<const char *, int>{"C((1, 2), (1, 2, 3))", 3200}, {"C(\"a\", 1)", 3253},
                            {"Re(\"a\")", 3251}, {"reldif((1, 2), 1)", 3200}, {"mreldif(\"a\", \"b\")", 3251},
                            {"mreldifsym((1, 2))", 3205}}) {
        EXPECT_EQ(kv_test_run(call).rc, rc) << call;
    }
}

TEST_F(KvMath, DiscreteProbabilityAppliers)
{
    // Means 1, 2, 3 across and counts 0, 1 down give a 2 x 3 table, whose last element is the
    // probability of 1 at mean 3.
    make_global("kvm_a", 1, 3, [](int64_t k) { return 1.0 + static_cast<double>(k); });
    make_global("kvm_b", 2, 1, [](int64_t k) { return static_cast<double>(k); });
    KavuValue *y = kavu_result("poissonp(kvm_a, kvm_b)");
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->rows, 2);
    ASSERT_EQ(y->cols, 3);
    EXPECT_EQ(bits(kv_real(y)[1 * 3 + 2]), bits(compiled("poissonp(3, 1)").value()));
    make_global("kvm_c", 1, 2, [](int64_t) { return 1.0; });
    make_global("kvm_s", 0, 1, [](int64_t) { return 1.0; });
    // These families print a line of their own about the parameter matrices ahead of the
    // traceback, where chi2() and the like give only the general message.
    struct err {
        const char *statement;
        const char *line;
    } errors[] = {
        {"poissonp(kvm_a, kvm_c)", "Poisson parameter matrices nonconform"},
        {"binomialp((1\\2), (1\\2), (1\\2\\3))", "binomial parameter matrices nonconform"},
        {"nbinomial(kvm_a, kvm_c, 0.5)", "negative binomial parameter matrices nonconform"},
        {"hypergeometricp(kvm_x, (1\\2\\3), 1, 1)", "hypergeometricp(n,m,k,x) matrices nonconform"},
        // A parameter with no rows beside one with one row has nothing to supply.
        {"poissonp(kvm_s, 1)", "Poisson parameter matrices nonconform"},
    };
    // The table above holds only text, so the global may be made after it, as long as it exists
    // before the statements run.
    make_global("kvm_x", 2, 2, [](int64_t) { return 1.0; });
    for (const err &c : errors) {
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, 3200) << c.statement;
        // rfind from position 0 matches only at the start, so the line has to be the first thing
        // printed.
        EXPECT_EQ(o.shown.rfind(std::string(c.line) + "\n", 0), 0u) << c.statement << "\n" << o.shown;
    }
    // Three shapes at once: a scalar, a 4 x 1 column and a 1 x 5 row spread to 4 x 5.
    y = kavu_result("nbinomial(3, (1\\2\\3\\4), (0.25, 0.5, 0.75, 0.875, 0.125))");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->rows, 4);
    EXPECT_EQ(y->cols, 5);
    // The fraction of the first count is dropped, 10.7 acting as 10.
    EXPECT_EQ(kavu_scalar("hypergeometric(10.7, 4, 3, 1)"), kavu_scalar("hypergeometric(10, 4, 3, 1)"));
    make_global("kvm_p", 0, 3, [](int64_t) { return 1.0; });
    y = kavu_result("poissonp(kvm_p, kvm_p)");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->rows, 0);
    EXPECT_EQ(y->cols, 3);
}

namespace {

// The bits of a global's data block (both planes of a complex value).
std::vector<uint64_t> global_bits(const char *name)
{
    KavuValue *v = kv_find_global(name);
    // A global that does not exist gives an empty vector, which callers have to rule out before
    // they take two equal vectors as a success.
    if (!v) return {};
    const int64_t n = v->rows * v->cols * (v->eltype == KV_COMPLEX ? 2 : 1);
    std::vector<uint64_t> b(static_cast<size_t>(n));
    std::memcpy(b.data(), v->data, b.size() * 8);
    return b;
}

}  // namespace

TEST_F(KvMath, ProcessorsOneAndEightGiveTheSameBits)
{
    // 30,000 elements from -3 to just under 3, enough to be split among processors. The same
    // matrix shifted by 3 serves as the nonnegative argument of chi2() and F().
    make_global("kvm_a", 300, 100, [](int64_t k) { return -3 + 6.0 * static_cast<double>(k % 997) / 997.0; });
    make_global("kvm_b", 300, 1, [](int64_t k) { return 1 + static_cast<double>(k % 7); });
    make_global("kvm_x", 2000, 1, [](int64_t k) { return static_cast<double>(k % 13) * 0.125; });
    make_global("kvm_s", 2000, 1, [](int64_t k) { return static_cast<double>(k % 5) * 0.25 - 0.5; });
    const char *statements[] = {
        "kvm_y = normal(kvm_a)",
        "kvm_y = chi2(kvm_b, kvm_a :+ 3)",
        "kvm_y = F(kvm_b, 3, kvm_a :+ 3)",
        "kvm_y = gammaden(2, kvm_b, 0, kvm_a :+ 3)",
        "kvm_y = trinormal(kvm_a, kvm_b, 1, 0.3, 0.2, 0.1)",
        "kvm_y = trinormal(kvm_a, 0.5, kvm_b, 0.3, 0.2, 0.1, 5)",
        "kvm_y = sqrt(kvm_a)",
        "kvm_y = exp(kvm_a :+ 0)",
        "kvm_y = lngamma(C(kvm_a, kvm_a))",
        "kvm_y = arg(C(kvm_a, 1))",
        "kvm_y = logistic(kvm_b, kvm_a)",
        "kvm_y = mod(kvm_a, kvm_b)",
        "_boxcox_smearing_u(0.5, kvm_x, kvm_s, kvm_y)",
    };
    for (const char *s : statements) {
        // The Box-Cox call writes its estimates into kvm_y.
        drop("kvm_y");
        // Most statements replace kvm_y, but the Box-Cox call fills the existing one and needs it
        // to have 2,000 rows. Starting again from zeros before the second run also keeps it from
        // passing on the numbers of the first.
        make_global("kvm_y", 2000, 1, [](int64_t) { return 0.0; });
        par_set_processors(1);
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
        const std::vector<uint64_t> one = global_bits("kvm_y");
        drop("kvm_y");
        make_global("kvm_y", 2000, 1, [](int64_t) { return 0.0; });
        par_set_processors(8);
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
        EXPECT_EQ(global_bits("kvm_y"), one) << s;
        // Two empty vectors would be equal, so the comparison counts only if there were elements.
        EXPECT_FALSE(one.empty()) << s;
    }
    // And the same numbers as the expression, element by element.
    par_set_processors(8);
    ASSERT_EQ(kv_test_run("kvm_y = normal(kvm_a)").rc, 0);
    // The first, an inner and the last element of the 30,000, so that the work of more than one
    // thread is looked at.
    for (int64_t k : {0, 4567, 29999}) {
        char text[64];
        // Seventeen significant digits are enough for a double to be read back exactly, so the
        // expression gets the same argument.
        std::snprintf(text, sizeof text, "normal(%.17g)", kv_real(kv_find_global("kvm_a"))[k]);
        EXPECT_EQ(bits(kv_real(kv_find_global("kvm_y"))[k]), bits(compiled(text).value())) << k;
    }
}

TEST_F(KvMath, BreakEndsWithErrorOneAndTheArgumentsStay)
{
    KavuValue **base = kv_vm.top;
    // Both ways through the loop are tried: with 8 processors and with 1. The flag has to be
    // noticed in each.
    for (int32_t procs : {8, 1}) {
        par_set_processors(procs);
        struct call {
            const char *name;
            int32_t n;
        } calls[] = {{"normal", 1}, {"chi2", 2}, {"sqrt", 1}};
        for (const call &c : calls) {
            KavuValue *a[2];
            for (int32_t k = 0; k < c.n; ++k) {
                // 30,000 elements, so that the call is a long loop and not a single scalar
                // evaluation.
                a[k] = kv_new_matrix(KV_REAL, 100, 300);
                for (int64_t e = 0; e < 30000; ++e) kv_real(a[k])[e] = 1.5;
                ASSERT_TRUE(kv_push(a[k]));
            }
            // Raised after the arguments are built and just before the handler is called, so that
            // nothing but the handler under test can meet it.
            interp.break_flag = 1;
            kv_vm.error_word = 0;
            kv_builtin_for(id_of(c.name))(c.n, id_of(c.name));
            EXPECT_EQ(kv_vm.error_word, 1) << c.name << " " << procs;
            ASSERT_EQ(kv_vm.top, base + c.n) << c.name;
            // Arguments sit above base in the order they were pushed, the first at base + 1. The
            // same pointers must still be there, so a broken call has neither popped nor replaced
            // them.
            for (int32_t k = 0; k < c.n; ++k) EXPECT_EQ(base[k + 1], a[k]);
            EXPECT_NE(kv_vm.running_builtin, nullptr);
            // The flag is not cleared by the handler's error; the test lowers it before it goes
            // on, together with the error word and the running name.
            interp.break_flag = 0;
            kv_vm.error_word = 0;
            kv_vm.running_builtin = nullptr;
            while (kv_vm.top > base) kv_pop_release();
        }
    }
    // Box-Cox smearing: error 1, the four arguments left.
    par_set_processors(8);
    make_global("kvm_x", 2000, 1, [](int64_t) { return 1.0; });
    make_global("kvm_c", 2000, 1, [](int64_t) { return 1.0; });
    // The order is lambda, the linear predictor, the residuals and the output column. The first is
    // a scalar and the other three have 2,000 rows.
    ASSERT_TRUE(kv_push_real(1));
    for (const char *g : {"kvm_x", "kvm_x", "kvm_c"}) ASSERT_TRUE(kv_push(kv_find_global(g)));
    interp.break_flag = 1;
    kv_builtin_for(id_of("_boxcox_smearing_u"))(4, id_of("_boxcox_smearing_u"));
    EXPECT_EQ(kv_vm.error_word, 1);
    EXPECT_EQ(kv_vm.top, base + 4);
    interp.break_flag = 0;
    kv_vm.error_word = 0;
    kv_vm.running_builtin = nullptr;
    while (kv_vm.top > base) kv_pop_release();
}

TEST_F(KvMath, ViewsGiveWhatTheirArraysGive)
{
    // A double variable of 3,000 observations and its kind-1 column view.
    const int64_t n = 3000;
    dsa_store *store = test_dataset_start(n);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "x", "%9.0g"), 0);
    for (int64_t o = 1; o <= n; ++o)
        dsa_put_double(store, 1, static_cast<uint64_t>(o), o % 97 == 0 ? MISS : -3 + 6.0 * static_cast<double>(o % 211) / 211.0);
    // Each call makes a new view, because the handler releases its arguments when it succeeds and
    // a view pushed once can't be used again.
    auto view = [&] {
        KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(n), 1);
        static_cast<uint64_t *>(v->data)[0] = 1;
        static_cast<uint64_t *>(v->data)[1] = 1;
        return v;
    };
    // The same numbers as an ordinary matrix. Observations count from 1 and elements from 0, hence
    // k + 1.
    make_global("kvm_x", n, 1, [&](int64_t k) { return dsa_get_double(store, 1, static_cast<uint64_t>(k + 1)); });
    KavuValue **base = kv_vm.top;
    struct call {
        const char *name;
        int32_t n;
        int view_at;  // the argument that is the view (1-based); the others are 2 (reldif: the array)
    } calls[] = {{"normal", 1, 1}, {"sqrt", 1, 1}, {"floor", 1, 1}, {"chi2", 2, 2}, {"F", 3, 3},
                 {"gammaden", 4, 4}, {"poissonp", 2, 1}, {"reldif", 2, 1}, {"abs", 1, 1}};
    for (int32_t procs : {1, 8}) {
        par_set_processors(procs);
        for (const call &c : calls) {
            std::vector<uint64_t> got[2];
            // Pass 0 takes the view and pass 1 the array in the same argument place, with
            // everything else equal; the two results are then compared bit by bit.
            for (int pass = 0; pass < 2; ++pass) {
                for (int32_t a = 1; a <= c.n; ++a) {
                    if (a == c.view_at) ASSERT_TRUE(kv_push(pass == 0 ? view() : kv_find_global("kvm_x")));
                    else if (std::string(c.name) == "reldif") ASSERT_TRUE(kv_push(kv_find_global("kvm_x")));
                    else ASSERT_TRUE(kv_push_real(2));
                }
                kv_builtin_for(id_of(c.name))(c.n, id_of(c.name));
                ASSERT_EQ(kv_vm.error_word, 0) << c.name;
                ASSERT_EQ(kv_vm.top, base + 1) << c.name;
                KavuValue *y = *kv_vm.top;
                // The result must be an ordinary matrix even if the only argument was a view held
                // by the stack alone: such a view is no block to write results over.
                EXPECT_EQ(y->view, 0) << c.name;
                got[pass].resize(static_cast<size_t>(y->rows * y->cols));
                // Copied before the pop, which may free the result.
                std::memcpy(got[pass].data(), y->data, got[pass].size() * 8);
                kv_pop_release();
            }
            EXPECT_EQ(got[0], got[1]) << c.name << " processors " << procs;
            // Rules out two results that agree because both are empty or too short.
            EXPECT_EQ(got[0].size(), static_cast<size_t>(n)) << c.name;
        }
    }
    // The dataset is not changed; a view as the Box-Cox output is refused.
    EXPECT_EQ(dsa_get_double(store, 1, 97), MISS);
    EXPECT_EQ(dsa_get_double(store, 1, 1), -3 + 6.0 / 211.0);
    make_global("kvm_s", n, 1, [](int64_t) { return 1.0; });
    // The view stands last, in the place the estimates are written to, and the call must refuse it
    // with 3103.
    ASSERT_TRUE(kv_push_real(1));
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(kv_push(kv_find_global("kvm_s")));
    ASSERT_TRUE(kv_push(view()));
    kv_builtin_for(id_of("_boxcox_smearing_u"))(4, id_of("_boxcox_smearing_u"));
    EXPECT_EQ(kv_vm.error_word, 3103);
    kv_vm.error_word = 0;
    kv_vm.running_builtin = nullptr;
    while (kv_vm.top > base) kv_pop_release();
    // A view as a random-variate parameter: every draw has the view's mean.
    ASSERT_TRUE(kv_push_real(1));
    // One row and two columns per parameter element: a view of 3,000 means gives 3,000 x 2. With
    // standard deviation 0 each draw is its mean, so the elements can be checked exactly, the
    // missing mean of observation 97 included.
    ASSERT_TRUE(kv_push_real(2));
    ASSERT_TRUE(kv_push(view()));
    ASSERT_TRUE(kv_push_real(0));
    kv_builtin_for(id_of("rnormal"))(4, id_of("rnormal"));
    ASSERT_EQ(kv_vm.error_word, 0);
    KavuValue *y = *kv_vm.top;
    ASSERT_EQ(y->rows, n);
    ASSERT_EQ(y->cols, 2);
    for (int64_t o : {1, 97, 2999})
        for (int64_t l = 0; l < 2; ++l)
            EXPECT_EQ(kv_real(y)[(o - 1) * 2 + l], dsa_get_double(store, 1, static_cast<uint64_t>(o))) << o;
    kv_pop_release();
    // Destroyed last, after the stack has let go of the views that refer to it.
    dsa_destroy(store);
}

TEST_F(KvMath, BoxCoxSmearing)
{
    make_global("kvm_x", 3, 1, [](int64_t k) { return 1.0 + static_cast<double>(k); });
    make_global("kvm_s", 3, 1, [](int64_t k) { return 0.5 * static_cast<double>(k) - 0.25; });
    // Filled with -1, which no estimate equals, so an output the call left alone would be noticed.
    make_global("kvm_c", 3, 1, [](int64_t) { return -1.0; });
    const kv_outcome o = kv_test_run("_boxcox_smearing_u(1, kvm_x, kvm_s, kvm_c)");
    ASSERT_EQ(o.rc, 0) << o.shown;
    EXPECT_EQ(o.shown, "");
    // With lambda 1 the estimate is the mean of xb + res + 1 over the residuals. These are -0.25,
    // 0.25 and 0.75 with mean 0.25, so the first row gives 1 + 0.25 + 1 = 2.25.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(kv_real(kv_find_global("kvm_c"))[k], 1.0 + k + 1 + 0.25, 1e-15);
    // Out aliased with xb or res gives what the unaliased call gives.
    ASSERT_EQ(kv_test_run("_boxcox_smearing_u(0.5, kvm_x, kvm_s, kvm_c)").rc, 0);
    const std::vector<uint64_t> want = global_bits("kvm_c");
    ASSERT_EQ(kv_test_run("kvm_a = kvm_x").rc, 0);
    // Here the estimates overwrite the predictor. In the next pair they overwrite the residuals,
    // which is harder: each estimate needs all the residuals, so writing one too early would spoil
    // the following ones.
    ASSERT_EQ(kv_test_run("_boxcox_smearing_u(0.5, kvm_a, kvm_s, kvm_a)").rc, 0);
    EXPECT_EQ(global_bits("kvm_a"), want);
    ASSERT_EQ(kv_test_run("kvm_a = kvm_s").rc, 0);
    ASSERT_EQ(kv_test_run("_boxcox_smearing_u(0.5, kvm_x, kvm_a, kvm_a)").rc, 0);
    EXPECT_EQ(global_bits("kvm_a"), want);
    // Residuals that make the base nonpositive are left out; none left is ".".
    ASSERT_EQ(kv_test_run("_boxcox_smearing_u(1, kvm_x, (-1.5 \\ -0.5 \\ -9), kvm_c)").rc, 0);
    // For xb = 1 the bases are 1 - 1.5 + 1 = 0.5, 1.5 and -7. The last is left out of both the sum
    // and the count, which gives (0.5 + 1.5) / 2 = 1.
    EXPECT_NEAR(kv_real(kv_find_global("kvm_c"))[0], 1.0, 1e-15);
    EXPECT_NEAR(kv_real(kv_find_global("kvm_c"))[1], 2.0, 1e-15);
    ASSERT_EQ(kv_test_run("_boxcox_smearing_u(1, kvm_x, (-9 \\ -9 \\ -9), kvm_c)").rc, 0);
    // Even for the largest predictor the base is 3 - 9 + 1 = -5, so no residual is left to
    // average.
    EXPECT_EQ(kv_real(kv_find_global("kvm_c"))[2], MISS);
    struct err {
        const char *statement;
        int rc;
    } errors[] = {
        {"_boxcox_smearing_u((1, 1), kvm_x, kvm_s, kvm_c)", 3204},
        {"_boxcox_smearing_u(1, (1, 2, 3), kvm_s, kvm_c)", 3203},
        {"_boxcox_smearing_u(1, kvm_x, (1 \\ 2 \\ 3 \\ 4), kvm_c)", 3200},
        {"_boxcox_smearing_u(1, kvm_x, kvm_s, \"a\")", 3253},
        {"_boxcox_smearing_u(1+0i, kvm_x, kvm_s, kvm_c)", 3253},
    };
    for (const err &c : errors) EXPECT_EQ(kv_test_run(c.statement).rc, c.rc) << c.statement;
    // A lambda of 0 ends with return code 459 and a line of its own, printed ahead of the rest of
    // the output.
    const kv_outcome zero = kv_test_run("_boxcox_smearing_u(0, kvm_x, kvm_s, kvm_c)");
    EXPECT_EQ(zero.rc, 459);
    EXPECT_EQ(zero.shown.rfind("parameter must not be zero\n", 0), 0u) << zero.shown;
    // n = 0 succeeds; the built-in's own result is 0 x 0.
    make_global("kvm_p", 0, 1, [](int64_t) { return 0.0; });
    // The built-in writes to its last argument and gives no value to use, which in an assignment
    // appears as a 0 x 0 matrix.
    KavuValue *y = kavu_result("_boxcox_smearing_u(1, kvm_p, kvm_p, kvm_p)");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->rows, 0);
    EXPECT_EQ(y->cols, 0);
}

namespace {

// The first element of a string result, or "?" when the statement failed or gave another type.
std::string string_result(const std::string &call)
{
    KavuValue *y = kavu_result(call);
    if (!y || y->eltype != KV_STRING) return "?";
    const void *e = static_cast<void **>(y->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

}  // namespace

TEST_F(KvMath, RandomVariatesTileAndMatchTheExpression)
{
    // sd 0 gives copies of the mean: rows 0 and 2 hold 0, rows 1 and 3 hold 10.
    KavuValue *y = kavu_result("rnormal(2, 3, (0 \\ 10), 0)");
    ASSERT_NE(y, nullptr);
    // The result has r times the rows of the parameter matrix: 2 x 2 = 4. Row i takes its mean
    // from row i % 2, so the whole parameter column repeats, and not each of its rows in turn.
    ASSERT_EQ(y->rows, 4);
    ASSERT_EQ(y->cols, 3);
    for (int64_t i = 0; i < 4; ++i)
        for (int64_t j = 0; j < 3; ++j) EXPECT_EQ(kv_real(y)[i * 3 + j], i % 2 ? 10 : 0) << i << "," << j;
    // Draws come in the order i, j, k, l: the 2 x 3 result of one mean is the
    // row-major stream of the one-draw function after the same seed.
    for (const char *gen : {"", "_kiss32", "_mt64", "_mt64s"}) {
        // The empty suffix stands for the plain names, which use the generator in force. Seeding
        // and drawing must carry the same suffix, or the seed would go to a different stream.
        ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(12345)").rc, 0);
        y = kavu_result(std::string("rnormal") + gen + "(2, 3, 1, 2)");
        ASSERT_NE(y, nullptr);
        // Taken out before the generator is seeded again and other results are made.
        const std::vector<double> draws(kv_real(y), kv_real(y) + 6);
        ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(12345)").rc, 0);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(bits(draws[static_cast<size_t>(k)]), bits(compiled(std::string("rnormal") + gen + "(1, 2)").value()))
                << gen << " " << k;
        ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(99)").rc, 0);
        y = kavu_result(std::string("runiform") + gen + "(1, 4)");
        ASSERT_NE(y, nullptr);
        const std::vector<double> u(kv_real(y), kv_real(y) + 4);
        ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(99)").rc, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bits(u[static_cast<size_t>(k)]), bits(compiled(std::string("runiform") + gen + "()").value()))
                << gen << " " << k;
    }
    // Rows are r times the rows of the broadcast parameters, columns likewise: a 1 x 2 mean with a
    // 2 x 1 deviation makes 2 x 2 even for r = c = 1, and rweibull(1, 2, 1, 2, (0, 1)) has 2 * 2 =
    // 4 columns. A size such as 2.9 is cut to 2.
    struct shape {
        const char *call;
        int64_t rows, cols;
    } shapes[] = {
        {"rnormal(0, 3, 0, 1)", 0, 3},
        {"rnormal(2.9, 1, 0, 1)", 2, 1},
        {"rnormal(1, 1, (1, 2), (1 \\ 2))", 2, 2},
        {"rhypergeometric(1, 1, (10 \\ 20), (5, 8), 3)", 2, 2},
        {"rlogistic(2, 3)", 2, 3},
        {"rlogistic(2, 3, (1, 2))", 2, 6},
        {"rweibull(1, 2, 1, 2, (0, 1))", 1, 4},
        {"rt(3, 1, 5)", 3, 1},
        {"runiform(2, 2, 0, (1, 2))", 2, 4},
        {"runiformint(2, 1, 1, 6)", 2, 1},
        {"uniform(0, 5)", 0, 5},
        {"uniform(2.9, 1)", 2, 1},
    };
    for (const shape &s : shapes) {
        y = kavu_result(s.call);
        ASSERT_NE(y, nullptr) << s.call;
        EXPECT_EQ(y->rows, s.rows) << s.call;
        EXPECT_EQ(y->cols, s.cols) << s.call;
    }
    // No rows: no random number is used.
    const std::string before = string_result("rngstate()");
    ASSERT_NE(kavu_result("rnormal(0, 3, 0, 1)"), nullptr);
    // The state is the whole text that rngstate() gives, so even one number drawn and thrown away
    // would show.
    EXPECT_EQ(string_result("rngstate()"), before);
}

TEST_F(KvMath, RandomVariateMessages)
{
    make_global("kvm_s", 0, 1, [](int64_t) { return 1.0; });
    // An empty lines text means that the built-in prints nothing of its own. In the
    // rhypergeometric() case with widths 2, 3 and 4 no pair conforms, and all three pairs are
    // reported, not just the first.
    struct err {
        const char *statement;
        int rc;
        const char *lines;  // printed before the traceback
    } errors[] = {
        {"rnormal(1, 1, (1, 2, 3), (1, 2))", 3200, "mean and standard deviation parameter matrices nonconform\n"},
        {"rgamma(1, 1, (1, 2, 3), (1, 2))", 3200, "gamma shape and scale parameter matrices nonconform\n"},
        {"runiform(1, 1, (1, 2, 3), (1, 2))", 3200, "range parameter matrices nonconform\n"},
        {"rnormal(1, 1, kvm_s, 1)", 3200, "mean and standard deviation parameter matrices nonconform\n"},
        {"rnormal(-1, 1, 0, 1)", 3300, "row specification must be a nonnegative integer\n"},
        {"rnormal(1, -1, 0, 1)", 3300, "column specification must be a nonnegative integer\n"},
        {"rnormal(., 1, 0, 1)", 3300, ""},
        {"rnormal(3e9, 1, 0, 1)", 3300, ""},
        {"rnormal((1, 2), 1, 0, 1)", 3204, ""},
        {"rnormal(\"a\", 1, 0, 1)", 3253, ""},
        {"rnormal(1, 1, \"a\", 1)", 3253, ""},
        {"rweibull(1, 1, (1, 2, 3), 1, (1, 2))", 3200, ""},
        {"rhypergeometric(1, 1, (1, 2), (1, 2, 3), 1)", 3200, "N and K parameter matrices nonconform\n"},
        {"rhypergeometric(1, 1, (1, 2), (1, 2, 3), (1, 2, 3, 4))", 3200,
         "N and K parameter matrices nonconform\nN and n parameter matrices nonconform\n"
         "K and n parameter matrices nonconform\n"},
        {"rhypergeometric(1, 1, 1, (1, 2), (1, 2, 3))", 3200, "K and n parameter matrices nonconform\n"},
        {"runiform(1, 2, 3)", 3001, ""},
        {"uniform(-1, 1)", 3300, ""},
        {"uniform(1099511627776, 0)", 3300, ""},
        {"rseed(\"not a state\")", 3300, ""},
        {"rseed(&kvm_s)", 3255, ""},
        {"rseed((1, 2))", 3204, ""},
    };
    for (const err &c : errors) {
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement << "\n" << o.shown;
        const size_t head = std::strlen(c.lines);
        EXPECT_EQ(o.shown.substr(0, head), c.lines) << c.statement << "\n" << o.shown;
        // The traceback, recognised by "():", has to begin within 40 characters after the expected
        // lines, so an extra message between the two does not go unnoticed.
        EXPECT_NE(o.shown.substr(head, 40).find("():"), std::string::npos) << c.statement << "\n" << o.shown;
    }
}

TEST_F(KvMath, SeedsAndStates)
{
    // Seeds are rounded to the nearest whole number with halves going up, so 1.5 acts as 2 and
    // -1.5 as -1, and are then held within plus or minus 2147483647. A missing value counts as
    // very large and ends at the upper limit.
    struct seed {
        const char *given, *same_as;
    } seeds[] = {
        {"1.5", "2"}, {"-1.5", "-1"}, {"1e10", "2147483647"}, {".", "2147483647"}, {"-1e10", "-2147483647"},
    };
    for (const char *gen : {"", "_kiss32", "_mt64", "_mt64s"}) {
        for (const seed &s : seeds) {
            ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(" + s.same_as + ")").rc, 0);
            // The state after the plain whole seed is the reference. The seed under test is then
            // given through uniformseed(), and rseed() without an argument must report the same
            // state.
            const std::string want = string_result(std::string("rngstate") + gen + "()");
            ASSERT_EQ(kv_test_run(std::string("uniformseed") + gen + "(" + s.given + ")").rc, 0);
            EXPECT_EQ(string_result(std::string("rseed") + gen + "()"), want) << gen << " " << s.given;
        }
        // A state passed back repeats the draws.
        drop("kvm_s");
        // Kept under a name of its own, because kavu_result() drops kvm_y each time and the state
        // is needed after the first draws.
        ASSERT_EQ(kv_test_run(std::string("kvm_s = rngstate") + gen + "()").rc, 0);

        {
            KavuValue *a = kavu_result(std::string("runiform") + gen + "(1, 5)");
            ASSERT_NE(a, nullptr);
            const std::vector<double> first(kv_real(a), kv_real(a) + 5);
            // With an argument rngstate() sets the state. The five draws that follow must be those
            // made right after it was saved.
            ASSERT_EQ(kv_test_run(std::string("rngstate") + gen + "(kvm_s)").rc, 0);
            a = kavu_result(std::string("runiform") + gen + "(1, 5)");
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(std::vector<double>(kv_real(a), kv_real(a) + 5), first) << gen;
        }
    }
    // The plain names follow the generator in force.
    const int32_t kind = ksettings.rng_kind;
    // Kind 3 is the generator the _mt64 names address, so the plain calls below must give their
    // numbers. The setting is put back at the end of the test, since the fixture does not save it.
    ksettings.rng_kind = 3;
    ASSERT_EQ(kv_test_run("rseed(7)").rc, 0);
    KavuValue *a = kavu_result("runiform(2, 3)");
    const std::vector<double> plain(kv_real(a), kv_real(a) + 6);
    ASSERT_EQ(kv_test_run("rseed_mt64(7)").rc, 0);
    a = kavu_result("runiform_mt64(2, 3)");
    EXPECT_EQ(std::vector<double>(kv_real(a), kv_real(a) + 6), plain);
    // Restored here by hand; TearDown resets only the version, the processors and the break flag.
    ksettings.rng_kind = kind;
}

TEST_F(KvMath, RdiscreteAndGeneratorBits)
{
    // Each statement breaks one rule and meets the others where it can: (1.2, -0.2) sums to 1, so
    // the complaint has to be about the range of the elements.
    struct err {
        const char *statement;
        int rc;
        const char *line;
    } errors[] = {
        {"rdiscrete(2, 3, 1)", 3300, "invalid distribution\n"},
        {"rdiscrete(2, 3, kvm_s)", 3300, "invalid distribution\n"},
        {"rdiscrete(2, 3, (0.3, 0.3, 0.3))", 3300, "sum of the probabilities must be 1\n"},
        {"rdiscrete(2, 3, (1.2, -0.2))", 3300, "probabilities must be in [0,1]\n"},
        {"rdiscrete(2, 3, kvm_x)", 3300, "exceeded maximum table size of 10000\n"},
        {"rdiscrete(2, 3, (1, 0 \\ 0, 0))", 3201, ""},
        {"rdiscrete(2, 3, \"a\")", 3253, ""},
        {"mt64bits(0, 1)", 3001, ""},
        {"kiss32bits(1, -2)", 3001, ""},
        {"mt64bits((1, 2), 1)", 3204, ""},
        {"mt64bits(0, \"a\")", 3253, ""},
    };
    make_global("kvm_s", 0, 1, [](int64_t) { return 1.0; });
    // All the probability lies on the first of 10,001 rows. It is a proper distribution, so only
    // the length can be refused.
    make_global("kvm_x", 10001, 1, [](int64_t k) { return k == 0 ? 1.0 : 0.0; });
    for (const err &c : errors) {
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement;
        EXPECT_EQ(o.shown.substr(0, std::strlen(c.line)), c.line) << c.statement << "\n" << o.shown;
    }
    // 10,000 probabilities are accepted.
    make_global("kvm_x", 10000, 1, [](int64_t k) { return k == 9999 ? 1.0 : 0.0; });
    KavuValue *y = kavu_result("rdiscrete(3, 4, kvm_x)");
    ASSERT_NE(y, nullptr);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(kv_real(y)[k], 10000);
    // A uniform p: every draw is floor(u1 k) + 1, the second uniform still used.
    ASSERT_EQ(kv_test_run("rseed_mt64(3)").rc, 0);
    y = kavu_result("rdiscrete_mt64(2, 5, (0.25, 0.25, 0.25, 0.25))");
    ASSERT_NE(y, nullptr);
    const std::vector<double> d(kv_real(y), kv_real(y) + 10);
    ASSERT_EQ(kv_test_run("rseed_mt64(3)").rc, 0);
    // Each draw uses up two uniforms, so ten draws correspond to twenty numbers from the same
    // seed, and draw k is decided by number 2k. A uniform of 0.6 would give floor(2.4) + 1 = 3.
    y = kavu_result("runiform_mt64(1, 20)");
    ASSERT_NE(y, nullptr);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(d[static_cast<size_t>(k)], std::floor(kv_real(y)[2 * k] * 4) + 1) << k;
    // Row and column p give the same draws; the frequencies follow p.
    ASSERT_EQ(kv_test_run("rseed(5)").rc, 0);
    y = kavu_result("rdiscrete(1, 4000, (0.125, 0.375, 0.5))");
    const std::vector<double> row(kv_real(y), kv_real(y) + 4000);
    ASSERT_EQ(kv_test_run("rseed(5)").rc, 0);
    y = kavu_result("rdiscrete(1, 4000, (0.125 \\ 0.375 \\ 0.5))");
    EXPECT_EQ(std::vector<double>(kv_real(y), kv_real(y) + 4000), row);
    // Draws are numbered from 1, so entry 0 stays unused.
    double count[4] = {};
    for (double x : row) count[static_cast<int>(x)] += 1;
    // The spread of a frequency over 4,000 draws is at most sqrt(0.25 / 4000), about 0.008, so
    // 0.03 is a wide margin. The seed is fixed, which makes the outcome the same on each run.
    EXPECT_NEAR(count[1] / 4000, 0.125, 0.03);
    EXPECT_NEAR(count[2] / 4000, 0.375, 0.03);
    EXPECT_NEAR(count[3] / 4000, 0.5, 0.03);
    // mt64bits: consecutive mt64 words, most significant bit first.
    ASSERT_EQ(kv_test_run("rseed_mt64(11)").rc, 0);
    y = kavu_result("mt64bits(2, 3)");
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->eltype, KV_STRING);
    ASSERT_EQ(kv_test_run("rseed_mt64(11)").rc, 0);
    for (int k = 0; k < 6; ++k) {
        // Reads the words straight from the generator that the statement seeded, so they are the
        // six that mt64bits() used, in row-major order.
        const uint64_t w = mt64_next();
        std::string want;
        // Starts at bit 63 and works down, so the highest bit is the first character and each
        // string has 64 of them.
        for (int b = 63; b >= 0; --b) want += (w >> b) & 1 ? '1' : '0';
        const void *e = static_cast<void **>(y->data)[k];
        EXPECT_EQ(std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))), want) << k;
    }
    // kiss32bits advances the kiss32 state.
    const std::string before = string_result("rngstate_kiss32()");
    y = kavu_result("kiss32bits(1, 2)");
    ASSERT_NE(y, nullptr);
    // The second element of the 1 x 2 result; words of this generator have 32 bits.
    EXPECT_EQ(kv_str_len(static_cast<void **>(y->data)[1]), 32);
    EXPECT_NE(string_result("rngstate_kiss32()"), before);
}

namespace {

// A Kavu call and the value it should give. The rows are read in from the include file below.
struct ref_value {
    const char *call;
    double value;
};

const ref_value REFERENCE[] = {
#include "tests/unit/kavu/vm/kv_math_ref.inc"
};

}  // namespace

TEST_F(KvMath, DistributionsAgreeWithTheReference)
{
    for (const ref_value &r : REFERENCE) {
        // The tolerance is relative with no floor, so small tail probabilities are held to the
        // same number of digits as large ones, and a reference value of 0 would have to be met
        // exactly.
        const double got = kavu_scalar(r.call);
        // Quadratures and series kernels: 1e-12 relative.
        EXPECT_NEAR(got, r.value, 1e-12 * std::fabs(r.value)) << r.call;
    }
}

TEST_F(KvMath, OneFillOfManyDrawsIsManyFillsOfOne)
{
    // For these fills the numbers of a scalar parameter set are those of
    // one-draw calls in row-major order.
    const char *calls[] = {
        "rnormal(%s, 1.5, 2)", "rgamma(%s, 2.5, 1.5)", "rgamma(%s, 0.5, 1)", "rbeta(%s, 2, 3)",
        "rbeta(%s, 0.5, 0.5)", "rt(%s, 4)", "rlogistic(%s)", "rlogistic(%s, 2)", "rlogistic(%s, 1, 2)",
        "rweibull(%s, 1.5, 2)", "rweibull(%s, 1.5, 2, 1)", "rweibullph(%s, 1.5, 2)", "rexponential(%s, 2)",
        "rigaussian(%s, 1.5, 2)", "rlaplace(%s, 1, 2)", "rcauchy(%s, 1, 2)", "rpoisson(%s, 3.5)",
        "rpoisson(%s, 40)", "rbinomial(%s, 10, 0.25)", "rbinomial(%s, 200, 0.5)", "rnbinomial(%s, 3, 0.25)",
        "rhypergeometric(%s, 50, 20, 10)", "runiform(%s, 1, 3)", "runiformint(%s, 1, 6)",
    };
    for (const char *gen : {"_mt64", "_kiss32"}) {
        for (const char *form : calls) {
            std::string name(form);
            // The suffix goes before the parenthesis: "rnormal(%s, 1.5, 2)" becomes
            // "rnormal_mt64(%s, 1.5, 2)". The %s stays in place for the sizes, so the forms must
            // hold no other percent sign.
            name.insert(name.find('('), gen);
            char whole[128], one[128];
            std::snprintf(whole, sizeof whole, name.c_str(), "3, 4");
            std::snprintf(one, sizeof one, name.c_str(), "1, 1");
            // Seeded once for the block of twelve and once for the twelve single calls. The single
            // calls then run on without a new seed, so they follow the stream only if each uses as
            // many numbers as its share of the block.
            ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(2024)").rc, 0);
            KavuValue *y = kavu_result(whole);
            ASSERT_NE(y, nullptr) << whole;
            const std::vector<double> all(kv_real(y), kv_real(y) + 12);
            ASSERT_EQ(kv_test_run(std::string("rseed") + gen + "(2024)").rc, 0);
            for (int k = 0; k < 12; ++k) EXPECT_EQ(bits(kavu_scalar(one)), bits(all[static_cast<size_t>(k)])) << whole << " " << k;
        }
    }
}

TEST_F(KvMath, ScalarParametersFillRowByRow)
{
    // With scalar parameters each of the r rows is one library call of c
    // draws, as for a parameter matrix: fills whose stream depends on the
    // count of one call give the rows of r one-row calls. The first call
    // keys the beta caches on other shapes, so each result sets them up.
    struct stream_case {
        // form is the call under test, with %s for its sizes, and first is a call of the same
        // function with other parameters that is made before it.
        const char *form, *first;
    } cases[] = {
        {"rnbinomial_mt64(%s, 50, 0.1)", "rnbinomial_mt64(1, 1, 40, 0.2)"},   // gammas, then Poissons
        {"rbeta_mt64(%s, 0.8, 0.6)", "rbeta_mt64(1, 1, 0.7, 0.6)"},           // split 1/2 up to 5 draws
        {"rbeta_mt64(%s, 0.5, 3)", "rbeta_mt64(1, 1, 0.5, 2.5)"},             // refined above 10 draws
        {"rnbinomial(%s, 50, 0.1)", "rnbinomial(1, 1, 40, 0.2)"},
    };
    for (const stream_case &sc : cases) {
        char whole[128], row[128];
        std::snprintf(whole, sizeof whole, sc.form, "3, 4");
        std::snprintf(row, sizeof row, sc.form, "1, 4");
        // Both generators are seeded, since three cases use the _mt64 names and the last the plain
        // one.
        ASSERT_EQ(kv_test_run("rseed_mt64(77); rseed(77)").rc, 0);
        ASSERT_EQ(kv_test_run(sc.first).rc, 0);
        const std::vector<double> all = kavu_elements(whole);
        ASSERT_EQ(all.size(), 12u) << whole;
        // The second run repeats the seed and the first call as well. That call uses up random
        // numbers and sets up the caches, so without it the rows would start from another point of
        // the stream.
        ASSERT_EQ(kv_test_run("rseed_mt64(77); rseed(77)").rc, 0);
        ASSERT_EQ(kv_test_run(sc.first).rc, 0);
        for (int k = 0; k < 3; ++k) {
            // One row of four draws per call, three calls in a row. They must match elements 4k to
            // 4k + 3 of the 3 x 4 result, where drawing the numbers one at a time need not.
            const std::vector<double> one = kavu_elements(row);
            ASSERT_EQ(one.size(), 4u) << row;
            for (int l = 0; l < 4; ++l)
                EXPECT_EQ(bits(one[static_cast<size_t>(l)]), bits(all[static_cast<size_t>(4 * k + l)]))
                    << whole << " row " << k << " column " << l;
        }
    }
}

namespace {

// The literal of x for either language: %.17g, or the missing value's name.
std::string literal(double x)
{
    // Missing codes are 2^1011 apart: MISS gives k = 0 and ".", MISS + 2^1011 gives k = 1 and
    // ".a". They have to be written by name, as the number itself is no literal for a missing
    // value.
    if (x >= MISS) {
        const int k = static_cast<int>((x - MISS) / 0x1p1011);
        return k == 0 ? "." : std::string(".") + static_cast<char>('a' + k - 1);
    }
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", x);
    return t;
}

}  // namespace

TEST_F(KvMath, SameBitsOverATableOfInputs)
{
    // Chosen for their edges: both zeros, a subnormal number, arguments on either side of where
    // exp() overflows, magnitudes up to 1e300 and two missing codes.
    const double X[] = {-1e300, -40, -2.5, -1, -0.5, -0.0, 0, 1e-310, 0.25, 0.5, 1, 2.5, 7, 38, 700, 710,
                        1e18, 1e300, MISS, MISS + 0x1p1011};
    const int nx = static_cast<int>(sizeof X / sizeof X[0]);
    // The same inputs as a row and as a column, so that a call with the column first and the row
    // second forms the full grid.
    make_global("kvm_a", 1, nx, [&](int64_t k) { return X[k]; });
    make_global("kvm_b", nx, 1, [&](int64_t k) { return X[k]; });
    // Kavu name, expression name.
    const same_case one[] = {
        {"normal", "normal"}, {"invnormal", "invnormal"}, {"lnnormal", "lnnormal"}, {"digamma", "digamma"},
        {"trigamma", "trigamma"}, {"sqrt", "sqrt"}, {"exp", "exp"}, {"ln", "ln"}, {"lngamma", "lngamma"},
        {"trunc", "trunc"}, {"floor", "floor"}, {"ceil", "ceil"}, {"round", "round"}, {"floatround", "float"},
        {"sin", "sin"}, {"cos", "cos"}, {"tan", "tan"}, {"asinr", "asin"}, {"acosr", "acos"}, {"atanr", "atan"},
        {"sinh", "sinh"}, {"cosh", "cosh"}, {"asinhr", "asinh"}, {"acoshr", "acosh"}, {"expm1", "expm1"},
        {"ln1p", "ln1p"}, {"ln1m", "ln1m"}, {"abs", "abs"},
    };
    // lnfactorial() is not in the table: Kavu's takes whole numbers only
    // (a fraction gives missing), where the expression's truncates
    // (script/kavu/lnfactorial_whole checks it against mpmath).
    for (const same_case &c : one) {
        // One call over the whole row is compared with one compiled expression for each element,
        // so the elementwise loop is tested along with the function.
        const std::vector<double> got = kavu_elements(std::string(c.kavu) + "(kvm_a)");
        ASSERT_EQ(got.size(), static_cast<size_t>(nx)) << c.kavu;
        for (int k = 0; k < nx; ++k) {
            compiled e(std::string(c.expr) + "(" + literal(X[k]) + ")");
            ASSERT_EQ(e.rc, 0) << c.expr << " " << literal(X[k]);
            EXPECT_EQ(bits(got[static_cast<size_t>(k)]), bits(e.value())) << c.kavu << "(" << literal(X[k]) << ")";
        }
    }
    // Two arguments over the outer broadcast: element (i, j) is f(X[i], X[j]).
    const same_case two[] = {
        {"chi2", "chi2"}, {"chi2tail", "chi2tail"}, {"invchi2", "invchi2"}, {"t", "t"}, {"ttail", "ttail"},
        {"invttail", "invttail"}, {"gammap", "gammap"}, {"gammaptail", "gammaptail"}, {"poissonp", "poissonp"},
        {"mod", "mod"}, {"round", "round"}, {"comb", "comb"}, {"exponential", "exponential"},
        {"reldif", "reldif"},
    };
    for (const same_case &c : two) {
        // For reldif() this call fails, because a column and a row are not of one size, and its
        // null result is replaced below before it is looked at.
        KavuValue *y = kavu_result(std::string(c.kavu) + "(kvm_b, kvm_a)");
        if (std::string(c.kavu) == "reldif") {
            // reldif() takes operands of one size: the two grids.
            make_global("kvm_c", nx, nx, [&](int64_t k) { return X[k / nx]; });
            // Row i of kvm_c is filled with X[i] and column j of kvm_p with X[j], so element i *
            // nx + j is again the pair (X[i], X[j]) and the comparison below needs no special
            // case.
            make_global("kvm_p", nx, nx, [&](int64_t k) { return X[k % nx]; });
            y = kavu_result("reldif(kvm_c, kvm_p)");
        }
        ASSERT_NE(y, nullptr) << c.kavu;
        ASSERT_EQ(y->rows * y->cols, nx * nx) << c.kavu;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nx; ++j) {
                // No blank after the comma: the test compiler reads ", -1" or ", .a" as a name.
                const std::string text = std::string(c.expr) + "(" + literal(X[i]) + "," + literal(X[j]) + ")";
                compiled e(text);
                ASSERT_EQ(e.rc, 0) << text;
                EXPECT_EQ(bits(kv_real(y)[i * nx + j]), bits(e.value()))
                    << c.kavu << "(" << literal(X[i]) << ", " << literal(X[j]) << ")";
            }
    }
}
