// The seed sequence of graph jitter.
#include "kernel/graphics/export/gr_jitter.h"

#include <cmath>

namespace {

// The process-wide seed; touched by nothing but jitter_seed_new.
uint32_t jitter_global_seed = 1001;

// One step of the generator: the product wraps modulo 2^32 and bit 31 is
// cleared, which is the product modulo 2^31.
uint32_t jitter_step(uint32_t s) { return (s * 68969u) & 0x7fffffffu; }

}  // namespace

double jitter_seed_new()
{
    const uint32_t s1 = jitter_step(jitter_global_seed);
    const uint32_t s2 = jitter_step(s1);
    jitter_global_seed = s2;
    const double u1 = s1 / 2147483646.0, u2 = s2 / 2147483646.0;
    const int64_t b = static_cast<int64_t>(static_cast<int64_t>(u1 * 98999 + 0.5) + 1000 + 0.5);
    const int64_t a = static_cast<int64_t>(static_cast<int64_t>(u2 * 4 + 0.5) + 1 + 0.5);
    return static_cast<double>(2 * (5 * b + a) - 1);
}
