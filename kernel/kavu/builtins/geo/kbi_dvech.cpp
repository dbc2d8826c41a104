// The in-place block built-ins of the diagonal-vech estimator: _dvech_d2p(),
// _dvech_ipsqf(), _dvech_ipadd3(), _dvech_vop(), _dvech_ipput(),
// _dvech_svop(), _dvech_iphp(), _dvech_iphpk(), _dvech_ipmult() and
// _dvech_ipkron(). Each writes into a real array its caller passes (indices
// 1-based, scalars truncated toward zero) and returns nothing. A failed
// check leaves every argument unchanged and on the stack.
#include <cmath>
#include <cstring>

#include "kernel/kavu/builtins/geo/dvech_args.h"
#include "kernel/kavu/builtins/geo/dvech_kernels.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_arith.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

// Exposes the in-place matrix kernels to Kavu code as built-ins that take their target as an
// argument. Each handler records its name for error reports, checks its arguments, turns 1-based
// indices into 0-based offsets and then calls a kernel or runs its own loop. Control reaches
// kbi_return_empty only after success; the failure paths return early, with the error word set by
// a check or a kernel. The table at the end ties the Kavu names to the handlers.
constexpr double M = MATH_MISSING;

int mat(const KavuValue *v) { return dvech_mat(v); }
int scal(const KavuValue *v) { return dvech_scal(v); }
bool checked(int32_t n, const char *kinds, const int *order, int) { return dvech_checked(n, kinds, order); }
bool checked_in_order(int32_t n, const char *kinds) { return dvech_checked(n, kinds); }
int64_t whole(int32_t n, int k) { return dvech_whole(n, k); }
double *arg_data(int32_t n, int k) { return kv_real(kv_arg(n, k)); }
bool inside(int64_t first, int64_t k, int64_t limit) { return dvech_inside(first, k, limit); }

void kbi_dvech_d2p(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_d2p()";
    KavuValue *L = kv_arg(n, 1);
    // The checks are written out here because the square test falls between the two arguments: a
    // non-square L reports 3205 before argument 2 is looked at.
    if (int rc = mat(L)) return kbi_fail(rc);
    if (L->rows != L->cols) return kbi_fail(3205);
    if (int rc = scal(kv_arg(n, 2))) return kbi_fail(rc);
    dvech_d2p(L, arg_data(n, 2));
    kbi_return_empty(n);
}

void kbi_dvech_ipsqf(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_ipsqf()";
    if (!checked_in_order(n, "mmss")) return;
    const int64_t i = whole(n, 3);
    // Truncation comes first, so 0.9 becomes 0 and is refused here; an index past the last row is
    // left to the kernel, which gives the same 3200.
    if (i < 1) return kbi_fail(3200);
    if (dvech_ipsqf(kv_arg(n, 1), kv_arg(n, 2), i - 1, arg_data(n, 4))) return;
    kbi_return_empty(n);
}

void kbi_dvech_ipadd3(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_ipadd3()";
    if (!checked_in_order(n, "mmmm")) return;
    if (dvech_ipadd3(kv_arg(n, 1), kv_arg(n, 2), kv_arg(n, 3), kv_arg(n, 4))) return;
    kbi_return_empty(n);
}

void kbi_dvech_vop(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_vop()";
    // Both matrices are checked before the row index, so a bad target is reported ahead of a bad
    // scalar. The kinds string is still indexed by argument number, not by position in this list.
    const int order[] = {1, 3, 2};
    if (!checked(n, "msm", order, 3)) return;
    // A row outside X is refused (3200) like every other shape fault.
    if (dvech_vop(kv_arg(n, 1), whole(n, 2) - 1, kv_arg(n, 3))) return;
    kbi_return_empty(n);
}

void kbi_dvech_ipput(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_ipput()";
    if (!checked_in_order(n, "ms")) return;
    // The fill value is read out and passed by copy before the first write.
    dvech_ipput(kv_arg(n, 1), arg_data(n, 2)[0]);
    kbi_return_empty(n);
}

void kbi_dvech_svop(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_svop()";
    if (!checked_in_order(n, "mssssmss")) return;
    const KavuValue *X = kv_arg(n, 1);
    KavuValue *D = kv_arg(n, 6);
    const int64_t i = whole(n, 2), c1 = whole(n, 3), c2 = whole(n, 4), k = whole(n, 5);
    const int64_t r0 = whole(n, 7), c0 = whole(n, 8);
    // Missing and huge scalars arrive here as 1e15 or -1e15, so these comparisons refuse them
    // before any pointer is formed.
    if (!(i >= 1 && i <= X->rows) || !inside(c1, k, X->cols) || !inside(c2, k, X->cols) || !inside(r0, k, D->rows) ||
        !inside(c0, k, D->cols))
        return kbi_fail(3301);
    // A k of zero can pass the range checks, since a block of no elements fits even just past the
    // end; the call then succeeds and D keeps its contents.
    if (k > 0) {
        const double *x = static_cast<const double *>(X->data) + (i - 1) * X->cols + (c1 - 1);
        const double *y = static_cast<const double *>(X->data) + (i - 1) * X->cols + (c2 - 1);
        double *d = kv_real(D);
        const int64_t s = D->cols;
        for (int64_t a = 0; a < k; ++a)
            for (int64_t b = 0; b <= a; ++b) {
                // The block is overwritten with x y' + y x', not added to. For x = (1, 2) and y =
                // (3, 4), a = 1, b = 0 stores 1 * 4 + 3 * 2 = 10 in both mirror positions, and a =
                // b = 1 stores (2 + 2) * 4 = 16.
                double *ab = &d[(r0 - 1 + a) * s + (c0 - 1 + b)], *ba = &d[(r0 - 1 + b) * s + (c0 - 1 + a)];
                if (a == b)
                    *ab = (x[a] + x[a]) * y[a];
                else
                    *ab = *ba = x[b] * y[a] + y[b] * x[a];
            }
    }
    kbi_return_empty(n);
}

void kbi_dvech_iphp(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_iphp()";
    // The three matrices come first, then the scalars from last to first; this fixes which error
    // is reported when several arguments are bad.
    const int order[] = {1, 6, 9, 11, 10, 8, 7, 5, 4, 3, 2};
    if (!checked(n, "mssssmssmss", order, 11)) return;
    // Ranges and shapes are left to the kernel, so a block outside its matrix gives 3200 here,
    // while _dvech_iphpk() gives 3301.
    if (dvech_iphp(kv_arg(n, 1), whole(n, 2) - 1, whole(n, 3) - 1, whole(n, 4) - 1, whole(n, 5) - 1, kv_arg(n, 6),
                   whole(n, 7) - 1, whole(n, 8) - 1, kv_arg(n, 9), whole(n, 10) - 1, whole(n, 11) - 1))
        return;
    kbi_return_empty(n);
}

void kbi_dvech_iphpk(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_iphpk()";
    if (!checked_in_order(n, "mssmsssmss")) return;
    const KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 4);
    KavuValue *C = kv_arg(n, 8);
    const int64_t ra = whole(n, 2), ca = whole(n, 3), rb = whole(n, 5), cb = whole(n, 6), k = whole(n, 7);
    const int64_t rc = whole(n, 9), cc = whole(n, 10);
    // The kernel works on raw pointers and tests nothing, so these six range checks are its only
    // bounds protection.
    if (!inside(ra, k, A->rows) || !inside(ca, k, A->cols) || !inside(rb, k, B->rows) || !inside(cb, k, B->cols) ||
        !inside(rc, k, C->rows) || !inside(cc, k, C->cols))
        return kbi_fail(3301);
    dvech_iphpk(static_cast<const double *>(A->data), ra - 1, ca - 1, static_cast<const double *>(B->data), rb - 1,
                cb - 1, k, kv_real(C), rc - 1, cc - 1, A->cols, B->cols, C->cols);
    kbi_return_empty(n);
}

void kbi_dvech_ipmult(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_ipmult()";
    if (!checked_in_order(n, "mmm")) return;
    const KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 2);
    KavuValue *C = kv_arg(n, 3);
    if (B->rows != A->cols || C->rows != A->rows || C->cols != B->cols) return kbi_fail(3200);
    // Writing straight into an input would change elements that later sums still need, so identity
    // of the value pointers selects the detour.
    if (C == A || C == B) {
        // C is one of the inputs: the product of the inputs as they were,
        // through a temporary.
        KavuValue *t = kv_new_matrix(KV_REAL, static_cast<uint64_t>(C->rows), static_cast<uint64_t>(C->cols));
        if (!t) return;
        kv_matmul_real(t, A, B);
        // The copy waits for a product without error, so a failure leaves the shared input as it
        // was; the temporary is freed either way.
        if (kv_vm.error_word == 0 && C->rows * C->cols > 0)
            std::memcpy(kv_real(C), kv_real(t), static_cast<size_t>(C->rows * C->cols) * sizeof(double));
        kv_free_value(t);
    } else {
        kv_matmul_real(C, A, B);
    }
    // kv_matmul_real reports through the error word, and on error the arguments stay on the stack.
    if (kv_vm.error_word) return;
    kbi_return_empty(n);
}

void kbi_dvech_ipkron(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_dvech_ipkron()";
    if (!checked_in_order(n, "mmm")) return;
    const KavuValue *A = kv_arg(n, 1), *B = kv_arg(n, 2);
    KavuValue *C = kv_arg(n, 3);
    const int64_t p = B->rows, s = B->cols;
    // C must have exactly the Kronecker shape: a 2 x 2 A with a 2 x 3 B needs a 4 x 6 C.
    if (C->rows != A->rows * p || C->cols != A->cols * s) return kbi_fail(3200);
    const double *a = static_cast<const double *>(A->data), *b = static_cast<const double *>(B->data);
    double *c = kv_real(C);
    const int64_t cs = C->cols;
    for (int64_t i = 0; i < A->rows; ++i)
        for (int64_t j = 0; j < A->cols; ++j) {
            const double e = a[i * A->cols + j];
            for (int64_t u = 0; u < p; ++u)
                for (int64_t w = 0; w < s; ++w) {
                    // Block (i, j) of C holds A[i,j] times B. With the 2 x 3 B and 6 columns in C,
                    // i = 1, j = 0, u = 1, w = 2 lands in c[3 * 6 + 2] = c[20].
                    double &t = c[(i * p + u) * cs + j * s + w];
                    // A missing element of A makes its whole block missing, while a zero makes it
                    // zero even where B is missing.
                    if (e >= M) {
                        t = M;
                    } else if (e == 0) {
                        t = 0;
                    } else {
                        const double bw = b[u * s + w];
                        const double prod = e * bw;
                        // The missing test on bw cannot be dropped in favour of the one on prod,
                        // because a negative e turns a missing bw into a negative product.
                        t = bw >= M || prod >= M ? M : prod;
                    }
                }
        }
    kbi_return_empty(n);
}

}  // namespace

// The argument counts must match the lengths of the kinds strings, because the handlers address
// their arguments by fixed number. The null entry ends the table.
const KavuBuiltinImpl kbi_family_dvech[] = {
    {"_dvech_d2p", kbi_dvech_d2p, 2, 2},
    {"_dvech_ipsqf", kbi_dvech_ipsqf, 4, 4},
    {"_dvech_ipadd3", kbi_dvech_ipadd3, 4, 4},
    {"_dvech_vop", kbi_dvech_vop, 3, 3},
    {"_dvech_ipput", kbi_dvech_ipput, 2, 2},
    {"_dvech_svop", kbi_dvech_svop, 8, 8},
    {"_dvech_iphp", kbi_dvech_iphp, 11, 11},
    {"_dvech_iphpk", kbi_dvech_iphpk, 10, 10},
    {"_dvech_ipmult", kbi_dvech_ipmult, 3, 3},
    {"_dvech_ipkron", kbi_dvech_ipkron, 3, 3},
    {nullptr, nullptr},
};
