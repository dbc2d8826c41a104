// LA_DSYEVX() and LA_ZHEEVX(): selected eigenvalues, and optionally
// eigenvectors, of a real symmetric or complex Hermitian matrix through
// LAPACK's expert drivers, with their argument lists. RANGE picks all
// eigenvalues ("A"), those in (VL, VU] ("V") or the IL-th to IU-th ("I");
// the bounds of the other ranges are not examined. Z gets one row per
// wanted eigenvector. The Kavu IWORK is never touched: the routine works
// in a temporary integer array.
#include <cstdint>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_frame.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

using P = void *;
using L = size_t;
using dsyevx_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L, L);
using zheevx_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L, L);

void kla_syevx(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZHEEVX()" : "LA_DSYEVX()";
    const int16_t t = cx ? KV_COMPLEX : KV_REAL;
    const int prwork = 18, pifail = cx ? 20 : 19, pinfo = cx ? 21 : 20;
    if (!(cx ? kla_distinct(n, {5, 12, 13, 14, 16, prwork, pifail, pinfo})
             : kla_distinct(n, {5, 12, 13, 14, 16, pifail, pinfo})))
        return;
    char jobz[2] = {0, 0}, range[2] = {0, 0}, uplo[2] = {0, 0};
    int32_t nn = 0, lda = 0, il = 0, iu = 0, ldz = 0, lwork = 0;
    double vl = 0, vu = 0, abstol = 0;
    if (!kla_letter(n, 1, "NV", jobz) || !kla_letter(n, 2, "AIV", range) || !kla_letter(n, 3, "LU", uplo)) return;
    if (!kla_defint(n, 4, &nn) || !kla_sized(n, 5, t)) return;
    kla_default(&nn, kv_arg(n, 5)->rows);
    if (!kla_defint(n, 6, &lda)) return;
    kla_default(&lda, kv_arg(n, 5)->cols);
    if (!kla_shape(n, 5, nn, lda, 4, 6)) return;
    if (range[0] == 'V' && (!kla_double(n, 7, &vl) || !kla_double(n, 8, &vu))) return;
    if (range[0] == 'I' && (!kla_int(n, 9, &il) || !kla_int(n, 10, &iu))) return;
    if (!kla_double(n, 11, &abstol) || !kla_make(n, 12, KV_REAL, 1, 1) || !kla_make(n, 13, KV_REAL, 1, nn)) return;
    if (!kla_int(n, 15, &ldz)) return;
    if (kbi_missing(kla_data(n, 15)[0])) ldz = nn;
    const int64_t k = range[0] == 'I' ? static_cast<int64_t>(iu) - il + 1 : nn;
    if (!kla_make(n, 14, t, k, ldz) || !kla_work(n, 16, 17, t, &lwork)) return;
    if (!kla_make(n, pifail, KV_REAL, 1, nn)) return;
    if (cx && !kla_make(n, prwork, KV_REAL, 1, 7 * static_cast<int64_t>(nn))) return;
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    std::vector<int32_t> ifail, iwork;
    if (!kla_ints(&ifail, nn) || !kla_ints(&iwork, 5 * static_cast<int64_t>(nn))) return;
    int32_t m = static_cast<int32_t>(k), info = 0;
    bool called = false;
    if (cx) {
        auto f = kvl_fn<zheevx_fn>("zheevx_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(jobz, range, uplo, &nn, kla_data(n, 5), &lda, &vl, &vu, &il, &iu, &abstol, &m, kla_data(n, 13),
              kla_data(n, 14), &ldz, kla_data(n, 16), &lwork, kla_data(n, prwork), iwork.data(), ifail.data(), &info,
              1, 1, 1);
    } else {
        auto f = kvl_fn<dsyevx_fn>("dsyevx_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(jobz, range, uplo, &nn, kla_data(n, 5), &lda, &vl, &vu, &il, &iu, &abstol, &m, kla_data(n, 13),
              kla_data(n, 14), &ldz, kla_data(n, 16), &lwork, iwork.data(), ifail.data(), &info, 1, 1, 1);
    }
    if (called) kla_ints_back(n, pifail, nn, ifail);
    kla_store(n, 12, m);
    kla_store(n, pinfo, info);
    kla_finish(n, info);
}

void kla_dsyevx(int32_t n, int32_t) { kla_syevx(n, false); }
void kla_zheevx(int32_t n, int32_t) { kla_syevx(n, true); }

}  // namespace

const KavuBuiltinImpl kbi_family_lapack_symeig[] = {
    {"LA_DSYEVX", kla_dsyevx, 20, 20},
    {"LA_ZHEEVX", kla_zheevx, 21, 21},
    {nullptr, nullptr},
};
