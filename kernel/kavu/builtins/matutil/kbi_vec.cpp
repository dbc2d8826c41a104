// Built-ins that write into a matrix the caller made: _vec_u(), _vech_u(),
// the pattern matrices _dmatrix_u(), _lmatrix_u(), _kmatrix_u(), and
// _diag(); with kv_rows_times_cols, the size check of table fillers.
#include <cmath>
#include <cstring>

#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// These are the element types held as doubles, which the code below can copy through kv_real().
bool numeric_type(int16_t t) { return t == KV_REAL || t == KV_COMPLEX; }

void kbi_vec_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_vec_u()";
    KavuValue *A = kv_arg(n, 1), *v = kv_arg(n, 2);
    for (const KavuValue *a : {A, v}) {
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_array(a)) return kbi_fail(rc);
    }
    if (v->rows != 1 && v->cols != 1) return kbi_fail(3201);
    if (A->eltype != v->eltype) return kbi_fail(3250);
    const int64_t r = A->rows, c = A->cols, m = r * c;
    // The result needs an m x 1 column. A row vector passes the 3201 test above but is refused
    // here, unless it is 1 x 1.
    if (v->rows != m || v->cols != 1) return kbi_fail(3200);
    // The types are already known to be equal, so testing A covers v too.
    if (!numeric_type(A->eltype)) return kbi_fail(3250);
    const double *a = kv_real(A);
    double *d = kv_real(v);
    const int planes = A->eltype == KV_COMPLEX ? 2 : 1;
    for (int q = 0; q < planes; ++q)
        for (int64_t j = 0; j < c; ++j)
            for (int64_t i = 0; i < r; ++i) d[q * m + j * r + i] = a[q * m + i * c + j];
    kbi_return_empty(n);
}

// Stacks the lower triangle of a square A column by column, without the diagonal if the third
// argument asks for that. The upper triangle is not read, and symmetry is not checked.
void kbi_vech_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_vech_u()";
    KavuValue *A = kv_arg(n, 1), *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (A->rows != A->cols) return kbi_fail(3205);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (v->rows != 1 && v->cols != 1) return kbi_fail(3201);
    bool strict = false;
    if (n == 3) {
        const KavuValue *d = kv_arg(n, 3);
        if (int rc = kbi_need_value(d)) return kbi_fail(rc);
        if (int rc = kbi_need_real(d)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(d)) return kbi_fail(rc);
        // Truncated toward zero, d counts only as zero or not: nonzero
        // exactly when its magnitude reaches 1 (a huge d included).
        strict = !(std::fabs(kbi_scalar_value(d)) < 1.0);
    }
    if (A->eltype != v->eltype) return kbi_fail(3250);
    // m is the number of columns that contribute. For N = 4 the length is 10 with the diagonal and
    // 6 without it (m = 3). The N > 0 test keeps m from becoming -1.
    const int64_t N = A->rows, m = strict && N > 0 ? N - 1 : N, len = m * (m + 1) / 2;
    if (v->rows != len || v->cols != 1) return kbi_fail(3200);
    if (!numeric_type(A->eltype)) return kbi_fail(3250);
    const double *a = kv_real(A);
    double *d = kv_real(v);
    // The imaginary planes start at different offsets: N * N in A, but len in v.
    const int64_t an = N * N;
    const bool cx = A->eltype == KV_COMPLEX;
    int64_t k = 0;
    // N - m is 1 when the diagonal is skipped and 0 otherwise, so it shifts the first row of each
    // column. With N = 3 and no diagonal, the elements read are (1,0), (2,0), (2,1).
    for (int64_t c = 0; c < m; ++c)
        for (int64_t r = c + (N - m); r < N; ++r, ++k) {
            d[k] = a[r * N + c];
            if (cx) d[len + k] = a[an + r * N + c];
        }
    kbi_return_empty(n);
}

// The target and count checks of the pattern built-ins; 0 or the code.
int pattern_target(const KavuValue *T, bool square)
{
    if (int rc = kbi_need_value(T)) return rc;
    if (int rc = kbi_need_array(T)) return rc;
    if (int rc = kbi_need_real(T)) return rc;
    if (square && T->rows != T->cols) return 3205;
    return 0;
}

// Returns 0 with a count of zero or more, or an error code, in which case *count must not be used.
int count_arg(const KavuValue *v, int64_t *count)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    *count = kv_get_count_arg(const_cast<KavuValue *>(v));
    return *count < 0 ? kv_vm.error_word : 0;
}

// Zero-based position of (r, c), r >= c, in the stacked lower triangle of an n x n matrix. The
// first two terms count the elements in earlier columns: for n = 4, (3, 1) gives 4 - 0 + 2 = 6.
int64_t vech_pos(int64_t r, int64_t c, int64_t n) { return c * n - c * (c - 1) / 2 + (r - c); }

void kbi_dmatrix_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dmatrix_u()";
    KavuValue *D = kv_arg(n, 1);
    int64_t k = 0;
    if (int rc = pattern_target(D, false)) return kbi_fail(rc);
    if (int rc = count_arg(kv_arg(n, 2), &k)) return kbi_fail(rc);
    int64_t rows = 0;
    // The overflow test comes first, so the products after it are not evaluated for a k whose
    // square does not fit.
    if (__builtin_mul_overflow(k, k, &rows) || D->rows != rows || D->cols != k * (k + 1) / 2) return kbi_fail(3200);
    // Only the ones are written, here and in the two built-ins below. Other elements keep their
    // values, so the caller must pass a matrix of zeros to get the pure pattern.
    double *d = kv_real(D);
    for (int64_t i = 0; i < k; ++i)
        for (int64_t j = 0; j < k; ++j) {
            // (i, j) and (j, i) share one stacked position. For k = 2, rows 1 and 2 both get their
            // one in column 1.
            const int64_t hi = i > j ? i : j, lo = i > j ? j : i;
            d[(j * k + i) * D->cols + vech_pos(hi, lo, k)] = 1.0;
        }
    kbi_return_empty(n);
}

void kbi_lmatrix_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lmatrix_u()";
    KavuValue *L = kv_arg(n, 1);
    int64_t k = 0;
    if (int rc = pattern_target(L, false)) return kbi_fail(rc);
    if (int rc = count_arg(kv_arg(n, 2), &k)) return kbi_fail(rc);
    int64_t cols = 0;
    if (__builtin_mul_overflow(k, k, &cols) || L->rows != k * (k + 1) / 2 || L->cols != cols) return kbi_fail(3200);
    double *d = kv_real(L);
    int64_t row = 0;
    // The row counter follows the same order as vech_pos(), so no position formula is needed. For
    // k = 2 the ones fall in columns 0, 1 and 3.
    for (int64_t c = 0; c < k; ++c)
        for (int64_t r = c; r < k; ++r, ++row) d[row * L->cols + c * k + r] = 1.0;
    kbi_return_empty(n);
}

void kbi_kmatrix_u(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kmatrix_u()";
    KavuValue *K = kv_arg(n, 1);
    int64_t m = 0, q = 0;
    if (int rc = pattern_target(K, true)) return kbi_fail(rc);
    if (int rc = count_arg(kv_arg(n, 2), &m)) return kbi_fail(rc);
    if (int rc = count_arg(kv_arg(n, 3), &q)) return kbi_fail(rc);
    int64_t mn = 0;
    // K is already known to be square, so comparing its rows is enough.
    if (__builtin_mul_overflow(m, q, &mn) || K->rows != mn) return kbi_fail(3200);
    double *d = kv_real(K);
    // Multiplying K by the stacked columns of an m x q matrix gives those of its transpose. For m
    // = 2, q = 3, element (1, 0) moves from position 1 to position 3.
    for (int64_t a = 0; a < m; ++a)
        for (int64_t b = 0; b < q; ++b) d[(a * q + b) * K->cols + b * m + a] = 1.0;
    kbi_return_empty(n);
}

// Sets the diagonal of A from v (one element, or one per diagonal
// position); a real A takes a complex v by turning complex in place.
bool kv_set_diagonal(KavuValue *A, const KavuValue *v)
{
    // True means failure, false success.
    if (!numeric_type(A->eltype) || !numeric_type(v->eltype)) {
        kv_vm.error_word = 3250;
        return true;
    }
    const int64_t r = A->rows, c = A->cols, k = r < c ? r : c, m = r * c;
    // With no diagonal, A keeps its type even if v is complex.
    if (k == 0) return false;
    if (A->eltype == KV_REAL && v->eltype == KV_COMPLEX) {
        KavuValue *z = kv_new_matrix(KV_COMPLEX, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
        if (!z) return true;
        std::memcpy(z->data, A->data, static_cast<size_t>(m) * sizeof(double));
        std::memset(kv_real(z) + m, 0, static_cast<size_t>(m) * sizeof(double));
        // Swapping the contents keeps the caller's pointer to A valid. z ends up with the old real
        // storage and frees it.
        std::swap(A->data, z->data);
        std::swap(A->bytes, z->bytes);
        std::swap(A->pool, z->pool);
        std::swap(A->eltype, z->eltype);
        kv_free_value(z);
    }
    const double *s = static_cast<const double *>(v->data);
    const int64_t vn = v->rows * v->cols;
    const bool one = vn == 1;
    // Must follow the swap, which may have replaced A's data.
    double *d = kv_real(A);
    for (int64_t i = 0; i < k; ++i) {
        const int64_t at = one ? 0 : i;
        d[i * c + i] = s[at];
        // A real v clears the imaginary part on the diagonal of a complex A.
        if (A->eltype == KV_COMPLEX) d[m + i * c + i] = v->eltype == KV_COMPLEX ? s[vn + at] : 0.0;
    }
    return false;
}

void kbi_diag(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_diag()";
    KavuValue *A = kv_arg(n, 1), *v = kv_arg(n, 2);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (v->rows != 1 && v->cols != 1) return kbi_fail(3201);
    const int64_t k = A->rows < A->cols ? A->rows : A->cols;
    // A single element fits any diagonal; otherwise v, row or column, needs exactly k elements.
    if (!(v->rows == 1 && v->cols == 1) && v->rows * v->cols != k) return kbi_fail(3200);
    if (kv_set_diagonal(A, v)) return;
    kbi_return_empty(n);
}

}  // namespace

bool kv_rows_times_cols(int64_t rows, int64_t cols, int64_t *n)
{
    constexpr int64_t LIMIT = 2147483646;
    int64_t p = 0;
    // Both factors and the product are limited: 40000 x 50000 passes, 50000 x 50000 is refused.
    // Zero is allowed, and *n is written only on success.
    if (rows < 0 || cols < 0 || rows > LIMIT || cols > LIMIT || __builtin_mul_overflow(rows, cols, &p) || p > LIMIT) {
        kv_vm.error_word = 3300;
        return true;
    }
    *n = p;
    return false;
}

const KavuBuiltinImpl kbi_family_vec[] = {
    {"_vec_u", kbi_vec_u, 2, 2},
    {"_vech_u", kbi_vech_u, 2, 3},
    {"_dmatrix_u", kbi_dmatrix_u, 2, 2},
    {"_lmatrix_u", kbi_lmatrix_u, 2, 2},
    {"_kmatrix_u", kbi_kmatrix_u, 3, 3},
    {"_diag", kbi_diag, 2, 2},
    {nullptr, nullptr},
};
