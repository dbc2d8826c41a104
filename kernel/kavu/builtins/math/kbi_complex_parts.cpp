// Complex matrices from real ones and their parts (C, Re, Im, conj), absolute
// values and moduli (abs), the test for complex values without imaginary
// parts (isrealvalues) and the relative differences (reldif, mreldif,
// mreldifre, mreldifsym). A complex element is missing when its real part is; the
// values made here keep a missing element's code in both parts. A temporary
// held only by the stack is changed in place where that is allowed.
#include <cmath>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/num_utils.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Runs one stack-machine built-in per handler. Each records its name in kv_vm.running_builtin,
// checks the argument count, element types and shapes, fills a result and passes it to
// kv_builtin_return together with the argument count. A failed check leaves its code in
// kv_vm.error_word and returns without a result. The loops rely on one layout: a complex matrix of
// e elements is 2e doubles, the real parts in row-major order and then the imaginary parts in the
// same order, so element k is d[k] and d[k + e].
constexpr double M = MATH_MISSING;
// Written as a negated comparison so that NaN, for which x < M is false, counts as missing along
// with M and everything above it.
inline bool miss(double x) { return !(x < M); }

// Always returns true, so that "condition && fail(code)" is true exactly when the condition holds
// and stores the code only then.
bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

bool count_fails(int32_t n, int32_t lo, int32_t hi) { return (n < lo || n > hi) && fail(3001); }
bool refuse_view(const KavuValue *v) { return v->view && fail(3103); }
// The test for writing into an argument: a second reference, a view or a name would let the change
// show outside this call.
bool sole(const KavuValue *v) { return v->refcount == 1 && !v->view && !v->name; }
// Counts elements, not doubles: complex data holds twice this many, and the result is also the
// offset from a real part to its imaginary part.
int64_t elements(const KavuValue *v) { return v->rows * v->cols; }

KavuValue *new_like(int16_t eltype, const KavuValue *v)
{
    return kv_new_matrix(eltype, static_cast<uint64_t>(v->rows), static_cast<uint64_t>(v->cols));
}

// Real and imaginary part of element k (a real value: imaginary 0).
void parts(const KavuValue *v, int64_t k, double *re, double *im)
{
    // For a 2 x 3 complex matrix, element (1,2) has k = 5, so its parts are d[5] and d[5 + 6] =
    // d[11].
    if (v->eltype == KV_COMPLEX) {
        const double *d = static_cast<const double *>(v->data);
        *re = d[k];
        *im = d[k + elements(v)];
        return;
    }
    *re = kbi_elem(v, k);
    *im = 0;
}

// With one argument a complex matrix is returned as it is and a real one is widened with zero
// imaginary parts. With two, the real and imaginary matrices are combined under c-conformability.
void kb_C(int32_t n, int32_t)
{
    kv_vm.running_builtin = "C()";
    if (count_fails(n, 1, 2)) return;
    if (n == 1) {
        KavuValue *z = *kv_vm.top;
        if (kbi_refuse_function(z) || refuse_view(z)) return;
        if (z->eltype == KV_COMPLEX) {
            kv_builtin_return(1, z);
            return;
        }
        if (z->eltype != KV_REAL) {
            fail(3251);
            return;
        }
        KavuValue *out = new_like(KV_COMPLEX, z);
        if (!out) return;
        const int64_t e = elements(z);
        const double *src = kv_real(z);
        double *d = kv_real(out);
        for (int64_t k = 0; k < e; ++k) {
            d[k] = src[k];
            // A missing real value puts its own code in the imaginary part too; a 0 there would
            // break the rule that both parts carry the code.
            d[k + e] = miss(src[k]) ? src[k] : 0.0;
        }
        kv_builtin_return(1, out);
        return;
    }
    KavuValue *R = kv_arg(2, 1), *I = kv_arg(2, 2);
    for (KavuValue *v : {R, I})
        if (kbi_refuse_function(v) || refuse_view(v)) return;
    if ((R->eltype != KV_REAL || I->eltype != KV_REAL) && fail(3253)) return;
    const int64_t r = R->rows > I->rows ? R->rows : I->rows, c = R->cols > I->cols ? R->cols : I->cols;
    if ((!kv_c_conformable(r, c, R) || !kv_c_conformable(r, c, I)) && fail(3200)) return;
    KavuValue *out = kv_new_matrix(KV_COMPLEX, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    double *d = kv_real(out);
    const int64_t e = r * c;
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            const double re = kv_real(R)[kv_c_index(r, c, i, j, R)], im = kv_real(I)[kv_c_index(r, c, i, j, I)];
            const int64_t k = i * c + j;
            // If either part is missing, the whole element becomes missing. When both are, the
            // code of the real part wins because it is tested first.
            if (miss(re)) d[k] = d[k + e] = re;
            else if (miss(im)) d[k] = d[k + e] = im;
            else {
                d[k] = re;
                d[k + e] = im;
            }
        }
    kv_builtin_return(2, out);
}

void kb_Re(int32_t n, int32_t)
{
    kv_vm.running_builtin = "Re()";
    if (count_fails(n, 1, 1)) return;
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z)) return;
    if (z->eltype == KV_REAL) {
        kv_builtin_return(1, z);
        return;
    }
    if (z->eltype != KV_COMPLEX && fail(3251)) return;
    KavuValue *out = new_like(KV_REAL, z);
    if (!out) return;
    // The real parts are the first half of the data, so one block copy is enough and missing codes
    // survive unchanged. An empty matrix skips the copy, since memcpy needs valid pointers even
    // for zero bytes.
    if (elements(z)) std::memcpy(kv_real(out), kv_real(z), static_cast<size_t>(elements(z)) * 8);
    kv_builtin_return(1, out);
}

void kb_Im(int32_t n, int32_t)
{
    kv_vm.running_builtin = "Im()";
    if (count_fails(n, 1, 1)) return;
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z) || refuse_view(z)) return;
    if (z->eltype != KV_REAL && z->eltype != KV_COMPLEX && fail(3251)) return;
    // Only a real argument can be reused, as its storage already has the size of the result; a
    // complex one holds twice as many doubles.
    KavuValue *out = z->eltype == KV_REAL && sole(z) ? z : new_like(KV_REAL, z);
    if (!out) return;
    const int64_t e = elements(z);
    double *d = kv_real(out);
    const double *s = kv_real(z);
    // A real matrix gives 0 throughout. For a complex one the real part decides whether the
    // element is missing, and its code is then returned in place of the imaginary part.
    for (int64_t k = 0; k < e; ++k) d[k] = z->eltype == KV_REAL ? 0.0 : miss(s[k]) ? s[k] : s[k + e];
    kv_builtin_return(1, out);
}

void kb_conj(int32_t n, int32_t)
{
    kv_vm.running_builtin = "conj()";
    if (count_fails(n, 1, 1)) return;
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z) || refuse_view(z)) return;
    if (z->eltype == KV_REAL) {
        kv_builtin_return(1, z);
        return;
    }
    if (z->eltype != KV_COMPLEX && fail(3251)) return;
    // An argument that something else can still see is duplicated first. Either way out starts as
    // a full copy of z, so only the imaginary half needs work.
    KavuValue *out = sole(z) ? z : kv_dup_value(z);
    if (!out) return;
    const int64_t e = elements(z);
    double *d = kv_real(out);
    // A missing imaginary part is not negated: the sign change would turn its code into a large
    // negative number that no longer tests as missing.
    for (int64_t k = 0; k < e; ++k)
        if (!miss(d[k + e])) d[k + e] = -d[k + e];
    kv_builtin_return(1, out);
}

void kb_abs(int32_t n, int32_t)
{
    kv_vm.running_builtin = "abs()";
    if (count_fails(n, 1, 1)) return;
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z)) return;
    if (z->eltype != KV_REAL && z->eltype != KV_COMPLEX && fail(3251)) return;
    const int64_t e = elements(z);
    if (z->eltype == KV_COMPLEX) {
        KavuValue *out = new_like(KV_REAL, z);
        if (!out) return;
        const double *s = kv_real(z);
        // Any missing element becomes plain ".", so its particular code is not kept, unlike in
        // Re().
        for (int64_t k = 0; k < e; ++k) kv_real(out)[k] = miss(s[k]) ? M : sf_hypot(s[k], s[k + e]);
        kv_builtin_return(1, out);
        return;
    }
    // When z itself is the result, each element is read before its own slot is overwritten, so the
    // loop works in place.
    KavuValue *out = sole(z) ? z : new_like(KV_REAL, z);
    if (!out) return;
    double *d = kv_real(out);
    for (int64_t k = 0; k < e; ++k) {
        const double x = kbi_elem(z, k);
        d[k] = miss(x) ? M : x < 0 ? -x : x;
    }
    kv_builtin_return(1, out);
}

void kb_isrealvalues(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isrealvalues()";
    if (count_fails(n, 1, 1)) return;
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z)) return;
    if (z->eltype != KV_REAL && z->eltype != KV_COMPLEX && fail(3251)) return;
    double r = 1;
    if (z->eltype == KV_COMPLEX) {
        const int64_t e = elements(z);
        // Ends at the first imaginary part that is neither zero nor missing. A real matrix skips
        // the loop, and an empty complex one leaves r at 1.
        for (int64_t k = 0; k < e && r == 1; ++k) {
            const double im = kv_real(z)[k + e];
            if (im != 0 && !miss(im)) r = 0;
        }
    }
    KavuValue *out = kv_new_real(r);
    if (out) kv_builtin_return(1, out);
}

// Computes |x - y| / (|y| + 1) for x = a + bi and y = c + di. The second value sets the scale, so
// order matters: 3+4i against 0 gives 5 / 1 = 5, but 0 against 3+4i gives 5 / 6.
double reldif_complex(double a, double b, double c, double d)
{
    // Must come before the missing tests: two elements with identical missing codes count as equal
    // and give 0, not ".".
    if (a == c && b == d) return 0;
    if (miss(a) || miss(c)) return M;
    const double num = sf_hypot(a - c, b - d), den = sf_hypot(c, d);
    if (miss(num) || miss(den)) return M;
    return num / (den + 1);
}

// reldif (whole false) and mreldif (whole true).
void relative_differences(int32_t n, bool whole)
{
    if (count_fails(n, 2, 2)) return;
    if (whole) {
        if (interp_poll_break(winpoll.pollrate[0]) && fail(1)) return;
    }
    KavuValue *X = kv_arg(2, 1), *Y = kv_arg(2, 2);
    for (KavuValue *v : {X, Y}) {
        if (kbi_refuse_function(v)) return;
        if (v->eltype != KV_REAL && v->eltype != KV_COMPLEX && fail(3251)) return;
    }
    if ((X->rows != Y->rows || X->cols != Y->cols) && fail(3200)) return;
    const int64_t e = elements(X);
    // No element can differ in an empty matrix, so the maximum is 0; the elementwise form goes on
    // and returns an empty matrix.
    if (whole && e == 0) {
        KavuValue *zero = kv_new_real(0);
        if (zero) kv_builtin_return(2, zero);
        return;
    }
    // Views are accepted here but have to be prepared before elements are read; a true result ends
    // the call.
    for (KavuValue *v : {X, Y})
        if (v->view && kv_view_prepare(v)) return;
    // One complex argument is enough to use the complex formula for both, as parts() supplies
    // imaginary part 0 for the real one.
    const bool complex = X->eltype == KV_COMPLEX || Y->eltype == KV_COMPLEX;
    KavuValue *out = whole ? nullptr : new_like(KV_REAL, X);
    if (!whole && !out) return;
    double most = 0;
    for (int64_t k = 0; k < e; ++k) {
        double a, b, c, d;
        parts(X, k, &a, &b);
        parts(Y, k, &c, &d);
        const double r = complex ? reldif_complex(a, b, c, d) : bif_reldif(a, c, true);
        if (out) kv_real(out)[k] = r;
        else if (r > most) most = r;
    }
    if (whole) {
        out = kv_new_real(most);
        if (!out) return;
    }
    kv_builtin_return(2, out);
}

void kb_reldif(int32_t n, int32_t)
{
    kv_vm.running_builtin = "reldif()";
    relative_differences(n, false);
}

void kb_mreldif(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mreldif()";
    relative_differences(n, true);
}

void kb_mreldifre(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mreldifre()";
    if (count_fails(n, 1, 1)) return;
    if (interp_poll_break(winpoll.pollrate[0]) && fail(1)) return;
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z)) return;
    if (z->eltype != KV_REAL && z->eltype != KV_COMPLEX && fail(3251)) return;
    double most = 0;
    if (z->eltype == KV_COMPLEX) {
        const int64_t e = elements(z);
        for (int64_t k = 0; k < e; ++k) {
            const double re = kv_real(z)[k], im = kv_real(z)[k + e];
            if (miss(re)) continue;
            // Compares the real part alone with the full value, which gives |im| / (|z| + 1): for
            // 3+4i that is 4 / 6. A real matrix never gets here and returns 0.
            const double r = reldif_complex(re, 0, re, im);
            if (r > most) most = r;
        }
    }
    KavuValue *out = kv_new_real(most);
    if (out) kv_builtin_return(1, out);
}

// The largest relative difference between X and its transpose (conjugate
// transpose for complex X).
void kb_mreldifsym(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mreldifsym()";
    if (count_fails(n, 1, 1)) return;
    if (interp_poll_break(winpoll.pollrate[0]) && fail(1)) return;
    KavuValue *X = *kv_vm.top;
    if (kbi_refuse_function(X) || refuse_view(X)) return;
    if (X->eltype != KV_REAL && X->eltype != KV_COMPLEX && fail(3251)) return;
    if (X->rows != X->cols && fail(3205)) return;
    const int64_t m = X->rows, e = elements(X);
    const double *d = kv_real(X);
    double most = 0;
    // Visits both (i,j) and (j,i), because the denominator depends on which of the two is the
    // second value. With m = 3, element (0,2) has ij = 2 and ji = 6.
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < m; ++j) {
            const int64_t ij = i * m + j, ji = j * m + i;
            double r;
            if (X->eltype == KV_REAL) {
                r = bif_reldif(d[ji], d[ij], true);
            } else {
                // Conjugates the mirrored element but keeps a missing code intact. On the diagonal
                // an element meets its own conjugate, so 2i gives 4 / 3 and not 0.
                const double im = miss(d[ji + e]) ? d[ji + e] : -d[ji + e];
                r = reldif_complex(d[ji], im, d[ij], d[ij + e]);
            }
            if (r > most) most = r;
        }
    KavuValue *out = kv_new_real(most);
    if (out) kv_builtin_return(1, out);
}

}  // namespace

// The null pair closes the table, so new rows go before it.
const KavuBuiltinImpl kbi_family_complex_parts[] = {
    {"C", kb_C},       {"Re", kb_Re},         {"Im", kb_Im},           {"conj", kb_conj},
    {"abs", kb_abs},   {"isrealvalues", kb_isrealvalues}, {"reldif", kb_reldif}, {"mreldif", kb_mreldif},
    {"mreldifre", kb_mreldifre}, {"mreldifsym", kb_mreldifsym}, {nullptr, nullptr},
};
