// LA_DLAMCH(): a machine constant of double precision as LAPACK's DLAMCH
// gives it. LA_DGBMV(): BLAS's banded matrix-vector product with its own
// argument list. SPMATbandedmultfull(): a band matrix in Kavu's banded
// storage times a full matrix, column by column through DGBMV.
#include <cstdint>
#include <cstdlib>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_frame.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_order.h"

namespace {

using P = void *;
using L = size_t;
using dlamch_fn = double (*)(P, L);
using dgbmv_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, L);

// The constant comes back in argument 2, which becomes a 1 x 1 real matrix; argument 1 carries the
// letter that selects it.
void kla_dlamch(int32_t n, int32_t)
{
    kv_vm.running_builtin = "LA_DLAMCH()";
    if (!kla_distinct(n, {1, 2})) return;
    char cmach[2] = {0, 0};
    // Only the ten letters DLAMCH knows pass, in either case; the reference routine answers 0 for
    // any other, which would look like a real constant.
    if (!kla_letter(n, 1, "BELMNOPRSUbelmnoprsu", cmach) || !kla_make(n, 2, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<dlamch_fn>("dlamch_");
    if (!f) return;
    double x = 0;
    {
        const kla_call call;
        // The trailing 1 is the hidden length a Fortran routine takes for a character argument.
        // When go() declines the call, x stays 0.
        if (call.go()) x = f(cmach, 1);
    }
    kla_data(n, 2)[0] = x;
    kla_finish(n, 0);
}

// The integer of a count that BLAS reads, where a missing value is itself
// a refused argument (KL, KU, INCX, INCY): false after the report for p.
bool kla_count(int32_t n, int p, int32_t *out, bool zero_refused)
{
    if (!kla_int(n, p, out)) return false;
    // Zero is a valid KL or KU (a diagonal matrix has both 0) but not a valid increment, so the
    // caller chooses whether it is refused.
    if (kbi_missing(kla_data(n, p)[0]) || (zero_refused && *out == 0)) return kla_param(p);
    return true;
}

// Whether a vector argument holds the elements a stride walk of len
// entries reads: 1 + (len - 1) |inc|, in 64 bits.
bool kla_long_enough(int32_t n, int p, int64_t len, int32_t inc)
{
    const KavuValue *v = kv_arg(n, p);
    // For len = 3 and inc = -2 this needs 1 + 2 * 2 = 5 elements. With len = 0 and a nonzero inc
    // the need is at most 0, so an empty vector passes.
    const int64_t need = 1 + (len - 1) * std::llabs(static_cast<long long>(inc));
    return v->rows * v->cols >= need;
}

void kla_dgbmv(int32_t n, int32_t)
{
    kv_vm.running_builtin = "LA_DGBMV()";
    if (!kla_distinct(n, {7, 9, 12})) return;
    char trans[2] = {0, 0};
    int32_t m = 0, nn = 0, kl = 0, ku = 0, lda = 0, incx = 0, incy = 0;
    double alpha = 0, beta = 0;
    if (!kla_letter(n, 1, "NTCntc", trans) || !kla_int(n, 2, &m)) return;
    // DGBMV refuses a negative M, so a missing one is passed on as -1 instead of being reported
    // here.
    if (kbi_missing(kla_data(n, 2)[0])) m = -1;
    if (!kla_defint(n, 3, &nn) || !kla_count(n, 4, &kl, false) || !kla_count(n, 5, &ku, false)) return;
    if (!kla_double(n, 6, &alpha) || !kla_sized(n, 7, KV_REAL)) return;
    // N and LDA can be taken from the shape of argument 7, so that matrix has to be checked first.
    // Its rows give N and its columns LDA, because a row of a row-major matrix lies in memory like
    // a Fortran column.
    kla_default(&nn, kv_arg(n, 7)->rows);
    if (!kla_defint(n, 8, &lda)) return;
    kla_default(&lda, kv_arg(n, 7)->cols);
    if (!kla_shape(n, 7, nn, lda, 3, 8)) return;
    const bool plain = trans[0] == 'N' || trans[0] == 'n';
    // The transpose swaps the lengths: with M = 2 and N = 3, 'N' reads 3 elements of x and updates
    // 2 of y, while 'T' reads 2 and updates 3.
    const int64_t lx = plain ? nn : m, ly = plain ? m : nn;
    if (!kla_sized(n, 9, KV_REAL) || !kla_count(n, 10, &incx, true)) return;
    // A vector that is too short is reported against its increment, not against the vector itself.
    if (!kla_long_enough(n, 9, lx, incx)) return static_cast<void>(kla_param(10));
    if (!kla_double(n, 11, &beta) || !kla_sized(n, 12, KV_REAL) || !kla_count(n, 13, &incy, true)) return;
    if (!kla_long_enough(n, 12, ly, incy)) return static_cast<void>(kla_param(13));
    auto f = kvl_fn<dgbmv_fn>("dgbmv_");
    if (!f) return;
    {
        const kla_call call;
        if (call.go())
            f(trans, &m, &nn, &kl, &ku, &alpha, kla_data(n, 7), &lda, kla_data(n, 9), &incx, &beta, kla_data(n, 12),
              &incy, 1);
    }
    kla_finish(n, 0);
}

// A real matrix operand: a value, not a view, real.
int kla_band_operand(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

// A band count: a real scalar truncated toward zero, missing as -1.
int kla_band_count(const KavuValue *v, int64_t *out)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    // The range test comes before the cast because converting an out-of-range double to an integer
    // is undefined. 2.9 gives 2 and -0.5 gives 0; the -1 of a refused value fails the caller's
    // sign test.
    const double x = static_cast<const double *>(v->data)[0];
    *out = kbi_missing(x) || !(x > -9.2e18 && x < 9.2e18) ? -1 : static_cast<int64_t>(x);
    return 0;
}

void kla_banded_mult_full(int32_t n, int32_t)
{
    kv_vm.running_builtin = "SPMATbandedmultfull()";
    KavuValue *S = kv_arg(n, 1), *B = kv_arg(n, 4);
    int64_t kl = 0, ku = 0;
    if (int rc = kla_band_operand(S)) return kbi_fail(rc);
    if (int rc = kla_band_count(kv_arg(n, 2), &kl)) return kbi_fail(rc);
    if (int rc = kla_band_count(kv_arg(n, 3), &ku)) return kbi_fail(rc);
    if (int rc = kla_band_operand(B)) return kbi_fail(rc);
    const int64_t dim = S->cols, cols = B->cols;
    // A tridiagonal 5 x 5 matrix has kl = ku = 1, so S is 3 x 5 and B has 5 rows. An S without
    // columns always fails, since no kl >= 0 is below 0.
    if (kl < 0 || ku < 0 || B->rows != dim || ku >= dim || kl >= dim || S->rows != kl + ku + 1) return kbi_fail(3001);
    // DGBMV takes 32-bit integers, so the sizes are bounded before the narrowing casts below.
    if (dim > 2147483647 || cols > 2147483647 || S->rows > 2147483647) return kbi_fail(3208);
    KavuValue *C = kv_new_matrix(KV_REAL, static_cast<uint64_t>(dim), static_cast<uint64_t>(cols));
    if (!C) return;
    double *c = kv_real(C);
    for (int64_t k = 0; k < dim * cols; ++k) c[k] = 0;
    if (dim > 0 && cols > 0) {
        // The routine is looked up before S is rearranged, so a failed lookup leaves S as it was.
        auto f = kvl_fn<dgbmv_fn>("dgbmv_");
        if (!f) {
            kv_free_value(C);
            return;
        }
        // DGBMV expects each column of the band storage to be contiguous, so the caller's S is
        // turned to column-major in place until kv_flopout().
        if (kv_flopin(S)) {
            kv_free_value(C);
            return kbi_fail(3900);
        }
        {
            const kla_call call;
            const int32_t nn = static_cast<int32_t>(dim), kl32 = static_cast<int32_t>(kl),
                          ku32 = static_cast<int32_t>(ku), lda = static_cast<int32_t>(S->rows),
                          inc = static_cast<int32_t>(cols);
            const double one = 1, zero = 0;
            char trans[2] = {'n', 0};
            // Column j of a row-major matrix starts at offset j and steps by cols, in B and C
            // alike: with cols = 3, column 1 is elements 1, 4, 7 and so on. go() is asked again
            // before each column, so the loop can end early.
            for (int64_t j = 0; call.go() && j < cols; ++j)
                f(trans, const_cast<int32_t *>(&nn), const_cast<int32_t *>(&nn), const_cast<int32_t *>(&kl32),
                  const_cast<int32_t *>(&ku32), const_cast<double *>(&one), kv_real(S), const_cast<int32_t *>(&lda),
                  kv_real(B) + j, const_cast<int32_t *>(&inc), const_cast<double *>(&zero), c + j,
                  const_cast<int32_t *>(&inc), 1);
        }
        // This runs even when the loop ended early, and before the error test, because S belongs
        // to the caller and must get its row-major order back.
        if (kv_flopout(S)) {
            kv_free_value(C);
            return;
        }
        // An error or a Break may have left later columns of C uncomputed, so the partial product
        // is dropped.
        if (kv_vm.error_word || kbi_break_pending()) {
            kv_free_value(C);
            return;
        }
    }
    // Each failing exit after the allocation frees C; here it is handed over as the result. A B
    // without columns gets here without calling DGBMV.
    kv_builtin_return(n, C);
}

}  // namespace

// The two numbers are the fewest and most arguments accepted, equal here because none is optional.
// The null entry ends the table and has to stay last.
const KavuBuiltinImpl kbi_family_lapack_machine[] = {
    {"LA_DLAMCH", kla_dlamch, 2, 2},
    {"LA_DGBMV", kla_dgbmv, 13, 13},
    {"SPMATbandedmultfull", kla_banded_mult_full, 4, 4},
    {nullptr, nullptr},
};
