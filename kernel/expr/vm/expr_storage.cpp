// Storage-type conversions and rounding: bit tests on the exponent field
// and one truncating conversion each.
#include "kernel/expr/vm/expr_storage.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "kernel/data/store/dsa_number_put.h"

namespace {

constexpr uint64_t DBL_MISSING = 0x7FE0000000000000ull;  // 2^1023

inline unsigned biased_exp(uint64_t b) { return static_cast<unsigned>((b >> 52) & 0x7FF); }

inline double widen(int64_t v, int64_t dot)
{
    if (v >= dot) return std::bit_cast<double>(DBL_MISSING + (static_cast<uint64_t>(v - dot) << 40));
    return static_cast<double>(v);
}

}  // namespace

int8_t dbl_to_byte(double x) { return dsa_number_to_byte(x); }
int16_t dbl_to_int(double x) { return dsa_number_to_int(x); }
int32_t dbl_to_long(double x) { return dsa_number_to_long(x); }
int dbl_to_float(double x, float *out) { return dsa_number_to_float(x, out); }

double byte_to_dbl(int8_t v) { return widen(v, 101); }
double int_to_dbl(int16_t v) { return widen(v, 32741); }
double long_to_dbl(int32_t v) { return widen(v, 2147483621); }

double float_to_dbl(float f)
{
    const double d = static_cast<double>(f);
    const uint64_t b = std::bit_cast<uint64_t>(d);
    if (biased_exp(b) == 0x47E) return std::bit_cast<double>((b & 0x000FFFFFFFFFFFFFull) | DBL_MISSING);
    return d;
}

double bif_float(double x)
{
    float f;
    dbl_to_float(x, &f);
    return float_to_dbl(f);
}

double bif_trunc(double x)
{
    const double r = std::floor(x);
    if (r >= 0 || r == x) return r;
    return r + 1;
}

namespace {

// floor(q + 0.5) without forming q + 0.5, which rounds up to the next
// integer for the largest double below one half and for odd integers
// from 2^52 on: the fraction q - floor(q) is exact where it is near 1/2.
double nearest_half_up(double q)
{
    const double r = std::floor(q);
    return q - r >= 0.5 ? r + 1 : r;
}

}  // namespace

double bif_round(double x, double y)
{
    if (y == 0) return x;
    if (!(y < 0x1p1023)) return 0x1p1023;
    if (!(x < 0x1p1023)) return x;
    return nearest_half_up(x / y) * y;
}

int32_t sf_round_to_int(double x)
{
    if (x < 0x1p1023) x = nearest_half_up(x);
    if (!(x < 2147483647.0)) return 2147483647;
    if (x <= -2147483647.0) return -2147483647;
    return static_cast<int32_t>(x);
}
