// The panel's instrument matrix Z_i (one row per period of the differenced
// equation, one column per instrument) and the difference weighting G.
#include "kernel/estimation/xtabond/xtabond_state.h"

namespace {

constexpr double MISS = 0x1p1023;

}  // namespace

int xtabond_build_zi()
{
    xtabond_state *x = xtabond_cur;
    const int64_t s = static_cast<int64_t>(x->panel_start);
    const int32_t R = x->R, n = x->n, d = x->panel_id;
    double *Z = x->zi.data;
    for (int64_t i = 0, m = static_cast<int64_t>(R) * n; i < m; ++i) Z[i] = 0.0;
    int32_t c = 0;
    // Lagged levels: one entry each, in the row of its period.
    for (size_t j = 0; j < x->lag_vars.size(); ++j) {
        const int64_t t = x->lag_periods[j];
        const int64_t o = s - 1 + t;
        const int64_t p = o - x->lag_lags[j];
        const int64_t r = t - x->lags - 2;
        const bool in = xtabond_in_sample(o);
        if (xt_get_int_value(x->ivar, p) != d && in) return xtabond_internal("id not in range");
        double v = xtabond_value(x->lag_vars[j], p);
        if (!(v < MISS) || !in) v = 0;
        if (r < 0 || r >= R || c < 0 || c >= n) return xtabond_internal("Zi out of bounds");
        Z[r * n + c] = v;
        ++c;
    }
    // Independent and extra instruments: filled at every period.
    for (int list = 0; list < 2; ++list) {
        const std::vector<int32_t> &vars = list == 0 ? x->ind_vars : x->inst_vars;
        const char *err = list == 0 ? "Zi_indep out of bounds" : "Zi_inst out of bounds";
        for (const int32_t var : vars) {
            for (int64_t t = x->tmin; t <= x->tmax; ++t) {
                const int64_t o = s - 1 + t;
                const int64_t r = t - x->lags - 2;
                double v = xtabond_value(var, o);
                if (!(v < MISS) || !xtabond_in_sample(o)) v = 0;
                if (r < 0 || r >= R || c < 0 || c >= n) return xtabond_internal(err);
                Z[r * n + c] = v;
            }
            ++c;
        }
    }
    return 0;
}

void xtabond_hweight(const double *x, int32_t m, double *y)
{
    if (m <= 0) return;
    if (m == 1) {
        y[0] = x[0];
        return;
    }
    y[0] = x[0] - 0.5 * x[1];
    y[m - 1] = x[m - 1] - 0.5 * x[m - 2];
    for (int32_t l = 1; l < m - 1; ++l) y[l] = (x[l] - 0.5 * x[l - 1]) - 0.5 * x[l + 1];
}
