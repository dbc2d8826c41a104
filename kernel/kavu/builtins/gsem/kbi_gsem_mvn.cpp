// Jointly normal outcomes with missing-value patterns: numbering the
// patterns (__gsem_mvpat()), the per-observation log density with its
// derivatives in the means (__gsem_Aeval_gaussian()) or in the means and
// the free covariance elements (__gsem_eval_gaussian()), and the
// congruence transform of packed symmetric rows (__qform_in_vech_rows()).
#include <cmath>
#include <new>
#include <vector>

#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"

namespace {

// ---------------------------------------------------------------- patterns

void kbi_gsem_mvpat(int32_t n, int32_t)
{
    // Numbers the runs of equal rows of M met when the observations are taken in the order ord
    // gives, and returns how many there are. A row is compared only with the one visited just
    // before it, so ord must bring equal rows together. With rows (1,0), (1,1), (1,0) and ord =
    // (3,1,2), the pass compares row 3 with row 1 and then row 1 with row 2, which gives pat =
    // (1,2,1) and returns 2.
    kv_vm.running_builtin = "__gsem_mvpat()";
    KavuValue *pat = kv_arg(n, 1), *M = kv_arg(n, 2), *ord = kv_arg(n, 3);
    if (int rc = gsem_need_real_col(pat)) return kbi_fail(rc);
    const int64_t N = pat->rows;
    if (int rc = gsem_need_real(M)) return kbi_fail(rc);
    if (M->cols < 1 || M->rows != N) return kbi_fail(3200);
    if (int rc = gsem_need_real_col(ord)) return kbi_fail(rc);
    if (ord->rows != N) return kbi_fail(3200);
    KavuValue *res = kv_new_matrix(KV_REAL, 1, 1);
    if (!res) return;
    double *p = kv_real(pat);
    const double *m = kv_real(M), *o = kv_real(ord);
    const int64_t w = M->cols;
    // Turns entry i of ord, an observation number from 1, into an index from 0. The range check
    // has to come before the index is used, since it addresses both M and pat. Repeated numbers
    // are not detected.
    auto visit = [&](int64_t i, int64_t *obs) {
        const int64_t t = gsem_trunc64(o[i]);
        if (t < 1 || t > N) return false;
        *obs = t - 1;
        return true;
    };
    int64_t prev = 0, count = 1;
    // With no observations there is no first pattern to start from, so an empty input fails with
    // the same code as an index out of range. The result is already allocated here and is released
    // on both failure paths.
    if (N == 0 || !visit(0, &prev)) {
        kv_free_value(res);
        return kbi_fail(3301);
    }
    p[prev] = 1;
    for (int64_t i = 1; i < N; ++i) {
        int64_t cur = 0;
        // A bad index found here leaves the pattern numbers already written in pat.
        if (!visit(i, &cur)) {
            kv_free_value(res);
            return kbi_fail(3301);
        }
        // A NaN on either side differs; -0 equals 0.
        for (int64_t c = 0; c < w; ++c)
            if (!(m[cur * w + c] == m[prev * w + c])) {
                ++count;
                break;
            }
        p[cur] = static_cast<double>(count);
        prev = cur;
    }
    kv_real(res)[0] = static_cast<double>(count);
    kv_builtin_return(n, res);
}

// ------------------------------------------------------ gaussian evaluators

struct gsem_mvn_job {
    bool full;  // derivatives in the covariance elements as well
    int order;
    // h outcomes, P patterns and s free covariance elements; s is 0 when only the means are
    // differentiated.
    int64_t h, P, s;
    // cp holds one constant per pattern, added to the quadratic form before the factor -1/2. For
    // ll to be a log density it must carry the log determinant and the 2 pi term of the observed
    // components.
    const double *ind, *A, *pat, *cp;
    const KavuValue *Y;
    const double *const *Mp;  // pattern matrices, h x h each
    const int64_t *fr, *fc;   // free covariance element e is (fr[e], fc[e])
    // B is both input and output: it arrives with one part of the mean and leaves with the whole
    // mean, A added. g has h + s columns, and H holds the upper triangle of the second derivatives
    // packed row by row.
    double *B, *ll, *g, *H;
    double *work;  // 3h + 32 doubles per thread: r, z, the observed flags
    int64_t wstride;
};

int gsem_ord(double kx)
{
    // The order is cut to one byte before it is capped at 2, so 1.9 gives 1, 7 gives 2 and 256
    // wraps to 0. The missing test comes first, which makes a missing or NaN order mean values
    // only.
    const uint8_t ob = static_cast<uint8_t>(std::isnan(kx) || gsem_is_missing(kx) ? 0 : gsem_trunc64(kx));
    return ob >= 2 ? 2 : ob;
}

// Residuals r and transformed residuals z = M r of observation i; false
// when a mean part or an outcome at an observed component is missing.
bool mvn_residual(const gsem_mvn_job &J, int64_t i, const double *M, const bool *obs, double *r, double *z,
                  double *Q)
{
    const int64_t h = J.h;
    double *B = J.B + i * h;
    const double *A = J.A + i * h;
    for (int64_t j = 0; j < h; ++j) {
        if (!obs[j]) {
            // An unobserved component gets mean 0 and residual 0. The zero residual lets the
            // product below run over all h columns of M without testing the flags again.
            B[j] = gsem_zero;
            r[j] = 0;
            continue;
        }
        const double y = J.Y->view ? kv_view_get(J.Y, i, j) : kv_real(const_cast<KavuValue *>(J.Y))[i * h + j];
        const double a = A[j], b = B[j];
        // On this return the entries of B before component j have already been replaced.
        if (gsem_is_missing(y) || gsem_is_missing(a) || gsem_is_missing(b)) return false;
        B[j] = b + a;
        r[j] = y - (b + a);
    }
    // Q = r'Mr is built from the same products as z. For M = diag(2,1) and r = (2,1), z = (4,1)
    // and Q = 4*2 + 1*1 = 9.
    double q = 0;
    for (int64_t j = 0; j < h; ++j) {
        double s = 0;
        if (obs[j]) {
            const double *Mj = M + j * h;
            for (int64_t k = 0; k < h; ++k) s += Mj[k] * r[k];
        }
        z[j] = s;
        q += s * r[j];
    }
    *Q = q;
    return true;
}

int gsem_mvn_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_mvn_job &J = *static_cast<const gsem_mvn_job *>(p);
    // w counts the derivatives of a row and hw the packed second derivatives. With h = 2 and s =
    // 3, w = 5 and hw = 15.
    const int64_t h = J.h, s = J.s, w = J.full ? h + s : h, hw = w * (w + 1) / 2;
    double *r = J.work + thread * J.wstride, *z = r + h;
    // The observed flags of the row follow r and z in the thread's block.
    bool *ob = reinterpret_cast<bool *>(z + h);
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        // The value is set to missing before anything can fail, so a pattern number out of range
        // or a missing input ends the slice with this row marked; the later rows of the slice stay
        // as passed.
        J.ll[i] = gsem_missing;
        const int64_t pn = gsem_trunc64(J.pat[i]);
        if (pn < 1 || pn > J.P) return 0;
        const double *M = J.Mp[pn - 1];
        const double *ind = J.ind + i * h;
        for (int64_t j = 0; j < h; ++j) ob[j] = ind[j] != 0;
        double Q = 0;
        if (!mvn_residual(J, i, M, ob, r, z, &Q)) return 0;
        J.ll[i] = (Q + J.cp[pn - 1]) * -0.5;
        if (J.order < 1) continue;
        auto m = [M, h](int64_t a, int64_t b) { return M[a * h + b]; };
        double *g = J.g + i * w;
        // M acts as the inverse covariance of the observed components, so the derivative in the
        // means is z itself. Entries of unobserved components are skipped here and below, and keep
        // what the caller put in g.
        for (int64_t j = 0; j < h; ++j)
            if (ob[j]) g[j] = z[j];
        if (J.full)
            for (int64_t e = 0; e < s; ++e) {
                const int64_t rr = J.fr[e], c = J.fc[e];
                if (rr == c) {
                    if (ob[c]) g[h + e] = 0.5 * (z[c] * z[c] - m(c, c));
                } else if (ob[c] && ob[rr]) {
                    // An off-diagonal element stands for two symmetric cells of the covariance,
                    // which cancels the factor 1/2 of the diagonal case. With one outcome, m = 2
                    // and z = 2, the diagonal formula gives 0.5 * (4 - 2) = 1.
                    g[h + e] = z[c] * z[rr] - m(c, rr);
                }
            }
        if (J.order < 2) continue;
        double *H = J.H + i * hw;
        // q is the running position in the packed triangle and must advance for skipped entries
        // too, which is why the loop headers increment it. With h = 2 and s = 3 the mean rows take
        // 5 and 4 entries and the covariance rows 3, 2 and 1, 15 in all.
        int64_t q = 0;
        for (int64_t a = 0; a < h; ++a) {
            for (int64_t b = a; b < h; ++b, ++q)
                if (ob[a] && ob[b]) H[q] = -m(a, b);
            if (!J.full) continue;
            for (int64_t e = 0; e < s; ++e, ++q) {
                // These entries are the derivatives of z[a] = (M r)[a] in a covariance element,
                // from dM = -M dS M, where S is the covariance. Since fr >= fc, d == c is the
                // diagonal case with a single term.
                const int64_t d = J.fr[e], c = J.fc[e];
                if (!ob[a] || !ob[c]) continue;
                if (d == c)
                    H[q] = -z[c] * m(a, c);
                else if (ob[d])
                    H[q] = -m(a, c) * z[d] - z[c] * m(a, d);
            }
        }
        if (!J.full) continue;
        for (int64_t e1 = 0; e1 < s; ++e1) {
            const int64_t r1 = J.fr[e1], c1 = J.fc[e1];
            // Only the first element's components are tested. A second element with an unobserved
            // component gives 0 as long as the pattern matrix has zeros in the rows and columns of
            // unobserved components, because z is 0 there as well.
            const bool on = ob[c1] && ob[r1];
            for (int64_t e2 = e1; e2 < s; ++e2, ++q) {
                if (!on) continue;
                const int64_t r2 = J.fr[e2], c2 = J.fc[e2];
                // F comes from the log determinant and G from the quadratic form. An off-diagonal
                // element adds the terms with its row and column exchanged, and F is halved when
                // the first element is diagonal. With one outcome, m = 2 and z = 2, F = 0.5 * 4 =
                // 2 and G = 2 * 2 * 2 = 8, so the entry is -6.
                double F = m(r1, r2) * m(c1, c2);
                if (c2 != r2) F += m(r1, c2) * m(c1, r2);
                if (c1 == r1) F *= 0.5;
                double G = z[c1] * m(r1, c2) * z[r2];
                if (c2 != r2) G += m(r1, r2) * z[c1] * z[c2];
                if (c1 != r1) {
                    G += m(c1, c2) * z[r1] * z[r2];
                    if (c2 != r2) G += z[r1] * m(c1, r2) * z[c2];
                }
                H[q] = F - G;
            }
        }
    }
    return 0;
}

// A real array of n rows and w columns, not a view.
int mvn_need(const KavuValue *a, int64_t n, int64_t w)
{
    if (int rc = gsem_need_real(a)) return rc;
    return a->rows == n && a->cols == w ? 0 : 3200;
}

// Checks the arguments, gathers the pattern matrices and the free elements, and runs
// gsem_mvn_slice over the rows. Both evaluators share it; without the covariance part s stays 0
// and w is h.
void gsem_gaussian(int32_t n, bool full)
{
    kv_vm.running_builtin = full ? "__gsem_eval_gaussian()" : "__gsem_Aeval_gaussian()";
    const int32_t sh = full ? 1 : 0;  // the free-element argument shifts the outputs
    KavuValue *kv = kv_arg(n, 1), *ind = kv_arg(n, 2), *Y = kv_arg(n, 3), *A = kv_arg(n, 4);
    KavuValue *Pv = kv_arg(n, 5), *pat = kv_arg(n, 6), *cp = kv_arg(n, 7), *Mp = kv_arg(n, 8);
    KavuValue *fv = full ? kv_arg(n, 9) : nullptr;
    KavuValue *B = kv_arg(n, 9 + sh), *ll = kv_arg(n, 10 + sh), *g = kv_arg(n, 11 + sh), *H = kv_arg(n, 12 + sh);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_any(Y)) return kbi_fail(rc);
    const int64_t N = Y->rows, h = Y->cols;
    if (int rc = mvn_need(ind, N, h)) return kbi_fail(rc);
    if (int rc = mvn_need(A, N, h)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(Pv)) return kbi_fail(rc);
    const double Px = gsem_scalar(Pv);
    if (std::isnan(Px) || Px != std::trunc(Px))
        return kv_error_msg(3300, "nmvpat arg has non-integer element value");
    if (int rc = gsem_need_real_col(pat)) return kbi_fail(rc);
    if (pat->rows != N) return kbi_fail(3200);
    if (int rc = gsem_need_real_row(cp)) return kbi_fail(rc);
    // The count must equal the columns of cp, so P can be taken from cp and the slices can index
    // both cp and the matrices with one checked pattern number.
    if (static_cast<double>(cp->cols) != Px) return kbi_fail(3200);
    const int64_t P = cp->cols;
    if (kv_is_function(Mp)) return kbi_fail(3102);
    if (Mp->view) return kbi_fail(3103);
    if (Mp->rows != 1) return kbi_fail(3202);
    if (Mp->eltype != KV_POINTER) return kbi_fail(3257);
    if (Mp->cols != P) return kbi_fail(3200);
    std::vector<const double *> mats;
    try {
        mats.resize(static_cast<size_t>(P));
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    KavuValue *const *el = static_cast<KavuValue *const *>(Mp->data);
    for (int64_t p = 0; p < P; ++p) {
        const KavuValue *e = el[p];
        if (!e || kv_is_function(e)) return kbi_fail(3102);
        if (e->view) return kbi_fail(3103);
        if (e->eltype != KV_REAL) return kbi_fail(3253);
        if (e->rows != h || e->cols != h) return kbi_fail(3200);
        // Only the address of the elements is kept; the matrices still belong to the values that
        // Mp points to.
        mats[static_cast<size_t>(p)] = static_cast<const double *>(e->data);
    }
    std::vector<int64_t> fr, fc;
    const int64_t hh = h * (h + 1) / 2;
    if (full) {
        if (int rc = gsem_need_real_col(fv)) return kbi_fail(rc);
        if (fv->rows != hh) return kbi_fail(3200);
        const double *f = kv_real(fv);
        try {
            int64_t q = 0;
            // The selector follows the lower triangle column by column. For h = 2 its entries are
            // (0,0), (1,0), (1,1), so (1,0,1) frees the two variances, giving s = 2, w = 4 and 10
            // columns in H.
            for (int64_t c = 0; c < h; ++c)
                for (int64_t r = c; r < h; ++r, ++q)
                    if (f[q] != 0) fr.push_back(r), fc.push_back(c);
        } catch (const std::bad_alloc &) {
            return kbi_fail(3900);
        }
    }
    const int64_t s = static_cast<int64_t>(fr.size()), w = h + s;
    if (int rc = mvn_need(B, N, h)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(ll)) return kbi_fail(rc);
    if (ll->rows != N) return kbi_fail(3200);
    const int order = gsem_ord(gsem_scalar(kv));
    // g and H are checked only when the order asks for them, and the job then gets null for the
    // unused ones. The slice tests the order before touching either.
    if (order >= 1)
        if (int rc = mvn_need(g, N, w)) return kbi_fail(rc);
    if (order >= 2)
        if (int rc = mvn_need(H, N, w * (w + 1) / 2)) return kbi_fail(rc);
    if (int rc = kbi_prepare(Y)) return kbi_fail(rc);
    kv_vm.error_word = 0;
    std::vector<double> work;
    // r and z take h doubles each and the flags fit in the third h. The 32 doubles left over keep
    // the blocks of neighbouring threads apart, so that they do not write to the same cache line.
    const int64_t stride = 3 * h + 32;
    try {
        work.assign(static_cast<size_t>(stride * gsem_thread_slots()), 0.0);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    gsem_mvn_job job{full,        order,        h,         P,        s,         kv_real(ind),
                     kv_real(A),  kv_real(pat), kv_real(cp), Y,      mats.data(), fr.data(),
                     fc.data(),   kv_real(B),   kv_real(ll), order >= 1 ? kv_real(g) : nullptr,
                     order >= 2 ? kv_real(H) : nullptr, work.data(), stride};
    if (int rc = gsem_parallel_rows(N, gsem_mvn_slice, &job)) return kbi_fail(rc);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_aeval_gaussian(int32_t n, int32_t) { gsem_gaussian(n, false); }
void kbi_gsem_eval_gaussian(int32_t n, int32_t) { gsem_gaussian(n, true); }

// --------------------------------------------------- congruence of vech rows

struct gsem_qform_job {
    // Each row of X is the lower triangle of a symmetric b x b matrix, packed column by column
    // into f = b(b + 1)/2 entries, and is replaced in place.
    double *X;
    const double *L;
    int64_t b, f;
    double *work;  // f + b doubles per thread: the row's copy, then w
    int64_t wstride;
};

int gsem_qform_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_qform_job &J = *static_cast<const gsem_qform_job *>(p);
    const int64_t b = J.b, f = J.f;
    double *S = J.work + thread * J.wstride, *w = S + f;
    const double *L = J.L;
    // Element (i, j) of the symmetric matrix in the copy of the row.
    auto sym = [S, b](int64_t i, int64_t j) {
        // The indices are swapped so that the row is never less than the column, as only that half
        // is stored. For b = 3, both (1,2) and (2,1) read position 1*3 - 0 + 1 = 4.
        const int64_t r = i > j ? i : j, c = i > j ? j : i;
        return S[c * b - c * (c - 1) / 2 + (r - c)];
    };
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break_short(thread)) return 1;
        double *row = J.X + t * f;
        // Every product reads the untransformed row, so that the result is
        // vech(L'SL) whatever L holds above its diagonal.
        bool miss = false;
        for (int64_t k = 0; k < f; ++k) {
            S[k] = row[k];
            // One missing element makes the whole transformed row missing, since it would
            // otherwise enter the sums as an ordinary large number. A NaN fails this comparison
            // and passes through the arithmetic instead.
            if (S[k] >= gsem_missing) miss = true;
        }
        if (miss) {
            for (int64_t k = 0; k < f; ++k) row[k] = gsem_missing;
            continue;
        }
        // w is S times column i of L, and its product with column j gives element (i, j) of the
        // result. For the row (1,2,5) and L with rows (1,0) and (1,1), i = 0 gives w = (3,7) and
        // the element 10; i = 1 gives w = (2,5) and the elements 7 and 5, so the row becomes
        // (10,7,5).
        for (int64_t i = 0; i < b; ++i) {
            for (int64_t r = 0; r < b; ++r) {
                double a = 0;
                for (int64_t j = 0; j < b; ++j) a += sym(r, j) * L[j * b + i];
                w[r] = a;
            }
            for (int64_t j = 0; j <= i; ++j) {
                double a = 0;
                for (int64_t k = 0; k < b; ++k) a += w[k] * L[k * b + j];
                row[j * b - j * (j - 1) / 2 + (i - j)] = a;
            }
        }
    }
    return 0;
}

void kbi_qform_in_vech_rows(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__qform_in_vech_rows()";
    KavuValue *X = kv_arg(n, 1), *L = kv_arg(n, 2);
    if (int rc = gsem_need_real(X)) return kbi_fail(rc);
    if (int rc = gsem_need_real(L)) return kbi_fail(rc);
    const int64_t b = L->rows;
    // L must be square and the width of X must match it: b = 3 needs 6 columns. The packed indices
    // of the slice rely on this.
    if (L->cols != b || X->cols != b * (b + 1) / 2) return kbi_fail(3200);
    const int64_t f = X->cols, stride = f + b + 32;
    std::vector<double> work;
    try {
        work.assign(static_cast<size_t>(stride * gsem_thread_slots()), 0.0);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    kv_vm.error_word = 0;
    gsem_qform_job job{kv_real(X), kv_real(L), b, f, work.data(), stride};
    if (int rc = gsem_parallel_rows(X->rows, gsem_qform_slice, &job)) return kbi_fail(rc);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

// The second gaussian evaluator takes one argument more, the selector of free covariance elements
// in position 9. The counts here must agree with the shift of the output arguments in
// gsem_gaussian.
const KavuBuiltinImpl kbi_family_gsem_mvn[] = {
    {"__gsem_mvpat", kbi_gsem_mvpat, 3, 3},
    {"__gsem_Aeval_gaussian", kbi_gsem_aeval_gaussian, 12, 12},
    {"__gsem_eval_gaussian", kbi_gsem_eval_gaussian, 13, 13},
    {"__qform_in_vech_rows", kbi_qform_in_vech_rows, 2, 2},
    {nullptr, nullptr},
};
