// Sweep inversion of cross-product blocks and the H L product; see
// reg_sweep.h.
#include "kernel/estimation/regress/reg_sweep.h"

#include <cmath>
#include <vector>

#include "kernel/estimation/anova/anova_products.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A failed store of L or H: e() goes, and Break wins over the memory code.
int store_failed()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

int store_block(const char *name, const double *A, int first, int last)
{
    // The matrix class is global state that decides where mat_store files the block, so it is
    // switched for the call and put back after a successful store.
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
    // "L" has to be stored first: the steps below zero diagonals and then overwrite A with its
    // inverse.
    if (store)
        if (int rc = store_block("L", A, first, last)) return rc;
    // Without a context or a factor-variable list, the block goes to the plain sweep at the end,
    // with no order list.
    fvlist *fv = ctx ? ctx->fvlist : nullptr;
    if (fv) fvlist_zero_omitted_diagonal(fv, first_col, A);
    int rc;
    if (fv_order && fv) {
        std::vector<int32_t> order;
        try {
            // Each slot starts at -1, the end mark of the list, so the loops below stop at the
            // first unused entry.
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
                // Compacts the list in place. With first 1, last 3 and no last_pivot, the order 2,
                // 0, 3 loses the 0 and becomes 2, 3, -1. At least one entry is dropped, so w ends
                // inside the vector and the end mark has room.
                size_t w = i;
                for (size_t r = i; r < order.size() && order[r] >= 0; ++r)
                    if (order[r] >= first && order[r] <= last && order[r] != last_pivot) order[w++] = order[r];
                order[w] = -1;
                break;
            }
        // The sweep reads its tolerance from a global, so the factor-variable value is set for
        // this one call and the former value returns whatever rc is.
        const double saved = sweep_cfg.reltol;
        sweep_cfg.reltol = setv.tol_2;
        rc = mat_invsym_sweep(A, first, last, order.data(), last_pivot);
        sweep_cfg.reltol = saved;
    } else {
        rc = mat_invsym_sweep(A, first, last, nullptr, last_pivot);
    }
    // A failed sweep leaves no new "H", and its code is returned as it stands.
    if (store && rc == 0)
        if (int src = store_block("H", A, first, last)) return src;
    return rc;
}

double lh_snap(double x) { return anova_snap_value(x); }

namespace {

// A stored matrix as a dense row-major block of order a: its own data when
// it is kept full, else an expanded copy in *copy.
const double *dense_block(const matrix_handle &h, int a, std::vector<double> *copy, int64_t *cols)
{
    if (h.storage == MAT_FULL) {
        *cols = h.cols;
        // No copy is made: the pointer leads into the store, and the row stride is the stored
        // width, which may exceed a.
        return h.data;
    }
    copy->resize(static_cast<size_t>(a) * a);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) (*copy)[static_cast<size_t>(i) * a + j] = mat_el(&h, i, j);
    *cols = a;
    // The result points into the caller's vector, which therefore has to outlive its use.
    return copy->data();
}

}  // namespace

// Looks up both matrices, multiplies them into P and stores the snapped product as the new "H".
// The product cannot be formed in place, since dense_block may hand out the stored data of "H"
// itself.
int anova_lh_product(int a, double *P)
{
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle hL, hH;
    if (!mat_lookup("L", &hL) || !mat_lookup("H", &hH) || hL.rows < a || hH.rows < a) return store_failed();
    const int64_t ms = ksettings.matsize;
    std::vector<double> Hc, Lc;
    int64_t hcols = 0, lcols = 0;
    const double *H = nullptr, *L = nullptr;
    try {
        H = dense_block(hH, a, &Hc, &hcols);
        L = dense_block(hL, a, &Lc, &lcols);
    } catch (...) {
        return store_failed();
    }
    // "L" holds the cross products (symmetric), "H" their sweep inverse.
    if (anova_matmul_par(P, ms, H, hcols, L, lcols, a) || anova_snap_integers(P, ms, a - 1)) return store_failed();
    // "H" is replaced before "L" is dropped, so "L" is still there if this store fails.
    if (!mat_store("H", MAT_SPARSE, P, ms, 0, a - 1, 0, a - 1)) return store_failed();
    if (void *p = nobj_find_payload("L", MAT_CLASS_EST)) nobj_free(p);
    matst.matrix_class = saved;
    return 0;
}

// Builds the basis in P with stride a: the product over the design columns first, then the row of
// the constant. For one design column with mean 3, C = 10 and G = 0.1 the product is 1 and the
// last row is 0, 1. Were G 0, as for a dropped column, the product would be 0 and the last row 3,
// 1.
int anova_lh_centered(int a, const double *C, const double *means, const double *Gin, int64_t g_stride)
{
    const int32_t saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    const int d = a - 1;  // design columns; the constant is index d of "H"
    std::vector<double> G, P;
    try {
        if (!Gin) G.resize(static_cast<size_t>(d) * static_cast<size_t>(d));
        // The zero fill matters: nothing later writes the first d entries of the last column,
        // which must be 0.
        P.assign(static_cast<size_t>(a) * static_cast<size_t>(a), 0.0);
    } catch (...) {
        return err_report(909);
    }
    if (!Gin) {
        matrix_handle hV;
        if (!mat_lookup("VCE", &hV) || hV.rows < a || hV.cols < a) return store_failed();
        // Takes the leading d x d part of "VCE"; the constant's row and column at index d are left
        // out.
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d; ++j) G[static_cast<size_t>(i) * d + j] = mat_el(&hV, i, j);
        Gin = G.data();
        g_stride = d;
    }
    // With a = 1 there are no design columns, and the result is the single entry 1 set below.
    if (d > 0) {
        if (anova_matmul_par(P.data(), a, Gin, g_stride, C, d, d) || anova_snap_integers(P.data(), a, d - 1))
            return store_failed();
        // Entry j of the last row is the mean of column j less the means weighted by column j of
        // the product. It is snapped one by one because the block snap above stops at row d - 1.
        for (int j = 0; j < d; ++j) {
            double s = means[j];
            for (int l = 0; l < d; ++l)
                if (const double p = P[static_cast<size_t>(l) * a + j]; p != 0.0) s -= means[l] * p;
            P[static_cast<size_t>(d) * a + j] = anova_snap_value(s);
        }
    }
    P[static_cast<size_t>(d) * a + d] = 1.0;
    if (!mat_store("H", MAT_SPARSE, P.data(), a, 0, a - 1, 0, a - 1)) return store_failed();
    if (void *p = nobj_find_payload("L", MAT_CLASS_EST)) nobj_free(p);
    matst.matrix_class = saved;
    return 0;
}
