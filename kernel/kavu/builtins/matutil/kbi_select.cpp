// Selection and ordering: select(), kr_select(), selectindex(), order()
// and _collate().
#include <cstring>
#include <vector>

#include "kernel/data/sort/sort_engine.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Which way a selection vector v picks from X: 1 rows, 2 columns, 0 the
// lengths do not agree (3200).
int orientation(const KavuValue *X, const KavuValue *v)
{
    // A vector's own shape decides the direction, even when X is square: a 1 x 3 v on a 3 x 3 X
    // picks columns, a 3 x 1 v picks rows.
    if (v->rows == 1 && v->cols != 1) return v->cols == X->cols ? 2 : 0;
    if (v->cols == 1 && v->rows != 1) return v->rows == X->rows ? 1 : 0;
    // Here v is 1 x 1 and fits either way, so X decides: with a 1 x 5 X it marks the single row,
    // with a 5 x 1 X the single column. A 1 x 1 X counts as rows, which copy_selection and
    // kbi_select rely on for their 0 x 0 case.
    if (X->rows == 1) return 1;
    if (X->cols == 1) return 2;
    return 0;
}

// The checks of select() on X and v, the orientation and the number of
// marked rows or columns; their positions too when list is given.
int selection(const KavuValue *X, const KavuValue *v, int *how, int64_t *count, std::vector<int64_t> *list)
{
    if (int rc = kbi_need_value(X)) return rc;
    if (int rc = kbi_need_value(v)) return rc;
    if (v->rows != 1 && v->cols != 1) return 3201;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_plain_view(v)) return rc;
    if (int rc = kbi_prepare(const_cast<KavuValue *>(X))) return rc;
    *how = orientation(X, v);
    if (!*how) return 3200;
    const int64_t n = v->rows * v->cols;
    int64_t k = 0;
    if (list) list->clear();
    // When only the number is wanted and v is an array, the marks are counted straight from
    // memory. Any nonzero mark counts, a missing value included.
    if (!v->view && !list) {
        const double *d = kv_real(const_cast<KavuValue *>(v));
        for (int64_t i = 0; i < n; ++i) k += d[i] != 0.0;
    } else {
        for (int64_t i = 0; i < n; ++i)
            if (kbi_real_flat(v, i) != 0.0) {
                ++k;
                // Positions are 0-based and pushed in ascending order, so the selected rows or
                // columns keep X's order.
                if (list) list->push_back(i);
            }
    }
    *count = k;
    return 0;
}

// A new array of X's element type holding the selected rows or columns;
// null with the error word set on failure.
KavuValue *copy_selection(KavuValue *X, int how, const std::vector<int64_t> &picked)
{
    const int64_t k = static_cast<int64_t>(picked.size());
    int64_t rows = how == 1 ? k : X->rows, cols = how == 1 ? X->cols : k;
    // Dropping the only element of a 1 x 1 value gives 0 x 0. Otherwise the other dimension
    // survives an empty selection: no rows of a 2 x 3 X gives 0 x 3.
    if (how == 1 && k == 0 && X->rows == 1 && X->cols == 1) rows = cols = 0;
    // The element type is checked before anything is allocated, so an unexpected one ends here
    // with 3999.
    switch (X->eltype) {
    case KV_REAL: case KV_COMPLEX: case KV_STRING: case KV_POINTER: case KV_STRUCT: case KV_CLASS: break;
    default: kv_vm.error_word = 3999; return nullptr;
    }
    KavuValue *out = kv_new_matrix(X->eltype, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (!out) return nullptr;
    if (rows == 0 || cols == 0) return out;
    // Elements are stored row by row, so a selected row of a real array is one contiguous run and
    // moves with a single memcpy. Columns, views and other types go through kv_copy_block below.
    if (how == 1 && X->eltype == KV_REAL && !X->view) {
        const double *s = kv_real(X);
        double *d = kv_real(out);
        const size_t row_bytes = static_cast<size_t>(cols) * sizeof(double);
        for (int64_t i = 0; i < k; ++i) std::memcpy(d + i * cols, s + picked[static_cast<size_t>(i)] * cols, row_bytes);
        return out;
    }
    for (int64_t i = 0; i < k; ++i) {
        const int64_t at = picked[static_cast<size_t>(i)];
        const bool failed = how == 1 ? kv_copy_block(out, i, 0, X, at, 0, 1, cols)
                                     : kv_copy_block(out, 0, i, X, 0, at, rows, 1);
        // A half-filled result is not handed out: it is freed and the caller sees null.
        if (failed) {
            kv_free_value(out);
            return nullptr;
        }
    }
    return out;
}

// The descriptor of the selection of view V: an observation-list view for
// some rows (kind 2 from kinds 1 and 2, kind 4 from 3 and 4), the selected
// variable entries for some columns, a copy of V's descriptor for all;
// views of operated variables share V's operator record. Null with the
// error word set when no memory.
KavuValue *select_view(const KavuValue *V, int how, const std::vector<int64_t> &picked)
{
    const int64_t r = V->rows, c = V->cols, k = static_cast<int64_t>(picked.size());
    const bool ops = V->view >= 3, listed = V->view == 2 || V->view == 4;
    const uint64_t *src = static_cast<const uint64_t *>(V->data);
    // The descriptor is a run of 64-bit words: the operator record's pointer for kinds 3 and 4,
    // then c variable entries, then the observations, which are one word per row in a listed view
    // and a single word otherwise.
    const uint64_t *vars = src + (ops ? 1 : 0), *obs = vars + c;
    // Selecting everything in the chosen direction counts as no selection, so the view keeps its
    // kind and a range is not expanded into a list.
    const bool some_rows = how == 1 && k != r, some_cols = how == 2 && k != c;
    const uint8_t kind = some_rows ? (ops ? 4 : 2) : V->view;
    const int64_t nr = some_rows ? k : r, nc = some_cols ? k : c;
    KavuValue *nv = kv_new_view(V->eltype, kind, static_cast<uint64_t>(nr), static_cast<uint64_t>(nc));
    if (!nv) return nullptr;
    uint64_t *dst = static_cast<uint64_t *>(nv->data);
    if (ops) {
        *dst++ = src[0];
        kv_view_ops *d = nullptr;
        std::memcpy(&d, &src[0], sizeof d);
        // The new descriptor points at the same operator record, so it takes a reference of its
        // own; without it, freeing one view could release the record under the other.
        if (d) ++d->refs;
    }
    if (some_cols)
        for (int64_t j : picked) *dst++ = vars[j];
    else
        for (int64_t j = 0; j < c; ++j) *dst++ = vars[j];
    if (some_rows) {
        // In a range view the low 32 bits of the observation word are the first observation: with
        // 5 there, picked rows 0 and 2 become entries 5 and 7. A listed view already has an entry
        // per row, and those are copied.
        for (int64_t i : picked) *dst++ = listed ? obs[i] : (obs[0] & 0xffffffffu) + static_cast<uint64_t>(i);
    } else {
        // A range's single word is copied whole, upper half included.
        const int64_t m = listed ? r : 1;
        for (int64_t i = 0; i < m; ++i) *dst++ = obs[i];
    }
    return nv;
}

// Counts the marks first, since the count alone settles two cases without a list of positions:
// everything selected, and rows of a real array. Only the remaining cases run selection() again to
// collect the positions.
void kbi_select(int32_t n, int32_t)
{
    kv_vm.running_builtin = "select()";
    KavuValue *X = kv_arg(n, 1), *v = kv_arg(n, 2);
    int how = 0;
    int64_t k = 0;
    if (int rc = selection(X, v, &how, &k, nullptr)) return kbi_fail(rc);
    const int64_t all = how == 1 ? X->rows : X->cols;
    const bool empty = k == 0 && X->rows == 1 && X->cols == 1;
    // With everything selected X itself is returned and nothing is copied. A 1 x 1 X whose mark is
    // 0 has k = 0 and is kept out of this branch by empty.
    if (k == all && !empty) {
        kv_builtin_return(n, X);
        return;
    }
    if (how == 1 && X->eltype == KV_REAL && !X->view && !v->view) {
        // Rows of a real array: one pass over the marks, rows copied inline.
        const int64_t c = X->cols;
        // The first pass has already counted the nonzero marks, so the loop below fills exactly k
        // rows.
        KavuValue *out = kv_new_matrix(KV_REAL, empty ? 0 : static_cast<uint64_t>(k), empty ? 0 : static_cast<uint64_t>(c));
        if (!out) return;
        const double *src = kv_real(X), *mark = kv_real(v);
        double *dst = kv_real(out);
        if (!empty)
            for (int64_t i = 0, r = X->rows; i < r; ++i, src += c)
                if (mark[i] != 0.0) {
                    for (int64_t j = 0; j < c; ++j) dst[j] = src[j];
                    dst += c;
                }
        kv_builtin_return(n, out);
        return;
    }
    std::vector<int64_t> picked;
    selection(X, v, &how, &k, &picked);
    KavuValue *out = copy_selection(X, how, picked);
    if (out) kv_builtin_return(n, out);
}

// Replaces X with the selection from V. For a view V, X receives a new descriptor; for an array it
// receives a copy of the elements. The arguments and the selection are checked before X is
// touched, so a rejected call leaves X as it was.
void kbi_kr_select(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_select()";
    KavuValue *X = kv_arg(n, 1), *V = kv_arg(n, 2), *v = kv_arg(n, 3);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_value(V)) return kbi_fail(rc);
    // X and V must be different values, because X's contents are replaced while V is the source.
    if (X == V) return kbi_fail(3002);
    int how = 0;
    int64_t k = 0;
    std::vector<int64_t> picked;
    if (int rc = selection(V, v, &how, &k, &picked)) return kbi_fail(rc);
    if (V->view) {
        // X becomes a view over the same cells: no observation is copied.
        KavuValue *nv = select_view(V, how, picked);
        if (!nv) return;
        // The contents trade places while X stays the same object, with its own reference count,
        // so whoever holds X sees the new view. Afterwards nv owns X's former contents, and
        // freeing nv releases them. All seven fields must move together, or one side would
        // describe the other's data.
        std::swap(X->data, nv->data);
        std::swap(X->bytes, nv->bytes);
        std::swap(X->rows, nv->rows);
        std::swap(X->cols, nv->cols);
        std::swap(X->eltype, nv->eltype);
        std::swap(X->view, nv->view);
        std::swap(X->pool, nv->pool);
        kv_free_value(nv);
        kbi_return_empty(n);
        return;
    }
    KavuValue *out = copy_selection(V, how, picked);
    if (!out) return;
    const bool failed = kv_assign_value(X, out, true);
    kv_free_value(out);
    if (failed) return;
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

void kbi_selectindex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "selectindex()";
    KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (v->rows != 1 && v->cols != 1) return kbi_fail(3201);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    const int64_t m = v->rows * v->cols;
    // An empty vector keeps its shape, 0 x 1 or 1 x 0.
    if (m == 0) {
        KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(v->rows), static_cast<uint64_t>(v->cols));
        if (out) kv_builtin_return(n, out);
        return;
    }
    // The number of hits is unknown until the scan ends, so the indices gather in a work area
    // sized for all m and are then copied into a result of the exact size.
    double *work = static_cast<double *>(kv_work_alloc(static_cast<uint64_t>(m) * sizeof(double)));
    if (!work) return;
    int64_t k = 0;
    // Indices are reported from 1: the marks 0, 1, 1 give 2 and 3.
    for (int64_t i = 0; i < m; ++i)
        if (kbi_real_flat(v, i) != 0.0) work[k++] = static_cast<double>(i + 1);
    // A 1 x 1 v counts as a row, so a single zero mark gives a 1 x 0 result.
    KavuValue *out = v->rows == 1 ? kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(k))
                                  : kv_new_matrix(KV_REAL, static_cast<uint64_t>(k), 1);
    if (out) std::memcpy(kv_real(out), work, static_cast<size_t>(k) * sizeof(double));
    // The work area is released before out is tested, so it is freed even when the result could
    // not be allocated.
    mem_free(work);
    if (out) kv_builtin_return(n, out);
}

// ---- order()

struct order_keys {
    const KavuValue *X;
    std::vector<int64_t> col;   // 0-based columns
    std::vector<int8_t> sign;   // +1 ascending, -1 descending
    int64_t n = 0;              // rows * cols, the complex plane offset
};

// Compares rows a and b in column c, ascending, and gives exactly -1, 0 or 1. Real missing values
// compare by their large stored value and so come after ordinary numbers.
int compare_cells(const order_keys &k, int64_t a, int64_t b, int64_t c)
{
    const KavuValue *X = k.X;
    switch (X->eltype) {
    case KV_REAL: {
        const double x = kbi_real_at(X, a, c), y = kbi_real_at(X, b, c);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case KV_COMPLEX: {
        const double *d = static_cast<const double *>(X->data);
        const int64_t ia = a * X->cols + c, ib = b * X->cols + c;
        // Complex elements are ranked by modulus, so 3+4i and 5 tie. The imaginary part lies k.n
        // doubles after the real one.
        const double x = sf_hypot(d[ia], d[k.n + ia]), y = sf_hypot(d[ib], d[k.n + ib]);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: {
        if (X->view) {
            const int r = std::strcmp(kv_sview_get_at(X, a, c), kv_sview_get_at(X, b, c));
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        const int r = kv_strcmp(static_cast<void *const *>(X->data)[a * X->cols + c],
                                static_cast<void *const *>(X->data)[b * X->cols + c]);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    }
}

// The first key that differs decides, and later keys only break ties. The sign turns the answer
// round for a descending key.
int compare_rows(const order_keys &k, int64_t a, int64_t b)
{
    for (size_t i = 0; i < k.col.size(); ++i) {
        const int c = compare_cells(k, a, b, k.col[i]);
        if (c) return c * k.sign[i];
    }
    return 0;
}

// Rows of a real array compared by their keys, without the general
// path's dispatch on types and views.
struct real_rows {
    const double *d;
    int64_t cols;
    const int64_t *col;
    const int8_t *sign;
    size_t keys;
    int operator()(int64_t a, int64_t b) const
    {
        const double *ra = d + a * cols, *rb = d + b * cols;
        for (size_t i = 0; i < keys; ++i) {
            const double x = ra[col[i]], y = rb[col[i]];
            if (x < y) return -sign[i];
            if (x > y) return sign[i];
        }
        return 0;
    }
};

// Gives compare_rows the same call form as real_rows, so order_sort serves both.
struct any_rows {
    const order_keys *k;
    int operator()(int64_t a, int64_t b) const { return compare_rows(*k, a, b); }
};

// The quicksort over entries lo..hi of the permutation p (0-based rows):
// pivot at hi, the shorter part sorted first.
template <class Cmp>
void order_sort(const Cmp &cmp, double *p, int64_t lo, int64_t hi)
{
    while (true) {
        // The break key is polled once per partition. A break is passed on through the error word,
        // which the callers up the recursion test.
        if (interp_poll_break(winpoll.pollrate[0])) {
            kv_vm.error_word = 1;
            return;
        }
        if (lo >= hi) return;
        // The pivot is a row number, and cmp looks up its keys in X. With keys 3, 1, 2 the pivot
        // is the row with 2: the scans stop at 3 and 1 and swap them, giving 1, 3, 2; the next
        // scans cross at 3, which changes places with the pivot, giving 1, 2, 3.
        const int64_t pivot = static_cast<int64_t>(p[hi]);
        int64_t i = lo - 1, j = hi;
        for (;;) {
            // This scan needs no bound: the pivot sits at hi and compares equal to itself, so i
            // stops there at the latest. The scan from the right has no such stop, hence its test
            // against i. Both scans also halt on keys equal to the pivot, which keeps the parts
            // balanced when many rows tie.
            ++i;
            while (cmp(static_cast<int64_t>(p[i]), pivot) < 0) ++i;
            --j;
            while (j > i && cmp(static_cast<int64_t>(p[j]), pivot) > 0) --j;
            if (j <= i) break;
            std::swap(p[i], p[j]);
        }
        // i is the first position not below the pivot, so after this swap the pivot is in its
        // final place and is left out of both parts.
        std::swap(p[i], p[hi]);
        // Recursing into the shorter part and looping on the longer one keeps the depth to about
        // log2 of the row count, even for poor splits.
        if (i - lo < hi - i) {
            order_sort(cmp, p, lo, i - 1);
            lo = i + 1;
        } else {
            order_sort(cmp, p, i + 1, hi);
            hi = i - 1;
        }
        // Stops the loop if the recursive call was interrupted; otherwise sorting would carry on
        // after a break.
        if (kv_vm.error_word) return;
    }
}

// Sorts row numbers and leaves X unchanged. The result column holds 0-based rows during the sort
// and becomes 1-based at the end. Rows that tie on all keys have no promised order, as the sort is
// not stable.
void kbi_order(int32_t n, int32_t)
{
    kv_vm.running_builtin = "order()";
    KavuValue *X = kv_arg(n, 1), *idx = kv_arg(n, 2);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_value(idx)) return kbi_fail(rc);
    if (int rc = kbi_need_array(idx)) return kbi_fail(rc);
    if (X->eltype != KV_REAL && X->eltype != KV_COMPLEX && X->eltype != KV_STRING) return kbi_fail(3256);
    if (int rc = kbi_need_real(idx)) return kbi_fail(rc);
    if (idx->rows != 1) return kbi_fail(3202);
    if (idx->cols > X->cols) return kbi_fail(3200);
    if (int rc = kbi_prepare(X)) return kbi_fail(rc);
    order_keys k;
    k.X = X;
    k.n = X->rows * X->cols;
    const double c = static_cast<double>(X->cols);
    for (int64_t i = 0; i < idx->cols; ++i) {
        const double x = kv_real(idx)[i];
        // Written as a negated range test so that a NaN is refused as well, before the conversion
        // to an integer. Missing values fail it too.
        if (!(x >= -c && x <= c)) return kbi_fail(3300);
        // The fraction is cut off, so 2.7 means column 2, while 0.5 becomes 0 and is refused.
        const int64_t t = static_cast<int64_t>(x);
        if (t == 0) return kbi_fail(3300);
        // The key -2 is stored as column 1 with sign -1: second column, descending.
        k.col.push_back((t < 0 ? -t : t) - 1);
        k.sign.push_back(t < 0 ? -1 : 1);
    }
    const int64_t r = X->rows;
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(r), 1);
    if (!out) return;
    double *p = kv_real(out);
    for (int64_t i = 0; i < r; ++i) p[i] = static_cast<double>(i);
    // Without keys the rows stay in their original order and the result is 1 to r.
    if (!k.col.empty() && r > 0) {
        // The pivot is always the last entry, so rows already in order would split off one at a
        // time and take quadratic time; the shuffle is there to prevent that.
        sort_shuffle(0, r - 1, r, [p](int64_t a, int64_t b) { std::swap(p[a], p[b]); });
        if (X->eltype == KV_REAL && !X->view)
            order_sort(real_rows{kv_real(X), X->cols, k.col.data(), k.sign.data(), k.col.size()}, p, 0, r - 1);
        else
            order_sort(any_rows{&k}, p, 0, r - 1);
        // After a break the permutation is only partly sorted, so it is discarded.
        if (kv_vm.error_word) {
            kv_free_value(out);
            return;
        }
    }
    for (int64_t i = 0; i < r; ++i) p[i] += 1;
    kv_builtin_return(n, out);
}

// Reorders X in place so that new row j is the old row p[j]. The permutation is copied to d and
// fully checked before the first row moves.
void kbi_collate(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_collate()";
    KavuValue *X = kv_arg(n, 1), *p = kv_arg(n, 2);
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_value(p)) return kbi_fail(rc);
    if (int rc = kbi_need_array(X)) return kbi_fail(rc);
    if (int rc = kbi_need_array(p)) return kbi_fail(rc);
    if (int rc = kbi_need_real(p)) return kbi_fail(rc);
    if (p->cols != 1) return kbi_fail(3203);
    const int64_t r = X->rows;
    if (p->rows != r) return kbi_fail(3200);
    std::vector<int64_t> d(static_cast<size_t>(r));
    std::vector<uint8_t> seen(static_cast<size_t>(r), 0);
    const double *pv = kv_real(p);
    for (int64_t i = 0; i < r; ++i) {
        if (!(pv[i] >= 1 && pv[i] <= static_cast<double>(r))) return kbi_fail(3300);
        // The range test above keeps the 0-based value within 0 to r - 1, so it can index seen
        // below.
        d[static_cast<size_t>(i)] = static_cast<int64_t>(pv[i]) - 1;
    }
    for (int64_t i = 0; i < r; ++i) {
        // With r entries, all in range and none repeated, every row appears exactly once; the
        // exchange loop depends on that.
        uint8_t &s = seen[static_cast<size_t>(d[static_cast<size_t>(i)])];
        if (s) return kbi_fail(3303);
        s = 1;
    }
    // Elements move as raw 8-byte words; complex rows move in both planes.
    const int64_t c = X->cols, planes = X->eltype == KV_COMPLEX ? 2 : 1, plane = r * c;
    uint64_t *w = static_cast<uint64_t *>(X->data);
    std::vector<uint64_t> scratch(static_cast<size_t>(c));
    const size_t row_bytes = static_cast<size_t>(c) * 8;
    for (int64_t j = 0; j < r; ++j) {
        int64_t k = d[static_cast<size_t>(j)];
        if (k == j) continue;
        // The poll comes between exchanges, so a break finds each row whole in both planes.
        if (interp_poll_break(winpoll.pollrate[0])) return kbi_fail(1);
        while (k < j) k = d[static_cast<size_t>(k)];
        for (int64_t q = 0; q < planes; ++q) {
            // The imaginary plane begins r * c words after the real one, so the same row offset
            // serves both.
            uint64_t *a = w + q * plane + j * c, *b = w + q * plane + k * c;
            std::memcpy(scratch.data(), a, row_bytes);
            std::memcpy(a, b, row_bytes);
            std::memcpy(b, scratch.data(), row_bytes);
        }
        // Records where the row that stood at j went, so that a later step needing it can follow
        // the trail. For rows A, B, C and d = 2, 0, 1: step 0 swaps rows 0 and 2, giving C, B, A,
        // and sets d[0] = 2. Step 1 wants row 0, which is already filled, follows d[0] to row 2
        // and swaps, giving C, A, B.
        d[static_cast<size_t>(j)] = k;
    }
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

}  // namespace

// The least and greatest argument counts follow each function. The functions are local to this
// unit, so this table is how the language reaches them.
const KavuBuiltinImpl kbi_family_select[] = {
    {"select", kbi_select, 2, 2},
    {"kr_select", kbi_kr_select, 3, 3},
    {"selectindex", kbi_selectindex, 1, 1},
    {"order", kbi_order, 2, 2},
    {"_collate", kbi_collate, 2, 2},
    {nullptr, nullptr},
};
