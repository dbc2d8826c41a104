// Probabilities, cumulative probabilities, tails and inverses of the
// Poisson, binomial, negative binomial and hypergeometric distributions,
// elementwise over r-conformable arguments (each has the largest row count
// or one row, and the largest column count or one column), on the
// expression language's kernels, serially in row-major order.
#include <cmath>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// The applier over n = 2, 3 or 4 arguments. what: the word of the
// nonconformity line; four-argument form: "%s(n,m,k,x) matrices
// nonconform" with the built-in's name, with its arguments floored.
using any_kernel = void (*)();

// Finds the common shape of the n arguments, then calls the kernel once per result element. The
// kernel's real signature is lost in any_kernel and is recovered from n alone, so n must equal its
// parameter count. Every failure returns without a result; those found here set kv_vm.error_word.
void dp_apply(int n, any_kernel fn, const char *what, bool four)
{
    KavuValue *v[4];
    for (int i = 0; i < n; ++i) {
        v[i] = kv_arg(n, i + 1);
        if (kbi_refuse_function(v[i])) return;
        if (v[i]->eltype != KV_REAL) {
            kv_vm.error_word = 3253;
            return;
        }
    }
    int64_t R = 0, C = 0;
    for (int i = 0; i < n; ++i) {
        if (v[i]->rows > R) R = v[i]->rows;
        if (v[i]->cols > C) C = v[i]->cols;
    }
    bool ok = true;
    // Each dimension must equal the maximum or be 1: 3 x 1 with 1 x 4 gives 3 x 4, while 3 x 1
    // with 2 x 1 fails. A 0 x 0 argument beside a 1 x 1 one fails too, since 0 is neither; if all
    // are 0 x 0, the result is empty.
    for (int i = 0; i < n; ++i) ok = ok && (v[i]->rows == R || v[i]->rows == 1);
    for (int i = 0; i < n && ok; ++i) ok = v[i]->cols == C || v[i]->cols == 1;
    if (!ok) {
        kbi_error_line((std::string(what) + (four ? "(n,m,k,x) matrices nonconform" : " parameter matrices nonconform"))
                           .c_str());
        kv_vm.error_word = 3200;
        return;
    }
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(R), static_cast<uint64_t>(C));
    if (!out) return;
    double *o = kv_real(out);
    int32_t count = 0;
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j) {
            double x[4];
            for (int a = 0; a < n; ++a) {
                // A dimension of length 1 is held at index 0, which repeats that row or column.
                // The offset uses the argument's own column count, not C.
                const int64_t r = v[a]->rows == 1 ? 0 : i, c = v[a]->cols == 1 ? 0 : j;
                x[a] = kbi_elem(v[a], r * v[a]->cols + c);
                // Missing values are not floored, so the kernel receives their codes unchanged;
                // 2.7 becomes 2 and -0.5 becomes -1.
                if (four && x[a] < MATH_MISSING) x[a] = std::floor(x[a]);
            }
            double r = MATH_MISSING;
            // The pointer is cast back to its true type before the call, because calling a
            // function through a different function type is undefined.
            if (n == 2) r = reinterpret_cast<kbi_kernel2>(fn)(x[0], x[1]);
            else if (n == 3) r = reinterpret_cast<kbi_kernel3>(fn)(x[0], x[1], x[2]);
            else r = reinterpret_cast<kbi_kernel4>(fn)(x[0], x[1], x[2], x[3]);
            // NaN and infinities become "."; a missing code is a finite number and passes through.
            o[i * C + j] = std::isfinite(r) ? r : MATH_MISSING;
            // Tested after every element, so an error raised by the kernel or the poll stops the
            // work at once. The result has not been handed to the stack yet and must be freed
            // here.
            if (kv_vm.error_word || kbi_poll_500(&count)) {
                kv_free_value(out);
                return;
            }
        }
    kv_builtin_return(n, out);
}

// Defines the handler kb_name. N serves both as the required argument count and as the n that
// selects the cast in dp_apply, so the two cannot disagree.
#define KBI_DP(name, N, F, what, four)                                                                                 \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (n != N) {                                                                                                  \
            kv_vm.error_word = 3001;                                                                                   \
            return;                                                                                                    \
        }                                                                                                              \
        dp_apply(N, reinterpret_cast<any_kernel>(F), what, four);                                                        \
    }

// The reinterpret_cast in the macro hides a wrong N from the compiler, so each N has to be checked
// against the kernel's parameters by hand. The text becomes the start of the error line, as in
// "Poisson parameter matrices nonconform" or "hypergeometric(n,m,k,x) matrices nonconform".
KBI_DP(poissonp, 2, bif_poissonp, "Poisson", false)
KBI_DP(poisson, 2, bif_poisson, "Poisson", false)
KBI_DP(poissontail, 2, bif_poissontail, "Poisson", false)
KBI_DP(invpoisson, 2, bif_invpoisson, "Poisson", false)
KBI_DP(invpoissontail, 2, bif_invpoissontail, "Poisson", false)
KBI_DP(binomialp, 3, bif_binomialp, "binomial", false)
KBI_DP(nbinomialp, 3, bif_nbinomialp, "negative binomial", false)
KBI_DP(nbinomial, 3, bif_nbinomial, "negative binomial", false)
KBI_DP(nbinomialtail, 3, bif_nbinomialtail, "negative binomial", false)
KBI_DP(invnbinomial, 3, bif_invnbinomial, "negative binomial", false)
KBI_DP(invnbinomialtail, 3, bif_invnbinomialtail, "negative binomial", false)
KBI_DP(hypergeometric, 4, bif_hypergeometric, "hypergeometric", true)
KBI_DP(hypergeometricp, 4, bif_hypergeometricp, "hypergeometricp", true)

}  // namespace

// KBI_DP only defines a handler; it enters the family through its row here, placed before the
// closing null pair.
const KavuBuiltinImpl kbi_family_discrete[] = {
    {"poissonp", kb_poissonp},
    {"poisson", kb_poisson},
    {"poissontail", kb_poissontail},
    {"invpoisson", kb_invpoisson},
    {"invpoissontail", kb_invpoissontail},
    {"binomialp", kb_binomialp},
    {"nbinomialp", kb_nbinomialp},
    {"nbinomial", kb_nbinomial},
    {"nbinomialtail", kb_nbinomialtail},
    {"invnbinomial", kb_invnbinomial},
    {"invnbinomialtail", kb_invnbinomialtail},
    {"hypergeometric", kb_hypergeometric},
    {"hypergeometricp", kb_hypergeometricp},
    {nullptr, nullptr},
};
