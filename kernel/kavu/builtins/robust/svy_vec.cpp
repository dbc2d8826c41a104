// Column maximum of the survey-style variances (the vector kernels are
// inline in the header) and the one-sweep kernels' Break poll.
#include "kernel/kavu/builtins/robust/svy_vec.h"

#include <cmath>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/robust/svy_common.h"
#include "kernel/winhost/win_poll.h"

int64_t col_max(const KavuValue *X, int64_t j)
{
    double best = kbi_real_at(X, 0, j);
    for (int64_t i = 1; i < X->rows; ++i) {
        const double x = kbi_real_at(X, i, j);
        if (x > best || std::isnan(best)) best = std::isnan(x) ? best : x;
    }
    if (!(std::fabs(best) < 9.0e18)) return best < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(best);
}

bool svy_poll_break()
{
    win_poll(winpoll.pollrate[0]);
    return interp.break_flag != 0;
}
