// The derivative products of the diagonal-vech estimator: _dvech_vcprod(),
// _dvech_vqprod(), _dvech_qprod(), _dvech_avecb(), _dvech_vabdvc(),
// _dvech_vbx(), _dvech_vidvbx(), _dvech_vaxbx(), _dvech_advbxcx(),
// _dvech_vaxbvcx() and _dvech_vaxbvcxp(). They read n x n blocks of their
// arguments as vec (columns one after another), write into a target the
// caller owns, and return nothing; every check comes before any write.
#include "kernel/kavu/builtins/geo/dvech_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// Accumulates the matrix products that derivative formulas need, treating m x m blocks of larger
// matrices as vectors of length m * m in column order. Handlers first check argument kinds, then
// block positions and shapes, and only then take data pointers and write to the target, so a
// refused call changes nothing. Storage is row-major while vec order runs down columns, and vec_at
// bridges the two wherever a block is read as a vector. Depending on the built-in, the target is
// overwritten or updated, so callers of the updating ones must prepare its contents first.
const double *cd(int32_t n, int k) { return static_cast<const double *>(kv_arg(n, k)->data); }
double *wd(int32_t n, int k) { return kv_real(kv_arg(n, k)); }
int64_t rows(int32_t n, int k) { return kv_arg(n, k)->rows; }
int64_t cols(int32_t n, int k) { return kv_arg(n, k)->cols; }

// Element p (0-based, vec order) of the m x m block at 1-based (r, c) of a
// matrix with `stride` columns.
double vec_at(const double *x, int64_t stride, int64_t r, int64_t c, int64_t m, int64_t p)
{
    // The remainder walks down a column and the quotient moves to the next one. With stride 5, r =
    // 2, c = 3, m = 2, element p = 2 is x[(1 + 0) * 5 + (2 + 1)] = x[8], the top of the block's
    // second column.
    return x[(r - 1 + p % m) * stride + (c - 1 + p / m)];
}

bool fail(int32_t code)
{
    // Returning false lets scaled_update report an error and stop its wrapper in one statement.
    kbi_fail(code);
    return false;
}

void kbi_dvech_vcprod(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vcprod()";
    if (!dvech_checked(n, "mms")) return;
    const int64_t m = rows(n, 1) * cols(n, 1);
    // Only the element counts must agree: a 2 x 3 and a 3 x 2 matrix are accepted and paired in
    // storage order, row by row.
    if (m != rows(n, 2) * cols(n, 2)) return kbi_fail(3200);
    const double *a = cd(n, 1), *b = cd(n, 2);
    double s = 0;
    for (int64_t k = 0; k < m; ++k) s += a[k] * b[k];
    wd(n, 3)[0] = s;
    kbi_return_empty(n);
}

// _dvech_vqprod (blocks) and _dvech_qprod (rows).
void quad_common(int32_t n, bool blocks)
{
    kv_vm.running_builtin = blocks ? "_dvech_vqprod()" : "_dvech_qprod()";
    if (!dvech_checked(n, "mssmmssss")) return;
    const int64_t r1 = dvech_whole(n, 2), c1 = dvech_whole(n, 3), r2 = dvech_whole(n, 6), c2 = dvech_whole(n, 7);
    const int64_t m = dvech_whole(n, 8);
    // The row form reads one row of X and Y, so its row range has length 1, while the block form
    // needs m rows.
    const int64_t kr = blocks ? m : 1;
    if (!dvech_inside(r1, kr, rows(n, 1)) || !dvech_inside(c1, m, cols(n, 1)) || !dvech_inside(r2, kr, rows(n, 5)) ||
        !dvech_inside(c2, m, cols(n, 5)))
        return kbi_fail(3301);
    const int64_t len = blocks ? m * m : m;
    // The block form wants Q to be exactly m * m square; the row form accepts a larger Q and uses
    // its leading m x m part, which is why the stride sq is kept apart from len.
    if (blocks ? rows(n, 4) != len || cols(n, 4) != len : m > cols(n, 4) || m > rows(n, 4)) return kbi_fail(3200);
    const double *x = cd(n, 1), *q = cd(n, 4), *y = cd(n, 5);
    const int64_t sx = cols(n, 1), sy = cols(n, 5), sq = cols(n, 4);
    double out = 0;
    for (int64_t p = 0; p < len; ++p) {
        const double xp = blocks ? vec_at(x, sx, r1, c1, m, p) : x[(r1 - 1) * sx + c1 - 1 + p];
        // A zero element skips its whole row of Q, so nothing in that row, not even a missing
        // value, takes part.
        if (xp == 0) continue;
        double h = 0;
        for (int64_t t = 0; t < len; ++t) {
            const double yt = blocks ? vec_at(y, sy, r2, c2, m, t) : y[(r2 - 1) * sy + c2 - 1 + t];
            // Each h is one element of Q y. For rows x = (1, 2) and y = (1, 1) with Q = [1 2; 3
            // 4], h is 3 and then 7, and out = 3 * 1 + 7 * 2 = 17.
            h += q[p * sq + t] * yt;
        }
        out += h * xp;
    }
    wd(n, 9)[0] = out;
    kbi_return_empty(n);
}

void kbi_dvech_vqprod(int32_t n, int32_t) { quad_common(n, true); }
void kbi_dvech_qprod(int32_t n, int32_t) { quad_common(n, false); }

void kbi_dvech_avecb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_avecb()";
    if (!dvech_checked(n, "mmm")) return;
    const int64_t m = rows(n, 2);
    // Computes c = A vec(B), so A needs one column per element of the square B, and c one row per
    // row of A.
    if (rows(n, 1) != rows(n, 3) || cols(n, 2) != m || cols(n, 1) != m * m || cols(n, 3) != 1) return kbi_fail(3200);
    const double *a = cd(n, 1), *b = cd(n, 2);
    double *c = wd(n, 3);
    for (int64_t i = 0; i < rows(n, 1); ++i) {
        double s = 0;
        // The columns of A follow vec order, not storage order. For B = [1 2; 3 4] the vector is
        // (1, 3, 2, 4), so a row (0, 1, 0, 0) of A yields 3.
        for (int64_t p = 0; p < m * m; ++p) s += a[i * m * m + p] * vec_at(b, m, 1, 1, m, p);
        c[i] = s;
    }
    kbi_return_empty(n);
}

void kbi_dvech_vabdvc(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vabdvc()";
    if (!dvech_checked(n, "mssmmsssssm")) return;
    const int64_t r1 = dvech_whole(n, 2), c1 = dvech_whole(n, 3), r2 = dvech_whole(n, 6), c2 = dvech_whole(n, 7);
    const int64_t m = dvech_whole(n, 8), row = dvech_whole(n, 9);
    // The flag is truncated first, so 0.5 counts as 0 and subtracts; a missing flag becomes 1e15
    // and adds.
    const bool add = dvech_whole(n, 10) != 0;
    const int64_t len = m * m;
    if (!(row >= 1 && row <= rows(n, 11)) || cols(n, 11) != len || !dvech_inside(r1, m, rows(n, 1)) ||
        !dvech_inside(c1, m, cols(n, 1)) || !dvech_inside(r2, m, rows(n, 5)) || !dvech_inside(c2, m, cols(n, 5)))
        return kbi_fail(3301);
    // B may be larger than m * m and only its leading part is used, whereas the target must have
    // exactly m * m columns.
    if (cols(n, 4) < len || rows(n, 4) < len) return kbi_fail(3200);
    const double *a = cd(n, 1), *b = cd(n, 4), *c = cd(n, 5);
    double *d = wd(n, 11) + (row - 1) * cols(n, 11);
    const int64_t sa = cols(n, 1), sb = cols(n, 4), sc = cols(n, 5);
    for (int64_t q = 0; q < len; ++q) {
        const double w = vec_at(c, sc, r2, c2, m, q);
        // A zero weight would contribute nothing, so the column sum is skipped and d[q] stays
        // untouched.
        if (w == 0) continue;
        double P = 0;
        for (int64_t p = 0; p < len; ++p) P += vec_at(a, sa, r1, c1, m, p) * b[p * sb + q];
        // Element q of the target row changes by (vec(A)' B)[q] * vec(C)[q]. With m = 1, a = 2, b
        // = 3, c = 4 and a target of 10, adding gives 10 + 6 * 4 = 34.
        d[q] = add ? d[q] + P * w : d[q] - P * w;
    }
    kbi_return_empty(n);
}

void kbi_dvech_vbx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vbx()";
    if (!dvech_checked(n, "vmssssm")) return;
    const int64_t r1 = dvech_whole(n, 3), c1 = dvech_whole(n, 4), m = dvech_whole(n, 5), row = dvech_whole(n, 6);
    // The vector may be a row or a column, so its element count is compared with m. The target may
    // be wider than m; its further columns are left alone.
    if (rows(n, 1) * cols(n, 1) != m || !dvech_inside(r1, m, rows(n, 2)) || !dvech_inside(c1, m, cols(n, 2)) ||
        row < 1 || m > cols(n, 7) || row > rows(n, 7))
        return kbi_fail(3301);
    const double *x = cd(n, 1), *b = cd(n, 2);
    double *d = wd(n, 7) + (row - 1) * cols(n, 7);
    const int64_t sb = cols(n, 2);
    for (int64_t i = 0; i < m; ++i) {
        double s = 0;
        // The sum runs down column i of the block, giving x' B. With B = [1 2; 3 4] and x = (1, 1)
        // the target row grows by (4, 6).
        for (int64_t j = 0; j < m; ++j) s += b[(r1 - 1 + j) * sb + c1 - 1 + i] * x[j];
        d[i] += s;
    }
    kbi_return_empty(n);
}

void kbi_dvech_vidvbx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vidvbx()";
    // The target's row number, argument 9, is checked before the target itself, argument 8, so it
    // is the one reported when both are bad.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 9, 8};
    if (!dvech_checked(n, "smsmsssms", order)) return;
    const bool add = dvech_whole(n, 1) != 0;
    const int64_t hrow = dvech_whole(n, 3), r1 = dvech_whole(n, 5), c1 = dvech_whole(n, 6), m = dvech_whole(n, 7);
    const int64_t drow = dvech_whole(n, 9), len = m * m;
    if (hrow < 1 || cols(n, 2) != len || hrow > rows(n, 2) || !dvech_inside(r1, m, rows(n, 4)) ||
        !dvech_inside(c1, m, cols(n, 4)) || drow < 1 || drow > rows(n, 8) || cols(n, 8) != len)
        return kbi_fail(3301);
    const double *v = cd(n, 2) + (hrow - 1) * cols(n, 2), *b = cd(n, 4);
    double *d = wd(n, 8) + (drow - 1) * cols(n, 8);
    for (int64_t p = 0; p < len; ++p) {
        // The row of argument 2 is already laid out in vec order, so v[p] is used directly while
        // the block goes through vec_at. With m = 2, p = 1 pairs v[1] with the block's second row,
        // first column.
        const double t = vec_at(b, cols(n, 4), r1, c1, m, p) * v[p];
        d[p] = add ? d[p] + t : d[p] - t;
    }
    kbi_return_empty(n);
}

void kbi_dvech_vaxbx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vaxbx()";
    if (!dvech_checked(n, "mssmsssm")) return;
    const int64_t r1 = dvech_whole(n, 2), c1 = dvech_whole(n, 3), r2 = dvech_whole(n, 5), c2 = dvech_whole(n, 6);
    const int64_t m = dvech_whole(n, 7), len = m * m;
    if (rows(n, 8) != len || cols(n, 8) != len) return kbi_fail(3200);
    // Two block sizes are in play: X supplies an m x m block, but the matrix it scales supplies
    // one of m * m rows and columns.
    if (!dvech_inside(r2, len, rows(n, 4)) || !dvech_inside(c2, len, cols(n, 4)) || !dvech_inside(r1, m, rows(n, 1)) ||
        !dvech_inside(c1, m, cols(n, 1)))
        return kbi_fail(3301);
    const double *x = cd(n, 1), *mm = cd(n, 4);
    double *d = wd(n, 8);
    const int64_t sm = cols(n, 4);
    for (int64_t p = 0; p < len; ++p) {
        const double xp = vec_at(x, cols(n, 1), r1, c1, m, p);
        if (xp == 0) continue;
        // Adds diag(vec(X)) times the block: row p of the block is scaled by element p. An element
        // of 2 and a block row (1, 0, 3, 1) add (2, 0, 6, 2) to row p of the target.
        for (int64_t q = 0; q < len; ++q) d[p * len + q] += xp * mm[(r2 - 1 + p) * sm + c2 - 1 + q];
    }
    kbi_return_empty(n);
}

void kbi_dvech_advbxcx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_advbxcx()";
    if (!dvech_checked(n, "mmsssmss")) return;
    const int64_t r1 = dvech_whole(n, 3), c1 = dvech_whole(n, 4), m = dvech_whole(n, 5);
    const int64_t r2 = dvech_whole(n, 7), c2 = dvech_whole(n, 8), len = m * m;
    if (rows(n, 1) != len || cols(n, 1) != len) return kbi_fail(3200);
    if (!dvech_inside(r1, m, rows(n, 2)) || !dvech_inside(c1, m, cols(n, 2)) || !dvech_inside(r2, len, rows(n, 6)) ||
        !dvech_inside(c2, len, cols(n, 6)))
        return kbi_fail(3301);
    const double *s = cd(n, 1), *x = cd(n, 2);
    double *d = wd(n, 6);
    const int64_t sd = cols(n, 6);
    // The block of D is replaced by S + diag(vec(X)), so its former contents do not matter. With m
    // = 2, p = q = 3 takes s[3 * 4 + 3] = s[15] plus the block's lower right element.
    for (int64_t p = 0; p < len; ++p)
        for (int64_t q = 0; q < len; ++q)
            d[(r2 - 1 + p) * sd + c2 - 1 + q] = p == q ? vec_at(x, cols(n, 2), r1, c1, m, p) + s[p * len + p] : s[p * len + q];
    kbi_return_empty(n);
}

// The -= 1/2 diag(x) S diag(y) [+ diag(z) T] update of a block of D; the
// lower triangle by rows, each mirrored position in the same step.
bool scaled_update(int32_t n, bool with_t)
{
    const int xd = 1, sd = 4, yd = 5;
    // The longer form inserts z, T and T's row and column as arguments 9 to 12, which moves the
    // target from 9 to 13. Its row and column follow it directly in both forms.
    const int dd = with_t ? 13 : 9;
    const int64_t r1 = dvech_whole(n, 2), c1 = dvech_whole(n, 3), r2 = dvech_whole(n, 6), c2 = dvech_whole(n, 7);
    const int64_t m = dvech_whole(n, 8), len = m * m;
    const int64_t rD = dvech_whole(n, dd + 1), cD = dvech_whole(n, dd + 2);
    if (!dvech_inside(r1, m, rows(n, xd)) || !dvech_inside(c1, m, cols(n, xd)) || !dvech_inside(r2, m, rows(n, yd)) ||
        !dvech_inside(c2, m, cols(n, yd)) || !dvech_inside(rD, len, rows(n, dd)) || !dvech_inside(cD, len, cols(n, dd)))
        return fail(3301);
    // These stay zero in the short form, where the update never reads them.
    int64_t r3 = 0, c3 = 0;
    if (with_t) {
        // The kinds check lets a row vector through; requiring m * m rows refuses a 1 x 4 z when m
        // = 2, so z[p] steps down a single column.
        if (rows(n, 9) != len) return fail(3200);
        r3 = dvech_whole(n, 11), c3 = dvech_whole(n, 12);
        if (!dvech_inside(r3, len, rows(n, 10)) || !dvech_inside(c3, len, cols(n, 10))) return fail(3301);
    }
    // S may be larger than needed, so its own column count is the stride.
    if (rows(n, sd) < len || cols(n, sd) < len) return fail(3200);
    const double *x = cd(n, xd), *s = cd(n, sd), *y = cd(n, yd);
    const double *z = with_t ? cd(n, 9) : nullptr, *t = with_t ? cd(n, 10) : nullptr;
    const int64_t ss = cols(n, sd), st = with_t ? cols(n, 10) : 0, sD = cols(n, dd);
    double *d = wd(n, dd);
    // With x = 2, s = 3, y = 4 and a target of 20, the short form leaves 20 - 12 = 8; with z = 5
    // and t = 2 the long form leaves 20 - (24 + 10) * 0.5 = 3.
    auto update = [&](int64_t p, int64_t q) {
        const double xp = vec_at(x, cols(n, xd), r1, c1, m, p), yq = vec_at(y, cols(n, yd), r2, c2, m, q);
        double &target = d[(rD - 1 + p) * sD + cD - 1 + q];
        if (with_t)
            target -= ((xp * s[p * ss + q]) * yq + z[p] * t[(r3 - 1 + p) * st + c3 - 1 + q]) * 0.5;
        else
            target -= ((xp * 0.5) * s[p * ss + q]) * yq;
    };
    for (int64_t p = 0; p < len; ++p)
        for (int64_t q = 0; q <= p; ++q) {
            update(p, q);
            // The mirror is computed afresh, not copied, because x[p] * y[q] and x[q] * y[p]
            // generally differ. The diagonal is excluded because a second call would subtract its
            // term twice.
            if (q != p) update(q, p);
        }
    return true;
}

void kbi_dvech_vaxbvcx(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vaxbvcx()";
    if (!dvech_checked(n, "mssmmsssmss")) return;
    // A false result means the error word is set, and the arguments then stay on the stack.
    if (scaled_update(n, false)) kbi_return_empty(n);
}

void kbi_dvech_vaxbvcxp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vaxbvcxp()";
    if (!dvech_checked(n, "mssmmsssvmssmss")) return;
    if (scaled_update(n, true)) kbi_return_empty(n);
}

}  // namespace

// The counts equal the lengths of the kinds strings, 11 and 15 for the last two built-ins;
// inserting an argument means changing both along with the argument numbers in the handler.
const KavuBuiltinImpl kbi_family_dvech_deriv[] = {
    {"_dvech_vcprod", kbi_dvech_vcprod, 3, 3},
    {"_dvech_vqprod", kbi_dvech_vqprod, 9, 9},
    {"_dvech_qprod", kbi_dvech_qprod, 9, 9},
    {"_dvech_avecb", kbi_dvech_avecb, 3, 3},
    {"_dvech_vabdvc", kbi_dvech_vabdvc, 11, 11},
    {"_dvech_vbx", kbi_dvech_vbx, 7, 7},
    {"_dvech_vidvbx", kbi_dvech_vidvbx, 9, 9},
    {"_dvech_vaxbx", kbi_dvech_vaxbx, 8, 8},
    {"_dvech_advbxcx", kbi_dvech_advbxcx, 8, 8},
    {"_dvech_vaxbvcx", kbi_dvech_vaxbvcx, 11, 11},
    {"_dvech_vaxbvcxp", kbi_dvech_vaxbvcxp, 15, 15},
    {nullptr, nullptr},
};
