// The numeric functions of the expression language and Kavu's elementwise
// functions, real and complex, against values that mpmath computes from
// each function's definition (tests/ref/function_accuracy_ref.py): one
// table of calls, each compiled and run as a user's expression or Kavu
// statement is, over ordinary, tiny, huge and near-edge arguments, to 13
// significant digits unless a row says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "tests/unit/expr/expr_test_compile.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

constexpr double MISS = 0x1p1023;

struct accuracy_row {
    const char *lang;  // "e" expression, "k" Kavu real, "c" Kavu complex
    const char *text;
    double re, im;
    double tol;
    double scale_re, scale_im;
    int version;  // 0: the current version
};

const accuracy_row ROWS[] = {
#include "tests/unit/expr/function_accuracy_ref.inc"
};

// Whether got agrees with want: "." exactly where the function has no
// value, else within tol relative to the larger of |want| and the row's
// scale (a scale above 0 near a zero of the function).
bool agrees(double got, double want, double tol, double scale)
{
    if (want == MISS) return got == MISS;
    if (!std::isfinite(got) || got >= MISS) return false;
    return std::fabs(got - want) <= tol * std::fmax(std::fabs(want), scale);
}

std::string show(double x)
{
    if (x == MISS) return ".";
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", x);
    return b;
}

// The value of an expression, or a note of why there is none.
bool expression_value(const accuracy_row &r, double *got, std::string *why)
{
    const int32_t version = interp.version;
    if (r.version) interp.version = r.version;
    compiled c(r.text);
    if (c.rc == 0) *got = c.value();
    interp.version = version;
    if (c.rc != 0) *why = "does not compile: r(" + std::to_string(c.rc) + ")";
    return c.rc == 0;
}

// The value of a Kavu expression as one real or complex scalar.
bool kavu_value(const accuracy_row &r, double *re, double *im, std::string *why)
{
    if (KavuValue *g = kv_find_global("kvacc_y")) kv_release(g);
    const kv_outcome o = kv_test_run(std::string("kvacc_y = ") + r.text);
    KavuValue *y = o.rc == 0 ? kv_find_global("kvacc_y") : nullptr;
    if (!y || y->rows != 1 || y->cols != 1 || (y->eltype != KV_REAL && y->eltype != KV_COMPLEX)) {
        *why = "no scalar result: r(" + std::to_string(o.rc) + ") " + o.shown;
        return false;
    }
    *re = kv_real(y)[0];
    *im = y->eltype == KV_COMPLEX ? kv_real(y)[1] : 0;
    return true;
}

}  // namespace

TEST(FunctionAccuracy, AgainstMpmath)
{
    ASSERT_TRUE(kv_stack_init());
    for (const accuracy_row &r : ROWS) {
        const std::string lang = r.lang;
        double re = 0, im = 0;
        std::string why;
        const bool ok = lang == "e" ? expression_value(r, &re, &why) : kavu_value(r, &re, &im, &why);
        if (!ok) {
            ADD_FAILURE() << r.text << ": " << why;
            continue;
        }
        if (KavuValue *g = kv_find_global("kvacc_y")) kv_release(g);
        const bool good = agrees(re, r.re, r.tol, r.scale_re) && (lang != "c" || agrees(im, r.im, r.tol, r.scale_im));
        if (!good) {
            const double err = std::fabs(re - r.re) / std::fmax(std::fabs(r.re), r.scale_re);
            ADD_FAILURE() << r.text << " = " << show(re) << (lang == "c" ? " + " + show(im) + "i" : "") << ", want "
                          << show(r.re) << (lang == "c" ? " + " + show(r.im) + "i" : "") << " (relative error "
                          << err << ", bound " << r.tol << ")";
        }
    }
}
