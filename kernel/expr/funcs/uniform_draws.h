// Uniform draws behind runiform(), runiform(a, b), runiformint(a, b) and
// their generator-specific forms, and behind the uniforms that the
// random-variate library consumes: which generator a call uses and how a
// draw becomes the result. Generator codes: 0 the generator in force (the
// rng setting), 1 kiss32, 2 mt64, 3 mt64s.
#pragma once
#include <cstdint>

#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"

// One uniform from the generator of the code: the kiss32 uniform, or
// ((x >> 12) + 0.5) 2^-52 of the next mt64 or mt64s output. Inline: the
// variate loops call it for every uniform they consume.
inline double rng_uniform(int code)
{
    switch (rng_resolve(code)) {
    case 1: return kiss32_uniform();
    case 2: return mt64_uniform_of(mt64_next());
    default: return mt64s_uniform();
    }
}
// A 64-bit word of the generator of the code: the next mt64 or mt64s
// output; for kiss32 two halves of three KISS32 draws each (the first with
// its two low bits cleared, then bit 1 set when the second exceeds 2^31 and
// bit 0 when the third does).
uint64_t rng_word64(int code);

// One uniform draw in (0, 1) (kiss32: [0, 1)); under a version or user
// version below 3.2 the legacy generator, whatever the code.
inline double bif_uniform_dispatch(int code)
{
    if (interp.version < 320 || interp.user_version < 320) return bif_uniform0();
    return rng_uniform(code);
}
// A uniform on the interval from a to b, (u b + a) - u a; "." when a or b
// is missing or outside [-maxdouble, maxdouble], a > b, or b - a is below
// 2 epsdouble (nothing is drawn then).
double bif_runiform(double a, double b, int code);
// A uniform integer from floor(a) to floor(b) (as a + r with r the top m
// bits of a 64-bit word, redrawn until a + r <= b); floor(b) without a draw
// when the floors are equal; "." when a or b is missing, floor(b) <
// floor(a), floor(a) < -2^53 or floor(b) > 2^53.
double bif_runiformint(double a, double b, int code);
