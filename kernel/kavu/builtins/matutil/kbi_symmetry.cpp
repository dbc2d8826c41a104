// Symmetry tests (kv_issymmetriconly, kv_issymmetric and their built-ins),
// epsilon(), _makesymmetric(), _2x2() and minindex().
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Called once per row. Only kbi_makesymmetric stops on a true result; the two symmetry tests drop
// it and leave the decision to the poll symmetry_builtin makes afterwards.
bool poll_row()
{
    return interp_poll_break(winpoll.pollrate[0]) != 0;
}

// A view has no per-cell pointers to read here, so its cells go through kv_sview_get_at. Otherwise
// the copy is by stored length, which keeps any zero bytes inside the string.
std::string string_cell(const KavuValue *v, int64_t i, int64_t j)
{
    if (v->view) return kv_sview_get_at(v, i, j);
    const void *e = static_cast<void *const *>(v->data)[i * v->cols + j];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// Element (i, j) equals element (j, i), without conjugation.
bool mirror_equal(const KavuValue *x, int64_t i, int64_t j)
{
    // Storage is row by row: with 3 columns, cell (2, 0) is at a = 6 and its mirror (0, 2) at b =
    // 2.
    const int64_t a = i * x->cols + j, b = j * x->cols + i;
    switch (x->eltype) {
    case KV_REAL: return kbi_real_at(x, i, j) == kbi_real_at(x, j, i);
    case KV_COMPLEX: {
        const double *d = static_cast<const double *>(x->data);
        // Complex data holds all n real parts first, then all n imaginary parts, so the imaginary
        // part of cell a is d[n + a].
        const int64_t n = x->rows * x->cols;
        return d[a] == d[b] && d[n + a] == d[n + b];
    }
    case KV_STRING:
        if (x->view) return string_cell(x, i, j) == string_cell(x, j, i);
        return kv_strcmp(static_cast<void *const *>(x->data)[a], static_cast<void *const *>(x->data)[b]) == 0;
    // These cells compare by address, so two distinct objects with the same contents count as
    // different.
    case KV_POINTER: case KV_STRUCT: case KV_CLASS:
        return static_cast<void *const *>(x->data)[a] == static_cast<void *const *>(x->data)[b];
    default: return false;
    }
}

bool symmetric_only(const KavuValue *x)
{
    if (x->rows != x->cols) return false;
    // Sizes 0x0 and 1x1 are answered before the type check, so they are symmetric for every
    // element type; from 2x2 up, an unlisted type gives false.
    if (x->rows <= 1) return true;
    switch (x->eltype) {
    case KV_REAL: case KV_COMPLEX: case KV_STRING: case KV_POINTER: case KV_STRUCT: case KV_CLASS: break;
    default: return false;
    }
    for (int64_t i = 0; i < x->rows; ++i) {
        poll_row();
        for (int64_t j = 0; j < i; ++j)
            if (!mirror_equal(x, i, j)) return false;
    }
    return true;
}

// Expects a square complex matrix; kv_issymmetric checks both first. With 2 columns, n = 4: 1+2i
// at (1, 0) is d[2] = 1, d[6] = 2, and needs d[1] = 1, d[5] = -2 at (0, 1).
bool hermitian(const KavuValue *x)
{
    const double *d = static_cast<const double *>(x->data);
    const int64_t n = x->rows * x->cols, c = x->cols;
    for (int64_t i = 0; i < x->rows; ++i) {
        poll_row();
        const int64_t ii = i * c + i;
        // A diagonal cell is its own mirror, so its imaginary part must be zero. A missing cell is
        // recognised by its real part, and its imaginary part is then ignored here and below.
        if (!kbi_missing(d[ii]) && d[n + ii] != 0.0) return false;
        for (int64_t j = 0; j < i; ++j) {
            const int64_t a = i * c + j, b = j * c + i;
            if (d[a] != d[b]) return false;
            if (!kbi_missing(d[a]) && d[n + a] != -d[n + b]) return false;
        }
    }
    return true;
}

void symmetry_builtin(int32_t n, bool conjugate)
{
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (x->eltype == KV_REAL)
        if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    KavuValue *r = kv_new_real_raw();
    if (!r) return;
    const bool yes = conjugate ? kv_issymmetric(x) : kv_issymmetriconly(x);
    kv_real(r)[0] = yes ? 1 : 0;
    // The tests run to their answer even when a row poll reports a break, so the answer is
    // discarded here and the unreturned result freed.
    if (interp_poll_break(winpoll.pollrate[0])) {
        kv_free_value(r);
        return kbi_fail(1);
    }
    kv_builtin_return(n, r);
}

void kbi_issymmetriconly(int32_t n, int32_t)
{
    kv_vm.running_builtin = "issymmetriconly()";
    symmetry_builtin(n, false);
}
void kbi_issymmetric(int32_t n, int32_t)
{
    kv_vm.running_builtin = "issymmetric()";
    symmetry_builtin(n, true);
}

// The double-precision machine epsilon, computed as abs(3 (4/3 - 1) - 1).
double machine_epsilon()
{
    // 4/3 is rounded down by a third of 2^-52, so 3 * third is 1 - 2^-52 and the result is 2^-52.
    // The volatile variables force each step to be stored as a double; folding the expression
    // algebraically would give 0.
    static const double u = [] {
        volatile double four_thirds = 4.0 / 3.0;
        volatile double third = four_thirds - 1.0;
        return std::fabs(3.0 * third - 1.0);
    }();
    return u;
}

void kbi_epsilon(int32_t n, int32_t)
{
    kv_vm.running_builtin = "epsilon()";
    KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_array(x)) return kbi_fail(rc);
    if (int rc = kbi_need_real(x)) return kbi_fail(rc);
    // Only the first element is used, so a larger matrix is accepted but an empty one has nothing
    // to read.
    if (x->rows * x->cols == 0) return kbi_fail(3204);
    const double v = kv_real(x)[0];
    const double e = kbi_missing(v) ? MATH_MISSING : std::fabs(v) * machine_epsilon();
    // An unnamed scalar with a single reference can be overwritten and left in place as the
    // result. This path skips kv_builtin_return, so it clears running_builtin itself.
    if (x->refcount == 1 && !x->name && x->rows == 1 && x->cols == 1) {
        kv_real(x)[0] = e;
        kv_vm.running_builtin = nullptr;
        return;
    }
    KavuValue *r = kv_new_real(e);
    if (r) kv_builtin_return(n, r);
}

// Copies the lower triangle over the upper one inside A, conjugating when complex, and returns a
// 0x0 matrix. After a break, the rows already visited stay changed.
void kbi_makesymmetric(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_makesymmetric()";
    KavuValue *A = kv_arg(n, 1);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_numeric(A)) return kbi_fail(rc);
    if (A->rows != A->cols) return kbi_fail(3205);
    double *d = kv_real(A);
    const int64_t c = A->cols, m = A->rows * A->cols;
    const bool cx = A->eltype == KV_COMPLEX;
    for (int64_t i = 0; i < A->rows; ++i) {
        if (poll_row()) return kbi_fail(1);
        if (cx && !kbi_missing(d[i * c + i])) d[m + i * c + i] = 0.0;
        for (int64_t j = 0; j < i; ++j) {
            const int64_t low = i * c + j, up = j * c + i;
            d[up] = d[low];
            // 1+2i below the diagonal becomes 1-2i above it. A missing value is not negated: its
            // code goes into both parts of the upper cell.
            if (cx) d[m + up] = kbi_missing(d[low]) ? d[low] : -d[m + low];
        }
    }
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

void kbi_2x2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_2x2()";
    for (int32_t k = 1; k <= 4; ++k) {
        const KavuValue *a = kv_arg(n, k);
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_real(a)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
    }
    KavuValue *r = kv_new_matrix(KV_REAL, 2, 2);
    if (!r) return;
    // Arguments fill the matrix by rows: _2x2(1, 2, 3, 4) has first row 1 2 and second row 3 4.
    // All four were checked before the allocation.
    for (int32_t k = 1; k <= 4; ++k) kv_real(r)[k - 1] = kbi_real_at(kv_arg(n, k), 0, 0);
    kv_builtin_return(n, r);
}

// ---- minindex(v, k, i, w)

void kbi_minindex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "minindex()";
    KavuValue *v = kv_arg(n, 1), *k = kv_arg(n, 2), *I = kv_arg(n, 3), *W = kv_arg(n, 4);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    if (v->rows != 1 && v->cols != 1) return kbi_fail(3201);
    if (int rc = kbi_need_value(k)) return kbi_fail(rc);
    if (int rc = kbi_need_real(k)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(k)) return kbi_fail(rc);
    for (const KavuValue *o : {I, W}) {
        if (int rc = kbi_need_value(o)) return kbi_fail(rc);
        if (int rc = kbi_need_array(o)) return kbi_fail(rc);
    }
    const double kx = kbi_scalar_value(k);
    const bool largest = !kbi_missing(kx) && kx < 0;
    int64_t wanted = INT64_MAX;
    // The sign of k picks the direction and its truncated size the number of distinct values: -2.7
    // asks for the two largest. A missing k asks for all the smallest upward, and the cap keeps
    // the cast to int64_t in range.
    if (!kbi_missing(kx)) {
        const double a = std::trunc(std::fabs(kx));
        wanted = a > KBI_MAX_SIZE ? INT64_MAX : static_cast<int64_t>(a);
    }
    const int64_t len = v->rows * v->cols;
    const int64_t K = len < wanted ? len : wanted;
    if (K > 0)
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
    std::vector<double> values;
    std::vector<int64_t> positions, counts;
    if (K > 0) {
        // Largest values are those above c(mindouble), the negative of the
        // largest double below "."; each value search reads the whole vector.
        constexpr double lowest = -0x1.fffffffffffffp+1022;
        bool have = false;
        double prev = 0;
        // Each pass finds the next distinct value strictly beyond prev, skipping missing elements.
        // For v = (3, 1, 1, .) and k = 2, values becomes 1, 3, positions 2, 3, 1 and counts 2, 1.
        while (static_cast<int64_t>(values.size()) < K) {
            bool found = false;
            double best = 0;
            for (int64_t m = 0; m < len; ++m) {
                const double x = kbi_real_flat(v, m);
                if (kbi_missing(x)) continue;
                if (largest) {
                    if (!(x > lowest)) continue;
                    if (have && !(x < prev)) continue;
                    if (!found || x > best) best = x, found = true;
                } else {
                    if (have && !(x > prev)) continue;
                    if (!found || x < best) best = x, found = true;
                }
            }
            // Ties and missing elements can leave fewer than K distinct values.
            if (!found) break;
            values.push_back(best);
            prev = best;
            have = true;
        }
        // Exact comparison is enough because each value was copied from v. Tied positions come out
        // in ascending order, counted from 1.
        for (double value : values) {
            int64_t c = 0;
            for (int64_t m = 0; m < len; ++m)
                if (kbi_real_flat(v, m) == value) {
                    positions.push_back(m + 1);
                    ++c;
                }
            counts.push_back(c);
        }
    }
    const int64_t F = static_cast<int64_t>(values.size()), P = static_cast<int64_t>(positions.size());
    if (kv_value_reshape(I, KV_REAL, 0, static_cast<uint64_t>(P), 1)) return;
    for (int64_t t = 0; t < P; ++t) kv_real(I)[t] = static_cast<double>(positions[static_cast<size_t>(t)]);
    if (kv_value_reshape(W, KV_REAL, 0, static_cast<uint64_t>(F), 2)) return;
    int64_t start = 1;
    for (int64_t r = 0; r < F; ++r) {
        kv_real(W)[2 * r] = static_cast<double>(start);
        kv_real(W)[2 * r + 1] = static_cast<double>(counts[static_cast<size_t>(r)]);
        start += counts[static_cast<size_t>(r)];
    }
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

}  // namespace

bool kv_issymmetriconly(const KavuValue *a) { return symmetric_only(a); }

// Differs from kv_issymmetriconly only for complex input, where mirrored cells must be conjugates.
// The 1x1 matrix 3+2i therefore fails here but passes there.
bool kv_issymmetric(const KavuValue *a)
{
    if (a->rows != a->cols) return false;
    if (a->rows == 0) return true;
    if (a->eltype == KV_COMPLEX) return hermitian(a);
    return symmetric_only(a);
}

// The two numbers in each row match how many arguments the handler reads through kv_arg, so change
// them together. The null row closes the table.
const KavuBuiltinImpl kbi_family_symmetry[] = {
    {"issymmetriconly", kbi_issymmetriconly, 1, 1},
    {"issymmetric", kbi_issymmetric, 1, 1},
    {"epsilon", kbi_epsilon, 1, 1},
    {"_makesymmetric", kbi_makesymmetric, 1, 1},
    {"_2x2", kbi_2x2, 4, 4},
    {"minindex", kbi_minindex, 4, 4},
    {nullptr, nullptr},
};
