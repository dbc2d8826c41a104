// _xtzv and _xta2: the products q_i = Z_i' e_i of the panels' instruments
// with the residuals of the differenced equation. _xtzv sums them (the GMM
// moment vector), _xta2 sums their outer products (for the two-step weight
// matrix) and leaves the last panel's q_i as a row.
//
//   _xtzv e, <shared options> zvname(name)
//   _xta2 e, <shared options> a2name(name) hzname(name)
#include <new>
#include <vector>

#include "kernel/estimation/commands.h"
#include "kernel/estimation/xtabond/xtabond_state.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr double MISS = 0x1p1023;

// e at the periods tmin..tmax of the current panel (0 when missing or out
// of the sample); 298 when a period has no row in Z_i.
int xtabond_residuals(const xtabond_state *x, int32_t e_var, std::vector<double> *ev)
{
    const int64_t s = static_cast<int64_t>(x->panel_start);
    size_t i = 0;
    for (int64_t t = x->tmin; t <= x->tmax; ++t, ++i) {
        const int64_t o = s - 1 + t;
        double v = xtabond_value(e_var, o);
        if (!(v < MISS) || !xtabond_in_sample(o)) v = 0;
        const int64_t r = t - x->lags - 2;
        if (r < 0 || r >= x->R) return xtabond_internal("resval out of bounds");
        (*ev)[i] = v;
    }
    return 0;
}

// q = Z_i' e over the periods tmin..tmax.
void xtabond_zte(const xtabond_state *x, const std::vector<double> &ev, double *q)
{
    const int32_t n = x->n;
    const double *Z = x->zi.data;
    for (int32_t j = 0; j < n; ++j) {
        double acc = 0;
        size_t i = 0;
        for (int64_t t = x->tmin; t <= x->tmax; ++t, ++i) acc += ev[i] * Z[(t - x->lags - 2) * n + j];
        q[j] = acc;
    }
}

int xtabond_periods(const xtabond_state *x, std::vector<double> *ev)
{
    const int64_t count = x->tmax >= x->tmin ? static_cast<int64_t>(x->tmax) - x->tmin + 1 : 0;
    try {
        ev->assign(static_cast<size_t>(count), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

int xtzv_work(xtabond_state *x)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = xtabond_parse_line()) return rc;
    if (int rc = xtabond_parse_macros()) return rc;
    opt_string_arg(&interp.parse, sc, "zvname", 6, x->zv_name, XTABOND_NAME_SIZE, 1);
    if (int rc = opt_report_leftover(&interp.parse, sc)) return rc;
    if (int rc = xtabond_data_var()) return rc;
    const int32_t e_var = sc->varlist[0];
    if (int rc = xtabond_load_instruments()) return rc;
    if (int rc = xtabond_create(&x->zi, x->zimat_name, x->R, x->n, &x->zimat_created)) return rc;
    if (int rc = xtabond_create(&x->zv, x->zv_name, x->n, 1, &x->zv_created)) return rc;
    if (int rc = xtabond_refresh_handles()) return rc;
    std::vector<double> ev, q;
    if (int rc = xtabond_periods(x, &ev)) return rc;
    q.assign(static_cast<size_t>(x->n), 0.0);
    for (int32_t d = 1; d <= x->imax; ++d) {
        if (int rc = xtabond_next_panel(d)) return rc;
        if (int rc = xtabond_residuals(x, e_var, &ev)) return rc;
        xtabond_zte(x, ev, q.data());
        for (int32_t j = 0; j < x->n; ++j) x->zv.data[j] += q[static_cast<size_t>(j)];
    }
    return 0;
}

int xta2_work(xtabond_state *x)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = xtabond_parse_line()) return rc;
    if (int rc = xtabond_parse_macros()) return rc;
    opt_string_arg(&interp.parse, sc, "a2name", 6, x->a2_name, XTABOND_NAME_SIZE, 1);
    opt_string_arg(&interp.parse, sc, "hzname", 6, x->hz_name, XTABOND_NAME_SIZE, 1);
    if (int rc = opt_report_leftover(&interp.parse, sc)) return rc;
    if (int rc = xtabond_data_var()) return rc;
    const int32_t e_var = sc->varlist[0];
    if (int rc = xtabond_load_instruments()) return rc;
    const int32_t n = x->n;
    if (int rc = xtabond_create(&x->zi, x->zimat_name, x->R, n, &x->zimat_created)) return rc;
    if (int rc = xtabond_create(&x->a2, x->a2_name, n, n, &x->a2_created)) return rc;
    if (int rc = xtabond_create(&x->hz, x->hz_name, 1, n, &x->hz_created)) return rc;
    if (int rc = xtabond_refresh_handles()) return rc;
    std::vector<double> ev;
    if (int rc = xtabond_periods(x, &ev)) return rc;
    for (int32_t d = 1; d <= x->imax; ++d) {
        if (int rc = xtabond_next_panel(d)) return rc;
        if (int rc = xtabond_residuals(x, e_var, &ev)) return rc;
        double *hz = x->hz.data, *A2 = x->a2.data;
        xtabond_zte(x, ev, hz);
        for (int32_t k = 0; k < n; ++k)
            for (int32_t l = 0; l <= k; ++l) {
                A2[k * n + l] += hz[k] * hz[l];
                if (l < k) A2[l * n + k] = A2[k * n + l];
            }
    }
    return 0;
}

}  // namespace

int cmd_xtzv(int)
{
    xtabond_state st;
    xtabond_cur = &st;
    const int rc = xtzv_work(&st);
    if (rc) xtabond_drop_if(st.zv_name, st.zv_created);
    xtabond_free_lists();
    xtabond_drop_if(st.zimat_name, st.zimat_created);
    xtabond_cur = nullptr;
    return rc;
}

int cmd_xta2(int)
{
    xtabond_state st;
    xtabond_cur = &st;
    const int rc = xta2_work(&st);
    // The last panel's q_i stays under hzname(), also after a failure.
    if (rc) xtabond_drop_if(st.a2_name, st.a2_created);
    xtabond_free_lists();
    xtabond_drop_if(st.zimat_name, st.zimat_created);
    xtabond_cur = nullptr;
    return rc;
}
