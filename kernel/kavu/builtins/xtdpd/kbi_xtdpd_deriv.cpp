// Derivatives of the two-step dynamic-panel GMM weight matrix, a sum over
// panels of Z_i' u_i u_i' Z_i: for one regressor column j the whole matrix
// A3_j = sum_i Z_i' (u_i x_ij' + x_ij u_i') Z_i (_xtdpd_mka3ji()), and for
// the stacked system of differenced and level equations the products
// A3_j v for every regressor at once, as the columns of one matrix
// (_xtdpd_mka3j_zL0i(), _xtdpd_mka3j_sysi()). Panel rows are checked
// against the stacked matrices before any sum is formed.
#include <algorithm>

#include "kernel/kavu/builtins/xtdpd/xtdpd_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// A range with no rows passes whatever its start, so an empty panel may carry any start position.
// Otherwise the 0-based range must end by the last row: first 3 and count 2 fit 5 rows, since 3 +
// 2 <= 5.
bool xtd_inside(int64_t first, int64_t count, int64_t rows)
{
    return count <= 0 || (first >= 0 && first + count <= rows);
}

// Works one panel at a time: W1 = u x' + x u', then W2 = W1 Z_i, then Z_i' W2 is added to R. The
// work matrices therefore grow with the panel length T and not with the number of stacked rows.
void kbi_xtdpd_mka3ji(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_mka3ji()";
    if (int rc = xtd_distinct_results(n, 10, {8, 9, 10})) return kbi_fail(rc);
    // The order of these checks decides which error code a call with several bad arguments gets.
    for (int k : {8, 7, 6, 5, 4, 3, 2, 1})
        if (int rc = xtd_need_matrix(kv_arg(n, k))) return kbi_fail(rc);
    for (int k : {7, 6, 4})
        if (int rc = kbi_need_scalar(kv_arg(n, k))) return kbi_fail(rc);
    if (int rc = xtd_need_vector(kv_arg(n, 2))) return kbi_fail(rc);
    for (int k : {9, 10})
        if (int rc = xtd_need_result(kv_arg(n, k))) return kbi_fail(rc);
    const KavuValue *Z = kv_arg(n, 1), *u = kv_arg(n, 2), *P = kv_arg(n, 3), *X = kv_arg(n, 5);
    KavuValue *R = kv_arg(n, 8), *W1 = kv_arg(n, 9), *W2 = kv_arg(n, 10);
    const int64_t N = xtd_arg_whole(n, 4), j = xtd_arg_whole(n, 6), T = xtd_arg_whole(n, 7);
    if (N < 0 || j < 1 || T < 0) return kbi_fail(3301);
    if (N > P->rows || P->cols < 5 || j > X->cols) return kbi_fail(3200);
    int64_t rows = 0;
    // Panels follow one another without a stored start, so the sum of the positive counts bounds
    // every row read below. Panels longer than T count too, because r0 still steps over their
    // rows.
    for (int64_t i = 0; i < N; ++i) rows += std::max<int64_t>(0, xtd_whole(xtd_at(P, i, 4)));
    if (rows > Z->rows || rows > X->rows || rows > u->rows * u->cols) return kbi_fail(3200);
    const int64_t m = Z->cols;
    // R is only added to from here on, so the sum starts from what xtd_resize leaves in it.
    if (xtd_resize(R, m, m) || xtd_resize(W1, T, T) || xtd_resize(W2, T, m)) return;
    int pending = 0;
    int64_t r0 = 0;
    for (int64_t i = 0; i < N; ++i) {
        if (kbi_break_pending()) return;
        const int64_t E = xtd_whole(xtd_at(P, i, 4));
        if (E <= 0) continue;
        if (E > T) {
            // Too many rows for the work matrices: this panel adds nothing
            // and the fault is reported once every other panel is summed.
            pending = 3200;
            r0 += E;
            continue;
        }
        // Entry (k, l) is u_k x_l + u_l x_k, which is symmetric. With u = (1, 2) and x = (3, 4)
        // the rows of W1 are 6 10 and 10 16.
        for (int64_t k = 0; k < E; ++k)
            for (int64_t l = 0; l < E; ++l)
                xtd_ref(W1, k, l) = xtd_el(u, r0 + k) * xtd_at(X, r0 + l, j - 1) +
                                    xtd_el(u, r0 + l) * xtd_at(X, r0 + k, j - 1);
        // The product below adds to W2, so the previous panel's values must go first. Clearing E
        // rows is enough, as no later row is read for this panel.
        for (int64_t k = 0; k < E; ++k)
            for (int64_t c = 0; c < m; ++c) xtd_ref(W2, k, c) = 0;
        xtdpd_block_mult({W1, 0, E, 0, E}, false, {Z, r0, E, 0, m}, false, W2, 0, 0);
        xtdpd_block_mult({Z, r0, E, 0, m}, true, {W2, 0, E, 0, m}, false, R, 0, 0);
        r0 += E;
    }
    if (pending) return kbi_fail(pending);
    kbi_return_empty(n);
}

// The stacked-system forms. sys adds the level equations' own instrument
// block Gl between Gd and the shared block S.
void xtd_mka3j_stacked(int32_t n, bool sys)
{
    // Without Gl, v is argument 12 and the results are 13 to 16; with it, each argument after Gd
    // moves up by one.
    const int at = sys ? 1 : 0;   // argument shift after Gl
    const int nargs = sys ? 17 : 16;
    for (int k = 1; k <= nargs; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    }
    // The stacked matrices and tables (everything before the results).
    for (int k = 1; k <= 12 + at; ++k)
        if (int rc = kbi_need_real(kv_arg(n, k))) return kbi_fail(rc);
    for (int k : {8 + at, 9 + at})
        if (int rc = kbi_need_scalar(kv_arg(n, k))) return kbi_fail(rc);
    for (int k : {4 + at, 5 + at, 12 + at})
        if (int rc = xtd_need_column(kv_arg(n, k))) return kbi_fail(rc);
    const KavuValue *Gd = kv_arg(n, 1), *Gl = sys ? kv_arg(n, 2) : nullptr;
    const KavuValue *Sd = kv_arg(n, 2 + at), *Sl = kv_arg(n, 3 + at), *ud = kv_arg(n, 4 + at), *ul = kv_arg(n, 5 + at);
    const KavuValue *Pi = kv_arg(n, 6 + at), *Lv = kv_arg(n, 7 + at);
    const KavuValue *Xd = kv_arg(n, 10 + at), *Xl = kv_arg(n, 11 + at), *v = kv_arg(n, 12 + at);
    KavuValue *R = kv_arg(n, 13 + at), *cw = kv_arg(n, 14 + at), *O = kv_arg(n, 15 + at), *t = kv_arg(n, 16 + at);
    const int64_t N = xtd_arg_whole(n, 8 + at), rr = xtd_arg_whole(n, 9 + at);
    const int64_t nx = Xd->cols, s = Sd->cols, g = Gd->cols, h = sys ? Gl->cols : 0;
    // Both equations must have the same regressors and the same shared instruments, because their
    // products are added into the same cells of O and t.
    if (nx != Xl->cols || s != Sl->cols || (!sys && s == 0)) return kbi_fail(3999);
    const int64_t C = g + h + s;
    if (N < 0 || rr < 0) return kbi_fail(3301);
    if (N > Pi->rows || N > Lv->rows || Pi->cols < 7 || Lv->cols < 3 || v->rows != C) return kbi_fail(3200);
    for (int64_t i = 0; i < N; ++i) {
        // Pi holds a panel's differenced rows as count (column 4) and 1-based start (column 5); Lv
        // holds its level rows as start (column 0) and count (column 2). The starts become 0-based
        // here.
        const int64_t df = xtd_whole(xtd_at(Pi, i, 5)) - 1, dc = xtd_whole(xtd_at(Pi, i, 4));
        const int64_t lf = xtd_whole(xtd_at(Lv, i, 0)) - 1, lc = xtd_whole(xtd_at(Lv, i, 2));
        bool ok = xtd_inside(df, dc, Gd->rows) && xtd_inside(df, dc, Xd->rows) && xtd_inside(df, dc, ud->rows) &&
                  xtd_inside(lf, lc, Xl->rows) && xtd_inside(lf, lc, ul->rows);
        // A shared block without columns is not read, so its row count is not tested either.
        if (s > 0) ok = ok && xtd_inside(df, dc, Sd->rows) && xtd_inside(lf, lc, Sl->rows);
        if (sys) ok = ok && xtd_inside(lf, lc, Gl->rows);
        if (!ok) return kbi_fail(3200);
    }
    if (xtd_resize(R, rr, nx) || xtd_resize(cw, 1, nx) || xtd_resize(O, C, nx) || xtd_resize(t, C, 1)) return;
    const int64_t shared = g + h;
    double *o = kv_real(O), *tv = kv_real(t), *c = kv_real(cw), *r = kv_real(R);
    const double *vv = static_cast<const double *>(v->data);
    for (int64_t i = 0; i < N; ++i) {
        if (kbi_break_pending()) return;
        const int64_t df = xtd_whole(xtd_at(Pi, i, 5)) - 1, dc = xtd_whole(xtd_at(Pi, i, 4));
        const int64_t lf = xtd_whole(xtd_at(Lv, i, 0)) - 1, lc = xtd_whole(xtd_at(Lv, i, 2));
        if (dc <= 0 && lc <= 0) continue;
        // A panel with level rows but no differenced rows needs at least one regressor and one Gd
        // column.
        if (dc <= 0 && (nx < 1 || g < 1)) return kbi_fail(3301);
        // R has rr rows, but the loops below write C * nx entries through r, so the two must agree
        // before the first write. The test sits inside the loop and is not reached when every
        // panel is empty.
        if (rr != C) return kbi_fail(3200);
        std::fill(o, o + C * nx, 0.0);
        std::fill(tv, tv + C, 0.0);
        // O = Z_i' X_i and t = Z_i' u_i, block by block.
        if (dc > 0) {
            xtdpd_block_mult({Gd, df, dc, 0, g}, true, {Xd, df, dc, 0, nx}, false, O, 0, 0);
            xtdpd_block_mult({Gd, df, dc, 0, g}, true, {ud, df, dc, 0, 1}, false, t, 0, 0);
            // The shared block starts at row g + h of O and t, and both equations add into it.
            // With g = 3, h = 2 and s = 1, Gd fills rows 0 to 2, Gl rows 3 and 4, and S row 5.
            if (s > 0) {
                xtdpd_block_mult({Sd, df, dc, 0, s}, true, {Xd, df, dc, 0, nx}, false, O, shared, 0);
                xtdpd_block_mult({Sd, df, dc, 0, s}, true, {ud, df, dc, 0, 1}, false, t, shared, 0);
            }
        }
        if (lc > 0) {
            if (sys) {
                xtdpd_block_mult({Gl, lf, lc, 0, h}, true, {Xl, lf, lc, 0, nx}, false, O, g, 0);
                xtdpd_block_mult({Gl, lf, lc, 0, h}, true, {ul, lf, lc, 0, 1}, false, t, g, 0);
            }
            if (s > 0) {
                xtdpd_block_mult({Sl, lf, lc, 0, s}, true, {Xl, lf, lc, 0, nx}, false, O, shared, 0);
                xtdpd_block_mult({Sl, lf, lc, 0, s}, true, {ul, lf, lc, 0, 1}, false, t, shared, 0);
            }
        }
        // R += (t' v) O; c = v' O; R += t c.
        double tdotv = 0;
        // For regressor j with column o_j of O, A3_j = t o_j' + o_j t', so A3_j v = (t'v) o_j +
        // (o_j'v) t and no C by C matrix is needed. With t = (1, 2), o_j = (3, 4) and v = (1, 1),
        // t'v is 3 and o_j'v is 7, which gives (9, 12) + (7, 14) = (16, 26).
        for (int64_t k = 0; k < C; ++k) tdotv += tv[k] * vv[k];
        // O and R have the same shape once rr equals C, so one flat index serves both.
        for (int64_t k = 0; k < C * nx; ++k) r[k] += tdotv * o[k];
        std::fill(c, c + nx, 0.0);
        for (int64_t k = 0; k < C; ++k)
            for (int64_t q = 0; q < nx; ++q) c[q] += vv[k] * o[k * nx + q];
        for (int64_t k = 0; k < C; ++k)
            for (int64_t q = 0; q < nx; ++q) r[k * nx + q] += tv[k] * c[q];
    }
    kbi_return_empty(n);
}

void kbi_xtdpd_mka3j_zL0i(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_mka3j_zL0i()";
    if (int rc = xtd_distinct_results(n, 16, {13, 14, 15, 16})) return kbi_fail(rc);
    xtd_mka3j_stacked(n, false);
}

void kbi_xtdpd_mka3j_sysi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_mka3j_sysi()";
    if (int rc = xtd_distinct_results(n, 17, {14, 15, 16, 17})) return kbi_fail(rc);
    xtd_mka3j_stacked(n, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_xtdpd_deriv[] = {
    {"_xtdpd_mka3ji", kbi_xtdpd_mka3ji, 10, 10},
    {"_xtdpd_mka3j_zL0i", kbi_xtdpd_mka3j_zL0i, 16, 16},
    {"_xtdpd_mka3j_sysi", kbi_xtdpd_mka3j_sysi, 17, 17},
    {nullptr, nullptr},
};
