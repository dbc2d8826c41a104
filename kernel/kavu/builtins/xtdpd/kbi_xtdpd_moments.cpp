// The per-panel moment sums of dynamic-panel GMM: a block product on
// sub-blocks of three matrices (_xtdpd_inmult3i()), sums of outer products
// of panel score rows for one instrument set or two (_xtdpd_inmult4i()),
// the same for the stacked system of differenced and level equations
// (_xtdpd_level_mka2i()), and the sum of X_i' H_i Y_i over panels, H_i the
// panel's own rows and columns of a period-by-period matrix
// (_xtdpd_glsaccum3i()). A panel's rows are located through its table;
// every block and row is checked against its matrix (3200, 3301 for bounds
// below 1) before any sum is formed.
#include <algorithm>

#include "kernel/kavu/builtins/xtdpd/xtdpd_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// Rows [first, first + count) (0-based) lie inside a matrix of `rows` rows.
bool xtd_rows_inside(int64_t first, int64_t count, int64_t rows)
{
    // A count of zero or less passes whatever the start, so empty panels need no valid position.
    return count <= 0 || (first >= 0 && first + count <= rows);
}

// Multiplies a block of A by a block of B, either one transposed on request, and puts the product
// into a block of C or adds it there. Entries of C outside that block keep their values.
void kbi_xtdpd_inmult3i(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_inmult3i()";
    if (int rc = xtd_distinct_results(n, 18, {11})) return kbi_fail(rc);
    for (int k : {1, 6, 11})
        if (int rc = xtd_need_matrix(kv_arg(n, k))) return kbi_fail(rc);
    for (int k = 2; k <= 18; ++k) {
        if (k == 6 || k == 11) continue;
        if (int rc = xtd_need_scalar(kv_arg(n, k))) return kbi_fail(rc);
    }
    const KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 6);
    KavuValue *C = kv_arg(n, 11);
    int64_t bound[12];
    // Each matrix is followed by its four bounds in the order first row, first column, last row,
    // last column, all 1-based and inclusive. Arguments 6 and 11 are skipped because they are B
    // and C themselves.
    const int at[12] = {2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15};
    for (int q = 0; q < 12; ++q) bound[q] = xtd_arg_whole(n, at[q]);
    const int64_t a1 = bound[0], ac1 = bound[1], a2 = bound[2], ac2 = bound[3];
    const int64_t b1 = bound[4], bc1 = bound[5], b2 = bound[6], bc2 = bound[7];
    const int64_t c1 = bound[8], cc1 = bound[9], c2 = bound[10], cc2 = bound[11];
    // Upper limits are tested before lower ones, so a call that breaks both gets 3200 and not
    // 3301.
    if (a2 > A->rows || ac2 > A->cols || b2 > B->rows || bc2 > B->cols || c2 > C->rows || cc2 > C->cols)
        return kbi_fail(3200);
    for (int64_t x : bound)
        if (x < 1) return kbi_fail(3301);
    const bool accumulate = xtd_el(kv_arg(n, 16), 0) != 0;
    const bool ta = xtd_el(kv_arg(n, 17), 0) != 0, tb = xtd_el(kv_arg(n, 18), 0) != 0;
    // Inclusive bounds become a 0-based start and a size: rows 2 to 4 give start 1 and size 3. A
    // last row before the first, such as 4 to 3, gives an empty block and no error.
    const xtd_block ab{A, a1 - 1, std::max<int64_t>(0, a2 - a1 + 1), ac1 - 1, std::max<int64_t>(0, ac2 - ac1 + 1)};
    const xtd_block bb{B, b1 - 1, std::max<int64_t>(0, b2 - b1 + 1), bc1 - 1, std::max<int64_t>(0, bc2 - bc1 + 1)};
    // P by Q is the shape of the product and Ka, Kb are the inner sizes, each taken after the
    // requested transposes.
    const int64_t P = ta ? ab.nc : ab.nr, Ka = ta ? ab.nr : ab.nc;
    const int64_t Kb = tb ? bb.nc : bb.nr, Q = tb ? bb.nr : bb.nc;
    const int64_t cr = std::max<int64_t>(0, c2 - c1 + 1), cc = std::max<int64_t>(0, cc2 - cc1 + 1);
    // The inner sizes agree and the C-block has the product's shape.
    if (Ka != Kb || cr != P || cc != Q) return kbi_fail(3200);
    // The multiplication adds to C, so plain assignment needs the target block cleared first. This
    // comes after the shape checks, so that a rejected call leaves C as it was.
    if (!accumulate)
        for (int64_t i = c1 - 1; i < c2; ++i)
            for (int64_t j = cc1 - 1; j < cc2; ++j) xtd_ref(C, i, j) = 0;
    xtdpd_block_mult(ab, ta, bb, tb, C, c1 - 1, cc1 - 1);
    kbi_return_empty(n);
}

// Builds one row of instrument-weighted residual sums per panel for each instrument set, then adds
// the outer product of the two rows to R.
void kbi_xtdpd_inmult4i(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_inmult4i()";
    if (int rc = xtd_distinct_results(n, 10, {8, 9, 10})) return kbi_fail(rc);
    const KavuValue *P = kv_arg(n, 1), *e1 = kv_arg(n, 4), *e2 = kv_arg(n, 5);
    const KavuValue *Z1 = kv_arg(n, 6), *Z2 = kv_arg(n, 7);
    KavuValue *w1 = kv_arg(n, 8), *w2 = kv_arg(n, 9), *R = kv_arg(n, 10);
    if (int rc = xtd_need_matrix(P)) return kbi_fail(rc);
    for (int k : {2, 3})
        if (int rc = xtd_need_scalar(kv_arg(n, k))) return kbi_fail(rc);
    for (const KavuValue *e : {e1, e2}) {
        if (int rc = xtd_need_matrix(e)) return kbi_fail(rc);
        if (int rc = xtd_need_vector(e)) return kbi_fail(rc);
    }
    for (const KavuValue *z : {Z1, Z2})
        if (int rc = xtd_need_matrix(z)) return kbi_fail(rc);
    for (const KavuValue *w : {w1, w2, R})
        if (int rc = xtd_need_result(w)) return kbi_fail(rc);
    const int64_t j = xtd_arg_whole(n, 2), N = xtd_arg_whole(n, 3);
    if (j < 1 || N < 0) return kbi_fail(3301);
    if (j > P->cols || N > P->rows) return kbi_fail(3200);
    // This compares the arguments themselves, not their contents. When both are one matrix, e1
    // weights both sides, and e2 and w2 are checked for type but take no part in the sums.
    const bool same = Z1 == Z2;
    // Every panel's rows inside the stacked matrices.
    int64_t rows = 0;
    for (int64_t p = 0; p < N; ++p) {
        // Column j of the table holds the panel sizes. Rows are taken consecutively, so the total
        // of the positive sizes bounds every row read later.
        const int64_t c = xtd_whole(xtd_at(P, p, j - 1));
        if (c > 0) rows += c;
    }
    const int64_t e1n = e1->rows * e1->cols, e2n = e2->rows * e2->cols;
    if (rows > Z1->rows || rows > e1n || (!same && (rows > Z2->rows || rows > e2n))) return kbi_fail(3200);
    const int64_t m = Z1->cols;
    if (same) {
        if (xtd_resize(w1, 1, m) || xtd_resize(R, m, m)) return;
    } else {
        if (xtd_resize(w1, m, 1) || xtd_resize(w2, 1, Z2->cols) || xtd_resize(R, m, Z2->cols)) return;
    }
    const int64_t h = same ? m : Z2->cols;
    double *a = kv_real(w1), *r = kv_real(R);
    int64_t first = 0;
    for (int64_t p = 0; p < N; ++p) {
        if (kbi_break_pending()) return;
        const int64_t c = xtd_whole(xtd_at(P, p, j - 1));
        if (c <= 0) continue;
        // xtdpd_score_row adds into the row, so without this reset a panel would carry the sums of
        // those before it.
        std::fill(a, a + m, 0.0);
        const double *b;
        if (same) {
            xtdpd_score_row(Z1, e1, first, c, a, 0);
            b = a;
        } else {
            xtdpd_score_row(Z1, e1, first, c, a, 0, true);
            double *w = kv_real(w2);
            std::fill(w, w + h, 0.0);
            xtdpd_score_row(Z2, e2, first, c, w, 0);
            b = w;
        }
        // R is stored by rows with h columns. For a = (1, 2) and b = (3, 4) the panel adds the
        // rows 3 4 and 6 8.
        for (int64_t x = 0; x < m; ++x)
            for (int64_t y = 0; y < h; ++y) r[x * h + y] += a[x] * b[y];
        first += c;
    }
    kbi_return_empty(n);
}

// Each panel gets one row of K sums: differenced instruments, level instruments, then the shared
// ones. R gathers the outer product of that row with itself or, when the flag is set, with the
// panel's row for Zx.
void kbi_xtdpd_level_mka2i(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_level_mka2i()";
    if (int rc = xtd_distinct_results(n, 13, {11, 12, 13})) return kbi_fail(rc);
    if (int rc = xtd_need_scalar(kv_arg(n, 1))) return kbi_fail(rc);
    KavuValue *w2 = kv_arg(n, 11), *w1 = kv_arg(n, 12), *R = kv_arg(n, 13);
    for (KavuValue *w : {R, w2, w1})
        if (int rc = xtd_need_result(w)) return kbi_fail(rc);
    for (KavuValue *w : {w2, w1})
        if (int rc = xtd_need_vector(w)) return kbi_fail(rc);
    for (int k = 2; k <= 10; ++k)
        if (int rc = xtd_need_matrix(kv_arg(n, k))) return kbi_fail(rc);
    const KavuValue *Zd = kv_arg(n, 2), *Zl = kv_arg(n, 3), *Sd = kv_arg(n, 4), *Sl = kv_arg(n, 5);
    const KavuValue *Pi = kv_arg(n, 6), *Lv = kv_arg(n, 7), *ed = kv_arg(n, 8), *el = kv_arg(n, 9);
    const KavuValue *Zx = kv_arg(n, 10);
    const int64_t t = Zd->cols, u = Zl->cols, o = Sl->cols;
    if (Sd->cols != o) return kbi_fail(3200);
    const int64_t K = t + u + o;
    const double flag = xtd_el(kv_arg(n, 1), 0);
    // Only the low byte of the whole number counts: 1 and 257 select the cross product with Zx,
    // while 0 and 256 do not.
    const bool cross = (static_cast<uint64_t>(xtd_whole(flag)) & 0xFF) != 0;
    // The panels' rows inside the stacked matrices.
    if (Pi->cols < 7 || Lv->cols < 3 || Lv->rows < Pi->rows) return kbi_fail(3200);
    const int64_t edn = ed->rows * ed->cols, eln = el->rows * el->cols;
    for (int64_t i = 0; i < Pi->rows; ++i) {
        const int64_t df = xtd_whole(xtd_at(Pi, i, 5)) - 1, dc = xtd_whole(xtd_at(Pi, i, 4));
        const int64_t lf = xtd_whole(xtd_at(Lv, i, 0)) - 1, lc = xtd_whole(xtd_at(Lv, i, 2));
        // The residuals are checked for every panel, but an instrument matrix only if it has
        // columns to read, and Zx only if the cross product is wanted.
        bool ok = xtd_rows_inside(df, dc, edn) && xtd_rows_inside(lf, lc, eln);
        if (t > 0) ok = ok && xtd_rows_inside(df, dc, Zd->rows);
        if (u > 0) ok = ok && xtd_rows_inside(lf, lc, Zl->rows);
        if (o > 0) ok = ok && xtd_rows_inside(df, dc, Sd->rows) && xtd_rows_inside(lf, lc, Sl->rows);
        if (cross) ok = ok && xtd_rows_inside(df, dc, Zx->rows);
        if (!ok) return kbi_fail(3200);
    }
    const int64_t Dc = Zx->cols;
    // w1 is needed in both forms, while w2 is resized only for the cross product, where R becomes
    // K by Dc instead of K by K.
    if (xtd_resize(w1, 1, K)) return;
    if (cross) {
        if (xtd_resize(R, K, Dc) || xtd_resize(w2, 1, Dc)) return;
    } else if (xtd_resize(R, K, K)) {
        return;
    }
    const int64_t width = cross ? Dc : K;
    double *a = kv_real(w1), *r = kv_real(R);
    for (int64_t i = 0; i < Pi->rows; ++i) {
        if (kbi_break_pending()) return;
        const int64_t df = xtd_whole(xtd_at(Pi, i, 5)) - 1, dc = xtd_whole(xtd_at(Pi, i, 4));
        const int64_t lf = xtd_whole(xtd_at(Lv, i, 0)) - 1, lc = xtd_whole(xtd_at(Lv, i, 2));
        std::fill(a, a + K, 0.0);
        // The last argument is where the block starts in the row. With t = 4, u = 2 and o = 1, the
        // blocks take positions 0 to 3, 4 to 5, and 6.
        if (t > 0) xtdpd_score_row(Zd, ed, df, dc, a, 0);
        if (u > 0) xtdpd_score_row(Zl, el, lf, lc, a, t);
        if (o > 0) {
            // Both calls write at the same offset on purpose: a shared instrument's moment is the
            // sum over the differenced and the level rows.
            xtdpd_score_row(Sd, ed, df, dc, a, t + u);
            xtdpd_score_row(Sl, el, lf, lc, a, t + u);
        }
        const double *b = a;
        if (cross) {
            double *w = kv_real(w2);
            std::fill(w, w + Dc, 0.0);
            // Zx is paired with the differenced residuals alone, so a panel without differenced
            // rows adds nothing to R in this form.
            xtdpd_score_row(Zx, ed, df, dc, w, 0);
            b = w;
        }
        for (int64_t x = 0; x < K; ++x)
            for (int64_t y = 0; y < width; ++y) r[x * width + y] += a[x] * b[y];
    }
    kbi_return_empty(n);
}

// A row of Q describes one panel: its size, its 1-based first row in X and Y, a column not read
// here, and from column 3 on the 1-based position of each of its observations in H. The panel's
// H_i is picked out of H through those positions.
void kbi_xtdpd_glsaccum3i(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xtdpd_glsaccum3i()";
    if (int rc = xtd_distinct_results(n, 8, {6, 7, 8})) return kbi_fail(rc);
    const KavuValue *X = kv_arg(n, 1), *H = kv_arg(n, 2), *Q = kv_arg(n, 3), *Y = kv_arg(n, 4);
    KavuValue *F = kv_arg(n, 6), *G = kv_arg(n, 7), *R = kv_arg(n, 8);
    if (int rc = xtd_need_matrix(X)) return kbi_fail(rc);
    if (int rc = xtd_need_matrix(H)) return kbi_fail(rc);
    if (H->rows != H->cols) return kbi_fail(3205);
    for (const KavuValue *m : {Q, Y})
        if (int rc = xtd_need_matrix(m)) return kbi_fail(rc);
    if (int rc = xtd_need_scalar(kv_arg(n, 5))) return kbi_fail(rc);
    for (KavuValue *w : {F, G, R})
        if (int rc = xtd_need_result(w)) return kbi_fail(rc);
    const int64_t T = xtd_arg_whole(n, 5), ycols = Y->cols;
    // With no columns in Y there is nothing to sum, so the panel table is not checked and R is
    // returned with zero columns.
    if (ycols > 0) {
        // Each panel's rows inside X and Y, its positions inside H and
        // within the largest panel size T.
        if (T < 0) return kbi_fail(3200);
        for (int64_t i = 0; i < Q->rows; ++i) {
            const int64_t cnt = Q->cols >= 1 ? xtd_whole(xtd_at(Q, i, 0)) : 0;
            if (cnt <= 0) continue;
            // A table without a start column yields -1, which the row check below rejects for any
            // panel that has observations.
            const int64_t s = Q->cols >= 2 ? xtd_whole(xtd_at(Q, i, 1)) - 1 : -1;
            // cnt <= T is what keeps the writes to F and G in bounds, since both are sized by T.
            if (cnt > T || Q->cols < 3 + cnt || !xtd_rows_inside(s, cnt, X->rows) || !xtd_rows_inside(s, cnt, Y->rows))
                return kbi_fail(3200);
            for (int64_t l = 0; l < cnt; ++l) {
                const int64_t g = xtd_whole(xtd_at(Q, i, 3 + l));
                if (g < 1 || g > H->rows) return kbi_fail(3200);
            }
        }
    }
    if (xtd_resize(R, X->cols, ycols)) return;
    if (ycols == 0) return kbi_return_empty(n);
    if (xtd_resize(F, T, ycols) || xtd_resize(G, 1, T)) return;
    const int64_t xc = X->cols;
    double *f = kv_real(F), *g = kv_real(G), *r = kv_real(R);
    for (int64_t i = 0; i < Q->rows; ++i) {
        if (kbi_break_pending()) return;
        // A table without a count column holds no panel (as checked above).
        const int64_t cnt = Q->cols >= 1 ? xtd_whole(xtd_at(Q, i, 0)) : 0;
        if (cnt <= 0) continue;
        const int64_t s = xtd_whole(xtd_at(Q, i, 1)) - 1;
        // G keeps the positions 1-based as they stand in Q; 1 is taken off where they index H.
        for (int64_t l = 0; l < cnt; ++l) g[l] = xtd_at(Q, i, 3 + l);
        // F = H_i * Y_i.
        for (int64_t l = 0; l < cnt; ++l) {
            double *fl = f + l * ycols;
            std::fill(fl, fl + ycols, 0.0);
            const int64_t gl = xtd_whole(g[l]) - 1;
            for (int64_t k = 0; k < cnt; ++k) {
                // With positions (2, 4), entry (0, 1) of H_i is H at 0-based row 1 and column 3.
                const double hk = xtd_at(H, gl, xtd_whole(g[k]) - 1);
                // A zero weight drops the term entirely, so an infinity or NaN in that row of Y
                // does not spread through a product with 0.
                if (hk == 0) continue;
                const double *yk = static_cast<const double *>(Y->data) + (s + k) * ycols;
                for (int64_t q = 0; q < ycols; ++q) fl[q] += hk * yk[q];
            }
        }
        // R += X_i' * F.
        for (int64_t l = 0; l < cnt; ++l) {
            // F must be complete for the whole panel by now, as each of its rows already sums over
            // all the panel's observations. A zero in X skips its term in the same way as a zero
            // in H.
            const double *xl = static_cast<const double *>(X->data) + (s + l) * xc;
            const double *fl = f + l * ycols;
            for (int64_t a = 0; a < xc; ++a) {
                if (xl[a] == 0) continue;
                for (int64_t q = 0; q < ycols; ++q) r[a * ycols + q] += xl[a] * fl[q];
            }
        }
    }
    kbi_return_empty(n);
}

}  // namespace

// The two numbers of an entry are equal and match the argument count its function reads; the row
// of null pointers ends the table.
const KavuBuiltinImpl kbi_family_xtdpd_moments[] = {
    {"_xtdpd_inmult3i", kbi_xtdpd_inmult3i, 18, 18},
    {"_xtdpd_inmult4i", kbi_xtdpd_inmult4i, 10, 10},
    {"_xtdpd_level_mka2i", kbi_xtdpd_level_mka2i, 13, 13},
    {"_xtdpd_glsaccum3i", kbi_xtdpd_glsaccum3i, 8, 8},
    {nullptr, nullptr},
};
