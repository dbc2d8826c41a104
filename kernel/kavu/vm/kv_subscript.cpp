// List and range subscripts and the range vectors: see the header.
#include "kernel/kavu/vm/kv_subscript.h"

#include <cmath>
#include <cstring>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Reads and stores elements through A[r, c], A[k] and A[|s|], and builds the vectors of the two
// range operators. An instruction handler takes its operands from the top of the VM stack, or its
// target from a local slot, and passes them to a get or put helper. The helper turns one-based
// subscripts into checked zero-based positions and then copies elements. Stores and checks return
// true on failure, while position, coord, decode and index_room::take return true on success. A
// handler that fails leaves its operands on the stack.
constexpr double M = MATH_MISSING;
constexpr double RANGE_POS_MAX = 1099511627775.0;  // 2^40 - 1
constexpr int64_t SMALL_INDEX = 100;

KavuValue *&at(int k) { return *(kv_vm.top - k); }  // 0 the top
KavuValue *&local(int32_t k) { return kv_vm.arg_base[k]; }

// The result is always true, so a check can return it directly as "failed". Helpers whose true
// means success return !fail(code).
bool fail(int32_t code)
{
    kv_vm.error_word = code;
    return true;
}

// k counts along the rows: in a 2 x 3 value, k = 4 is row 1, column 1. A view has to be asked by
// row and column, other values are read from data directly.
double real_el(const KavuValue *v, int64_t k)
{
    if (v->view) return kv_view_get(v, k / v->cols, k % v->cols);
    return static_cast<const double *>(v->data)[k];
}

// 1 x 0 and 0 x 1 count as vectors, 0 x 0 does not.
bool is_vector(const KavuValue *v) { return v->rows == 1 || v->cols == 1; }
bool op_view(const KavuValue *v) { return v->view == 3 || v->view == 4; }

// The checks every subscript handler makes of a subscript: real, and not a
// view over operated variables.
bool bad_subscript(const KavuValue *s)
{
    if (s->eltype != KV_REAL) return fail(3253);
    if (op_view(s)) return fail(3206);
    return false;
}

// A real value or target that shows operated variables may not take part.
bool bad_operand(const KavuValue *v) { return v->eltype == KV_REAL && op_view(v) && fail(3206); }

// Releases the top n values and pushes r (held once by the stack).
void replace_top(int n, KavuValue *r)
{
    // r is held before anything is released, since it may share an instance with one of the values
    // being dropped.
    ++r->refcount;
    // The slot is worked out before the pops move top. With n = 3 the result lands where the
    // lowest of the three operands was.
    KavuValue **base = kv_vm.top - (n - 1);
    for (int k = 0; k < n; ++k) kv_pop_release();
    kv_vm.top = base;
    *kv_vm.top = r;
}

// Releases the top n values.
void drop_top(int n)
{
    for (int k = 0; k < n; ++k) kv_pop_release();
}

// Index room: up to SMALL_INDEX in place, else a work block.
struct index_room {
    int64_t small[SMALL_INDEX];
    int64_t *p = small;
    bool take(int64_t n)
    {
        if (n <= SMALL_INDEX) return true;
        p = static_cast<int64_t *>(kv_work_alloc(static_cast<uint64_t>(n) * sizeof(int64_t)));
        return p != nullptr;
    }
    ~index_room()
    {
        if (p && p != small) mem_free(p);
    }
};

// A lone missing subscript is one element but expands to n positions, so room is needed for the
// larger of the two: for n = 500, 500 entries and not 1.
int64_t room_for(const KavuValue *s, int64_t n)
{
    int64_t m = s->rows * s->cols;
    if (n > m) m = n;
    return m < 1 ? 1 : m;
}

// Position of a 1 x 1 subscript x against n: false with 3301 when outside.
bool position(double x, int64_t n, int64_t *p, bool *all)
{
    *all = false;
    if (x >= M) {
        *all = true;
        return true;
    }
    // Written as a negated range so that a NaN fails too. Fractions are cut off: 2.7 gives
    // position 1, but 3.5 against n = 3 is already outside.
    if (!(x >= 1 && x <= static_cast<double>(n))) return !fail(3301);
    *p = static_cast<int64_t>(x) - 1;
    return true;
}

// A value of A's element type holding the listed rows and columns.
KavuValue *select(KavuValue *A, const int64_t *ri, int64_t nr, bool all_cols, const int64_t *ci, int64_t nc)
{
    KavuValue *out = kv_new_matrix(A->eltype, static_cast<uint64_t>(nr), static_cast<uint64_t>(nc));
    // Covers a failed allocation as well as an empty selection, which is a valid result with
    // nothing to copy.
    if (!out || nr == 0 || nc == 0) return out;
    for (int64_t i = 0; i < nr; ++i) {
        // With all columns wanted, a row is contiguous in the selection and goes over in one call;
        // ci is not consulted.
        if (all_cols) {
            if (kv_copy_block(out, i, 0, A, ri[i], 0, 1, nc)) goto failed;
            continue;
        }
        for (int64_t j = 0; j < nc; ++j)
            if (kv_copy_block(out, i, j, A, ri[i], ci[j], 1, 1)) goto failed;
    }
    return out;
failed:
    // Some elements may already have been copied, so the whole partial result is discarded.
    kv_free_value(out);
    return nullptr;
}

// Element (i, j) of A as a 1 x 1 value: of a struct or class matrix one
// that shares the instance (so that a member of A[k] can be assigned to),
// of anything else a copy. A shared class instance is A's to destroy.
KavuValue *one_element(KavuValue *A, int64_t i, int64_t j)
{
    KavuValue *out = kv_new_matrix(A->eltype, 1, 1);
    if (!out) return nullptr;
    if ((A->eltype == KV_STRUCT || A->eltype == KV_CLASS) && A->view == 0) {
        KavuValue *e = static_cast<KavuValue **>(A->data)[i * A->cols + j];
        // out becomes a second holder of the instance, so the instance must count it.
        if (e) ++e->refcount;
        static_cast<KavuValue **>(out->data)[0] = e;
        out->no_destructor = A->eltype == KV_CLASS;
        return out;
    }
    if (kv_copy_block(out, 0, 0, A, i, j, 1, 1)) {
        kv_free_value(out);
        return nullptr;
    }
    return out;
}

// One element of A from the 1 x 1 value v, by the scalar store rules.
bool scalar_store(KavuValue *A, int64_t i, int64_t j, KavuValue *v)
{
    const int16_t vt = v->eltype;
    switch (A->eltype) {
    case KV_REAL:
        if (vt != KV_REAL) return fail(3253);
        break;
    case KV_COMPLEX:
        if (vt != KV_COMPLEX && vt != KV_REAL) return fail(3250);
        break;
    case KV_STRING:
        if (vt != KV_STRING) return fail(3254);
        break;
    case KV_POINTER:
        if (vt != KV_POINTER && vt != KV_STRUCT) return fail(3257);
        break;
    case KV_STRUCT:
        if (vt != KV_STRUCT) return fail(3259);
        break;
    case KV_CLASS:
        if (vt != KV_CLASS) return fail(3260);
        break;
    default: return fail(3999);
    }
    return kv_copy_block(A, i, j, v, 0, 0, 1, 1);
}

// v's elements at A's (ri[i], ci[j]); v must be nr x nc.
bool place(KavuValue *A, KavuValue *v, const int64_t *ri, int64_t nr, const int64_t *ci, int64_t nc)
{
    if (v->rows != nr || v->cols != nc) return fail(3301);
    for (int64_t i = 0; i < nr; ++i)
        for (int64_t j = 0; j < nc; ++j)
            if (kv_copy_elem(A, ri[i], ci[j], v, i, j)) return true;
    return false;
}

// ---- A[r, c]

KavuValue *get2(KavuValue *A, KavuValue *r, KavuValue *c)
{
    if (bad_subscript(r) || bad_subscript(c)) return nullptr;
    // Two 1 x 1 subscripts need no index lists; each is either one position or, when missing, the
    // whole dimension.
    if (r->rows == 1 && r->cols == 1 && c->rows == 1 && c->cols == 1) {
        int64_t i = 0, j = 0;
        bool all_r, all_c;
        if (!position(real_el(r, 0), A->rows, &i, &all_r) || !position(real_el(c, 0), A->cols, &j, &all_c))
            return nullptr;
        if (all_r && all_c) {
            KavuValue *out = kv_new_matrix(A->eltype, static_cast<uint64_t>(A->rows), static_cast<uint64_t>(A->cols));
            if (out && kv_copy_block(out, 0, 0, A, 0, 0, A->rows, A->cols)) {
                kv_free_value(out);
                return nullptr;
            }
            return out;
        }
        if (!all_r && !all_c) return one_element(A, i, j);
        // For a 3 x 4 A, row 2 with a missing column gives nr = 1 and nc = 4, copied from row 1,
        // column 0 in zero-based terms.
        const int64_t nr = all_r ? A->rows : 1, nc = all_c ? A->cols : 1;
        KavuValue *out = kv_new_matrix(A->eltype, static_cast<uint64_t>(nr), static_cast<uint64_t>(nc));
        if (out && nr > 0 && nc > 0 && kv_copy_block(out, 0, 0, A, all_r ? 0 : i, all_c ? 0 : j, nr, nc)) {
            kv_free_value(out);
            return nullptr;
        }
        return out;
    }
    // At least one subscript is a list here. An empty vector such as 1 x 0 passes and selects
    // nothing, while a true matrix or 0 x 0 is refused.
    if (!is_vector(r) || !is_vector(c)) {
        fail(3301);
        return nullptr;
    }
    index_room rr, cr;
    if (!rr.take(room_for(r, A->rows)) || !cr.take(room_for(c, A->cols))) return nullptr;
    bool all_r, all_c;
    const int64_t nr = kv_subscript_indices(rr.p, &all_r, r, A->rows);
    if (nr < 0) return nullptr;
    const int64_t nc = kv_subscript_indices(cr.p, &all_c, c, A->cols);
    if (nc < 0) return nullptr;
    return select(A, rr.p, nr, all_c, cr.p, nc);
}

bool put2(KavuValue *A, KavuValue *v, KavuValue *r, KavuValue *c)
{
    // Unlike a read, a store also checks the value and the target for operated variables.
    if (bad_subscript(r) || bad_subscript(c) || bad_operand(v) || bad_operand(A)) return true;
    if (r->rows == 1 && r->cols == 1 && c->rows == 1 && c->cols == 1) {
        int64_t i = 0, j = 0;
        bool all_r, all_c;
        if (!position(real_el(r, 0), A->rows, &i, &all_r) || !position(real_el(c, 0), A->cols, &j, &all_c))
            return true;
        if (!all_r && !all_c) {
            if (v->rows != 1 || v->cols != 1) return fail(3200);
            return scalar_store(A, i, j, v);
        }
        const int64_t nr = all_r ? A->rows : 1, nc = all_c ? A->cols : 1;
        // The value must have exactly the selected shape; a scalar is not spread over it. Storing
        // to row 2 of a 3 x 4 target needs a 1 x 4 value, otherwise 3200.
        if (v->rows != nr || v->cols != nc) return fail(3200);
        if (nr == 0 || nc == 0) return false;
        return kv_copy_block(A, all_r ? 0 : i, all_c ? 0 : j, v, 0, 0, nr, nc);
    }
    if (!is_vector(r) || !is_vector(c)) return fail(3301);
    index_room rr, cr;
    // Both lists are fully checked before place writes anything, so a bad subscript leaves A
    // untouched.
    if (!rr.take(room_for(r, A->rows)) || !cr.take(room_for(c, A->cols))) return true;
    bool all_r, all_c;
    const int64_t nr = kv_subscript_indices(rr.p, &all_r, r, A->rows);
    if (nr < 0) return true;
    const int64_t nc = kv_subscript_indices(cr.p, &all_c, c, A->cols);
    if (nc < 0) return true;
    return place(A, v, rr.p, nr, cr.p, nc);
}

// ---- A[k]

KavuValue *get1(KavuValue *A, KavuValue *k)
{
    // A must be a vector as well, so A[k] on a full matrix gives 3201 instead of counting through
    // its elements.
    if (!is_vector(k) || !is_vector(A)) {
        fail(3201);
        return nullptr;
    }
    if (bad_subscript(k)) return nullptr;
    const int64_t n = A->rows * A->cols;
    if (k->rows == 1 && k->cols == 1) {
        const double x = real_el(k, 0);
        if (x >= M) return kv_dup_value(A);
        if (!(x >= 1 && x <= static_cast<double>(n))) {
            fail(3301);
            return nullptr;
        }
        const int64_t p = static_cast<int64_t>(x) - 1;
        // x was found within 1 to n, so A is not empty and cols is not zero. In a column the
        // division gives (p, 0), in a row (0, p).
        return one_element(A, p / A->cols, p % A->cols);
    }
    index_room room;
    if (!room.take(room_for(k, n))) return nullptr;
    bool all;
    const int64_t m = kv_subscript_indices(room.p, &all, k, n);
    if (m < 0) return nullptr;
    // The result lies the way A does, whatever the direction of k. A 1 x 1 A counts as a row, so
    // three subscripts give 1 x 3.
    const bool row = A->rows == 1;
    KavuValue *out = kv_new_matrix(A->eltype, row ? 1 : static_cast<uint64_t>(m), row ? static_cast<uint64_t>(m) : 1);
    if (!out) return nullptr;
    for (int64_t t = 0; t < m; ++t) {
        const int64_t p = room.p[t];
        if (kv_copy_block(out, row ? 0 : t, row ? t : 0, A, p / A->cols, p % A->cols, 1, 1)) {
            kv_free_value(out);
            return nullptr;
        }
    }
    return out;
}

// check_target adds the operated-variables test on A; the by-reference handler asks for it and the
// local one does not.
bool put1(KavuValue *A, KavuValue *v, KavuValue *k, bool check_target)
{
    if (!is_vector(A) || !is_vector(k)) return fail(3201);
    if (bad_subscript(k) || bad_operand(v) || (check_target && bad_operand(A))) return true;
    const int64_t n = A->rows * A->cols;
    if (k->rows == 1 && k->cols == 1) {
        const double x = real_el(k, 0);
        if (x >= M) {
            if (v->rows != A->rows || v->cols != A->cols) return fail(3200);
            // With an empty A there is nothing to copy, and the expression gives false, which is
            // success.
            return n > 0 && kv_copy_block(A, 0, 0, v, 0, 0, A->rows, A->cols);
        }
        if (!(x >= 1 && x <= static_cast<double>(n))) return fail(3301);
        if (v->rows != 1 || v->cols != 1) return fail(3200);
        const int64_t p = static_cast<int64_t>(x) - 1;
        return scalar_store(A, p / A->cols, p % A->cols, v);
    }
    const bool row = A->rows == 1;
    // The value must lie in A's direction: a column stored into a row gives 3200, while a wrong
    // number of elements gives 3301 below.
    if (row ? v->rows != 1 : v->cols != 1) return fail(3200);
    index_room room;
    if (!room.take(room_for(k, n))) return true;
    bool all;
    const int64_t m = kv_subscript_indices(room.p, &all, k, n);
    if (m < 0) return true;
    if (v->rows * v->cols != m) return fail(3301);
    for (int64_t t = 0; t < m; ++t) {
        const int64_t p = room.p[t];
        if (kv_copy_elem(A, p / A->cols, p % A->cols, v, row ? 0 : t, row ? t : 0)) return true;
    }
    return false;
}

// ---- A[|s|]

struct block {
    int64_t r1, c1, r2, c2;
};

// Position of bounds value x against n; a missing x is the start (first) or
// the end of the dimension.
bool coord(double x, int64_t n, bool first, int64_t *p)
{
    if (x >= M) {
        *p = first ? 0 : n - 1;
        return true;
    }
    if (!(x >= 1 && x <= RANGE_POS_MAX)) return !fail(3301);
    *p = static_cast<int64_t>(x) - 1;
    if (*p >= n) return !fail(3301);
    return true;
}

// Reads the bounds straight from data, so bad_bounds must have passed them first. Failures give
// 3301.
bool decode(const KavuValue *A, const KavuValue *s, block *b)
{
    if (s->rows < 1 || s->rows > 2 || s->cols < 1 || s->cols > 2) return !fail(3301);
    const double *x = static_cast<const double *>(s->data);
    if (s->cols == 1) {
        // A single bound serves as both ends: 3 selects just position 2, while a missing one runs
        // from 0 to n - 1 and selects the whole vector.
        const double lo = x[0], hi = s->rows == 2 ? x[1] : x[0];
        if (A->rows == 1) {
            b->r1 = b->r2 = 0;
            if (!coord(lo, A->cols, true, &b->c1) || !coord(hi, A->cols, false, &b->c2)) return false;
        } else if (A->cols == 1) {
            b->c1 = b->c2 = 0;
            if (!coord(lo, A->rows, true, &b->r1) || !coord(hi, A->rows, false, &b->r2)) return false;
        } else {
            return !fail(3301);
        }
    } else {
        const double r1 = x[0], c1 = x[1];
        const double r2 = s->rows == 2 ? x[2] : r1, c2 = s->rows == 2 ? x[3] : c1;
        if (!coord(r1, A->rows, true, &b->r1) || !coord(c1, A->cols, true, &b->c1) ||
            !coord(r2, A->rows, false, &b->r2) || !coord(c2, A->cols, false, &b->c2))
            return false;
    }
    if (b->r2 < b->r1 || b->c2 < b->c1) return !fail(3301);
    return true;
}

// A view is refused before its type is considered, because the bounds are later read directly from
// data.
bool bad_bounds(const KavuValue *s)
{
    if (s->view) return fail(3103);
    if (s->eltype != KV_REAL) return fail(3253);
    return false;
}

// The short path: a real array A and one-row bounds naming one element
// inside A; false when the general path must decide.
bool single_element(const KavuValue *A, const KavuValue *s, int64_t *i, int64_t *j)
{
    if (A->eltype != KV_REAL || A->view || s->rows != 1) return false;
    const double *x = static_cast<const double *>(s->data);
    auto inside = [](double v, int64_t n, int64_t *p) {
        if (!(v >= 1 && v <= RANGE_POS_MAX)) return false;
        *p = static_cast<int64_t>(v) - 1;
        return *p < n;
    };
    if (s->cols == 1) {
        if (!is_vector(A)) return false;
        int64_t p;
        if (!inside(x[0], A->rows * A->cols, &p)) return false;
        *i = A->rows == 1 ? 0 : p;
        *j = A->rows == 1 ? p : 0;
        return true;
    }
    return s->cols == 2 && inside(x[0], A->rows, i) && inside(x[1], A->cols, j);
}

KavuValue *range_get(KavuValue *A, KavuValue *s)
{
    if (bad_bounds(s)) return nullptr;
    int64_t i, j;
    // One element of a plain real array is returned at once, without the break poll or the block
    // copy.
    if (single_element(A, s, &i, &j)) return kv_new_real(kv_real(A)[i * A->cols + j]);
    if (interp_poll_break()) {
        fail(1);
        return nullptr;
    }
    block b;
    if (!decode(A, s, &b)) return nullptr;
    // Both corners belong to the block, hence the added 1.
    const int64_t nr = b.r2 - b.r1 + 1, nc = b.c2 - b.c1 + 1;
    KavuValue *out = kv_new_matrix(A->eltype, static_cast<uint64_t>(nr), static_cast<uint64_t>(nc));
    if (out && kv_copy_block(out, 0, 0, A, b.r1, b.c1, nr, nc)) {
        kv_free_value(out);
        return nullptr;
    }
    return out;
}

bool range_put(KavuValue *A, KavuValue *v, KavuValue *s)
{
    if (bad_bounds(s)) return true;
    int64_t i, j;
    // v's data is read directly here, so it must be a plain real 1 x 1 and not a view.
    if (v->eltype == KV_REAL && !v->view && v->rows == 1 && v->cols == 1 && single_element(A, s, &i, &j)) {
        kv_real(A)[i * A->cols + j] = kv_real(v)[0];
        return false;
    }
    if (interp_poll_break()) return fail(1);
    block b;
    if (!decode(A, s, &b)) return true;
    const int64_t nr = b.r2 - b.r1 + 1, nc = b.c2 - b.c1 + 1;
    if (v->rows != nr || v->cols != nc) return fail(3301);
    return kv_copy_block(A, b.r1, b.c1, v, 0, 0, nr, nc);
}

// Runs a store with v duplicated first when it is the target itself.
template <typename F>
bool store_guarded(KavuValue *A, KavuValue *v, F store)
{
    if (A != v) return store(v);
    KavuValue *d = kv_dup_value(v);
    if (!d) return true;
    const bool failed = store(d);
    kv_free_value(d);
    return failed;
}

// ---- ranges

void make_range(bool row)
{
    // The operator's name is set while the range is being made and cleared at the end; a return
    // with an error leaves it set.
    kv_vm.running_builtin = row ? ".." : "::";
    if (interp_poll_break()) {
        fail(1);
        return;
    }
    KavuValue *L = at(1), *R = at(0);
    if (kv_is_function(L) || kv_is_function(R)) {
        fail(3102);
        return;
    }
    if (L->eltype != KV_REAL || R->eltype != KV_REAL) {
        fail(3253);
        return;
    }
    if (L->rows != 1 || L->cols != 1 || R->rows != 1 || R->cols != 1) {
        fail(3204);
        return;
    }
    const double a = real_el(L, 0), b = real_el(R, 0);
    KavuValue *out;
    // A missing end gives a single missing value, not an error.
    if (a >= M || b >= M) {
        out = kv_new_real(M);
    } else if (a == b) {
        out = kv_new_real(b);
    } else {
        const double d = b - a;
        // A difference of 2^63 or more has no whole count of steps.
        if (!(std::fabs(d) < 9223372036854775808.0)) {
            fail(3300);
            return;
        }
        // The difference is cut to whole steps and the start is included. 1 to 3.5 has d = 2.5, t
        // = 2 and three elements 1, 2, 3; 3 to 1 has t = -2 and gives 3, 2, 1; 1 to 1.5 gives just
        // 1.
        const int64_t t = static_cast<int64_t>(d);
        const uint64_t count = static_cast<uint64_t>(t < 0 ? -t : t) + 1;
        const double step = t >= 0 ? 1 : -1;
        out = kv_new_matrix(KV_REAL, row ? 1 : count, row ? count : 1);
        if (out) {
            double *x = kv_real(out), cur = a;
            for (uint64_t k = 0; k < count; ++k) {
                x[k] = cur;
                cur += step;
            }
        }
    }
    if (!out) return;
    replace_top(2, out);
    kv_vm.running_builtin = nullptr;
}

}  // namespace

// Returns the number of positions written to idx, or -1 with 3301 set. s must be real, and idx
// must have room for the larger of s's element count and n, as room_for works out.
int64_t kv_subscript_indices(int64_t *idx, bool *all, KavuValue *s, int64_t n)
{
    *all = false;
    const int64_t m = s->rows * s->cols;
    // An empty subscript selects nothing and is not an error.
    if (m == 0) return 0;
    // Only a lone missing value selects everything; inside a longer list there is no such meaning.
    // The positions are written out as well, so callers may ignore *all.
    if (m == 1 && real_el(s, 0) >= M) {
        *all = true;
        for (int64_t k = 0; k < n; ++k) idx[k] = k;
        return n;
    }
    for (int64_t k = 0; k < m; ++k) {
        const double x = real_el(s, k);
        if (!(x >= 1 && x <= static_cast<double>(n))) {
            kv_vm.error_word = 3301;
            return -1;
        }
        idx[k] = static_cast<int64_t>(x) - 1;
    }
    return m;
}

void kv_op_subscript2_get()
{
    KavuValue *out = get2(at(2), at(1), at(0));
    // A null result means the error is set, and A, r and c stay on the stack as they were.
    if (out) replace_top(3, out);
}

void kv_op_subscript1_get()
{
    KavuValue *out = get1(at(1), at(0));
    if (out) replace_top(2, out);
}

// The value lies below the subscripts, so without drop only r and c are released and v remains on
// top for further use.
void kv_op_subscript2_set(int32_t slot, bool drop)
{
    KavuValue *A = local(slot), *v = at(2), *r = at(1), *c = at(0);
    if (store_guarded(A, v, [&](KavuValue *x) { return put2(A, x, r, c); })) return;
    drop_top(drop ? 3 : 2);
}

void kv_op_subscript2_set_ref()
{
    KavuValue *v = at(3), *A = at(2), *r = at(1), *c = at(0);
    // A count of 1 means the stack alone holds the target, so a store would vanish with it; that
    // is refused with 3011.
    if (A->refcount == 1) {
        fail(3011);
        return;
    }
    if (store_guarded(A, v, [&](KavuValue *x) { return put2(A, x, r, c); })) return;
    // Target and both subscripts go, while the value at the bottom stays on top of the stack.
    drop_top(3);
}

void kv_op_subscript1_set(int32_t slot, bool drop)
{
    KavuValue *A = local(slot), *v = at(1), *k = at(0);
    if (store_guarded(A, v, [&](KavuValue *x) { return put1(A, x, k, false); })) return;
    drop_top(drop ? 2 : 1);
}

// Here the target is on the stack between the value and the subscript, so after the store A and k
// are dropped and v is left on top.
void kv_op_subscript1_set_ref()
{
    KavuValue *v = at(2), *A = at(1), *k = at(0);
    if (A->refcount == 1) {
        fail(3011);
        return;
    }
    if (store_guarded(A, v, [&](KavuValue *x) { return put1(A, x, k, true); })) return;
    drop_top(2);
}

void kv_op_range_get()
{
    KavuValue *out = range_get(at(1), at(0));
    if (out) replace_top(2, out);
}

// A store of a local into itself also passes through store_guarded, because v and the slot can be
// the same value.
void kv_op_range_set(int32_t slot, bool drop)
{
    KavuValue *A = local(slot), *v = at(1), *s = at(0);
    if (store_guarded(A, v, [&](KavuValue *x) { return range_put(A, x, s); })) return;
    drop_top(drop ? 2 : 1);
}

void kv_op_range_set_ref()
{
    KavuValue *v = at(2), *A = at(1), *s = at(0);
    // The same rule as for the other by-reference stores: a target held by nothing but the stack
    // cannot be assigned to.
    if (A->refcount == 1) {
        fail(3011);
        return;
    }
    if (store_guarded(A, v, [&](KavuValue *x) { return range_put(A, x, s); })) return;
    drop_top(2);
}

void kv_op_rowrange() { make_range(true); }
void kv_op_colrange() { make_range(false); }
