// The uniform draws and their generator choice.
#include "kernel/expr/funcs/uniform_draws.h"

#include <cmath>


namespace {

constexpr double MISSING = 0x1p1023;
constexpr double MAXDOUBLE = 0x1.fffffffffffffp+1022;
constexpr double EPSDOUBLE = 0x1p-52;
constexpr double TWO53 = 0x1p53;

// 32 bits from three KISS32 draws: the first with its two low bits
// replaced by whether the second and the third exceed 2^31.
uint64_t kiss32_half()
{
    const uint32_t k1 = kiss32_next(), k2 = kiss32_next(), k3 = kiss32_next();
    return (k1 & ~3u) | (k2 > 0x80000000u ? 2u : 0u) | (k3 > 0x80000000u ? 1u : 0u);
}

bool unusable(double x) { return !(x < MISSING) || std::isnan(x) || x < -MAXDOUBLE; }

}  // namespace

uint64_t rng_word64(int code)
{
    switch (rng_resolve(code)) {
    case 1: {
        const uint64_t high = kiss32_half();
        return (high << 32) | kiss32_half();
    }
    case 2: return mt64_next();
    default: return mt64s_next();
    }
}

double bif_runiform(double a, double b, int code)
{
    // Infinities lie beyond maxdouble and NaN fails every comparison.
    if (unusable(a) || unusable(b) || a > MAXDOUBLE || b > MAXDOUBLE || a > b || !(b - a >= 2 * EPSDOUBLE))
        return MISSING;
    const double u = rng_uniform(code);
    return (u * b + a) - u * a;
}

double bif_runiformint(double a, double b, int code)
{
    if (!(a < MISSING) || !(b < MISSING) || std::isinf(a) || std::isinf(b)) return MISSING;
    const double fa = std::floor(a), fb = std::floor(b);
    if (fb < fa || fa < -TWO53 || fb > TWO53) return MISSING;
    if (fa == fb) return fb;
    const uint64_t w = static_cast<uint64_t>(static_cast<int64_t>(fb) - static_cast<int64_t>(fa));
    int m = 1;
    while (m < 64 && (1ull << m) < w + 1) ++m;
    for (;;) {
        const double r = static_cast<double>(rng_word64(code) >> (64 - m));
        if (a + r <= b) return a + r;
    }
}
