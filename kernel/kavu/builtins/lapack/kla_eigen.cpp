// LA_* built-ins of the standard eigenvalue problem, each a real (D) and a
// complex (Z) twin: balancing (xGEBAL) and its back-transformation
// (xGEBAK), reduction to Hessenberg form (xGEHRD) and its orthogonal or
// unitary factor (DORGHR, ZUNGHR), the Hessenberg QR algorithm (xHSEQR),
// inverse iteration for selected eigenvectors (xHSEIN) and the complete
// driver (xGEEV). Arguments and their treatment follow kla_frame.h; each
// handler treats its arguments in a fixed order and stops at the first
// failure.
#include <cstdint>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/lapack/kla_frame.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

using P = void *;
using L = size_t;
using geev_d = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using geev_z = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using gebal_fn = void (*)(P, P, P, P, P, P, P, P, L);
using gehrd_fn = void (*)(P, P, P, P, P, P, P, P, P);
using hseqr_d = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using hseqr_z = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, L, L);
using hsein_d = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L, L);
using hsein_z = void (*)(P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, L, L, L);
using gebak_fn = void (*)(P, P, P, P, P, P, P, P, P, P, L, L);

// Gives the element type of the matrices, TAU and WORK, which follow the twin. SCALE, RWORK and
// INFO are real in both twins and are requested as KV_REAL directly.
inline int16_t kla_type(bool complex) { return complex ? KV_COMPLEX : KV_REAL; }

// xGEEV: JOBVL, JOBVR, N, A, LDA, then WR, WI (real) or W (complex), VL,
// LDVL, VR, LDVR, WORK, LWORK, RWORK (complex only) and INFO.
void kla_geev(int32_t n, bool cx)
{
    // The handlers in this family share this course: check that the arguments are distinct, read
    // letters and dimensions, check inputs, make outputs and work space, look up the routine, call
    // it, then store INFO and finish. Dimensions must be final before an output is made from them,
    // and kla_data is asked for addresses only once everything has its shape.
    kv_vm.running_builtin = cx ? "LA_ZGEEV()" : "LA_DGEEV()";
    const int16_t t = kla_type(cx);
    // Positions after A's: the complex twin has one eigenvalue vector.
    const int pw = 6, pvl = cx ? 7 : 8, pldvl = pvl + 1, pvr = pvl + 2, pldvr = pvl + 3, pwork = pvl + 4,
              plwork = pvl + 5, prwork = 13, pinfo = 14;
    // Both twins take 14 arguments, but WI pushes the real twin's later positions up by one. The
    // complex order is W 6, VL 7, VR 9, WORK 11, LWORK 12, RWORK 13; the real one is WR 6, WI 7,
    // VL 8, VR 10, WORK 12, LWORK 13. Position 13 is thus RWORK only when cx is set, and prwork
    // must not be used otherwise.
    if (!(cx ? kla_distinct(n, {4, pw, pvl, pvr, pwork, prwork, pinfo})
             : kla_distinct(n, {4, pw, 7, pvl, pvr, pwork, pinfo})))
        return;
    char jobvl[2] = {0, 0}, jobvr[2] = {0, 0};
    int32_t nn = 0, lda = 0, ldvl = 0, ldvr = 0, lwork = 0;
    if (!kla_letter(n, 1, "NV", jobvl) || !kla_letter(n, 2, "NV", jobvr)) return;
    if (!kla_defint(n, 3, &nn, cx ? KLA_PLAIN : KLA_PARAM)) return;
    if (!kla_sized(n, 4, t)) return;
    const KavuValue *A = kv_arg(n, 4);
    // The default for N comes from the rows of A and that for LDA from its columns, so A has to
    // pass kla_sized before either can be filled in. A 4 x 6 matrix gives N = 4 and LDA = 6.
    kla_default(&nn, A->rows);
    if (!kla_defint(n, 5, &lda)) return;
    kla_default(&lda, A->cols);
    if (!kla_shape(n, 4, nn, lda, 3, 5)) return;
    if (!kla_make(n, pw, t, 1, nn)) return;
    if (!cx && !kla_make(n, 7, KV_REAL, 1, nn)) return;
    // LDVL and LDVR are read without a default, because VL and VR are made here and have no
    // earlier shape to take one from. Both are made N x LD, one eigenvector a row, even when the
    // job letter is N.
    if (!kla_int(n, pldvl, &ldvl) || !kla_make(n, pvl, t, nn, ldvl)) return;
    if (!kla_int(n, pldvr, &ldvr) || !kla_make(n, pvr, t, nn, ldvr)) return;
    if (!kla_work(n, pwork, plwork, t, &lwork)) return;
    // ZGEEV needs 2N reals here. The product is formed in 64 bits because doubling a large 32-bit
    // N would overflow.
    if (cx && !kla_make(n, prwork, KV_REAL, 1, 2 * static_cast<int64_t>(nn))) return;
    if (!kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    int32_t info = 0;
    if (cx) {
        // The two twins differ in their argument lists, so each needs its own function type. The
        // trailing 1, 1 in the call are the hidden lengths Fortran passes for the two letter
        // arguments.
        auto f = kvl_fn<geev_z>("zgeev_");
        if (!f) return;
        // The call object lives to the end of this branch, so it is gone before INFO is stored. If
        // go() is false the routine is not run and info stays 0.
        const kla_call call;
        if (call.go())
            f(jobvl, jobvr, &nn, kla_data(n, 4), &lda, kla_data(n, pw), kla_data(n, pvl), &ldvl, kla_data(n, pvr),
              &ldvr, kla_data(n, pwork), &lwork, kla_data(n, prwork), &info, 1, 1);
    } else {
        auto f = kvl_fn<geev_d>("dgeev_");
        if (!f) return;
        const kla_call call;
        if (call.go())
            f(jobvl, jobvr, &nn, kla_data(n, 4), &lda, kla_data(n, pw), kla_data(n, 7), kla_data(n, pvl), &ldvl,
              kla_data(n, pvr), &ldvr, kla_data(n, pwork), &lwork, &info, 1, 1);
    }
    kla_store(n, pinfo, info);
    kla_finish(n, info);
}

void kla_dgeev(int32_t n, int32_t) { kla_geev(n, false); }
void kla_zgeev(int32_t n, int32_t) { kla_geev(n, true); }

// xGEBAL: JOB, N, A, LDA, ILO, IHI, SCALE, INFO.
void kla_gebal(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZGEBAL()" : "LA_DGEBAL()";
    if (!kla_distinct(n, {3, 7, 8})) return;
    char job[2] = {0, 0};
    int32_t nn = 0, lda = 0;
    if (!kla_letter(n, 1, "NPSB", job) || !kla_defint(n, 2, &nn) || !kla_sized(n, 3, kla_type(cx))) return;
    const KavuValue *A = kv_arg(n, 3);
    kla_default(&nn, A->rows);
    if (!kla_defint(n, 4, &lda)) return;
    kla_default(&lda, A->cols);
    // ILO and IHI are results here, checked as places to store into before the routine runs, so
    // that a refusal comes before A is balanced.
    if (!kla_shape(n, 3, nn, lda, 2, 4) || !kla_in_place(n, 5) || !kla_in_place(n, 6)) return;
    if (!kla_make(n, 7, KV_REAL, 1, nn) || !kla_make(n, 8, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<gebal_fn>(cx ? "zgebal_" : "dgebal_");
    if (!f) return;
    int32_t ilo = 0, ihi = 0, info = 0;
    {
        // The block ends the life of the call object before any result is stored.
        const kla_call call;
        if (call.go()) f(job, &nn, kla_data(n, 3), &lda, &ilo, &ihi, kla_data(n, 7), &info, 1);
    }
    kla_store(n, 8, info);
    // A negative INFO means LAPACK refused an argument and computed no ILO or IHI, so the caller's
    // two values are left as they were.
    if (info >= 0) {
        kla_store(n, 5, ilo);
        kla_store(n, 6, ihi);
    }
    kla_finish(n, info);
}

void kla_dgebal(int32_t n, int32_t) { kla_gebal(n, false); }
void kla_zgebal(int32_t n, int32_t) { kla_gebal(n, true); }

// xGEHRD and DORGHR / ZUNGHR: N, ILO, IHI, A, LDA, TAU, WORK, LWORK, INFO.
// The reduction makes TAU (1 x N-1); forming Q reads it.
void kla_gehrd(int32_t n, bool cx, bool form_q)
{
    // One body serves reduction and forming Q because the LAPACK routines take the same nine
    // arguments. Forming Q expects A and TAU as the reduction left them, since the reflectors are
    // kept in both, and it overwrites A; a caller who wants the Hessenberg matrix must copy it in
    // between.
    kv_vm.running_builtin = form_q ? (cx ? "LA_ZUNGHR()" : "LA_DORGHR()") : (cx ? "LA_ZGEHRD()" : "LA_DGEHRD()");
    const int16_t t = kla_type(cx);
    if (!kla_distinct(n, {4, 6, 7, 9})) return;
    int32_t nn = 0, ilo = 0, ihi = 0, lda = 0, lwork = 0;
    // ILO and IHI have no default. They are the values from balancing, or 1 and N for a matrix
    // that was not balanced.
    if (!kla_defint(n, 1, &nn) || !kla_int(n, 2, &ilo) || !kla_int(n, 3, &ihi) || !kla_sized(n, 4, t)) return;
    const KavuValue *A = kv_arg(n, 4);
    kla_default(&nn, A->rows);
    if (!kla_defint(n, 5, &lda)) return;
    kla_default(&lda, A->cols);
    if (!kla_shape(n, 4, nn, lda, 1, 5)) return;
    // There are N - 1 reflectors: N = 5 makes a TAU of 1 x 4. For N = 0 the count would be -1, so
    // the reduction makes it 1 x 0.
    const int64_t ntau = static_cast<int64_t>(nn) - 1;
    if (form_q ? !kla_vector(n, 6, t, ntau) : !kla_make(n, 6, t, 1, ntau < 0 ? 0 : ntau)) return;
    if (!kla_work(n, 7, 8, t, &lwork) || !kla_make(n, 9, KV_REAL, 1, 1)) return;
    const char *name = form_q ? (cx ? "zunghr_" : "dorghr_") : (cx ? "zgehrd_" : "dgehrd_");
    auto f = kvl_fn<gehrd_fn>(name);
    if (!f) return;
    int32_t info = 0;
    {
        const kla_call call;
        if (call.go()) f(&nn, &ilo, &ihi, kla_data(n, 4), &lda, kla_data(n, 6), kla_data(n, 7), &lwork, &info);
    }
    kla_store(n, 9, info);
    kla_finish(n, info);
}

void kla_dgehrd(int32_t n, int32_t) { kla_gehrd(n, false, false); }
void kla_zgehrd(int32_t n, int32_t) { kla_gehrd(n, true, false); }
void kla_dorghr(int32_t n, int32_t) { kla_gehrd(n, false, true); }
void kla_zunghr(int32_t n, int32_t) { kla_gehrd(n, true, true); }

// xHSEQR: JOB, COMPZ, N, ILO, IHI, H, LDH, WR, WI (real) or W (complex),
// Z, LDZ, WORK, LWORK, INFO. Z must exist in its final shape whatever
// COMPZ says.
void kla_hseqr(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZHSEQR()" : "LA_DHSEQR()";
    const int16_t t = kla_type(cx);
    // The missing WI moves the complex positions down by one: Z is at 9 and INFO at 13, against 10
    // and 14 in the real twin.
    const int pz = cx ? 9 : 10, pldz = pz + 1, pwork = pz + 2, plwork = pz + 3, pinfo = pz + 4;
    if (!(cx ? kla_distinct(n, {6, 8, pz, pwork, pinfo}) : kla_distinct(n, {6, 8, 9, pz, pwork, pinfo}))) return;
    char job[2] = {0, 0}, compz[2] = {0, 0};
    int32_t nn = 0, ilo = 0, ihi = 0, ldh = 0, ldz = 0, lwork = 0;
    if (!kla_letter(n, 1, "ES", job) || !kla_letter(n, 2, "INV", compz) || !kla_defint(n, 3, &nn)) return;
    if (!kla_int(n, 4, &ilo) || !kla_int(n, 5, &ihi) || !kla_sized(n, 6, t)) return;
    // N and LDH come from H if not given, and the eigenvalue vectors are then made 1 x N. H is
    // passed as it is and overwritten by the routine.
    kla_default(&nn, kv_arg(n, 6)->rows);
    if (!kla_defint(n, 7, &ldh)) return;
    kla_default(&ldh, kv_arg(n, 6)->cols);
    if (!kla_shape(n, 6, nn, ldh, 3, 7) || !kla_make(n, 8, t, 1, nn)) return;
    if (!cx && !kla_make(n, 9, KV_REAL, 1, nn)) return;
    // Z is checked, not made, because with COMPZ = V the routine reads the matrix already in it,
    // usually Q from LA_DORGHR() or LA_ZUNGHR(), and multiplies it. Making it new would lose that
    // input.
    if (!kla_sized(n, pz, t) || !kla_defint(n, pldz, &ldz)) return;
    kla_default(&ldz, kv_arg(n, pz)->cols);
    if (!kla_shape(n, pz, nn, ldz, pz, pldz)) return;
    if (!kla_work(n, pwork, plwork, t, &lwork) || !kla_make(n, pinfo, KV_REAL, 1, 1)) return;
    int32_t info = 0;
    if (cx) {
        auto f = kvl_fn<hseqr_z>("zhseqr_");
        if (!f) return;
        // As in kla_geev, the call object ends with the branch, ahead of the store of INFO.
        const kla_call call;
        if (call.go())
            f(job, compz, &nn, &ilo, &ihi, kla_data(n, 6), &ldh, kla_data(n, 8), kla_data(n, pz), &ldz,
              kla_data(n, pwork), &lwork, &info, 1, 1);
    } else {
        auto f = kvl_fn<hseqr_d>("dhseqr_");
        if (!f) return;
        const kla_call call;
        if (call.go())
            f(job, compz, &nn, &ilo, &ihi, kla_data(n, 6), &ldh, kla_data(n, 8), kla_data(n, 9), kla_data(n, pz),
              &ldz, kla_data(n, pwork), &lwork, &info, 1, 1);
    }
    kla_store(n, pinfo, info);
    kla_finish(n, info);
}

void kla_dhseqr(int32_t n, int32_t) { kla_hseqr(n, false); }
void kla_zhseqr(int32_t n, int32_t) { kla_hseqr(n, true); }

// xGEBAK: JOB, SIDE, N, ILO, IHI, SCALE, M, V, LDV, INFO.
void kla_gebak(int32_t n, bool cx)
{
    kv_vm.running_builtin = cx ? "LA_ZGEBAK()" : "LA_DGEBAK()";
    if (!kla_distinct(n, {6, 8, 10})) return;
    char job[2] = {0, 0}, side[2] = {0, 0};
    int32_t nn = 0, ilo = 0, ihi = 0, m = 0, ldv = 0;
    if (!kla_letter(n, 1, "NPSB", job) || !kla_letter(n, 2, "LR", side) || !kla_defint(n, 3, &nn)) return;
    if (!kla_int(n, 4, &ilo) || !kla_int(n, 5, &ihi) || !kla_sized(n, 6, KV_REAL)) return;
    // SCALE is a row vector, so its columns give the default for N; only then can its length be
    // checked against N. JOB, ILO, IHI and SCALE must be those of the balancing call, or the wrong
    // transformation is undone.
    kla_default(&nn, kv_arg(n, 6)->cols);
    if (!kla_vector(n, 6, KV_REAL, nn) || !kla_defint(n, 7, &m) || !kla_sized(n, 8, kla_type(cx))) return;
    // M counts the eigenvectors and defaults to the rows of V, since each row holds one; LDV
    // defaults to the columns. Ten vectors of length 4 are a 10 x 4 matrix.
    kla_default(&m, kv_arg(n, 8)->rows);
    if (!kla_defint(n, 9, &ldv)) return;
    kla_default(&ldv, kv_arg(n, 8)->cols);
    if (!kla_shape(n, 8, m, ldv, 8, 8) || !kla_make(n, 10, KV_REAL, 1, 1)) return;
    auto f = kvl_fn<gebak_fn>(cx ? "zgebak_" : "dgebak_");
    if (!f) return;
    int32_t info = 0;
    {
        const kla_call call;
        if (call.go()) f(job, side, &nn, &ilo, &ihi, kla_data(n, 6), &m, kla_data(n, 8), &ldv, &info, 1, 1);
    }
    kla_store(n, 10, info);
    kla_finish(n, info);
}

void kla_dgebak(int32_t n, int32_t) { kla_gebak(n, false); }
void kla_zgebak(int32_t n, int32_t) { kla_gebak(n, true); }

// xHSEIN: SIDE, EIGSRC, INITV, SELECT, N, H, LDH, WR, WI (real) or W
// (complex), VL, LDVL, VR, LDVR, MM, M, WORK, RWORK (complex only), IFAILL,
// IFAILR, INFO. SELECT, IFAILL and IFAILR cross as 32-bit integers.
void kla_hsein(int32_t n, bool cx)
{
    // Both twins take 19 arguments. The real one has WI at 9 and WORK at 16; the complex one has
    // VL at 9, WORK at 15 and RWORK at 16. From IFAILL at 17 on, the positions agree again, so
    // prwork is valid only when cx is set.
    kv_vm.running_builtin = cx ? "LA_ZHSEIN()" : "LA_DHSEIN()";
    const int16_t t = kla_type(cx);
    const int pvl = cx ? 9 : 10, pldvl = pvl + 1, pvr = pvl + 2, pldvr = pvl + 3, pmm = pvl + 4, pm = pvl + 5,
              pwork = pvl + 6, prwork = 16, pfl = 17, pfr = 18, pinfo = 19;
    if (!(cx ? kla_distinct(n, {4, 6, 8, pvl, pvr, pm, pwork, prwork, pfl, pfr, pinfo})
             : kla_distinct(n, {4, 6, 8, 9, pvl, pvr, pm, pwork, pfl, pfr, pinfo})))
        return;
    char side[2] = {0, 0}, eigsrc[2] = {0, 0}, initv[2] = {0, 0};
    int32_t nn = 0, ldh = 0, ldvl = 0, ldvr = 0, mm = 0;
    if (!kla_letter(n, 1, "RLB", side) || !kla_letter(n, 2, "QN", eigsrc) || !kla_letter(n, 3, "NU", initv)) return;
    if (!kla_sized(n, 4, KV_REAL) || !kla_defint(n, 5, &nn) || !kla_sized(n, 6, t)) return;
    kla_default(&nn, kv_arg(n, 6)->rows);
    // The length of SELECT is checked at a different point in each twin: before LDH is read in the
    // complex one, after the shape of H in the real one. When both arguments are wrong, this
    // decides which error is reported.
    auto select_shape = [&] { return kla_vector(n, 4, KV_REAL, nn); };
    if (cx && !select_shape()) return;
    if (!kla_defint(n, 7, &ldh)) return;
    kla_default(&ldh, kv_arg(n, 6)->cols);
    if (!kla_shape(n, 6, nn, ldh, 5, 7)) return;
    if (!cx && !select_shape()) return;
    if (!kla_vector(n, 8, t, nn) || (!cx && !kla_vector(n, 9, KV_REAL, nn))) return;
    if (!kla_sized(n, pvl, t) || !kla_int(n, pldvl, &ldvl) || !kla_sized(n, pvr, t) || !kla_int(n, pldvr, &ldvr))
        return;
    if (!kla_int(n, pmm, &mm)) return;
    // Both matrices must exist with the right element type, but a shape is required only of the
    // side asked for: R skips VL, L skips VR and B checks both. They hold MM rows and are not made
    // here, because INITV = U reads starting vectors from them.
    if (side[0] != 'R' && !kla_shape(n, pvl, mm, ldvl, pvl, pvl)) return;
    if (side[0] != 'L' && !kla_shape(n, pvr, mm, ldvr, pvr, pvr)) return;
    const int64_t n64 = nn;
    if (!kla_make(n, pm, KV_REAL, 1, 1)) return;
    // xHSEIN has no LWORK argument, so the size must be right here: for N = 10, 100 complex or 120
    // real elements. It is computed in 64 bits, since N = 50000 already gives 2.5 billion, beyond
    // 32 bits.
    if (!kla_make(n, pwork, t, 1, cx ? n64 * n64 : n64 * (n64 + 2))) return;
    if (cx && !kla_make(n, prwork, KV_REAL, 1, n64)) return;
    if (!kla_make(n, pfl, KV_REAL, 1, mm) || !kla_make(n, pfr, KV_REAL, 1, mm) || !kla_make(n, pinfo, KV_REAL, 1, 1))
        return;
    std::vector<int32_t> select, ifaill, ifailr;
    // LAPACK wants 32-bit integers and logicals where the arguments hold reals, so the call works
    // on these three vectors: N entries for SELECT, MM for each failure list.
    if (!kla_select_take(n, 4, n64, &select) || !kla_ints(&ifaill, mm) || !kla_ints(&ifailr, mm)) return;
    int32_t m = 0, info = 0;
    bool called = false;
    if (cx) {
        auto f = kvl_fn<hsein_z>("zhsein_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(side, eigsrc, initv, select.data(), &nn, kla_data(n, 6), &ldh, kla_data(n, 8), kla_data(n, pvl), &ldvl,
              kla_data(n, pvr), &ldvr, &mm, &m, kla_data(n, pwork), kla_data(n, prwork), ifaill.data(),
              ifailr.data(), &info, 1, 1, 1);
    } else {
        auto f = kvl_fn<hsein_d>("dhsein_");
        if (!f) return;
        const kla_call call;
        if ((called = call.go()))
            f(side, eigsrc, initv, select.data(), &nn, kla_data(n, 6), &ldh, kla_data(n, 8), kla_data(n, 9),
              kla_data(n, pvl), &ldvl, kla_data(n, pvr), &ldvr, &mm, &m, kla_data(n, pwork), ifaill.data(),
              ifailr.data(), &info, 1, 1, 1);
    }
    // The vectors are copied back only if the routine ran; otherwise SELECT keeps what the caller
    // passed. SELECT goes back too because DHSEIN may change it for complex conjugate pairs.
    if (called) {
        kla_select_back(n, 4, n64, select);
        kla_ints_back(n, pfl, mm, ifaill);
        kla_ints_back(n, pfr, mm, ifailr);
    }
    kla_store(n, pinfo, info);
    // M is the number of rows of VL or VR the routine used, which can be less than MM. It is 0 if
    // the call did not take place.
    kla_store(n, pm, m);
    kla_finish(n, info);
}

void kla_dhsein(int32_t n, int32_t) { kla_hsein(n, false); }
void kla_zhsein(int32_t n, int32_t) { kla_hsein(n, true); }

}  // namespace

// Both numbers of a row equal the position of the handler's last argument, INFO. The handlers read
// up to that position without testing n, so a change to an argument list has to be made here as
// well. The null row ends the table.
const KavuBuiltinImpl kbi_family_lapack_eigen[] = {
    {"LA_DGEEV", kla_dgeev, 14, 14},   {"LA_ZGEEV", kla_zgeev, 14, 14},   {"LA_DGEBAL", kla_dgebal, 8, 8},
    {"LA_ZGEBAL", kla_zgebal, 8, 8},   {"LA_DGEHRD", kla_dgehrd, 9, 9},   {"LA_ZGEHRD", kla_zgehrd, 9, 9},
    {"LA_DORGHR", kla_dorghr, 9, 9},   {"LA_ZUNGHR", kla_zunghr, 9, 9},   {"LA_DHSEQR", kla_dhseqr, 14, 14},
    {"LA_ZHSEQR", kla_zhseqr, 13, 13}, {"LA_DGEBAK", kla_dgebak, 10, 10}, {"LA_ZGEBAK", kla_zgebak, 10, 10},
    {"LA_DHSEIN", kla_dhsein, 19, 19}, {"LA_ZHSEIN", kla_zhsein, 19, 19},
    {nullptr, nullptr},
};
