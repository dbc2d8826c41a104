// Sweep inversion of cross-product blocks and the H L product; see
// reg_sweep.h.
#include "kernel/estimation/regress/reg_sweep.h"

#include <cmath>
#include <vector>

#include "kernel/estimation/results/stored_results.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/fv/fv_design.h"
#include "kernel/matrix/fv/fvlist.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/syntax_ctx.h"
#include "kernel/winhost/win_poll.h"

namespace {

// A failed store of L or H: e() goes, and Break wins over the memory code.
int store_failed()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

int store_block(const char *name, const double *A, int first, int last)
{
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    const bool ok = mat_store(name, MAT_FULL, A, ksettings.matsize, first, last, first, last) != nullptr;
    if (!ok) return store_failed();
    matst.matrix_class = saved;
    return 0;
}

}  // namespace

int reg_invert_xpx(syntax_ctx *ctx, int fv_order, double *A, int first_col, int first, int last, int constant,
                   int last_pivot, int store)
{
    if (store)
        if (int rc = store_block("L", A, first, last)) return rc;
    fvlist *fv = ctx ? ctx->fvlist : nullptr;
    if (fv) fvlist_zero_omitted_diagonal(fv, first_col, A);
    int rc;
    if (fv_order && fv) {
        std::vector<int32_t> order;
        try {
            order.assign(static_cast<size_t>(fv->n_ivars) + 2, -1);
        } catch (...) {
            return err_report(950);
        }
        if (int orc = fvlist_column_order_list(fv, constant != 0, last_pivot >= 0, first_col, order.data()))
            return orc;
        // Numbers outside the block (a constant the caller keeps elsewhere)
        // end the list early: the sweep takes them by the largest diagonal.
        for (size_t i = 0; i < order.size() && order[i] >= 0; ++i)
            if (order[i] < first || order[i] > last || order[i] == last_pivot) {
                size_t w = i;
                for (size_t r = i; r < order.size() && order[r] >= 0; ++r)
                    if (order[r] >= first && order[r] <= last && order[r] != last_pivot) order[w++] = order[r];
                order[w] = -1;
                break;
            }
        const double saved = sweep_cfg.reltol;
        sweep_cfg.reltol = setv.tol_2;
        rc = mat_invsym_sweep(A, first, last, order.data(), last_pivot);
        sweep_cfg.reltol = saved;
    } else {
        rc = mat_invsym_sweep(A, first, last, nullptr, last_pivot);
    }
    if (store && rc == 0)
        if (int src = store_block("H", A, first, last)) return src;
    return rc;
}

double lh_snap(double x)
{
    const double r = std::nearbyint(x);
    if (std::fabs(r) >= 32000) return x;
    if (r == 0) return std::fabs(x) < 1e-7 ? 0.0 : x;
    return std::fabs(x - r) <= 1e-7 * std::fabs(r) ? r : x;
}

int anova_lh_product(int a, double *P)
{
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle hL, hH;
    if (!mat_lookup("L", &hL) || !mat_lookup("H", &hH) || hL.rows < a || hH.rows < a) return store_failed();
    const int64_t ms = ksettings.matsize;
    std::vector<double> H, L;
    try {
        H.resize(static_cast<size_t>(a) * a);
        L.resize(static_cast<size_t>(a) * a);
    } catch (...) {
        return store_failed();
    }
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) {
            H[static_cast<size_t>(i) * a + j] = mat_el(&hH, i, j);
            L[static_cast<size_t>(i) * a + j] = mat_el(&hL, i, j);
        }
    for (int i = 0; i < a; ++i) {
        for (int j = 0; j < a; ++j) {
            double s = 0;
            for (int l = 0; l < a; ++l) s += H[static_cast<size_t>(i) * a + l] * L[static_cast<size_t>(l) * a + j];
            P[i * ms + j] = lh_snap(s);
        }
        win_poll(winpoll.pollrate[1]);
        if (interp.break_flag) return store_failed();
    }
    if (!mat_store("H", MAT_FULL, P, ms, 0, a - 1, 0, a - 1)) return store_failed();
    if (void *p = nobj_find_payload("L", MAT_CLASS_EST)) nobj_free(p);
    matst.matrix_class = saved;
    return 0;
}
