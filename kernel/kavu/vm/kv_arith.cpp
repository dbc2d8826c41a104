// Products, division, powers, Kronecker products, logical operators,
// negation, transpose and the pointer cast: see the header.
#include "kernel/kavu/vm/kv_arith.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/strings/str_repeat.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_complex.h"
#include "kernel/kavu/vm/kv_par.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_matmul_tiles.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_ops.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Missing is the range from this value upwards, so a plain compare finds it. Infinity also passes
// miss(), while NaN and minus infinity do not and are caught by the finiteness tests.
constexpr double M = MATH_MISSING;
constexpr double STRING_MAX = KV_STR_MAX;  // the longest string an element holds
constexpr uint64_t KRON_MAX = 1099511627775ULL;  // 2^40 - 1

KavuValue *&top() { return *kv_vm.top; }
KavuValue *&below() { return *(kv_vm.top - 1); }

bool miss(double x) { return x >= M; }
double finite_or_missing(double x) { return std::isfinite(x) ? x : M; }
// Returns true so that it can close a condition: functions_refused() is true exactly when it has
// also set the error word to 3102.
bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}
bool numeric(int16_t t) { return t == KV_REAL || t == KV_COMPLEX; }
bool scalar(const KavuValue *v) { return v->rows == 1 && v->cols == 1; }
// A count of 1 means the operand's stack slot is the sole holder, so an operator may overwrite the
// value in place. Views are excluded because they are read through accessors, not as an array.
bool reusable(const KavuValue *v) { return v->refcount == 1 && v->view == 0; }

double real_el(const KavuValue *v, int64_t k)
{
    // Elements are numbered along the rows: with 3 columns, k = 7 is row 7 / 3 = 2, column 7 % 3 =
    // 1, counting from 0. The value must be real and element k must exist, since neither is tested
    // here.
    if (v->view) return kv_view_get(v, k / v->cols, k % v->cols);
    return static_cast<const double *>(v->data)[k];
}

// Element k of a numeric value as a complex pair (real: imaginary 0).
void cpart(const KavuValue *v, int64_t k, double *re, double *im)
{
    if (v->eltype == KV_COMPLEX) {
        // A complex value stores all real parts first and all imaginary parts after them: in a 2 x
        // 3 matrix, element 4 has its parts at 4 and 6 + 4 = 10. This branch reads the array
        // directly, without the view test of real_el().
        const double *x = static_cast<const double *>(v->data);
        *re = x[k];
        *im = x[v->rows * v->cols + k];
        return;
    }
    *re = real_el(v, k);
    *im = 0;
}

bool functions_refused()
{
    return (kv_is_function(below()) || kv_is_function(top())) && fail(3102);
}

// Runs body over [0, n) by the parallel plan with the given threshold.
void par_run(int64_t n, int64_t threshold, void (*body)(int64_t, int64_t, int32_t, void *), void *data)
{
    if (par_processors() <= 1 || n <= 1) {
        body(0, n, 0, data);
        return;
    }
    int64_t chunk = n;
    bool parallel = false;
    par_partition_long(n, threshold, &chunk, &parallel);
    if (!parallel) {
        body(0, n, 0, data);
        return;
    }
    par_for_chunks(n, chunk, par.threads, body, data);
}

// A view's contents as an ordinary array (a new value), for the routines
// that read arrays directly.
KavuValue *as_array(const KavuValue *v)
{
    return v->view ? kv_dup_value(const_cast<KavuValue *>(v)) : const_cast<KavuValue *>(v);
}

// ---- products

// Rows of A holding a missing value (real parts) set their rows of C
// missing, in both planes when cim is given.
void missing_rows(double *cre, double *cim, const double *are, int64_t n, int64_t nc, int64_t lo, int64_t hi)
{
    for (int64_t i = lo; i < hi; ++i) {
        const double *ai = are + i * n;
        if (!std::any_of(ai, ai + n, miss)) continue;
        std::fill(cre + i * nc, cre + (i + 1) * nc, M);
        if (cim) std::fill(cim + i * nc, cim + (i + 1) * nc, M);
    }
}

// A product worth the tiles, which may add the products of zero
// multipliers: only when no element of B (nor, for a complex product, of
// A) is infinite or not a number, so that those products are zeros.
bool tiles_apply(int64_t r, int64_t n, int64_t nc)
{
    return static_cast<double>(r) * static_cast<double>(n) * static_cast<double>(nc) >= KV_TILES_MIN_WORK;
}

// One real product split by rows of A, where A is r x n and B is n x nc. Threads share the job,
// but each piece writes just rows lo to hi - 1 of C, so no locking is needed. Missing values in B
// are left to finish_product().
struct real_mm {
    double *c;
    const double *a, *b;
    int64_t n, nc;
    bool tiles;
    static void rows(int64_t lo, int64_t hi, int32_t piece, void *data)
    {
        const real_mm *j = static_cast<const real_mm *>(data);
        const int64_t n = j->n, nc = j->nc;
        if (j->tiles) {
            // After a return of 0, missing_rows() overwrites the rows where A has a missing value;
            // the plain loops test for that themselves. A positive return leaves at once, and a
            // negative one falls through to the plain loops, which build the rows from zero.
            const int rc = kv_tiles_real(j->c, j->a, j->b, n, nc, lo, hi, piece == 0);
            if (rc == 0) missing_rows(j->c, nullptr, j->a, n, nc, lo, hi);
            if (rc >= 0) return;
        }
        for (int64_t i = lo; i < hi; ++i) {
            double *ci = j->c + i * nc;
            const double *ai = j->a + i * n;
            bool row_missing = false;
            for (int64_t k = 0; k < n; ++k)
                if (miss(ai[k])) {
                    row_missing = true;
                    break;
                }
            if (row_missing) {
                for (int64_t q = 0; q < nc; ++q) ci[q] = M;
                continue;
            }
            // The loops below add row k of B, times A's element k, into this row of C, so the row
            // has to start at 0. This order walks B along its rows, as it lies in memory. With n =
            // 0 the zeros stay as the result.
            std::memset(ci, 0, static_cast<size_t>(nc) * sizeof(double));
            for (int64_t k = 0; k < n; ++k) {
                const double x = ai[k];
                // Skipping a zero multiplier affects the result, not just the speed: for A's row
                // (0, 2) and B's column (-infinity, 3) the sum is 6, while adding 0 * -infinity
                // would give NaN, later turned into missing. This is why the tiles need a finite
                // B.
                if (x == 0) continue;
                const double *bk = j->b + k * nc;
                int64_t q = 0;
                for (; q + 4 <= nc; q += 4) {
                    ci[q] += x * bk[q];
                    ci[q + 1] += x * bk[q + 1];
                    ci[q + 2] += x * bk[q + 2];
                    ci[q + 3] += x * bk[q + 3];
                }
                for (; q < nc; ++q) ci[q] += x * bk[q];
            }
        }
    }
};

// The complex counterpart of real_mm, with separate real and imaginary planes. A null aim or bim
// stands for a plane of zeros, so a real operand needs no converted copy.
struct complex_mm {
    double *cre, *cim;
    const double *are, *aim, *bre, *bim;  // aim/bim null for a real operand
    int64_t n, nc;
    bool tiles;
    static void rows(int64_t lo, int64_t hi, int32_t piece, void *data)
    {
        const complex_mm *j = static_cast<const complex_mm *>(data);
        const int64_t n = j->n, nc = j->nc;
        if (j->tiles) {
            const int rc = kv_tiles_complex(j->cre, j->cim, j->are, j->aim, j->bre, j->bim, n, nc, lo, hi, piece == 0);
            if (rc == 0) missing_rows(j->cre, j->cim, j->are, n, nc, lo, hi);
            if (rc >= 0) return;
        }
        for (int64_t i = lo; i < hi; ++i) {
            double *cr = j->cre + i * nc, *ci = j->cim + i * nc;
            const double *ar = j->are + i * n, *ai = j->aim ? j->aim + i * n : nullptr;
            bool row_missing = false;
            // Missing is looked for in the real parts alone, here as in missing_rows() and
            // finish_product(), so a missing complex element has to carry the missing value in its
            // real part.
            for (int64_t k = 0; k < n; ++k)
                if (miss(ar[k])) {
                    row_missing = true;
                    break;
                }
            if (row_missing) {
                for (int64_t q = 0; q < nc; ++q) cr[q] = ci[q] = M;
                continue;
            }
            for (int64_t q = 0; q < nc; ++q) cr[q] = ci[q] = 0;
            for (int64_t k = 0; k < n; ++k) {
                const double x = ar[k], y = ai ? ai[k] : 0;
                if (x == 0 && y == 0) continue;
                const double *br = j->bre + k * nc, *bi = j->bim ? j->bim + k * nc : nullptr;
                if (bi) {
                    for (int64_t q = 0; q < nc; ++q) {
                        // For example, (1 + 2i)(3 + 4i) adds 1*3 - 2*4 = -5 to the real plane and
                        // 1*4 + 2*3 = 10 to the imaginary one. For a real B the branch below drops
                        // the terms with bi.
                        cr[q] += x * br[q] - y * bi[q];
                        ci[q] += x * bi[q] + y * br[q];
                    }
                } else {
                    for (int64_t q = 0; q < nc; ++q) {
                        cr[q] += x * br[q];
                        ci[q] += y * br[q];
                    }
                }
            }
        }
    }
};

// Columns of B (real parts) holding a missing value set the column of C
// missing, in both planes when cim is given; then non-finite elements.
void finish_product(double *cre, double *cim, const double *bre, int64_t r, int64_t n, int64_t nc)
{
    // The columns holding a missing value, found in one pass over B's rows
    // (which lie in memory in that order); column by column when the flags
    // cannot be had.
    std::vector<unsigned char> flags;
    // This pass has to follow the row loops. They skip zero multipliers, so for A's row (0, 1) and
    // B's column (missing, 5) they leave 5, where the rule asks for a missing column.
    try {
        flags.assign(static_cast<size_t>(nc), 0);
        for (int64_t k = 0; k < n; ++k) {
            const double *bk = bre + k * nc;
            for (int64_t q = 0; q < nc; ++q) flags[static_cast<size_t>(q)] |= miss(bk[q]) ? 1 : 0;
        }
    } catch (const std::bad_alloc &) {
        flags.clear();
    }
    for (int64_t q = 0; q < nc; ++q) {
        bool col_missing = false;
        if (!flags.empty()) {
            col_missing = flags[static_cast<size_t>(q)] != 0;
        } else {
            for (int64_t k = 0; k < n; ++k)
                if (miss(bre[k * nc + q])) {
                    col_missing = true;
                    break;
                }
        }
        if (!col_missing) continue;
        for (int64_t i = 0; i < r; ++i) {
            cre[i * nc + q] = M;
            if (cim) cim[i * nc + q] = M;
        }
    }
    // Overflow is turned into missing here: 1e200 * 1e200 exceeds a double and becomes infinity in
    // the sum. In a complex product one non-finite part makes both parts missing, so the planes
    // stay in step.
    for (int64_t e = 0; e < r * nc; ++e) {
        if (!cim) {
            if (!std::isfinite(cre[e])) cre[e] = M;
        } else if (!std::isfinite(cre[e]) || !std::isfinite(cim[e])) {
            cre[e] = cim[e] = M;
        }
    }
}

// The product of L and R (conformable, neither a 1 x 1 operand) as a new
// value; null on failure (error word set).
KavuValue *matrix_product(KavuValue *L, KavuValue *R)
{
    const bool cplx = L->eltype == KV_COMPLEX || R->eltype == KV_COMPLEX;
    KavuValue *C = kv_new_matrix(cplx ? KV_COMPLEX : KV_REAL, static_cast<uint64_t>(L->rows),
                                 static_cast<uint64_t>(R->cols));
    if (!C) return nullptr;
    KavuValue *A = as_array(L), *B = A ? as_array(R) : nullptr;
    if (A && B) {
        if (cplx)
            kv_matmul_complex(C, A, B);
        else
            kv_matmul_real(C, A, B);
    }
    if (A && A != L) kv_free_value(A);
    if (B && B != R) kv_free_value(B);
    // The multiplication routines return nothing and report a Break through the error word, so it
    // is tested here. C may be partly filled at that point and is thrown away.
    if (!A || !B || kv_vm.error_word != 0) {
        kv_free_value(C);
        return nullptr;
    }
    return C;
}

// n copies of each string of S (count C, a 1 x 1 real value).
KavuValue *string_repeat(KavuValue *S, KavuValue *C)
{
    if (!scalar(C)) {
        fail(3204);
        return nullptr;
    }
    // A missing, negative or zero count gives empty strings; a count past
    // the longest string is kept so that a non-empty string reports it.
    double n = real_el(C, 0);
    // The negated comparison also catches NaN. After truncation a count of 2.9 gives 2 copies and
    // 0.5 gives none.
    if (!(n > 0) || miss(n)) n = 0;
    n = std::trunc(n);
    // The cap keeps the conversion to an integer valid, while n keeps the full count for the
    // length check below. That check multiplies in double, so it cannot wrap, and an empty string
    // passes it for a count of any size.
    const int64_t times = static_cast<int64_t>(std::min(n, STRING_MAX));
    KavuValue *out = kv_new_matrix(KV_STRING, static_cast<uint64_t>(S->rows), static_cast<uint64_t>(S->cols));
    if (!out) return nullptr;
    for (int64_t k = 0; k < S->rows * S->cols; ++k) {
        if (interp_poll_break()) {
            kv_free_value(out);
            fail(1);
            return nullptr;
        }
        std::string s;
        try {
            if (S->view) {
                s = kv_sview_get_at(S, k / S->cols, k % S->cols);
            } else {
                const void *e = static_cast<void **>(S->data)[k];
                s.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
            }
        } catch (const std::bad_alloc &) {
            kv_free_value(out);
            fail(3900);
            return nullptr;
        }
        if (static_cast<double>(s.size()) * n > STRING_MAX) {
            kv_free_value(out);
            fail(3492);
            return nullptr;
        }
        if (times == 0 || s.empty()) continue;
        const size_t len = s.size() * static_cast<size_t>(times);
        void **el = static_cast<void **>(out->data);
        if (kv_str_alloc(el, k, static_cast<int32_t>(len))) {
            kv_free_value(out);
            return nullptr;
        }
        char *dst = const_cast<char *>(kv_str_bytes(el[k]));
        if (!srepeat_fill(dst, static_cast<int64_t>(len), s.data(), static_cast<int64_t>(s.size()), win_break_now)) {
            kv_free_value(out);
            fail(1);
            return nullptr;
        }
        dst[len] = '\0';
    }
    return out;
}

// ---- unary kernels

struct unary_job {
    double *out;
    const KavuValue *in;  // read through views when a view
    const double *x;      // in's doubles when an array
    int64_t cols;
    bool negate;
    static void elems(int64_t lo, int64_t hi, int32_t, void *data)
    {
        const unary_job *j = static_cast<const unary_job *>(data);
        double *out = j->out;
        const double *x = j->x;
        // Missing is kept apart because -M would be a large negative ordinary number. Logical not
        // needs no such case: a missing value is not 0, so the result is 0.
        if (j->negate)
            for (int64_t k = lo; k < hi; ++k) out[k] = miss(x[k]) ? M : -x[k];
        else
            for (int64_t k = lo; k < hi; ++k) out[k] = x[k] == 0 ? 1 : 0;
    }
    static void view_rows(int64_t lo, int64_t hi, int32_t, void *data)
    {
        const unary_job *j = static_cast<const unary_job *>(data);
        for (int64_t i = lo; i < hi; ++i)
            for (int64_t c = 0; c < j->cols; ++c) {
                const double v = kv_view_get(j->in, i, c);
                j->out[i * j->cols + c] = j->negate ? (miss(v) ? M : -v) : (v == 0 ? 1 : 0);
            }
    }
};

void unary(bool negate)
{
    KavuValue *x = top();
    if (kv_is_function(x)) {
        fail(3102);
        return;
    }
    if (negate ? !numeric(x->eltype) : x->eltype != KV_REAL) {
        fail(negate ? 3251 : 3253);
        return;
    }
    // Each result element depends on the input element at the same place alone, so a reusable
    // operand can serve as both input and output.
    KavuValue *out = reusable(x) ? x
                                 : kv_new_matrix(negate ? x->eltype : int16_t{KV_REAL}, static_cast<uint64_t>(x->rows),
                                                 static_cast<uint64_t>(x->cols));
    if (!out) return;
    const int64_t n = x->rows * x->cols * (x->eltype == KV_COMPLEX ? 2 : 1);
    unary_job job{kv_real(out), x, x->view ? nullptr : static_cast<const double *>(x->data), x->cols, negate};
    if (x->view)
        par_run(x->rows, par_thresholds.MIN_KAVUOP, &unary_job::view_rows, &job);
    else
        kv_par_elements(n, par_thresholds.MIN_KAVUOP, &unary_job::elems, &job);
    // The new value gets its count before it enters the slot, and x is released last, once the
    // slot no longer refers to it.
    if (out != x) {
        ++out->refcount;
        top() = out;
        kv_release(x);
    }
    if (interp_poll_break()) fail(1);
}

// Truth of a 1 x 1 operand of & and |; false with the error word set when
// it has none.
bool truth(const KavuValue *v, bool *t)
{
    switch (v->eltype) {
    // Any nonzero number is true, so a missing value is true as well. Pointers, structs and
    // classes are true when not null.
    case KV_REAL: *t = real_el(v, 0) != 0; return true;
    case KV_POINTER:
    case KV_STRUCT:
    case KV_CLASS: *t = static_cast<KavuValue *const *>(v->data)[0] != nullptr; return true;
    default: fail(3250); return false;
    }
}

void logical(bool is_and)
{
    // The name stays set on the failing returns and is cleared once the result is in place;
    // kv_op_pow() and kv_op_kron() do the same.
    kv_vm.running_builtin = is_and ? "&" : "|";
    if (functions_refused()) return;
    KavuValue *L = below(), *R = top();
    if (!scalar(L) || !scalar(R)) {
        fail(3204);
        return;
    }
    bool a, b;
    // Both operands are evaluated before they are combined, so a right operand of the wrong type
    // is an error even when the left one already decides the answer.
    if (!truth(L, &a) || !truth(R, &b)) return;
    const double r = (is_and ? a && b : a || b) ? 1 : 0;
    KavuValue *out;
    // An operand with no other holder is reused for the 0 or 1; both truths have been read by now,
    // so overwriting it loses nothing. The result may thus be one of the two operands, which is
    // why kv_pop2_keep() takes the place of kv_pop2_push().
    if (L->refcount == 1 && L->eltype == KV_REAL && !L->view)
        out = L;
    else if (R->refcount == 1 && R->eltype == KV_REAL && !R->view)
        out = R;
    else
        out = kv_new_real(0);
    if (!out) return;
    kv_real(out)[0] = r;
    kv_pop2_keep(out);
    kv_vm.running_builtin = nullptr;
}

// Square in-place transpose of an n x n block of 8-byte elements.
template <typename T>
void transpose_square(T *x, int64_t n)
{
    // The loops visit just the pairs below the diagonal; running j over the whole row would swap
    // each pair twice and restore the input. For n = 3 there are 3 swaps.
    for (int64_t i = 1; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) std::swap(x[i * n + j], x[j * n + i]);
}

void conjugate(double *im, int64_t n)
{
    // A missing imaginary part keeps its value, since negating it would make it an ordinary
    // number.
    for (int64_t k = 0; k < n; ++k)
        if (!miss(im[k])) im[k] = -im[k];
}

// A new value holding x's transpose (conjugated when complex).
KavuValue *transposed(KavuValue *x)
{
    const int64_t r = x->rows, c = x->cols, n = r * c;
    KavuValue *out = kv_new_matrix(x->eltype, static_cast<uint64_t>(c), static_cast<uint64_t>(r));
    if (!out || n == 0) return out;
    if (x->view) {
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j)
                if (kv_copy_elem(out, j, i, x, i, j)) {
                    kv_free_value(out);
                    return nullptr;
                }
        return out;
    }
    switch (x->eltype) {
    case KV_REAL:
    case KV_COMPLEX: {
        const double *s = kv_real(x);
        double *d = kv_real(out);
        const int planes = x->eltype == KV_COMPLEX ? 2 : 1;
        // Element (i, j) goes to row j, column i, in each plane. In a 2 x 3 matrix, element (0, 2)
        // is read at 0*3 + 2 = 2 and written at 2*2 + 0 = 4.
        for (int p = 0; p < planes; ++p)
            for (int64_t i = 0; i < r; ++i)
                for (int64_t j = 0; j < c; ++j) d[p * n + j * r + i] = s[p * n + i * c + j];
        if (planes == 2) conjugate(d + n, n);
        return out;
    }
    case KV_STRING:
    case KV_POINTER:
    case KV_STRUCT:
    case KV_CLASS:
        // These elements are handles, and x keeps its own, so each is copied through
        // kv_copy_block() and not as a bare word. A failure part way frees the new value.
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < c; ++j)
                if (kv_copy_block(out, j, i, x, i, j, 1, 1)) {
                    kv_free_value(out);
                    return nullptr;
                }
        return out;
    default:
        kv_free_value(out);
        fail(3999);
        return nullptr;
    }
}

}  // namespace

// Reads both arrays directly, so A and B must not be views, and C must already be A->rows x
// B->cols; matrix_product() sees to both. On Break it leaves C unfinished, with error word 1.
void kv_matmul_real(KavuValue *C, const KavuValue *A, const KavuValue *B)
{
    const int64_t r = A->rows, n = A->cols, nc = B->cols;
    if (r == 0 || nc == 0) return;  // no element, however long the other side
    real_mm job{kv_real(C), static_cast<const double *>(A->data), static_cast<const double *>(B->data), n, nc, false};
    job.tiles = tiles_apply(r, n, nc) && kv_tiles_all_finite(job.b, n * nc);
    if (job.tiles) {
        // The tiles poll between their blocks on the caller's thread.
        par_run(r, par_thresholds.MIN_OPMULT, &real_mm::rows, &job);
        if (interp_poll_break()) {
            fail(1);
            return;
        }
    } else if (par_processors() <= 1) {
        // Serial: Break is polled once per row of A.
        for (int64_t i = 0; i < r; ++i) {
            if (interp_poll_break()) {
                fail(1);
                return;
            }
            real_mm::rows(i, i + 1, 0, &job);
        }
    } else {
        par_run(r, par_thresholds.MIN_OPMULT, &real_mm::rows, &job);
        if (interp_poll_break()) {
            fail(1);
            return;
        }
    }
    finish_product(kv_real(C), nullptr, job.b, r, n, nc);
}

void kv_matmul_complex(KavuValue *C, const KavuValue *A, const KavuValue *B)
{
    const int64_t r = A->rows, n = A->cols, nc = B->cols;
    if (r == 0 || nc == 0) return;
    const double *a = static_cast<const double *>(A->data), *b = static_cast<const double *>(B->data);
    // The imaginary plane of each matrix starts after its own real plane: r * nc doubles into C, r
    // * n into A and n * nc into B. A real operand passes null.
    complex_mm job{kv_real(C),
                   kv_real(C) + r * nc,
                   a,
                   A->eltype == KV_COMPLEX ? a + r * n : nullptr,
                   b,
                   B->eltype == KV_COMPLEX ? b + n * nc : nullptr,
                   n,
                   nc,
                   false};
    job.tiles = tiles_apply(r, n, nc) && kv_tiles_all_finite(a, r * n * (A->eltype == KV_COMPLEX ? 2 : 1)) &&
                kv_tiles_all_finite(b, n * nc * (B->eltype == KV_COMPLEX ? 2 : 1));
    if (job.tiles) {
        par_run(r, par_thresholds.MIN_OPMULT, &complex_mm::rows, &job);
        if (interp_poll_break()) {
            fail(1);
            return;
        }
    } else if (par_processors() <= 1) {
        for (int64_t i = 0; i < r; ++i) {
            if (interp_poll_break()) {
                fail(1);
                return;
            }
            complex_mm::rows(i, i + 1, 0, &job);
        }
    } else {
        par_run(r, par_thresholds.MIN_OPMULT, &complex_mm::rows, &job);
        if (interp_poll_break()) {
            fail(1);
            return;
        }
    }
    finish_product(job.cre, job.cim, b, r, n, nc);
}

void kv_op_mul()
{
    kv_vm.running_builtin = "*";
    if (functions_refused()) return;
    KavuValue *L = below(), *R = top();
    const int16_t a = L->eltype, b = R->eltype;
    // Two plain real scalars are handled first, without the matrix routines. The missing test
    // precedes the multiplication because missing times 0 would otherwise give 0.
    if (a == KV_REAL && b == KV_REAL && !L->view && !R->view && scalar(L) && scalar(R)) {
        const double x = kv_real(L)[0], y = kv_real(R)[0];
        KavuValue *out = kv_new_real(miss(x) || miss(y) ? M : finite_or_missing(x * y));
        if (!out) return;
        kv_pop2_push(out);
        kv_vm.running_builtin = nullptr;
        return;
    }
    if (a == KV_STRING || b == KV_STRING) {
        // Exactly one operand must be a string, and the other must be real. The order does not
        // matter: 3 * "ab" and "ab" * 3 both give "ababab".
        if ((a == KV_STRING) == (b == KV_STRING) || (a == KV_STRING ? b : a) != KV_REAL) {
            fail(3251);
            return;
        }
        KavuValue *out = a == KV_STRING ? string_repeat(L, R) : string_repeat(R, L);
        if (!out) return;
        kv_pop2_push(out);
        kv_vm.running_builtin = nullptr;
        return;
    }
    if (!numeric(a) || !numeric(b)) {
        fail(3251);
        return;
    }
    if (kv_view_prepare(L) || kv_view_prepare(R)) return;
    // Shapes need to match just when neither side is 1 x 1: 2 x 3 by 3 x 4 gives 2 x 4, while 2 x
    // 3 by 2 x 3 fails with 3200.
    if (!scalar(L) && !scalar(R)) {
        if (L->cols != R->rows) {
            fail(3200);
            return;
        }
        KavuValue *out = matrix_product(L, R);
        if (!out) return;
        kv_pop2_push(out);
        kv_vm.running_builtin = nullptr;
        return;
    }
    // A scalar times every element: the elementwise product gives it, with
    // the same reuse of a temporary operand.
    kv_op_colon(62);
    if (kv_vm.error_word == 0) kv_vm.running_builtin = nullptr;
}

namespace {

// The operator's scalar result for scalars L and R: real(x, y) when both
// are real, else complex(a, b, c, d, re, im) on their parts; Break polled
// before the operands are replaced by the result.
template <typename Real>
void scalar_result(const KavuValue *L, const KavuValue *R, Real real,
                   void (*complex)(double, double, double, double, double *, double *))
{
    KavuValue *out;
    if (L->eltype == KV_REAL && R->eltype == KV_REAL) {
        // Both operands stay on the stack until kv_pop2_push(), so a failed allocation or a Break
        // leaves them there.
        out = kv_new_real(real(real_el(L, 0), real_el(R, 0)));
    } else {
        double a, b, c, d;
        cpart(L, 0, &a, &b);
        cpart(R, 0, &c, &d);
        out = kv_new_matrix(KV_COMPLEX, 1, 1);
        if (out) complex(a, b, c, d, kv_real(out), kv_real(out) + 1);
    }
    if (!out) return;
    if (interp_poll_break()) {
        kv_free_value(out);
        fail(1);
        return;
    }
    kv_pop2_push(out);
    kv_vm.running_builtin = nullptr;
}

}  // namespace

void kv_op_div()
{
    kv_vm.running_builtin = "/";
    if (functions_refused()) return;
    KavuValue *L = below(), *R = top();
    if (!scalar(R)) {
        fail(3204);
        return;
    }
    if (!numeric(L->eltype) || !numeric(R->eltype)) {
        fail(3251);
        return;
    }
    if (!scalar(L)) {
        kv_vm.running_builtin = nullptr;
        kv_op_colon(63);
        return;
    }
    // A zero divisor gives missing, and so does a quotient too large for a double, such as 1e300 /
    // 1e-300. If either operand is complex, kv_complex_div() is used, with 0 as the imaginary part
    // of a real one.
    scalar_result(L, R, [](double x, double y) { return miss(x) || miss(y) || y == 0 ? M : finite_or_missing(x / y); },
                  kv_complex_div);
}

void kv_op_pow()
{
    kv_vm.running_builtin = "^";
    if (functions_refused()) return;
    KavuValue *L = below(), *R = top();
    if (!scalar(L) || !scalar(R)) {
        fail(3204);
        return;
    }
    if (!numeric(L->eltype) || !numeric(R->eltype)) {
        fail(3251);
        return;
    }
    // Missing operands are answered before bif_pow() is called, so a missing base raised to 0 is
    // missing.
    scalar_result(L, R, [](double x, double y) { return miss(x) || miss(y) ? M : finite_or_missing(bif_pow(x, y)); },
                  kv_complex_pow);
}

void kv_op_kron()
{
    kv_vm.running_builtin = "#";
    if (functions_refused()) return;
    KavuValue *L = below(), *R = top();
    if (L->view || R->view) {
        fail(3103);
        return;
    }
    if (!numeric(L->eltype) || !numeric(R->eltype)) {
        fail(3251);
        return;
    }
    uint64_t rows, cols;
    // The sizes multiply: 2 x 2 with 3 x 2 gives 6 x 4. Overflow is tested before the comparison
    // with KRON_MAX, since a wrapped product could look small. Both cases report 3900.
    if (__builtin_mul_overflow(static_cast<uint64_t>(L->rows), static_cast<uint64_t>(R->rows), &rows) ||
        __builtin_mul_overflow(static_cast<uint64_t>(L->cols), static_cast<uint64_t>(R->cols), &cols) ||
        rows > KRON_MAX || cols > KRON_MAX) {
        fail(3900);
        return;
    }
    const bool cplx = L->eltype == KV_COMPLEX || R->eltype == KV_COMPLEX;
    KavuValue *out = kv_new_matrix(cplx ? KV_COMPLEX : KV_REAL, rows, cols);
    if (!out) return;
    const int64_t lr = L->rows, lc = L->cols, rr = R->rows, rc = R->cols, n = static_cast<int64_t>(rows * cols);
    double *re = kv_real(out), *im = cplx ? re + n : nullptr;
    for (int64_t i = 0; i < lr; ++i)
        for (int64_t j = 0; j < lc; ++j) {
            double a, b;
            cpart(L, i * lc + j, &a, &b);
            for (int64_t k = 0; k < rr; ++k)
                for (int64_t l = 0; l < rc; ++l) {
                    double c, d;
                    cpart(R, k * rc + l, &c, &d);
                    // Element (i, j) of L selects a block of R's shape, and (k, l) the place in
                    // it. With L 2 x 2 and R 3 x 2, i = 1, j = 0, k = 2, l = 1 is row 1*3 + 2 = 5,
                    // column 0*2 + 1 = 1 of 4 columns, so e = 5*4 + 1 = 21.
                    const int64_t e = (i * rr + k) * static_cast<int64_t>(cols) + j * rc + l;
                    if (!cplx) {
                        re[e] = miss(a) || miss(c) ? M : a * c;
                        continue;
                    }
                    if (miss(a) || miss(b) || miss(c) || miss(d)) {
                        re[e] = im[e] = M;
                        continue;
                    }
                    const double x = c * a - d * b, y = c * b + a * d;
                    if (!std::isfinite(x) || !std::isfinite(y)) {
                        re[e] = im[e] = M;
                    } else {
                        re[e] = x;
                        im[e] = y;
                    }
                }
        }
    kv_pop2_push(out);
    kv_vm.running_builtin = nullptr;
}

void kv_op_and() { logical(true); }
void kv_op_or() { logical(false); }
void kv_op_not() { unary(false); }
void kv_op_neg() { unary(true); }

void kv_op_transpose()
{
    KavuValue *x = top();
    if (kv_is_function(x)) {
        fail(3102);
        return;
    }
    const int64_t r = x->rows, c = x->cols, n = r * c;
    // The value is changed in place when it has no other holder and is a vector or a square. A 2 x
    // 3 temporary still goes through transposed().
    if (reusable(x) && (r == 1 || c == 1 || r == c)) {
        if (x->eltype == KV_RAW) {
            fail(3999);
            return;
        }
        const bool cplx = x->eltype == KV_COMPLEX;
        // A vector's elements lie in the same order either way, so 1 x 5 becomes 5 x 1 by swapping
        // the sizes. A complex one is still conjugated.
        if (r == 1 || c == 1) {
            std::swap(x->rows, x->cols);
            if (cplx) conjugate(kv_real(x) + n, n);
            return;
        }
        // Break is polled before the first swap, so x is left whole when it strikes.
        if (interp_poll_break()) {
            fail(1);
            return;
        }
        if (cplx) {
            transpose_square(kv_real(x), r);
            transpose_square(kv_real(x) + n, r);
            conjugate(kv_real(x) + n, n);
        } else {
            // Numbers and handles alike are swapped as 8-byte words. Handles just change places
            // within the same value, so no count changes and nothing is copied.
            transpose_square(static_cast<uint64_t *>(x->data), r);
        }
        return;
    }
    KavuValue *out = transposed(x);
    if (!out) return;
    ++out->refcount;
    top() = out;
    kv_release(x);
}

void kv_op_ptrcast()
{
    KavuValue *x = top();
    if (kv_is_function(x)) {
        fail(3102);
        return;
    }
    if (x->eltype == KV_POINTER) return;
    if (x->eltype != KV_STRUCT) {
        fail(3257);
        return;
    }
    KavuValue *p = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(x->rows), static_cast<uint64_t>(x->cols));
    if (!p) return;
    KavuValue **src = static_cast<KavuValue **>(x->data), **dst = static_cast<KavuValue **>(p->data);
    // The new pointers are set from the handles that x holds. x has to be released after the loop,
    // not before, or its array could be freed while it is still being read.
    for (int64_t k = 0; k < x->rows * x->cols; ++k) kv_set_ptr(dst, k, src[k]);
    ++p->refcount;
    top() = p;
    kv_release(x);
}
