// LA_* built-ins of the generalized eigenvalue problem A x = lambda B x,
// each a real (D) and a complex (Z) twin: balancing of the pair (xGGBAL)
// and the back-transformation of its eigenvectors (xGGBAK), reduction to
// Hessenberg-triangular form (xGGHRD), the QZ iteration (xHGEQZ),
// eigenvectors of the generalized Schur form (xTGEVC) and its reordering
// (xTGSEN). Arguments and their treatment follow kla_frame.h.
#include <cstdint>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_frame.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

using P = void *;
using L = size_t;
using ggbal_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, L);
using gghrd_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using ggbak_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, L, L);
using dhgeqz_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L, L);
using zhgeqz_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L, L);
using dtgevc_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using ztgevc_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using dtgsen_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P);
using ztgsen_fn = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P);

inline int16_t kla_type(bool complex) { return complex ? KV_COMPLEX : KV_REAL; }

// A supplied matrix with its defaulted leading dimension: size checks at
// p, the leading dimension at pld (default: cols), then the shape against
// rows (reports p_rows and p_ld).
bool kla_supplied(int32_t n, int p, int pld, int16_t t, int64_t rows, int32_t *ld, int p_rows, int p_ld)
{
    if (!kla_sized(n, p, t) || !kla_defint(n, pld, ld)) return false;
    kla_default(ld, kv_arg(n, p)->cols);
    return kla_shape(n, p, rows, *ld, p_rows, p_ld);
}

// xGGBAL: JOB, N, A, LDA, B, LDB, ILO, IHI, LSCALE, RSCALE, WORK, INFO.
void kla_ggbal(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZGGBAL()" : "LA_DGGBAL()";
    const int16_t t = kla_type(cx);
    if (!kla_distinct(n, {3, 5, 7, 8, 9, 10, 11, 12})) return;
    char job[2] = {0, 0};
    int32_t nn = 0, lda = 0, ldb = 0;
    if (!kla_letter(n, 1, "NPSB", job) || !kla_defint(n, 2, &nn) || !kla_sized(n, 3, t)) return;
    kla_default(&nn, kv_arg(n, 3)->rows);
    if (!kla_defint(n, 4, &lda)) return;
    kla_default(&lda, kv_arg(n, 3)->cols);
    if (!kla_shape(n, 3, nn, lda, 2, 4) || !kla_supplied(n, 5, 6, t, nn, &ldb, 5, 6)) return;
    if (!kla_make(n, 7, KV_REAL, 1, 1) || !kla_make(n, 8, KV_REAL, 1, 1) || !kla_make(n, 9, KV_REAL, 1, nn)) return;
    if (!kla_make(n, 10, KV_REAL, 1, nn) || !kla_make(n, 11, KV_REAL, 1, 6 * static_cast<int64_t>(nn))) return;
    if (!kla_make(n, 12, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<ggbal_fn>(cx ? "zggbal_" : "dggbal_");
    if (!f) return;
    int32_t ilo = 0, ihi = 0, info = 0;
    {
        const kla_call call;
        if (call.go())
            f(job, &nn, kla_data(n, 3), &lda, kla_data(n, 5), &ldb, &ilo, &ihi, kla_data(n, 9), kla_data(n, 10),
              kla_data(n, 11), &info, 1);
    }
    kla_store(n, 7, ilo);
    kla_store(n, 8, ihi);
    kla_store(n, 12, info);
    kla_finish(n, info);
}

void kla_dggbal(int32_t n, int32_t) { kla_ggbal(n, false); }
void kla_zggbal(int32_t n, int32_t) { kla_ggbal(n, true); }

// xGGHRD: COMPQ, COMPZ, N, ILO, IHI, A, LDA, B, LDB, Q, LDQ, Z, LDZ, INFO.
// Q and Z must exist in full whatever COMPQ and COMPZ say.
void kla_gghrd(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZGGHRD()" : "LA_DGGHRD()";
    const int16_t t = kla_type(cx);
    if (!kla_distinct(n, {6, 8, 10, 12, 14})) return;
    char compq[2] = {0, 0}, compz[2] = {0, 0};
    int32_t nn = 0, ilo = 0, ihi = 0, lda = 0, ldb = 0, ldq = 0, ldz = 0;
    if (!kla_letter(n, 1, "NIV", compq) || !kla_letter(n, 2, "NIV", compz) || !kla_defint(n, 3, &nn)) return;
    if (!kla_int(n, 4, &ilo) || !kla_int(n, 5, &ihi) || !kla_sized(n, 6, t)) return;
    kla_default(&nn, kv_arg(n, 6)->rows);
    if (!kla_defint(n, 7, &lda)) return;
    kla_default(&lda, kv_arg(n, 6)->cols);
    if (!kla_shape(n, 6, nn, lda, 3, 7) || !kla_supplied(n, 8, 9, t, nn, &ldb, 8, 9)) return;
    if (!kla_supplied(n, 10, 11, t, nn, &ldq, 10, 10) || !kla_supplied(n, 12, 13, t, nn, &ldz, 12, 12)) return;
    if (!kla_make(n, 14, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<gghrd_fn>(cx ? "zgghrd_" : "dgghrd_");
    if (!f) return;
    int32_t info = 0;
    {
        const kla_call call;
        if (call.go())
            f(compq, compz, &nn, &ilo, &ihi, kla_data(n, 6), &lda, kla_data(n, 8), &ldb, kla_data(n, 10), &ldq,
              kla_data(n, 12), &ldz, &info, 1, 1);
    }
    kla_store(n, 14, info);
    kla_finish(n, info);
}

void kla_dgghrd(int32_t n, int32_t) { kla_gghrd(n, false); }
void kla_zgghrd(int32_t n, int32_t) { kla_gghrd(n, true); }

// xGGBAK: JOB, SIDE, N, ILO, IHI, LSCALE, RSCALE, M, V, LDV, INFO. V (one
// Kavu row per eigenvector) gives the defaults: N its cols, M its rows.
void kla_ggbak(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZGGBAK()" : "LA_DGGBAK()";
    if (!kla_distinct(n, {6, 7, 9, 11})) return;
    char job[2] = {0, 0}, side[2] = {0, 0};
    int32_t nn = 0, ilo = 0, ihi = 0, m = 0, ldv = 0;
    if (!kla_letter(n, 1, "NPSB", job) || !kla_letter(n, 2, "LR", side) || !kla_defint(n, 3, &nn)) return;
    if (!kla_int(n, 4, &ilo) || !kla_int(n, 5, &ihi) || !kla_sized(n, 6, KV_REAL) || !kla_sized(n, 7, KV_REAL))
        return;
    if (!kla_defint(n, 8, &m) || !kla_sized(n, 9, kla_type(cx)) || !kla_defint(n, 10, &ldv)) return;
    const KavuValue *V = kv_arg(n, 9);
    kla_default(&nn, V->cols);
    kla_default(&m, V->rows);
    kla_default(&ldv, V->cols);
    if (!kla_shape(n, 9, m, ldv, 9, 9) || !kla_vector(n, 6, KV_REAL, nn) || !kla_vector(n, 7, KV_REAL, nn)) return;
    if (!kla_make(n, 11, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<ggbak_fn>(cx ? "zggbak_" : "dggbak_");
    if (!f) return;
    int32_t info = 0;
    {
        const kla_call call;
        if (call.go())
            f(job, side, &nn, &ilo, &ihi, kla_data(n, 6), kla_data(n, 7), &m, kla_data(n, 9), &ldv, &info, 1, 1);
    }
    kla_store(n, 11, info);
    kla_finish(n, info);
}

void kla_dggbak(int32_t n, int32_t) { kla_ggbak(n, false); }
void kla_zggbak(int32_t n, int32_t) { kla_ggbak(n, true); }

// xHGEQZ: JOB, COMPQ, COMPZ, N, ILO, IHI, H, LDH, T, LDT, ALPHAR, ALPHAI
// (real) or ALPHA (complex), BETA, Q, LDQ, Z, LDZ, WORK, LWORK, RWORK
// (complex only), INFO.
void kla_hgeqz(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZHGEQZ()" : "LA_DHGEQZ()";
    const int16_t t = kla_type(cx);
    const int pbeta = cx ? 12 : 13, pq = pbeta + 1, pz = pbeta + 3, pwork = pbeta + 5, plwork = pbeta + 6,
              prwork = 19, pinfo = 20;
    if (!(cx ? kla_distinct(n, {7, 9, 11, pbeta, pq, pz, pwork, prwork, pinfo})
             : kla_distinct(n, {7, 9, 11, 12, pbeta, pq, pz, pwork, pinfo})))
        return;
    char job[2] = {0, 0}, compq[2] = {0, 0}, compz[2] = {0, 0};
    int32_t nn = 0, ilo = 0, ihi = 0, ldh = 0, ldt = 0, ldq = 0, ldz = 0, lwork = 0;
    if (!kla_letter(n, 1, "ES", job) || !kla_letter(n, 2, "INV", compq) || !kla_letter(n, 3, "INV", compz)) return;
    if (!kla_defint(n, 4, &nn) || !kla_int(n, 5, &ilo) || !kla_int(n, 6, &ihi) || !kla_sized(n, 7, t)) return;
    kla_default(&nn, kv_arg(n, 7)->rows);
    if (!kla_defint(n, 8, &ldh)) return;
    kla_default(&ldh, kv_arg(n, 7)->cols);
    if (!kla_shape(n, 7, nn, ldh, 4, 8) || !kla_supplied(n, 9, 10, t, nn, &ldt, 9, 10)) return;
    if (!kla_make(n, 11, t, 1, nn) || !kla_make(n, 12, t, 1, nn) || (!cx && !kla_make(n, 13, KV_REAL, 1, nn)))
        return;
    if (!kla_supplied(n, pq, pq + 1, t, nn, &ldq, pq, pq) || !kla_supplied(n, pz, pz + 1, t, nn, &ldz, pz, pz)) return;
    if (!kla_work(n, pwork, plwork, t, &lwork)) return;
    if (cx && !kla_make(n, prwork, KV_REAL, 1, nn)) return;
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    int32_t info = 0;
    if (cx) {
        auto f = kvl_fn<zhgeqz_fn>("zhgeqz_");
        if (!f) return;
        const kla_call call;
        if (call.go())
            f(job, compq, compz, &nn, &ilo, &ihi, kla_data(n, 7), &ldh, kla_data(n, 9), &ldt, kla_data(n, 11),
              kla_data(n, 12), kla_data(n, pq), &ldq, kla_data(n, pz), &ldz, kla_data(n, pwork), &lwork,
              kla_data(n, prwork), &info, 1, 1, 1);
    } else {
        auto f = kvl_fn<dhgeqz_fn>("dhgeqz_");
        if (!f) return;
        const kla_call call;
        if (call.go())
            f(job, compq, compz, &nn, &ilo, &ihi, kla_data(n, 7), &ldh, kla_data(n, 9), &ldt, kla_data(n, 11),
              kla_data(n, 12), kla_data(n, 13), kla_data(n, pq), &ldq, kla_data(n, pz), &ldz, kla_data(n, pwork),
              &lwork, &info, 1, 1, 1);
    }
    kla_store(n, pinfo, info);
    kla_finish(n, info);
}

void kla_dhgeqz(int32_t n, int32_t) { kla_hgeqz(n, false); }
void kla_zhgeqz(int32_t n, int32_t) { kla_hgeqz(n, true); }

// xTGEVC: SIDE, HOWMNY, SELECT, N, S, LDS, P, LDP, VL, LDVL, VR, LDVR, MM,
// M, WORK, RWORK (complex only), INFO.
void kla_tgevc(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZTGEVC()" : "LA_DTGEVC()";
    const int16_t t = kla_type(cx);
    const int pinfo = cx ? 17 : 16;
    if (!(cx ? kla_distinct(n, {3, 5, 7, 9, 11, 14, 15, 16, pinfo}) : kla_distinct(n, {3, 5, 7, 9, 11, 14, 15, pinfo})))
        return;
    char side[2] = {0, 0}, howmny[2] = {0, 0};
    int32_t nn = 0, lds = 0, ldp = 0, ldvl = 0, ldvr = 0, mm = 0;
    if (!kla_letter(n, 1, "BLR", side) || !kla_letter(n, 2, "ABS", howmny)) return;
    if (!kla_sized(n, 3, KV_REAL) || !kla_defint(n, 4, &nn) || !kla_sized(n, 5, t)) return;
    kla_default(&nn, kv_arg(n, 5)->rows);
    if (!kla_defint(n, 6, &lds)) return;
    kla_default(&lds, kv_arg(n, 5)->cols);
    if (!kla_shape(n, 5, nn, lds, 4, 6) || !kla_vector(n, 3, KV_REAL, nn)) return;
    if (!kla_supplied(n, 7, 8, t, nn, &ldp, 7, 8)) return;
    if (!kla_sized(n, 9, t) || !kla_int(n, 10, &ldvl) || !kla_sized(n, 11, t) || !kla_int(n, 12, &ldvr)) return;
    if (!kla_int(n, 13, &mm)) return;
    if (side[0] != 'R' && !kla_shape(n, 9, mm, ldvl, 9, 9)) return;
    if (side[0] != 'L' && !kla_shape(n, 11, mm, ldvr, 11, 11)) return;
    const int64_t n64 = nn;
    if (!kla_make(n, 14, KV_REAL, 1, 1) || !kla_make(n, 15, t, 1, (cx ? 2 : 6) * n64)) return;
    // The complex routine's real workspace of 2N doubles is held as N
    // complex elements' worth of block: 1 x 2N complex covers it.
    if (cx && !kla_make(n, 16, KV_COMPLEX, 1, 2 * n64)) return;
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    std::vector<int32_t> select;
    if (!kla_select_take(n, 3, n64, &select)) return;
    int32_t m = 0, info = 0;
    bool called = false;
    if (cx) {
        auto f = kvl_fn<ztgevc_fn>("ztgevc_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(side, howmny, select.data(), &nn, kla_data(n, 5), &lds, kla_data(n, 7), &ldp, kla_data(n, 9), &ldvl,
              kla_data(n, 11), &ldvr, &mm, &m, kla_data(n, 15), kla_data(n, 16), &info, 1, 1);
    } else {
        auto f = kvl_fn<dtgevc_fn>("dtgevc_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(side, howmny, select.data(), &nn, kla_data(n, 5), &lds, kla_data(n, 7), &ldp, kla_data(n, 9), &ldvl,
              kla_data(n, 11), &ldvr, &mm, &m, kla_data(n, 15), &info, 1, 1);
    }
    if (called) kla_select_back(n, 3, n64, select);
    kla_store(n, 14, m);
    kla_store(n, pinfo, info);
    kla_finish(n, info);
}

void kla_dtgevc(int32_t n, int32_t) { kla_tgevc(n, false); }
void kla_ztgevc(int32_t n, int32_t) { kla_tgevc(n, true); }

// A logical input: true when its value truncated toward zero is not 0; a
// missing value is false.
bool kla_logical(int32_t n, int p, int32_t *out)
{
    if (!kla_int(n, p, out)) return false;
    const double x = kla_data(n, p)[0];
    *out = !kbi_missing(x) && *out != 0 ? 1 : 0;
    return true;
}

// The leading dimension of Q or Z of the reordering: 1 for the call when
// the matrix is not wanted (its shape then unchecked); else missing or
// negative takes its cols, below N is refused, and the shape is checked.
bool kla_tgsen_ld(int32_t n, int p, int pld, int32_t want, int64_t rows, int32_t *ld)
{
    if (!kla_int(n, pld, ld)) return false;
    if (kbi_missing(kla_data(n, pld)[0])) *ld = -1;
    if (!want) {
        *ld = 1;
        return true;
    }
    kla_default(ld, kv_arg(n, p)->cols);
    if (*ld < rows) return kla_param(pld);
    return kla_shape(n, p, rows, *ld, p, pld);
}

// xTGSEN: IJOB, WANTQ, WANTZ, SELECT, N, A, LDA, B, LDB, ALPHAR, ALPHAI
// (real) or ALPHA (complex), BETA, Q, LDQ, Z, LDZ, M, PL, PR, DIF, WORK,
// LWORK, IWORK, LIWORK, INFO.
void kla_tgsen(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZTGSEN()" : "LA_DTGSEN()";
    const int16_t t = kla_type(cx);
    const int o = cx ? -1 : 0;  // the complex twin's later positions are one lower
    const int pbeta = 12 + o, pq = 13 + o, pz = 15 + o, pm = 17 + o, ppl = 18 + o, ppr = 19 + o, pdif = 20 + o,
              pwork = 21 + o, plwork = 22 + o, piwork = 23 + o, pliwork = 24 + o, pinfo = 25 + o;
    if (!kla_distinct(n, {4, 6, 8, 10, cx ? 0 : 11, pbeta, pq, pz, pm, ppl, ppr, pdif, pwork, piwork, pinfo})) return;
    int32_t ijob = 0, wantq = 0, wantz = 0, nn = 0, lda = 0, ldb = 0, ldq = 0, ldz = 0, lwork = 0, liwork = 0;
    if (!kla_int(n, 1, &ijob)) return;
    if (kbi_missing(kla_data(n, 1)[0])) ijob = -1;
    if (ijob < 0 || ijob > 5) return static_cast<void>(kla_param(1));
    if (!kla_logical(n, 2, &wantq) || !kla_logical(n, 3, &wantz) || !kla_sized(n, 4, KV_REAL)) return;
    if (!kla_defint(n, 5, &nn) || !kla_sized(n, 6, t)) return;
    kla_default(&nn, kv_arg(n, 6)->rows);
    if (!kla_defint(n, 7, &lda)) return;
    kla_default(&lda, kv_arg(n, 6)->cols);
    if (!kla_shape(n, 6, nn, lda, 5, 7) || !kla_supplied(n, 8, 9, t, nn, &ldb, 5, 9)) return;
    if (!kla_vector(n, 4, KV_REAL, nn) || !kla_make(n, 10, t, 1, nn) || !kla_make(n, pbeta, t, 1, nn)) return;
    if (!cx && !kla_make(n, 11, KV_REAL, 1, nn)) return;
    if (!kla_sized(n, pq, t) || !kla_tgsen_ld(n, pq, pq + 1, wantq, nn, &ldq)) return;
    if (!kla_sized(n, pz, t) || !kla_tgsen_ld(n, pz, pz + 1, wantz, nn, &ldz)) return;
    if (!kla_make(n, pm, KV_REAL, 1, 1) || !kla_make(n, ppl, KV_REAL, 1, 1) || !kla_make(n, ppr, KV_REAL, 1, 1)) return;
    if (!kla_make(n, pdif, KV_REAL, 1, 2) || !kla_work(n, pwork, plwork, t, &lwork)) return;
    if (!kla_int(n, pliwork, &liwork)) return;
    if (liwork <= 0) liwork = -1;
    if (liwork == -1) {
        if (!kla_make(n, piwork, KV_REAL, 1, 1)) return;
    } else {
        // The routine's first workspace entry is stored back into IWORK,
        // which must be a real array able to take it.
        const KavuValue *iw = kv_arg(n, piwork);
        if (kbi_need_value(iw) || iw->view || iw->eltype != KV_REAL || iw->rows * iw->cols == 0)
            return static_cast<void>(kla_param(piwork));
    }
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    std::vector<int32_t> select, iwork;
    if (!kla_select_take(n, 4, nn, &select) || !kla_ints(&iwork, liwork)) return;
    int32_t m = 0, info = 0;
    bool called = false;
    if (cx) {
        auto f = kvl_fn<ztgsen_fn>("ztgsen_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(&ijob, &wantq, &wantz, select.data(), &nn, kla_data(n, 6), &lda, kla_data(n, 8), &ldb, kla_data(n, 10),
              kla_data(n, pbeta), kla_data(n, pq), &ldq, kla_data(n, pz), &ldz, &m, kla_data(n, ppl),
              kla_data(n, ppr), kla_data(n, pdif), kla_data(n, pwork), &lwork, iwork.data(), &liwork, &info);
    } else {
        auto f = kvl_fn<dtgsen_fn>("dtgsen_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(&ijob, &wantq, &wantz, select.data(), &nn, kla_data(n, 6), &lda, kla_data(n, 8), &ldb, kla_data(n, 10),
              kla_data(n, 11), kla_data(n, pbeta), kla_data(n, pq), &ldq, kla_data(n, pz), &ldz, &m,
              kla_data(n, ppl), kla_data(n, ppr), kla_data(n, pdif), kla_data(n, pwork), &lwork, iwork.data(),
              &liwork, &info);
    }
    if (called) {
        kla_select_back(n, 4, nn, select);
        kla_data(n, piwork)[0] = static_cast<double>(iwork[0]);
    }
    kla_store(n, pinfo, info);
    if (info >= 0) kla_store(n, pm, m);
    kla_finish(n, info);
}

void kla_dtgsen(int32_t n, int32_t) { kla_tgsen(n, false); }
void kla_ztgsen(int32_t n, int32_t) { kla_tgsen(n, true); }

}  // namespace

const KavuBuiltinImpl kbi_family_lapack_general[] = {
    {"LA_DGGBAL", kla_dggbal, 12, 12}, {"LA_ZGGBAL", kla_zggbal, 12, 12}, {"LA_DGGHRD", kla_dgghrd, 14, 14},
    {"LA_ZGGHRD", kla_zgghrd, 14, 14}, {"LA_DGGBAK", kla_dggbak, 11, 11}, {"LA_ZGGBAK", kla_zggbak, 11, 11},
    {"LA_DHGEQZ", kla_dhgeqz, 20, 20}, {"LA_ZHGEQZ", kla_zhgeqz, 20, 20}, {"LA_DTGEVC", kla_dtgevc, 16, 16},
    {"LA_ZTGEVC", kla_ztgevc, 17, 17}, {"LA_DTGSEN", kla_dtgsen, 25, 25}, {"LA_ZTGSEN", kla_ztgsen, 24, 24},
    {nullptr, nullptr},
};
