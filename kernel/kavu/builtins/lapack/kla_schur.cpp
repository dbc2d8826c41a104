// LA_* built-ins around the Schur factorization, each a real (D) and a
// complex (Z) twin: the factorization itself (xGEES, always without
// eigenvalue ordering: Kavu code reorders afterwards), the reordering of a
// factorization so that a selected cluster leads (xTRSEN), and eigenvectors
// of the triangular factor (xTREVC). Arguments and their treatment follow
// kla_frame.h.
#include <cstdint>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_frame.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

using P = void *;
using L = size_t;
using gees_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using dtrsen_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using ztrsen_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using dtrevc_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using ztrevc_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);

inline int16_t kla_type(bool complex) { return complex ? KV_COMPLEX : KV_REAL; }

// xGEES: JOBVS, SORT, SELECT, N, A, LDA, SDIM, WR, WI (real) or W (complex),
// VS, LDVS, WORK, LWORK, RWORK (complex only), BWORK, INFO. SORT, SELECT
// and BWORK are never read: the routine always gets SORT "N".
void kla_gees(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZGEES()" : "LA_DGEES()";
    const int16_t t = kla_type(cx);
    const int pvs = cx ? 9 : 10, pldvs = pvs + 1, pwork = pvs + 2, plwork = pvs + 3, prwork = 13, pinfo = 15;
    if (!(cx ? kla_distinct(n, {5, 7, 8, pvs, pwork, prwork, pinfo})
             : kla_distinct(n, {5, 7, 8, 9, pvs, pwork, pinfo})))
        return;
    char jobvs[2] = {0, 0};
    int32_t nn = 0, lda = 0, ldvs = 0, lwork = 0;
    if (!kla_letter(n, 1, "NV", jobvs) || !kla_defint(n, 4, &nn) || !kla_sized(n, 5, t)) return;
    kla_default(&nn, kv_arg(n, 5)->rows);
    if (!kla_defint(n, 6, &lda, cx ? KLA_PARAM : KLA_PLAIN)) return;
    kla_default(&lda, kv_arg(n, 5)->cols);
    if (!kla_shape(n, 5, nn, lda, 4, 6) || !kla_make(n, 7, KV_REAL, 1, 1) || !kla_make(n, 8, t, 1, nn)) return;
    if (!cx && !kla_make(n, 9, KV_REAL, 1, nn)) return;
    const bool vectors = jobvs[0] == 'V';
    if (vectors && !kla_sized(n, pvs, t)) return;
    if (!kla_defint(n, pldvs, &ldvs)) return;
    if (vectors) {
        kla_default(&ldvs, kv_arg(n, pvs)->cols);
        if (!kla_shape(n, pvs, nn, ldvs, pvs, pvs)) return;
    } else {
        // Without Schur vectors VS is a placeholder of N rows; the routine
        // is told its leading dimension is 1.
        ldvs = 1;
        if (!kla_make(n, pvs, t, nn, 1)) return;
    }
    if (!kla_work(n, pwork, plwork, t, &lwork)) return;
    if (cx && !kla_make(n, prwork, KV_REAL, 1, nn)) return;
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<gees_fn>(cx ? "zgees_" : "dgees_");
    if (!f) return;
    char sort[2] = {'N', 0};
    int32_t sdim = 0, info = 0, bwork = 0;
    {
        const kla_call call;
        if (call.go()) {
            if (cx)
                f(jobvs, sort, nullptr, &nn, kla_data(n, 5), &lda, &sdim, kla_data(n, 8), kla_data(n, pvs), &ldvs,
                  kla_data(n, pwork), &lwork, kla_data(n, prwork), &bwork, &info, 1, 1);
            else
                f(jobvs, sort, nullptr, &nn, kla_data(n, 5), &lda, &sdim, kla_data(n, 8), kla_data(n, 9),
                  kla_data(n, pvs), &ldvs, kla_data(n, pwork), &lwork, &bwork, &info, 1, 1);
        }
    }
    kla_store(n, pinfo, info);
    if (cx || info >= 0) kla_store(n, 7, sdim);
    kla_finish(n, info);
}

void kla_dgees(int32_t n, int32_t) { kla_gees(n, false); }
void kla_zgees(int32_t n, int32_t) { kla_gees(n, true); }

// xTRSEN: JOB, COMPQ, SELECT, N, T, LDT, Q, LDQ, WR, WI (real) or W
// (complex), M, S, SEP, WORK, LWORK, then IWORK and LIWORK (real only),
// INFO. Q is not examined when COMPQ is "N".
void kla_trsen(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZTRSEN()" : "LA_DTRSEN()";
    const int16_t t = kla_type(cx);
    const int pm = cx ? 10 : 11, ps = pm + 1, psep = pm + 2, pwork = pm + 3, plwork = pm + 4, piwork = 16,
              pliwork = 17, pinfo = cx ? 15 : 18;
    char job[2] = {0, 0}, compq[2] = {0, 0};
    if (!kla_letter(n, 1, "NEVB", job) || !kla_letter(n, 2, "NV", compq)) return;
    const bool withq = compq[0] == 'V';
    if (!(cx ? kla_distinct(n, {3, 5, withq ? 7 : 0, 9, pm, ps, psep, pwork, pinfo})
             : kla_distinct(n, {3, 5, withq ? 7 : 0, 9, 10, pm, ps, psep, pwork, piwork, pinfo})))
        return;
    int32_t nn = 0, ldt = 0, ldq = 0, lwork = 0, liwork = 0;
    if (!kla_sized(n, 3, KV_REAL) || !kla_defint(n, 4, &nn) || !kla_sized(n, 5, t)) return;
    kla_default(&nn, kv_arg(n, 5)->rows);
    if (!kla_defint(n, 6, &ldt)) return;
    kla_default(&ldt, kv_arg(n, 5)->cols);
    if (!kla_shape(n, 5, nn, ldt, 4, 6) || !kla_vector(n, 3, KV_REAL, nn)) return;
    if (withq && !kla_sized(n, 7, t)) return;
    if (!kla_defint(n, 8, &ldq)) return;
    if (withq) {
        kla_default(&ldq, kv_arg(n, 7)->cols);
        if (!kla_shape(n, 7, nn, ldq, 7, 7)) return;
    } else {
        ldq = 1;
    }
    if (!kla_make(n, 9, t, 1, nn) || (!cx && !kla_make(n, 10, KV_REAL, 1, nn))) return;
    if (!kla_make(n, pm, KV_REAL, 1, 1) || !kla_make(n, ps, KV_REAL, 1, 1) || !kla_make(n, psep, KV_REAL, 1, 1))
        return;
    if (!kla_work(n, pwork, plwork, t, &lwork)) return;
    if (!cx) {
        if (!kla_int(n, pliwork, &liwork)) return;
        if (liwork <= 0) liwork = -1;
        if (liwork == -1) {
            if (!kla_make(n, piwork, KV_REAL, 1, 1)) return;
        } else {
            // The routine's first workspace entry is stored back into
            // IWORK, which must be a real array able to take it.
            const KavuValue *iw = kv_arg(n, piwork);
            if (kbi_need_value(iw) || iw->view || iw->eltype != KV_REAL || iw->rows * iw->cols == 0)
                return static_cast<void>(kla_param(piwork));
        }
    }
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    std::vector<int32_t> select, iwork;
    if (!kla_select_take(n, 3, nn, &select) || (!cx && !kla_ints(&iwork, liwork))) return;
    double qdummy = 0;
    double *q = withq ? kla_data(n, 7) : &qdummy;
    int32_t m = 0, info = 0;
    bool called = false;
    if (cx) {
        auto f = kvl_fn<ztrsen_fn>("ztrsen_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(job, compq, select.data(), &nn, kla_data(n, 5), &ldt, q, &ldq, kla_data(n, 9), &m, kla_data(n, ps),
              kla_data(n, psep), kla_data(n, pwork), &lwork, &info, 1, 1);
    } else {
        auto f = kvl_fn<dtrsen_fn>("dtrsen_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(job, compq, select.data(), &nn, kla_data(n, 5), &ldt, q, &ldq, kla_data(n, 9), kla_data(n, 10), &m,
              kla_data(n, ps), kla_data(n, psep), kla_data(n, pwork), &lwork, iwork.data(), &liwork, &info, 1, 1);
    }
    if (called) {
        kla_select_back(n, 3, nn, select);
        if (!cx) kla_data(n, piwork)[0] = static_cast<double>(iwork[0]);
    }
    kla_store(n, pinfo, info);
    if (cx || info >= 0) kla_store(n, pm, m);
    kla_finish(n, info);
}

void kla_dtrsen(int32_t n, int32_t) { kla_trsen(n, false); }
void kla_ztrsen(int32_t n, int32_t) { kla_trsen(n, true); }

// xTREVC: SIDE, HOWMNY, SELECT, N, T, LDT, VL, LDVL, VR, LDVR, MM, M,
// WORK, RWORK (complex only), INFO. The workspace is sized from N alone.
void kla_trevc(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZTREVC()" : "LA_DTREVC()";
    const int16_t t = kla_type(cx);
    const int pinfo = cx ? 15 : 14;
    if (!(cx ? kla_distinct(n, {3, 5, 7, 9, 12, 13, 14, pinfo}) : kla_distinct(n, {3, 5, 7, 9, 12, 13, pinfo})))
        return;
    char side[2] = {0, 0}, howmny[2] = {0, 0};
    int32_t nn = 0, ldt = 0, ldvl = 0, ldvr = 0, mm = 0;
    if (!kla_letter(n, 1, "RLB", side) || !kla_letter(n, 2, "ABS", howmny)) return;
    if (!kla_sized(n, 3, KV_REAL) || !kla_defint(n, 4, &nn) || !kla_sized(n, 5, t)) return;
    kla_default(&nn, kv_arg(n, 5)->rows);
    if (!kla_defint(n, 6, &ldt)) return;
    kla_default(&ldt, kv_arg(n, 5)->cols);
    if (!kla_shape(n, 5, nn, ldt, 4, 6) || !kla_vector(n, 3, KV_REAL, nn)) return;
    if (!kla_sized(n, 7, t) || !kla_int(n, 8, &ldvl) || !kla_sized(n, 9, t) || !kla_int(n, 10, &ldvr)) return;
    if (!kla_int(n, 11, &mm)) return;
    if (side[0] != 'R' && !kla_shape(n, 7, mm, ldvl, 7, 7)) return;
    if (side[0] != 'L' && !kla_shape(n, 9, mm, ldvr, 9, 9)) return;
    const int64_t n64 = nn;
    if (!kla_make(n, 12, KV_REAL, 1, 1) || !kla_make(n, 13, t, 1, (cx ? 2 : 3) * n64)) return;
    if (cx && !kla_make(n, 14, KV_REAL, 1, n64)) return;
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    std::vector<int32_t> select;
    if (!kla_select_take(n, 3, n64, &select)) return;
    int32_t m = 0, info = 0;
    bool called = false;
    if (cx) {
        auto f = kvl_fn<ztrevc_fn>("ztrevc_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(side, howmny, select.data(), &nn, kla_data(n, 5), &ldt, kla_data(n, 7), &ldvl, kla_data(n, 9), &ldvr,
              &mm, &m, kla_data(n, 13), kla_data(n, 14), &info, 1, 1);
    } else {
        auto f = kvl_fn<dtrevc_fn>("dtrevc_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(side, howmny, select.data(), &nn, kla_data(n, 5), &ldt, kla_data(n, 7), &ldvl, kla_data(n, 9), &ldvr,
              &mm, &m, kla_data(n, 13), &info, 1, 1);
    }
    if (called) kla_select_back(n, 3, n64, select);
    kla_store(n, pinfo, info);
    kla_store(n, 12, m);
    kla_finish(n, info);
}

void kla_dtrevc(int32_t n, int32_t) { kla_trevc(n, false); }
void kla_ztrevc(int32_t n, int32_t) { kla_trevc(n, true); }

}  // namespace

const KavuBuiltinImpl kbi_family_lapack_schur[] = {
    {"LA_DGEES", kla_dgees, 15, 15},   {"LA_ZGEES", kla_zgees, 15, 15},   {"LA_DTRSEN", kla_dtrsen, 18, 18},
    {"LA_ZTRSEN", kla_ztrsen, 15, 15}, {"LA_DTREVC", kla_dtrevc, 14, 14}, {"LA_ZTREVC", kla_ztrevc, 15, 15},
    {nullptr, nullptr},
};
