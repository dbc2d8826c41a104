// Shared constants and one-line helpers of the distribution and special
// function kernels: the missing value ".", the guarded exponential, the
// finiteness tests and the compensated (two-sum) accumulator.
#pragma once
#include <cmath>

namespace sf {

constexpr double DOT = 0x1p1023;                       // the system missing value "."
constexpr double MAXDOUBLE = 0x1.fffffffffffffp+1022;  // largest non-missing double
constexpr double MINDOUBLE = -0x1.fffffffffffffp+1022;
constexpr double TINY_NORMAL = 0x1p-1022;
constexpr double PI = 3.14159265358979323846;

inline bool missing(double x) { return !(x < DOT); }
inline bool is_finite(double x) { return std::isfinite(x); }
// Valid: finite and below ".".
inline bool valid(double x) { return std::isfinite(x) && x < DOT; }
// A result that is not finite or is at or above "." becomes ".".
inline double clean(double r) { return valid(r) ? r : DOT; }
// The guarded exponential: "." above 709, 0 below -709.
inline double gexp(double t)
{
    if (!(t <= 709)) return DOT;
    if (t < -709) return 0;
    return std::exp(t);
}
// ln of a positive number; "." otherwise.
inline double glog(double x) { return (x > 0 && x < DOT) ? std::log(x) : DOT; }

// Compensated sum: each addition also accumulates its rounding error,
// which is added at the end.
struct twosum {
    double s = 0, c = 0;
    void add(double t)
    {
        const double r = s + t;
        if (std::ilogb(t) > std::ilogb(s)) c += (t - r) + s;
        else c += (s - r) + t;
        s = r;
    }
    double value() const { return s + c; }
};

}  // namespace sf
