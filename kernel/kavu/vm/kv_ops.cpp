// Operators on the two values on top of the Kavu stack: + and -, the colon
// operators, the joins and the comparisons. See the header.
#include "kernel/kavu/vm/kv_ops.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/strings/str_repeat.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_complex.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_par.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double M = MATH_MISSING;

KavuValue *&top() { return *kv_vm.top; }
KavuValue *&below() { return *(kv_vm.top - 1); }

// Infinity also tests as missing because the comparison is >=, while NaN does not. The arithmetic
// kernels therefore still pass their result through finite_or_missing, which turns a NaN from
// either operand into M.
bool miss(double x) { return x >= M; }
double finite_or_missing(double x) { return std::isfinite(x) ? x : M; }

bool is_container(int16_t t) { return t == KV_POINTER || t == KV_STRUCT || t == KV_CLASS; }

// A count of 1 means the operand's stack slot holds the sole reference, so overwriting it cannot
// be seen through a name. A value that is both operands at once has a reference from each slot and
// fails this test. A view is refused because its elements are not an array of its own.
bool reusable(const KavuValue *v) { return v->refcount == 1 && v->view == 0; }

double elem(const KavuValue *v, int64_t i, int64_t j)
{
    // A view has to be read through kv_view_get by row and column. The direct read below assumes
    // row-major doubles, so callers pass real values here; complex values and strings have their
    // own readers, cpart and str_text.
    if (v->view) return kv_view_get(v, i, j);
    return static_cast<const double *>(v->data)[i * v->cols + j];
}

// Runs body over [0, n) by the parallel plan of the operators.
void par_run(int64_t n, void (*body)(int64_t, int64_t, int32_t, void *), void *data)
{
    kv_par_elements(n, par_thresholds.MIN_KAVUOP, body, data);
}

// ---- c-conformability of the colon operators

struct conform {
    int pattern = 0;  // 0 none
    int64_t r = 0, c = 0;
};

// Finds which operand is stretched and gives the result's shape. A 3 x 4 left operand with a 1 x 4
// right one gives pattern 2, with a 3 x 1 one pattern 3, and in both cases the result is 3 x 4. A
// 3 x 1 with a 1 x 4 matches no test: one of the two operands must already have the result's
// shape. Pattern 0 becomes error 3200 in kv_op_colon.
conform classify(const KavuValue *L, const KavuValue *R)
{
    const int64_t r1 = L->rows, c1 = L->cols, r2 = R->rows, c2 = R->cols;
    if (r1 == r2 && c1 == c2) return {1, r1, c1};
    // The scalar tests stand before the row and column tests, since a 1 x 1 operand against a row
    // or a column would also match those. Patterns 6 and 7 are the ones with vector loops; 2 to 5
    // compute an index for each element.
    if (r1 == 1 && c1 == 1) return {7, r2, c2};
    if (r2 == 1 && c2 == 1) return {6, r1, c1};
    if (c1 == c2 && r2 == 1) return {2, r1, c1};
    if (r1 == r2 && c2 == 1) return {3, r1, c1};
    if (r1 == 1 && c1 == c2) return {4, r2, c2};
    if (c1 == 1 && r1 == r2) return {5, r2, c2};
    return {};
}

// Flat index of result element k in an operand under the pattern.
inline int64_t left_index(int pattern, int64_t k, int64_t c)
{
    // In pattern 4 the left operand is one row, picked by the column k % c; in pattern 5 it is one
    // column, picked by the row k / c. For a 3 x 4 result, k = 6 is row 1, column 2, so these give
    // 2 and 1. An element k exists only when c > 0, so the divisions never see a zero.
    switch (pattern) {
    case 7: return 0;
    case 4: return k % c;
    case 5: return k / c;
    default: return k;
    }
}
// The mirror image of left_index: patterns 2 and 3 stretch the right operand, and for the others
// except 6 the right operand has the result's shape and is read at k itself.
inline int64_t right_index(int pattern, int64_t k, int64_t c)
{
    switch (pattern) {
    case 6: return 0;
    case 2: return k % c;
    case 3: return k / c;
    default: return k;
    }
}

// ---- the real applier

using real_fn = double (*)(double, double);

// A missing operand gives M, and so does a result that overflows or is NaN; missing codes are not
// carried through, so whichever code goes in, M itself comes out.
double f_add(double a, double b) { return miss(a) || miss(b) ? M : finite_or_missing(a + b); }
double f_sub(double a, double b) { return miss(a) || miss(b) ? M : finite_or_missing(a - b); }
double f_mul(double a, double b) { return miss(a) || miss(b) ? M : finite_or_missing(a * b); }
double f_div(double a, double b) { return miss(a) || miss(b) || b == 0 ? M : finite_or_missing(a / b); }
double f_pow(double a, double b) { return miss(a) || miss(b) ? M : finite_or_missing(bif_pow(a, b)); }
// The logical and comparison kernels do not test for missing. A missing value is an ordinary large
// number to them: it is nonzero and so counts as true, it is greater than each nonmissing value,
// and two equal missing codes compare equal.
double f_or(double a, double b) { return a == 0 && b == 0 ? 0 : 1; }
double f_and(double a, double b) { return a != 0 && b != 0 ? 1 : 0; }
double f_eq(double a, double b) { return a == b ? 1 : 0; }
double f_ne(double a, double b) { return a == b ? 0 : 1; }
double f_ge(double a, double b) { return a >= b ? 1 : 0; }
double f_le(double a, double b) { return a <= b ? 1 : 0; }
double f_lt(double a, double b) { return a < b ? 1 : 0; }
double f_gt(double a, double b) { return a > b ? 1 : 0; }

// Gives the kernel as a pointer for the element-by-element view loop of real_applier. It has to
// name the same kernels as run_real_by, or a view and an array holding the same numbers would give
// different results.
real_fn real_kernel(int32_t op)
{
    switch (op) {
    case OP_CADD: return f_add;
    case OP_CSUB: return f_sub;
    case OP_CMUL: return f_mul;
    case OP_CDIV: return f_div;
    case OP_CPOW_ELEMENT: return f_pow;
    case OP_COR: return f_or;
    case OP_CAND: return f_and;
    case OP_CEQ: return f_eq;
    case OP_CNE: return f_ne;
    case OP_CGE: return f_ge;
    case OP_CLE: return f_le;
    case OP_CLT: return f_lt;
    case OP_CGT: return f_gt;
    case OP_ADD: return f_add;
    case OP_SUB: return f_sub;
    default: return nullptr;
    }
}

// ---- vector loops of +, - and * in the element-by-element patterns (1, 6
// and 7: equal shapes, a scalar on the right, a scalar on the left)
//
// Four elements at a time: the sum, difference or product of each lane is
// formed as the scalar kernel forms it (one operation, no fused
// multiply-add), and a lane is "." where an operand is missing or the
// result is not finite, exactly as the scalar kernels decide; so the bits
// are theirs.

using v4d = double __attribute__((vector_size(32)));
using v4i = long long __attribute__((vector_size(32)));

enum class vec_op { add, sub, mul };

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
// The compiler builds each marked function twice, and the version suited to the processor is
// chosen at run time. vec_body is forced inline so that its loop is compiled inside each version
// and not once for the default target.
#define KV_OPS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KV_OPS_CLONES
#endif

template <vec_op O>
[[gnu::always_inline]] inline double scalar_apply(double a, double b)
{
    if constexpr (O == vec_op::add) return f_add(a, b);
    if constexpr (O == vec_op::sub) return f_sub(a, b);
    return f_mul(a, b);
}

// out[k] for k in [lo, hi): l[k] op r[k] (pattern 1), l[k] op r[0] (6),
// l[0] op r[k] (7).
template <vec_op O>
[[gnu::always_inline]] inline void vec_body(double *out, const double *l, const double *r, int pattern, int64_t lo,
                                            int64_t hi)
{
    // Must come before the loads of l[0] and r[0] below, which happen in every pattern: an empty
    // operand has no element 0 to read.
    if (lo >= hi) return;
    const v4d top = v4d{M, M, M, M}, big = v4d{1.7976931348623157e308, 1.7976931348623157e308,
                                                1.7976931348623157e308, 1.7976931348623157e308};
    // Clearing the sign bit gives the absolute value of a lane, so one comparison with the largest
    // finite double catches both infinities.
    const v4i magnitude = v4i{0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    const v4d lone = v4d{l[0], l[0], l[0], l[0]}, rone = v4d{r[0], r[0], r[0], r[0]};
    int64_t k = lo;
    // Groups of four from lo, then single elements: lo = 0 and hi = 10 give groups at 0 and 4 and
    // the scalar kernel at 8 and 9. Pieces from the parallel plan may start anywhere, so the loads
    // and stores go through memcpy, which needs no 32-byte alignment. Each group is read in full
    // before it is stored, so out may be the operand of full size.
    for (; k + 4 <= hi; k += 4) {
        v4d a = lone, b = rone;
        if (pattern != 7) std::memcpy(&a, l + k, sizeof a);
        if (pattern != 6) std::memcpy(&b, r + k, sizeof b);
        v4d x;
        if constexpr (O == vec_op::add)
            x = a + b;
        else if constexpr (O == vec_op::sub)
            x = a - b;
        else
            x = a * b;
        // Each comparison gives a lane of all ones or all zeros. NaN fails every one of them, so a
        // NaN operand or result ends as M, as in the scalar kernels. With a = {1, M, 2, 3} and b =
        // 1 in each lane, the sum keeps 2, 3 and 4 and has M in the second lane.
        const v4i ok = (v4i)(a < top) & (v4i)(b < top) & (v4i)((v4d)((v4i)x & magnitude) <= big);
        const v4d o = (v4d)(((v4i)x & ok) | ((v4i)top & ~ok));
        std::memcpy(out + k, &o, sizeof o);
    }
    for (; k < hi; ++k) out[k] = scalar_apply<O>(pattern == 7 ? l[0] : l[k], pattern == 6 ? r[0] : r[k]);
}

KV_OPS_CLONES void vec_add(double *out, const double *l, const double *r, int pattern, int64_t lo, int64_t hi)
{
    vec_body<vec_op::add>(out, l, r, pattern, lo, hi);
}
KV_OPS_CLONES void vec_sub(double *out, const double *l, const double *r, int pattern, int64_t lo, int64_t hi)
{
    vec_body<vec_op::sub>(out, l, r, pattern, lo, hi);
}
KV_OPS_CLONES void vec_mul(double *out, const double *l, const double *r, int pattern, int64_t lo, int64_t hi)
{
    vec_body<vec_op::mul>(out, l, r, pattern, lo, hi);
}

// One operation over arrays without views, with the kernel as a template argument so that it can
// be inlined into the loops. The job lives on the stack of run_real, so par_run must not return
// while a piece is still running. Pieces share the job read-only and write separate ranges of out.
template <real_fn F>
struct real_job {
    double *out;
    const double *l, *r;
    int pattern;
    int64_t c;
    static void body(int64_t lo, int64_t hi, int32_t, void *data)
    {
        const real_job *j = static_cast<const real_job *>(data);
        double *out = j->out;
        const double *l = j->l, *r = j->r;
        // Ranges under four elements would only reach the scalar tail of the vector loops. Kernels
        // other than the three named here compile to none of these returns and go on to the
        // switch.
        if (hi - lo >= 4 && (j->pattern == 1 || j->pattern == 6 || j->pattern == 7)) {
            if constexpr (F == &f_add) return vec_add(out, l, r, j->pattern, lo, hi);
            if constexpr (F == &f_sub) return vec_sub(out, l, r, j->pattern, lo, hi);
            if constexpr (F == &f_mul) return vec_mul(out, l, r, j->pattern, lo, hi);
        }
        switch (j->pattern) {
        case 1:
            for (int64_t k = lo; k < hi; ++k) out[k] = F(l[k], r[k]);
            break;
        case 6: {
            // The scalar is read once, before any store. In this pattern out is never the right
            // operand, because only an operand of the result's shape may be reused.
            const double b = r[0];
            for (int64_t k = lo; k < hi; ++k) out[k] = F(l[k], b);
            break;
        }
        case 7: {
            const double a = l[0];
            for (int64_t k = lo; k < hi; ++k) out[k] = F(a, r[k]);
            break;
        }
        default:
            // Patterns 2 to 5. The full-size operand is read at k just before out[k] is written,
            // and the stretched one is never the output, so working in place does not disturb
            // elements still to be read.
            for (int64_t k = lo; k < hi; ++k)
                out[k] = F(l[left_index(j->pattern, k, j->c)], r[right_index(j->pattern, k, j->c)]);
            break;
        }
    }
};

template <real_fn F>
void run_real(double *out, const double *l, const double *r, int pattern, int64_t c, int64_t n)
{
    real_job<F> job{out, l, r, pattern, c};
    par_run(n, &real_job<F>::body, &job);
}

// Chooses the loop once for the whole array instead of calling a kernel pointer for each element.
// The column count c matters only in patterns 2 to 5. An op not listed leaves out unwritten, so a
// new operator needs a case both here and in real_kernel.
void run_real_by(int32_t op, double *out, const double *l, const double *r, int pattern, int64_t c, int64_t n)
{
    switch (op) {
    case OP_CADD: case OP_ADD: run_real<f_add>(out, l, r, pattern, c, n); break;
    case OP_CSUB: case OP_SUB: run_real<f_sub>(out, l, r, pattern, c, n); break;
    case OP_CMUL: run_real<f_mul>(out, l, r, pattern, c, n); break;
    case OP_CDIV: run_real<f_div>(out, l, r, pattern, c, n); break;
    case OP_CPOW_ELEMENT: run_real<f_pow>(out, l, r, pattern, c, n); break;
    case OP_COR: run_real<f_or>(out, l, r, pattern, c, n); break;
    case OP_CAND: run_real<f_and>(out, l, r, pattern, c, n); break;
    case OP_CEQ: run_real<f_eq>(out, l, r, pattern, c, n); break;
    case OP_CNE: run_real<f_ne>(out, l, r, pattern, c, n); break;
    case OP_CGE: run_real<f_ge>(out, l, r, pattern, c, n); break;
    case OP_CLE: run_real<f_le>(out, l, r, pattern, c, n); break;
    case OP_CLT: run_real<f_lt>(out, l, r, pattern, c, n); break;
    case OP_CGT: run_real<f_gt>(out, l, r, pattern, c, n); break;
    default: break;
    }
}

// The value that the instruction after the running operator op stores the
// result into (5 or 6 and a local's slot), when the result of r x c reals
// can be written straight into it: a real matrix of that size in a large
// block, not a view, not an operand. The store that follows then finds its
// value already in place. Without this, a statement that replaces a large
// value (c = a :+ b run again) needs a block besides the name's the
// second time, which is mapped and faulted in afresh; from the third time
// on the block the name gave up is reused. Writing into the name is what
// the store would do anyway (it changes the name's own record, which every
// reference to it sees), and the operands, plain reals, cannot lead to it.
// Null otherwise, and while a Break is pending, so that a statement stopped
// before its operator leaves the name as it was.
KavuValue *store_target(int32_t op, const KavuValue *L, const KavuValue *R, int64_t r, int64_t c)
{
    // The instruction stream is read ahead: pc[0] must be the running operator, which shows that
    // code_ptr stands where this function expects it; pc[1] is then the following instruction and
    // pc[2] its slot number.
    const int32_t *pc = kv_vm.code_ptr;
    if (!pc || !kv_vm.arg_base || pc[0] != op || (pc[1] != 5 && pc[1] != 6) || interp.break_flag)
        return nullptr;
    KavuValue *d = kv_vm.arg_base[pc[2]];
    // The operands are ruled out because a stretched one would be overwritten while later elements
    // still need it. The shape, type and view tests make sure the record can take the result with
    // no field changed.
    if (!d || d == L || d == R || kv_is_function(d) || d->pool != KV_POOL_USED || d->view != 0 ||
        d->eltype != KV_REAL || d->rows != r || d->cols != c)
        return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(r * c) * sizeof(double);
    // The block must be exactly the size of the result; for a 2000 x 1000 result that is
    // 16,000,000 bytes. Smaller blocks than KV_LARGE_BLOCK get a new matrix as usual.
    return d->bytes == bytes && bytes >= KV_LARGE_BLOCK ? d : nullptr;
}

// Both operands real; the result replaces them.
void real_applier(int32_t op, KavuValue *L, KavuValue *R, const conform &cf)
{
    // The callers rely on this refusal: kv_op_colon sends pointers, complex values in an ordering
    // comparison and a lone string in a comparison here without testing them first. It comes
    // before any allocation or write, so both operands are intact.
    if (L->eltype != KV_REAL || R->eltype != KV_REAL) {
        kv_vm.error_word = 3253;
        return;
    }
    const int64_t n = cf.r * cf.c;
    KavuValue *out = nullptr;
    bool made = false;
    // An operand can be the output only when it has the result's shape. For a 3 x 4 value and a
    // scalar on the right (pattern 6) that is the left one alone; with equal shapes either will
    // do.
    const bool left_sized = cf.pattern == 1 || cf.pattern == 2 || cf.pattern == 3 || cf.pattern == 6;
    const bool right_sized = cf.pattern == 1 || cf.pattern == 4 || cf.pattern == 5 || cf.pattern == 7;
    // A temporary operand is taken first because it costs no memory and is about to be released
    // anyway. The named target comes next, and a new matrix is the last resort.
    if (left_sized && reusable(L)) out = L;
    else if (right_sized && reusable(R)) out = R;
    else if (KavuValue *d = store_target(op, L, R, cf.r, cf.c)) out = d;
    else {
        out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(cf.r), static_cast<uint64_t>(cf.c));
        if (!out) return;
        // Marks the one case in which this function owns out and must free it itself on a Break.
        made = true;
    }
    // Views take this serial loop. The flat index is turned back into a row and column of the
    // operand, using the operand's own width: for a 3 x 4 result in pattern 5, k = 6 gives li = 1,
    // and with L->cols = 1 that is row 1, column 0.
    if (L->view || R->view) {
        const real_fn f = real_kernel(op);
        for (int64_t i = 0; i < cf.r; ++i)
            for (int64_t j = 0; j < cf.c; ++j) {
                const int64_t k = i * cf.c + j;
                const int64_t li = left_index(cf.pattern, k, cf.c), ri = right_index(cf.pattern, k, cf.c);
                const double a = elem(L, li / L->cols, li % L->cols), b = elem(R, ri / R->cols, ri % R->cols);
                kv_real(out)[k] = f(a, b);
            }
    } else {
        run_real_by(op, kv_real(out), kv_real(L), kv_real(R), cf.pattern, cf.c, n);
    }
    // Tested after the loop, with the operands still in their stack slots, so an operand used as
    // the output is left there and not freed here.
    if (interp.break_flag) {
        // A name written into keeps the whole result: the loop does not
        // stop part way.
        if (made) kv_free_value(out);
        kv_vm.error_word = 1;
        return;
    }
    kv_pop2_keep(out);
}

// ---- complex

// Real and imaginary part of flat element k of a value (real: imaginary 0).
void cpart(const KavuValue *v, int64_t k, double *re, double *im)
{
    // A complex value holds its n real parts first and the n imaginary parts after them. In a 2 x
    // 2 value, element 1 has its real part at position 1 and its imaginary part at position 5.
    const int64_t n = v->rows * v->cols;
    if (v->eltype == KV_COMPLEX) {
        *re = kv_real(const_cast<KavuValue *>(v))[k];
        *im = kv_real(const_cast<KavuValue *>(v))[n + k];
        return;
    }
    *re = v->view ? kv_view_get(v, k / v->cols, k % v->cols) : static_cast<const double *>(v->data)[k];
    *im = 0;
}

// Does :+, :-, :*, :/ and :^ when at least one operand is complex. A real operand is widened by
// cpart as it is read. Unlike the real loops this one runs on the calling thread and can stop part
// way.
void complex_applier(int32_t op, KavuValue *L, KavuValue *R, const conform &cf)
{
    const int64_t n = cf.r * cf.c;
    const bool left_sized = cf.pattern == 1 || cf.pattern == 2 || cf.pattern == 3 || cf.pattern == 6;
    const bool right_sized = cf.pattern == 1 || cf.pattern == 4 || cf.pattern == 5 || cf.pattern == 7;
    KavuValue *out;
    // A real operand is never the output, even with the right shape, since its block has no room
    // for an imaginary plane. Writing into a complex operand works because all four parts of
    // element k are read before either is stored.
    if (left_sized && L->eltype == KV_COMPLEX && reusable(L)) out = L;
    else if (right_sized && R->eltype == KV_COMPLEX && reusable(R)) out = R;
    else {
        out = kv_new_matrix(KV_COMPLEX, static_cast<uint64_t>(cf.r), static_cast<uint64_t>(cf.c));
        if (!out) return;
    }
    double *ore = kv_real(out), *oim = ore + n;
    for (int64_t k = 0; k < n; ++k) {
        // Polled at the start of each result row. Only a new matrix is freed on a Break; an
        // operand being written into still belongs to its stack slot.
        if (k % (cf.c ? cf.c : 1) == 0 && interp_poll_break()) {
            if (out != L && out != R) kv_free_value(out);
            kv_vm.error_word = 1;
            return;
        }
        double a, b, c, d, re, im;
        cpart(L, left_index(cf.pattern, k, cf.c), &a, &b);
        cpart(R, right_index(cf.pattern, k, cf.c), &c, &d);
        switch (op) {
        case OP_CADD:
        case OP_CSUB:
            re = miss(a) || miss(c) ? M : finite_or_missing(op == OP_CADD ? a + c : a - c);
            im = miss(b) || miss(d) ? M : finite_or_missing(op == OP_CADD ? b + d : b - d);
            // A complex number is missing as a whole: if the real parts overflow while the
            // imaginary parts add up normally, both planes get M.
            if (miss(re) || miss(im)) re = im = M;
            break;
        case OP_CMUL: kv_complex_mul(a, b, c, d, &re, &im); break;
        case OP_CDIV: kv_complex_div(a, b, c, d, &re, &im); break;
        default: kv_complex_pow(a, b, c, d, &re, &im); break;
        }
        ore[k] = re;
        oim[k] = im;
    }
    kv_pop2_keep(out);
}

void complex_equality(int32_t op, KavuValue *L, KavuValue *R, const conform &cf)
{
    const int64_t n = cf.r * cf.c;
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(cf.r), static_cast<uint64_t>(cf.c));
    if (!out) return;
    for (int64_t k = 0; k < n; ++k) {
        double a, b, c, d;
        cpart(L, left_index(cf.pattern, k, cf.c), &a, &b);
        cpart(R, right_index(cf.pattern, k, cf.c), &c, &d);
        // When the real parts hold the same missing code the imaginary parts are ignored. That
        // makes a real missing value, which cpart gives an imaginary part of 0, equal to a complex
        // one with M in both planes.
        const bool eq = (a == c && b == d) || (miss(a) && a == c);
        // The outer comparison negates the answer for :!=. There op == OP_CEQ is false, so an
        // unequal pair (eq false) gives 1.
        kv_real(out)[k] = (op == OP_CEQ) == eq ? 1 : 0;
    }
    kv_pop2_push(out);
}

// ---- strings

const void *str_el(const KavuValue *v, int64_t k) { return static_cast<void *const *>(v->data)[k]; }

// The text of flat element k of a string value (array or view).
std::string str_text(const KavuValue *v, int64_t k)
{
    if (v->view) return kv_sview_get_at(v, k / v->cols, k % v->cols);
    const void *e = str_el(v, k);
    // The text is copied by its stored length, so a zero byte inside it does not cut it short.
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

constexpr int64_t STRING_MAX = KV_STR_MAX;

// The length of flat element k of a string array; -1 for a view, whose
// text must be fetched to be measured.
int64_t str_size(const KavuValue *v, int64_t k) { return v->view ? -1 : kv_str_len(str_el(v, k)); }

// The string matrix of the conformed shape whose element k is make(k,
// &text), which returns 0 or an error word (3492 for too long a text)
// that stops with nothing pushed; a failed allocation is 3900. Break is
// polled at each element; the result replaces the two operands.
template <typename Make>
void string_result(const conform &cf, Make make)
{
    const int64_t n = cf.r * cf.c;
    KavuValue *out = kv_new_matrix(KV_STRING, static_cast<uint64_t>(cf.r), static_cast<uint64_t>(cf.c));
    if (!out) return;
    for (int64_t k = 0; k < n; ++k) {
        if (interp_poll_break()) {
            kv_free_value(out);
            kv_vm.error_word = 1;
            return;
        }
        std::string t;
        int rc;
        try {
            // Building a text may throw, and the exception is caught here because out would
            // otherwise never be freed. Make functions can therefore use std::string freely and
            // report just their own errors.
            rc = make(k, &t);
        } catch (const std::bad_alloc &) {
            rc = 3900;
        }
        if (rc) {
            kv_free_value(out);
            kv_vm.error_word = rc;
            return;
        }
        // The length is narrowed to 32 bits, which relies on each make function having refused
        // texts over STRING_MAX.
        if (kv_str_set(static_cast<void **>(out->data), k, t.data(), static_cast<int32_t>(t.size()))) {
            kv_free_value(out);
            return;
        }
    }
    kv_pop2_push(out);
}

void string_concat(KavuValue *L, KavuValue *R, const conform &cf)
{
    string_result(cf, [&](int64_t k, std::string *s) {
        const int64_t li = left_index(cf.pattern, k, cf.c), ri = right_index(cf.pattern, k, cf.c);
        // Too long a result is refused before anything is copied.
        const int64_t la = str_size(L, li), lb = str_size(R, ri);
        if (la >= 0 && lb >= 0 && la + lb > STRING_MAX) return 3492;
        const std::string a = str_text(L, li);
        const std::string b = str_text(R, ri);
        // Repeated for views, whose lengths were given as -1 above and are known only once the
        // texts are fetched.
        if (static_cast<int64_t>(a.size()) + static_cast<int64_t>(b.size()) > STRING_MAX) return 3492;
        *s = a + b;
        return 0;
    });
}

// Each string repeated by the count (a count that is not whole is
// truncated; negative or missing counts give the empty string).
void string_repeat(KavuValue *L, KavuValue *R, const conform &cf)
{
    const bool left_string = L->eltype == KV_STRING;
    string_result(cf, [&](int64_t k, std::string *t) {
        const int64_t li = left_index(cf.pattern, k, cf.c), ri = right_index(cf.pattern, k, cf.c);
        // The count may be on either side, so each operand keeps the index computed for its own
        // side: with the string on the right, ri picks the text and li the count.
        const KavuValue *S = left_string ? L : R, *C = left_string ? R : L;
        const int64_t si = left_string ? li : ri, ci = left_string ? ri : li;
        double count = elem(C, ci / C->cols, ci % C->cols);
        if (miss(count) || count < 0) count = 0;
        count = std::trunc(count);
        const std::string s = str_text(S, si);
        // The length is formed in floating point, where a huge count cannot overflow an integer
        // before it is compared with the limit. For "ab" and a count of 2.7, the count is cut to
        // 2, total is 4 and the result is "abab".
        const double total = count * static_cast<double>(s.size());
        if (total > static_cast<double>(STRING_MAX)) return 3492;
        // An empty text stays empty however large the count: the count
        // is used only when the result's length bounds it.
        if (!s.empty() && count > 0) {
            t->resize(static_cast<size_t>(total));
            // A false return means that the fill was stopped by win_break_now; string_result then
            // frees the matrix and passes on 1, the word used for Break.
            if (!srepeat_fill(t->data(), static_cast<int64_t>(t->size()), s.data(), static_cast<int64_t>(s.size()),
                              win_break_now))
                return 1;
        }
        return 0;
    });
}

// std::string::compare promises only the sign of its result, while sign_accepted tests for exactly
// 1 and -1.
int sign(int x) { return x < 0 ? -1 : x > 0 ? 1 : 0; }

// Serves both the whole-matrix comparisons and the colon ones, with s the sign of left against
// right. The default is "not equal", so an op other than the ten listed would be treated as that.
bool sign_accepted(int32_t op, int s)
{
    switch (op) {
    case OP_EQ: case OP_CEQ: return s == 0;
    case OP_GE: case OP_CGE: return s >= 0;
    case OP_LE: case OP_CLE: return s <= 0;
    case OP_GT: case OP_CGT: return s == 1;
    case OP_LT: case OP_CLT: return s == -1;
    default: return s != 0;  // 19, 69
    }
}

// The real 0/1 matrix of the conformed shape whose element k is
// truth(left index, right index); Break is polled at the start of each
// row. The result replaces the two operands.
template <typename Truth>
void truth_result(const conform &cf, Truth truth)
{
    const int64_t n = cf.r * cf.c;
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(cf.r), static_cast<uint64_t>(cf.c));
    if (!out) return;
    for (int64_t k = 0; k < n; ++k) {
        // The remainder is never taken with c = 0, since an empty result has n = 0 and the loop
        // does not start.
        if (k % cf.c == 0 && interp_poll_break()) {
            kv_free_value(out);
            kv_vm.error_word = 1;
            return;
        }
        kv_real(out)[k] = truth(left_index(cf.pattern, k, cf.c), right_index(cf.pattern, k, cf.c)) ? 1 : 0;
    }
    kv_pop2_push(out);
}

// Texts are ordered byte by byte with bytes taken as unsigned, so "Z" comes before "a", and a text
// that is the beginning of another comes before it: "ab" is less than "abc".
void string_compare_elements(int32_t op, KavuValue *L, KavuValue *R, const conform &cf)
{
    truth_result(cf, [&](int64_t li, int64_t ri) {
        const std::string a = str_text(L, li);
        const std::string b = str_text(R, ri);
        return sign_accepted(op, sign(a.compare(b)));
    });
}

// :== and :!= of two struct or two class values: instances compared whole.
void instance_equality(int32_t op, KavuValue *L, KavuValue *R, const conform &cf)
{
    // The caller has made sure that both operands have the same element type, so looking at the
    // left one is enough. Absent instances need no test here, because instances_equal accepts null
    // pointers.
    const bool is_class = L->eltype == KV_CLASS;
    truth_result(cf, [&](int64_t li, int64_t ri) {
        KavuValue *x = static_cast<KavuValue *>(const_cast<void *>(str_el(L, li)));
        KavuValue *y = static_cast<KavuValue *>(const_cast<void *>(str_el(R, ri)));
        const bool eq = is_class ? kv_class_equal(x, y) : kv_struct_equal(x, y);
        return (op == OP_CEQ) == eq;
    });
}

// Each operator calls this before it looks at shapes or element types, so a function operand gives
// 3102 whatever the other operand is.
bool functions_refused(KavuValue *L, KavuValue *R)
{
    if (kv_is_function(L) || kv_is_function(R)) {
        kv_vm.error_word = 3102;
        return true;
    }
    return false;
}

// Elements of a join's result type; 0 on a mismatch.
int16_t join_type(const KavuValue *L, const KavuValue *R)
{
    const int16_t a = L->eltype, b = R->eltype;
    if (a == KV_REAL && b == KV_REAL) return KV_REAL;
    if ((a == KV_COMPLEX && (b == KV_REAL || b == KV_COMPLEX)) || (b == KV_COMPLEX && a == KV_REAL))
        return KV_COMPLEX;
    if (a == b && (a == KV_POINTER || a == KV_STRING || a == KV_STRUCT || a == KV_CLASS)) return a;
    // The value 1 marks types that cannot be joined; join turns it into error 3250. Numbers mix,
    // with real widened to complex, but a string, pointer, struct or class joins only with its own
    // type.
    return 1;
}

// Builds the result in a new matrix by two block copies and touches the stack only when both have
// succeeded. Joining 2 x 3 and 2 x 2 side by side gives 2 x 5, with the right operand starting at
// column 3. Empty operands get no exception: 0 x 0 beside 3 x 2 is refused with 3200.
void join(bool rows_side_by_side)
{
    KavuValue *L = below(), *R = top();
    if (functions_refused(L, R)) return;
    int64_t r, c;
    if (rows_side_by_side) {
        if (L->rows != R->rows) {
            kv_vm.error_word = 3200;
            return;
        }
        r = L->rows;
        c = L->cols + R->cols;
        // The size is checked before the matrix is requested, and too large a result is reported
        // as out of memory, 3900, the word also used for a failed string allocation.
        if (c > 1099511627775ll) {
            kv_vm.error_word = 3900;
            return;
        }
    } else {
        if (L->cols != R->cols) {
            kv_vm.error_word = 3200;
            return;
        }
        c = L->cols;
        r = L->rows + R->rows;
        if (r > 1099511627775ll) {
            kv_vm.error_word = 3900;
            return;
        }
    }
    // The types are looked at after the shapes, so operands that disagree in both are reported as
    // 3200.
    const int16_t t = join_type(L, R);
    if (t == 1) {
        kv_vm.error_word = 3250;
        return;
    }
    KavuValue *out = kv_new_matrix(t, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!out) return;
    const bool failed = rows_side_by_side
                            ? kv_copy_block(out, 0, 0, L, 0, 0, L->rows, L->cols) ||
                                  kv_copy_block(out, 0, L->cols, R, 0, 0, R->rows, R->cols)
                            : kv_copy_block(out, 0, 0, L, 0, 0, L->rows, L->cols) ||
                                  kv_copy_block(out, L->rows, 0, R, 0, 0, R->rows, R->cols);
    if (failed) {
        kv_free_value(out);
        return;
    }
    kv_pop2_push(out);
}

// ---- + and -

void addsub(bool add)
{
    KavuValue *L = below(), *R = top();
    if (functions_refused(L, R)) return;
    // Two real scalars skip the Break poll, the shape tests and the dispatch below. Both values
    // are read before the output is chosen, as it may be either operand.
    if (L->eltype == KV_REAL && R->eltype == KV_REAL && L->rows == 1 && L->cols == 1 && R->rows == 1 &&
        R->cols == 1) {
        const double a = elem(L, 0, 0), b = elem(R, 0, 0);
        KavuValue *out = reusable(L) ? L : reusable(R) ? R : kv_new_real_raw();
        if (!out) return;
        kv_real(out)[0] = add ? f_add(a, b) : f_sub(a, b);
        kv_pop2_keep(out);
        return;
    }
    if (interp_poll_break(winpoll.pollrate[0])) {
        kv_vm.error_word = 1;
        return;
    }
    // Shapes must match exactly: a scalar plus a matrix is an error here, while the colon
    // operators would stretch the scalar.
    if (L->rows != R->rows || L->cols != R->cols) {
        kv_vm.error_word = 3200;
        return;
    }
    if (kv_view_prepare(L) || kv_view_prepare(R)) return;
    const int16_t a = L->eltype, b = R->eltype;
    // Equal shapes are pattern 1, so the routines written for the colon operators serve + and -
    // unchanged.
    const conform cf{1, L->rows, L->cols};
    if (a == KV_STRING && b == KV_STRING) {
        if (!add) {
            kv_vm.error_word = 3253;
            return;
        }
        string_concat(L, R, cf);
        return;
    }
    if (a == KV_STRING || b == KV_STRING) {
        kv_vm.error_word = 3250;
        return;
    }
    if (is_container(a) || is_container(b)) {
        kv_vm.error_word = 3012;
        return;
    }
    if (a == KV_REAL && b == KV_REAL) {
        real_applier(add ? 32 : 36, L, R, cf);
        return;
    }
    if (a == KV_COMPLEX && b == KV_COMPLEX) {
        // Both planes are handled as one run of reals: a 2 x 3 complex value is 12 doubles, added
        // position by position. In pattern 1 the column count is not used, hence the plain 1
        // passed for it.
        const int64_t n = 2 * L->rows * L->cols;
        KavuValue *out = reusable(L) ? L : reusable(R) ? R
                                                       : kv_new_matrix(KV_COMPLEX, static_cast<uint64_t>(L->rows),
                                                                       static_cast<uint64_t>(L->cols));
        if (!out) return;
        run_real_by(add ? 32 : 36, kv_real(out), kv_real(L), kv_real(R), 1, 1, n);
        kv_pop2_keep(out);
        return;
    }
    if ((a == KV_REAL || a == KV_COMPLEX) && (b == KV_REAL || b == KV_COMPLEX)) {
        const int64_t n = L->rows * L->cols;
        KavuValue *out = kv_new_matrix(KV_COMPLEX, static_cast<uint64_t>(L->rows), static_cast<uint64_t>(L->cols));
        if (!out) return;
        double *ore = kv_real(out), *oim = ore + n;
        // The imaginary part of the result comes from the complex operand alone. Its sign flips
        // when that operand is subtracted: 5 - (2 + 3i) is 3 - 3i, while (2 + 3i) - 5 is -3 + 3i.
        const KavuValue *C = a == KV_COMPLEX ? L : R;
        for (int64_t k = 0; k < n; ++k) {
            double lr, li, rr, ri;
            cpart(L, k, &lr, &li);
            cpart(R, k, &rr, &ri);
            ore[k] = add ? f_add(lr, rr) : f_sub(lr, rr);
            const double cim = kv_real(const_cast<KavuValue *>(C))[n + k];
            if (add)
                oim[k] = cim;
            else
                oim[k] = miss(ore[k]) ? ore[k] : (C == R ? -cim : cim);
            if (miss(ore[k]))
                oim[k] = ore[k];
            else if (miss(oim[k]))
                ore[k] = oim[k];
        }
        kv_pop2_push(out);
        return;
    }
    kv_vm.error_word = 3250;
}

// ---- comparisons

double magnitude(const KavuValue *v, int64_t k)
{
    // The size of an element for ordering values when at least one side is complex. A real operand
    // is then taken by absolute value too, so -5 and 3 + 4i both give 5 and count as equal in
    // size. A number with either part missing gives M, larger than each nonmissing size.
    double re, im;
    cpart(v, k, &re, &im);
    if (v->eltype != KV_COMPLEX) return miss(re) ? re : std::fabs(re);
    if (miss(re) || miss(im)) return M;
    return std::hypot(re, im);
}

// The inclusive comparisons are written as "not less" and "not greater", so a NaN pair passes >=
// and <= here, whereas the colon kernels f_ge and f_le give 0 for it. Missing values compare as
// large numbers.
bool pair_ok(int32_t op, double l, double r)
{
    switch (op) {
    case OP_GE: return !(l < r);
    case OP_LE: return !(l > r);
    case OP_GT: return l > r;
    default: return l < r;  // 18
    }
}

// Leaves the answer twice, in kv_vm.condition and as a real scalar on the stack. The caller may
// pass reuse only when both operands are real scalars, because the answer is written into element
// 0 and neither shape nor type is changed.
void set_result(bool t, KavuValue *L, KavuValue *R, bool reuse)
{
    kv_vm.condition = t ? 1 : 0;
    KavuValue *out = reuse && reusable(L) ? L : reuse && reusable(R) ? R : kv_new_real_raw();
    if (!out) return;
    kv_real(out)[0] = t ? 1 : 0;
    kv_pop2_keep(out);
}

}  // namespace

// Replaces the two operands by result and returns an operand that outlives the operator, or null.
// The reference for the stack slot is added before the operands are released: when result is the
// left operand with a count of 1, it goes to 2 and back to 1 instead of being freed.
KavuValue *kv_pop2_keep(KavuValue *result)
{
    KavuValue *l = below(), *r = top();
    ++result->refcount;
    *kv_vm.top-- = nullptr;
    *kv_vm.top = result;
    // Whether a released operand survives is known before it is released:
    // it does when a reference other than its stack slot remains.
    KavuValue *alive = nullptr;
    // The case of one value in both slots is left out, because one of its extra references is just
    // the other slot. The left operand is preferred when both survive.
    if (l != result && l != r && l->refcount > 1) alive = l;
    if (r != result && r != l && r->refcount > 1 && !alive) alive = r;
    kv_release(l);
    kv_release(r);
    return alive;
}

// As kv_pop2_keep, but reports the left operand alone and allows for it filling both slots. For a
// + a with a held by one name the count is 3, above the 2 stack references, so the value is
// reported as surviving. The test must precede kv_pop2_keep, which may free it.
KavuValue *kv_pop2_push(KavuValue *result)
{
    KavuValue *l = below();
    const bool l_alive = l != result && l->refcount > 1 + (top() == l ? 1 : 0);
    kv_pop2_keep(result);
    return l_alive ? l : nullptr;
}

void kv_op_add() { addsub(true); }
void kv_op_sub() { addsub(false); }
void kv_op_join_row() { join(true); }
void kv_op_join_col() { join(false); }

// Settles the shape once and then picks an applier by operator and element types. The order of the
// tests decides which error is reported: functions, then shapes, then types. Each path ends either
// with the operands replaced by a result or with a return that leaves the stack height unchanged.
void kv_op_colon(int32_t op)
{
    KavuValue *L = below(), *R = top();
    if (functions_refused(L, R)) return;
    const conform cf = classify(L, R);
    if (!cf.pattern) {
        kv_vm.error_word = 3200;
        return;
    }
    const int16_t a = L->eltype, b = R->eltype;
    const bool sa = a == KV_STRING, sb = b == KV_STRING;
    const bool ca = a == KV_COMPLEX, cb = b == KV_COMPLEX;
    // Numeric views of time-series-operated variables read current settings.
    if ((!sa && kv_view_prepare(L)) || (!sb && kv_view_prepare(R))) return;
    switch (op) {
    case OP_CEQ:
    case OP_CNE:
        if ((ca || cb) && (sa || sb)) {
            kv_vm.error_word = 3251;
            return;
        }
        if (ca || cb) {
            if (!(a == KV_REAL || ca) || !(b == KV_REAL || cb)) {
                kv_vm.error_word = 3253;
                return;
            }
            complex_equality(op, L, R, cf);
            return;
        }
        if (a == b && (a == KV_STRUCT || a == KV_CLASS)) {
            instance_equality(op, L, R, cf);
            return;
        }
        // Reached with an instance on one side at least and types that differ. A class takes
        // precedence over a struct in choosing the error word.
        if (a == KV_STRUCT || b == KV_STRUCT || a == KV_CLASS || b == KV_CLASS) {
            kv_vm.error_word = (a == KV_CLASS || b == KV_CLASS) ? 3260 : 3259;
            return;
        }
        // What falls through has no complex value and no instance: two strings are compared as
        // texts, and everything else goes to real_applier, which refuses all but two reals.
        [[fallthrough]];
    case OP_CGE: case OP_CLE: case OP_CLT: case OP_CGT:
        if (sa && sb) {
            string_compare_elements(op, L, R, cf);
            return;
        }
        real_applier(op, L, R, cf);
        return;
    case OP_COR:
    case OP_CAND:
        real_applier(op, L, R, cf);
        return;
    default: break;
    }
    // Arithmetic: 70 :+, 61 :-, 62 :*, 63 :/, 77 :^.
    if (ca || cb) {
        if (sa || sb) {
            kv_vm.error_word = 3251;
            return;
        }
        // A complex operand combines with a real or complex one only, so cpart never meets a
        // pointer or an instance.
        if (!(a == KV_REAL || ca) || !(b == KV_REAL || cb)) {
            kv_vm.error_word = 3253;
            return;
        }
        complex_applier(op, L, R, cf);
        return;
    }
    if (sa || sb) {
        // For strings :+ joins the texts and :* repeats one by a real count on either side, so
        // "ab" :* 3 and 3 :* "ab" give the same text.
        if (op == OP_CADD && sa && sb) {
            string_concat(L, R, cf);
            return;
        }
        if (op == OP_CMUL && sa != sb && (sa ? b : a) == KV_REAL) {
            string_repeat(L, R, cf);
            return;
        }
        kv_vm.error_word = op == OP_CADD || op == OP_CMUL ? 3253 : 3251;
        return;
    }
    real_applier(op, L, R, cf);
}

// Whole-value equality, which answers false for shapes or types that do not match instead of
// raising an error. Structs and classes are compared through instances_equal, which calls back
// here for each member, so nested values are compared to their full depth.
bool kv_values_equal(KavuValue *L, KavuValue *R)
{
    if (L->rows != R->rows || L->cols != R->cols) return false;
    const int64_t n = L->rows * L->cols;
    const int16_t a = L->eltype, b = R->eltype;
    if (a == KV_REAL && b == KV_REAL) {
        for (int64_t k = 0; k < n; ++k)
            if (elem(L, k / L->cols, k % L->cols) != elem(R, k / R->cols, k % R->cols)) return false;
        return true;
    }
    if ((a == KV_REAL || a == KV_COMPLEX) && (b == KV_REAL || b == KV_COMPLEX)) {
        for (int64_t k = 0; k < n; ++k) {
            double lr, li, rr, ri;
            cpart(L, k, &lr, &li);
            cpart(R, k, &rr, &ri);
            if (lr != rr) return false;
            if (a == KV_COMPLEX && b == KV_COMPLEX) {
                if (li != ri) return false;
            } else {
                // A real and a complex element match when the real parts agree and the lone
                // imaginary part is 0, so 2 equals 2 + 0i. A missing imaginary part is accepted so
                // that a real missing value can equal a complex one.
                const double im = a == KV_COMPLEX ? li : ri;
                if (!(im == 0 || miss(im))) return false;
            }
        }
        return true;
    }
    if (a == KV_STRING && b == KV_STRING) {
        for (int64_t k = 0; k < n; ++k)
            if (str_text(L, k) != str_text(R, k)) return false;
        return true;
    }
    if (a == KV_POINTER && b == KV_POINTER) {
        // Pointers are equal when they hold the same address; what they point to is not looked at.
        for (int64_t k = 0; k < n; ++k)
            if (str_el(L, k) != str_el(R, k)) return false;
        return true;
    }
    if ((a == KV_STRUCT && b == KV_STRUCT) || (a == KV_CLASS && b == KV_CLASS)) {
        for (int64_t k = 0; k < n; ++k) {
            KavuValue *x = static_cast<KavuValue *>(const_cast<void *>(str_el(L, k)));
            KavuValue *y = static_cast<KavuValue *>(const_cast<void *>(str_el(R, k)));
            if (!(a == KV_CLASS ? kv_class_equal(x, y) : kv_struct_equal(x, y))) return false;
        }
        return true;
    }
    return false;
}

namespace {

// Instances x and y member by member: both absent or equal values. A class
// instance's definition slots hold function records: the same record is
// equal, records are otherwise unequal (never compared as values).
bool instances_equal(KavuValue *x, KavuValue *y, bool is_class)
{
    // Covers one shared instance as well as two absent ones. After the next line both are known to
    // exist.
    if (x == y) return true;
    if (!x || !y) return false;
    const int64_t n = x->rows * x->cols;
    if (n != y->rows * y->cols) return false;
    KavuValue *const *mx = static_cast<KavuValue *const *>(x->data);
    KavuValue *const *my = static_cast<KavuValue *const *>(y->data);
    for (int64_t k = 0; k < n; ++k) {
        if (!mx[k] && !my[k]) continue;
        // Must stay ahead of the function test below: two instances sharing one function record
        // are equal in that slot, while different records are not.
        if (is_class && mx[k] == my[k]) continue;
        if (!mx[k] || !my[k]) return false;
        // Function records are stopped here so that kv_values_equal never receives one.
        if (is_class && (kv_is_function(mx[k]) || kv_is_function(my[k]))) return false;
        if (!kv_values_equal(mx[k], my[k])) return false;
    }
    return true;
}

}  // namespace

bool kv_struct_equal(KavuValue *x, KavuValue *y) { return instances_equal(x, y, false); }

bool kv_class_equal(KavuValue *x, KavuValue *y) { return instances_equal(x, y, true); }

// == and != accept operands of differing shape or type and simply find them unequal; the ordering
// operators raise an error for those. An ordering comparison of matrices holds only if it holds
// for every element pair, so for (1, 5) and (2, 3) both < and >= give 0: 5 is not below 3, and 1
// is not at least 2.
void kv_op_compare(int32_t op)
{
    KavuValue *L = below(), *R = top();
    if (functions_refused(L, R)) return;
    const bool scalars = L->eltype == KV_REAL && R->eltype == KV_REAL && L->rows == 1 && L->cols == 1 &&
                         R->rows == 1 && R->cols == 1;
    if (op == OP_EQ || op == OP_NE) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            kv_vm.error_word = 1;
            return;
        }
        bool t;
        if (scalars)
            t = elem(L, 0, 0) == elem(R, 0, 0);
        else
            t = kv_values_equal(L, R);
        if (op == OP_NE) t = !t;
        set_result(t, L, R, scalars);
        return;
    }
    if (scalars) {
        // Real scalars are answered without polling for Break, and a temporary operand is reused
        // for the answer.
        set_result(pair_ok(op, elem(L, 0, 0), elem(R, 0, 0)), L, R, true);
        return;
    }
    if (interp_poll_break(winpoll.pollrate[0])) {
        kv_vm.error_word = 1;
        return;
    }
    if (L->rows != R->rows || L->cols != R->cols) {
        kv_vm.error_word = 3200;
        return;
    }
    const int16_t a = L->eltype, b = R->eltype;
    const int64_t n = L->rows * L->cols;
    bool t;
    if (a == KV_STRING && b == KV_STRING) {
        t = true;
        // With no elements to compare, >= and <= hold and > and < do not, as for two equal values.
        if (n == 0) t = op == OP_GE || op == OP_LE;
        for (int64_t k = 0; k < n && t; ++k) t = sign_accepted(op, sign(str_text(L, k).compare(str_text(R, k))));
    } else if (a == KV_STRING || b == KV_STRING) {
        kv_vm.error_word = 3250;
        return;
    } else if (is_container(a) || is_container(b)) {
        // Two operands of the same container type have no order, 3012; a container against another
        // type is a mismatch, 3250.
        kv_vm.error_word = a == b ? 3012 : 3250;
        return;
    } else if (a == KV_REAL && b == KV_REAL) {
        t = n == 0 ? (op == OP_GE || op == OP_LE) : true;
        for (int64_t k = 0; k < n && t; ++k)
            t = pair_ok(op, elem(L, k / L->cols, k % L->cols), elem(R, k / R->cols, k % R->cols));
    } else {
        t = n == 0 ? (op == OP_GE || op == OP_LE) : true;
        // Reached with numbers of which at least one side is complex; the loop stops at the first
        // pair that fails.
        for (int64_t k = 0; k < n && t; ++k) t = pair_ok(op, magnitude(L, k), magnitude(R, k));
    }
    set_result(t, L, R, false);
}
