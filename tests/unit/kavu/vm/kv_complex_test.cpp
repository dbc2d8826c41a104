// Complex scalar arithmetic and functions against mpmath, and the edge
// cases with exact or missing results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_complex.h"

namespace {

constexpr double M = MATH_MISSING;

// One reference row: fn applied to a + bi, and for mul, div and pow also to c + di, should give re
// + im i. The other functions ignore c and d.
struct ref_row {
    const char *fn;
    double a, b, c, d, re, im;
};

const ref_row REF[] = {
#include "tests/unit/kavu/vm/kv_complex_ref.inc"
};

// Picks the function by name. The last branch takes every name not listed before it as pow, so a
// new function needs a branch of its own ahead of it.
void apply(const std::string &fn, double a, double b, double c, double d, double *re, double *im)
{
    if (fn == "exp") kv_complex_exp(a, b, re, im);
    else if (fn == "log") kv_complex_log(a, b, re, im);
    else if (fn == "sqrt") kv_complex_sqrt(a, b, re, im);
    else if (fn == "sin") kv_complex_sin(a, b, re, im);
    else if (fn == "cos") kv_complex_cos(a, b, re, im);
    else if (fn == "tan") kv_complex_tan(a, b, re, im);
    else if (fn == "sinh") kv_complex_sinh(a, b, re, im);
    else if (fn == "cosh") kv_complex_cosh(a, b, re, im);
    else if (fn == "lngamma") kv_complex_lngamma(a, b, re, im);
    else if (fn == "mul") kv_complex_mul(a, b, c, d, re, im);
    else if (fn == "div") kv_complex_div(a, b, c, d, re, im);
    else kv_complex_pow(a, b, c, d, re, im);
}

TEST(KvComplex, AgreesWithReference)
{
    for (const ref_row &r : REF) {
        double re = 0, im = 0;
        apply(r.fn, r.a, r.b, r.c, r.d, &re, &im);
        // The tolerance is absolute for results of modulus below 1 and relative above: a modulus
        // of 1000 allows 1e-9. Taking the modulus, not each part, lets a tiny part beside a large
        // one carry the error of the large one.
        const double scale = std::max(1.0, std::hypot(r.re, r.im));
        EXPECT_NEAR(re, r.re, 1e-12 * scale) << r.fn << "(" << r.a << ", " << r.b << ")";
        EXPECT_NEAR(im, r.im, 1e-12 * scale) << r.fn << "(" << r.a << ", " << r.b << ")";
    }
}

TEST(KvComplex, ExactAndMissingResults)
{
    // These results are compared for equality, without a tolerance. For example (1 + 2i)(3 + 4i)
    // has the real part 3 - 8 = -5 and the imaginary part 4 + 6 = 10.
    struct Case {
        const char *fn;
        double a, b, c, d, re, im;
    } cases[] = {
        {"mul", 1, 2, 3, 4, -5, 10},
        {"div", 1, 2, 0, 0, M, M},
        {"mul", M, M, 1, 0, M, M},
        {"pow", 0, 0, 2, 3, 0, 0},
        {"pow", 2, 3, 0, 0, 1, 0},
        {"pow", 0, 0, -1, 0, 0, 0},
        {"exp", 0, M_PI, 0, 0, -1, 0},
        {"exp", 0, M_PI / 2, 0, 0, 0, 1},
        {"exp", 710, 0, 0, 0, M, M},
        {"exp", -710, 0, 0, 0, 0, 0},
        {"log", -1, 0, 0, 0, 0, M_PI},
        {"log", 0, 0, 0, 0, M, M},
        {"sqrt", -4, 0, 0, 0, 0, 2},
        {"sqrt", 0, 0, 0, 0, 0, 0},
        {"sin", 1e19, 0, 0, 0, M, M},
        {"tan", 0.7, 0, 0, 0, bif_tan(0.7), 0},
        // The poles lie on the real axis: -2 + 1i has a value (in the
        // table against mpmath), -2 + 0i has none.
        {"lngamma", -2, 0, 0, 0, M, M},
        {"lngamma", 0, 0, 0, 0, M, M},
        {"lngamma", -16, 0, 0, 0, M, M},
    };
    for (const Case &c : cases) {
        double re = 0, im = 0;
        apply(c.fn, c.a, c.b, c.c, c.d, &re, &im);
        EXPECT_EQ(re, c.re) << c.fn << "(" << c.a << ", " << c.b << ")";
        EXPECT_EQ(im, c.im) << c.fn << "(" << c.a << ", " << c.b << ")";
    }
    // The principal cube root of -8 through the complex branch.
    double re, im;
    // The modulus is the cube root of 8, which is 2, and the angle is pi / 3, so the result is 2
    // cos(pi / 3) = 1 and 2 sin(pi / 3) = sqrt(3), not the real root -2.
    kv_complex_pow(-8, 0, 1.0 / 3, 0, &re, &im);
    EXPECT_NEAR(re, 1, 1e-14);
    EXPECT_NEAR(im, std::sqrt(3.0), 1e-14);
}

}  // namespace
