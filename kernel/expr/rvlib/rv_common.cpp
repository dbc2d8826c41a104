// The shared pieces of the random-variate library.
#include "kernel/expr/rvlib/rv_common.h"

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/interp_break.h"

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
    static const double C[9] = {1.0 / 12, 1.0 / 360, 1.0 / 1260, 1.0 / 1680, 1.0 / 1188,
                                691.0 / 360360, 1.0 / 156, 3617.0 / 122400, 43867.0 / 244188};
    const double k2 = k * k;
    if (!(k >= 8) || !std::isfinite(k2)) return MISSING;
    const int j = k <= 10 ? 7 : k < 15 ? 6 : k < 22 ? 5 : k < 35 ? 4 : k < 80 ? 3 : k < 300 ? 2 : 1;
    double b = C[j + 1] / k2;
    for (int i = j; i >= 1; --i) b = (C[i] - b) / k2;
    const double r = (C[0] - b) / k;
    return std::isfinite(r) ? r : MISSING;
}

double safe_lngamma(double x) { return bif_lngamma(x); }

}  // namespace rv
