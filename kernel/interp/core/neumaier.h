// Compensated summation (Neumaier): a running sum and a correction that
// keeps the rounding error of every addition. After t = s + x the error is
// (s - t) + x when s is at least as large as x in magnitude, else
// (x - t) + s; both forms are exact when the first operand has the larger
// exponent (and either when the exponents are equal), so comparing
// magnitudes gives the same correction as comparing exponents, without
// taking an exponent per addition.
#pragma once
#include <cmath>

struct neumaier_sum {
    double s = 0, c = 0;
    void add(double x)
    {
        const double t = s + x;
        if (std::fabs(s) >= std::fabs(x)) c += (s - t) + x;
        else c += (x - t) + s;
        s = t;
    }
    // Adds another compensated sum: its value, then nothing else is kept
    // of it (the merge of per-thread partial sums).
    void add(const neumaier_sum &o) { add(o.value()); }
    double value() const { return s + c; }
};
