// The shared pieces of the random-variate library.
#include "kernel/expr/rvlib/rv_common.h"

#include <cmath>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_saddle.h"
#include "kernel/interp/core/interp_break.h"

// Static storage starts on_break as null, which poll_break allows for.
rv_hooks rv_hook;

namespace rv {

bool poll_break()
{
    const int flag = interp_poll_break();
    if (!flag) return false;
    if (rv_hook.on_break) rv_hook.on_break(flag);
    return true;
}

void fill_value(double v, int64_t n, double *out, int64_t stride)
{
    if (no_outputs(n, stride)) return;
    for (int64_t i = 0; i < n; ++i) out[i * stride] = v;
}

double stirling_tail(double k)
{
    // The negated comparison also turns NaN away. The finiteness test on k * k cuts off huge k,
    // from about 1.3e154, where the square overflows although k itself is finite.
    if (!(k >= 8) || !std::isfinite(k * k)) return MISSING;
    const double r = sf_stirlerr(k);
    return std::isfinite(r) ? r : MISSING;
}

double safe_lngamma(double x) { return bif_lngamma(x); }

}  // namespace rv
