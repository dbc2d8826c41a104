// Conversions between the evaluator's doubles and the narrower storage
// types (byte, int, long, float), with every missing code, and the
// rounding built-ins float(), trunc()/int() and round().
//
// Narrowing truncates towards zero and never rounds; values out of a
// type's range become the type's "."; missing codes .a to .z keep their
// letter, a double missing code above 26 becomes ".".
#pragma once
#include <cstdint>

int8_t dbl_to_byte(double x);
int16_t dbl_to_int(double x);
int32_t dbl_to_long(double x);
// Writes the float into *out; returns 1 when it is a missing value (a
// missing x or one out of the float range), 0 for an ordinary number.
int dbl_to_float(double x, float *out);

double byte_to_dbl(int8_t v);
double int_to_dbl(int16_t v);
double long_to_dbl(int32_t v);
double float_to_dbl(float f);

// float(x): x after a round trip through a float variable.
double bif_float(double x);
// The integer part of x towards zero (the evaluator passes only
// non-missing x).
double bif_trunc(double x);
// x rounded to a multiple of y, halves going up: floor(x/y + 0.5)*y;
// y = 0 gives x, a missing y gives ".", a missing x comes back unchanged.
double bif_round(double x, double y);
// x rounded to the nearest integer and saturated to +-2147483647 (a missing
// x gives 2147483647).
int32_t sf_round_to_int(double x);
