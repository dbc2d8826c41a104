// Moving values along index matrices, whose elements name 1-based
// positions of a parameter vector or of a square matrix: spreading a
// vector over a matrix (__gsem_vec2mat()), gathering the first value
// named for each position (__gsem_mat2vec()), summing by position
// (__gsem_accum_mat2vec()) and summing packed symmetric rows into a square
// matrix (__gsem_accum_vechmat2mat()). A bad index fails with 3300 and a
// Break ends the call with 1, as in every other built-in of the family.
#include <new>
#include <vector>

#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// The slice tells a position below 1 from one past the end, but ix_finish() turns both into the
// same error.
enum : int { IX_DONE = 0, IX_BREAK = 1, IX_LOW = 102, IX_HIGH = 103 };

struct ix_job {
    const double *I, *v;
    double *out;
    int64_t K, c;
};

// Each slice writes only its own rows of out, so threads never share a cell. With v = (5, 7, 9),
// an index row (3, 1) gives (9, 5). Positions are checked during the copy, so values written
// before a bad one stay in out.
int ix_vec2mat_slice(void *pv, int32_t thread, int64_t first, int64_t end)
{
    const ix_job &J = *static_cast<const ix_job *>(pv);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break_short(thread)) return IX_BREAK;
        for (int64_t k = 0; k < J.K; ++k) {
            const int64_t p = gsem_trunc64(J.I[t * J.K + k]);
            if (p < 1) return IX_LOW;
            if (p > J.c) return IX_HIGH;
            J.out[t * J.K + k] = J.v[p - 1];
        }
    }
    return IX_DONE;
}

// Ends a call after its loop: a Break gives 1, an index fault 3300.
void ix_finish(int32_t n, int rc)
{
    // The Break test has to come first: IX_BREAK is nonzero and would otherwise be reported as an
    // index fault, while the serial loops leave on a Break with rc still 0.
    if (gsem_break_after()) return;
    if (rc) return kbi_fail(3300);
    kbi_return_empty(n);
}

void kbi_gsem_vec2mat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_vec2mat()";
    KavuValue *I = kv_arg(n, 1), *v = kv_arg(n, 2), *out = kv_arg(n, 3);
    if (int rc = gsem_need_real(I)) return kbi_fail(rc);
    if (int rc = gsem_need_real_row(v)) return kbi_fail(rc);
    if (int rc = gsem_need_real(out)) return kbi_fail(rc);
    if (out->rows != I->rows || out->cols != I->cols) return kbi_fail(3200);
    ix_job job{kv_real(I), kv_real(v), kv_real(out), I->cols, v->cols};
    kv_vm.error_word = 0;
    ix_finish(n, gsem_parallel_rows(I->rows, ix_vec2mat_slice, &job));
}

// The two gathering built-ins: I and V of equal size, then a row vector.
int ix_gather_args(int32_t n, KavuValue **I, KavuValue **V, KavuValue **out)
{
    *I = kv_arg(n, 1), *V = kv_arg(n, 2), *out = kv_arg(n, 3);
    if (int rc = gsem_need_real(*I)) return rc;
    if (int rc = gsem_need_real(*V)) return rc;
    if ((*V)->rows != (*I)->rows || (*V)->cols != (*I)->cols) return 3200;
    return gsem_need_real_row(*out);
}

void kbi_gsem_mat2vec(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_mat2vec()";
    KavuValue *I, *V, *out;
    if (int rc = ix_gather_args(n, &I, &V, &out)) return kbi_fail(rc);
    const int64_t c = out->cols, N = I->rows, K = I->cols;
    // Holds 1 for each position still to be written, so a repeated index cannot overwrite the
    // first value.
    std::vector<uint8_t> todo;
    try {
        todo.assign(static_cast<size_t>(c), 1);
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    const double *ix = kv_real(I), *v = kv_real(V);
    double *o = kv_real(out);
    // Counts the unwritten positions. Reaching 0 ends both loops, so indices after that point are
    // not checked either.
    int64_t left = c;
    kv_vm.error_word = 0;
    int rc = 0;
    for (int64_t t = 0; t < N && left > 0 && !rc; ++t) {
        if (gsem_row_break_short(0)) break;
        for (int64_t k = 0; k < K; ++k) {
            const int64_t p = gsem_trunc64(ix[t * K + k]);
            if (p < 1 || p > c) {
                rc = 3300;
                break;
            }
            if (todo[static_cast<size_t>(p - 1)]) {
                o[p - 1] = v[t * K + k];
                todo[static_cast<size_t>(p - 1)] = 0;
                // Once every position is written the scan ends.
                if (--left == 0) break;
            }
        }
    }
    ix_finish(n, rc);
}

// Adds to what acc already holds, so the caller sets the starting values. I = (1, 1, 2) with V =
// (10, 20, 30) adds 30 to each of two positions. The loop is serial because different rows may
// name the same position and would race on its sum.
void kbi_gsem_accum_mat2vec(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_accum_mat2vec()";
    KavuValue *I, *V, *acc;
    if (int rc = ix_gather_args(n, &I, &V, &acc)) return kbi_fail(rc);
    const int64_t c = acc->cols, N = I->rows, K = I->cols;
    const double *ix = kv_real(I), *v = kv_real(V);
    double *a = kv_real(acc);
    kv_vm.error_word = 0;
    int rc = 0;
    for (int64_t t = 0; t < N && !rc; ++t) {
        if (gsem_row_break_short(0)) break;
        for (int64_t k = 0; k < K; ++k) {
            const int64_t p = gsem_trunc64(ix[t * K + k]);
            if (p < 1 || p > c) {
                // The break leaves only the inner loop; rc stops the outer one. Sums made before
                // the bad index remain in acc.
                rc = 3300;
                break;
            }
            a[p - 1] += v[t * K + k];
        }
    }
    ix_finish(n, rc);
}

void kbi_gsem_accum_vechmat2mat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_accum_vechmat2mat()";
    KavuValue *I = kv_arg(n, 1), *V = kv_arg(n, 2), *A = kv_arg(n, 3);
    if (int rc = gsem_need_real(I)) return kbi_fail(rc);
    if (int rc = gsem_need_real(V)) return kbi_fail(rc);
    // A packed symmetric row of order m has m * (m + 1) / 2 values, so three indices need six
    // columns in V.
    const int64_t m = I->cols, N = I->rows, f = m * (m + 1) / 2;
    if (V->rows != N || V->cols != f) return kbi_fail(3200);
    if (int rc = gsem_need_real(A)) return kbi_fail(rc);
    if (A->rows != A->cols) return kbi_fail(3205);
    const int64_t na = A->rows;
    const double *ix = kv_real(I), *v = kv_real(V);
    double *a = kv_real(A);
    kv_vm.error_word = 0;
    int rc = 0;
    for (int64_t t = 0; t < N && !rc; ++t) {
        if (gsem_row_break_short(0)) break;
        const double *It = ix + t * m, *Vt = v + t * f;
        // q runs on through both loops below and is not reset per j, which matches the packed
        // order: the diagonal element of column j, then the ones below it.
        int64_t q = 0;
        for (int64_t j = 0; j < m && !rc; ++j) {
            const int64_t b = gsem_trunc64(It[j]);
            if (b < 1 || b > na) {
                rc = 3300;
                break;
            }
            for (int64_t k = j; k < m; ++k, ++q) {
                const int64_t r = gsem_trunc64(It[k]);
                // It[k] is checked again for every j, though a bad one is already met while j is
                // 0. rc then ends the two outer loops.
                if (r < 1 || r > na) {
                    rc = 3300;
                    break;
                }
                // Row It[k], column It[j] receives the value, and no mirrored cell is written. An
                // index row (1, 3) sends its three packed values to cells (1,1), (3,1) and (3,3).
                a[(r - 1) * na + (b - 1)] += Vt[q];
            }
        }
    }
    ix_finish(n, rc);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_index[] = {
    {"__gsem_vec2mat", kbi_gsem_vec2mat, 3, 3},
    {"__gsem_mat2vec", kbi_gsem_mat2vec, 3, 3},
    {"__gsem_accum_mat2vec", kbi_gsem_accum_mat2vec, 3, 3},
    {"__gsem_accum_vechmat2mat", kbi_gsem_accum_vechmat2mat, 3, 3},
    {nullptr, nullptr},
};
