// Compensated summation (Neumaier): a running sum and a correction that
// keeps the rounding error of every addition. After t = s + x the error is
// (s - t) + x when s is at least as large as x in magnitude, else
// (x - t) + s; both forms are exact when the first operand has the larger
// exponent (and either when the exponents are equal), so comparing
// magnitudes gives the same correction as comparing exponents, without
// taking an exponent per addition.
#pragma once
#include <cmath>

// The rounding error of a + b, whose rounded sum is t.
inline double neumaier_error(double a, double b, double t)
{
    return std::fabs(a) >= std::fabs(b) ? (a - t) + b : (b - t) + a;
}

// s += x with its rounding error added to c: for loops that keep their sums
// and corrections in separate arrays.
inline void neumaier_add(double &s, double &c, double x)
{
    const double t = s + x;
    c += neumaier_error(s, x, t);
    s = t;
}

struct neumaier_sum {
    double s = 0, c = 0;
    void add(double x) { neumaier_add(s, c, x); }
    // Adds another compensated sum: its value, then nothing else is kept
    // of it (the merge of per-thread partial sums).
    void add(const neumaier_sum &o) { add(o.value()); }
    double value() const { return s + c; }
};
