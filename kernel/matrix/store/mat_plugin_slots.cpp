// Plug-in slots for global matrices.
#include "kernel/matrix/store/mat_plugin_slots.h"

#include <algorithm>
#include <cstdint>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/programs/plugin/plugin_slots.h"

namespace {

// These functions let a plug-in reach global matrices by name, and pg_fill_matrix_slots hands them
// out through the callback table. The store searches the class held in the shared
// matst.matrix_class, so it is set to MAT_CLASS_GLOBAL before a lookup. Element positions count
// from one, except in matrix_el0, where they count from zero. The checked functions answer a bad
// request with a return code, while the fast ones give MISS on a read and ignore a write. Element
// writes differ by interface version in how they treat a symmetric pair.
constexpr double MISS = 0x1p1023;
constexpr int NAME_ERR = 198;

// The global matrix of that name; false when the name fails the rule or no
// such matrix exists.
bool global_matrix(const char *name, matrix_handle *h)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    *h = matrix_handle{};
    // The handle is already empty here, so a bad name leaves no stale view with the caller.
    if (pg_name_check(name))
        return false;
    return mat_lookup(name, h) != nullptr;
}

bool full_or_symmetric(const matrix_handle &h)
{
    return h.storage == MAT_FULL || h.storage == MAT_SYMMETRIC;
}

// row and col count from zero. They are 64-bit so that a caller can subtract one from any int
// index, even the lowest, without overflow.
bool inside(const matrix_handle &h, int64_t row, int64_t col)
{
    return row >= 0 && col >= 0 && row < h.rows && col < h.cols;
}

// The bounds are zero-based and inclusive: r0 = 1 and r1 = 3 store three rows, and c1 = 2 needs a
// stride of at least 3.
int matrix_store(const char *name, int symmetric, const double *src, int stride, int r0, int r1, int c0, int c1)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!src || pg_name_check(name))
        return NAME_ERR;
    if (symmetric != 0 && symmetric != 1)
        return 9997;
    // The block must lie inside rows of stride elements.
    if (r0 < 0 || c0 < 0 || r1 < r0 || c1 < c0 || stride <= c1)
        return 9999;
    matrix_handle h;
    // This drops the old matrix and gives the new one default labels; mat_store then finds an
    // object of the same shape and fills it in place. Both apply the same storage rule, so a
    // symmetric request for a 2 by 3 block becomes full in both.
    if (int rc = mat_create_global(&h, name, symmetric ? MAT_SYMMETRIC : MAT_FULL, r1 - r0 + 1, c1 - c0 + 1))
        return rc;
    if (!mat_store(name, symmetric ? MAT_SYMMETRIC : MAT_FULL, src, stride, r0, r1, c0, c1))
        return 9999;
    return 0;
}

int matrix_copy(const char *name, double *dst, int stride)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!dst || pg_name_check(name))
        return NAME_ERR;
    matrix_handle h;
    // An absent matrix is no error here: the result is 0 and dst stays untouched.
    if (!mat_lookup(name, &h))
        return 0;
    // mat_copy_out returns true when the rows or the columns exceed stride, so dst must have room
    // for stride rows as well.
    if (stride < 1 || mat_copy_out(name, dst, stride))
        return 9999;
    return 0;
}

void matrix_info(const char *name, int info[4])
{
    if (!info)
        return;
    // The zeros go out first, so an absent matrix reads like a full one of size 0 by 0.
    info[0] = info[1] = info[2] = info[3] = 0;
    matrix_handle h;
    if (!name || !global_matrix(name, &h))
        return;
    info[0] = h.storage == MAT_FULL ? 0 : h.storage == MAT_SYMMETRIC ? 1 : -1;
    info[1] = h.entries;
    info[2] = h.rows;
    info[3] = h.cols;
}

// Zero covers a bad name, an absent matrix and a matrix of other storage alike.
int matrix_cols(const char *name)
{
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !full_or_symmetric(h))
        return 0;
    return h.cols;
}

int matrix_rows(const char *name)
{
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !full_or_symmetric(h))
        return 0;
    return h.rows;
}

// The checks of the element slots 43 and 44: the name, a global matrix of
// full or symmetric storage, and (i, j) inside it. 0 with h filled, or
// 198, 111, 498, 503.
int checked_element(const char *name, int i, int j, matrix_handle *h)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (pg_name_check(name))
        return NAME_ERR;
    if (!mat_lookup(name, h))
        return 111;
    if (!full_or_symmetric(*h))
        return 498;
    if (!inside(*h, (int64_t)i - 1, (int64_t)j - 1))
        return 503;
    return 0;
}

int matrix_el(const char *name, int i, int j, double *value)
{
    if (!value)
        return NAME_ERR;
    matrix_handle h;
    if (int rc = checked_element(name, i, j, &h))
        return rc;
    *value = mat_el(&h, i - 1, j - 1);
    return 0;
}

int matrix_el0(const char *name, int row, int col, double *value)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!value || pg_name_check(name))
        return NAME_ERR;
    matrix_handle h;
    const bool found = mat_lookup(name, &h) != nullptr;
    // Storage is judged before position, so a sparse matrix gives 9999 even for an element outside
    // it.
    if (found && !full_or_symmetric(h))
        return 9999;
    if (!found || !inside(h, row, col)) {
        *value = MISS;
        return 0;
    }
    *value = mat_el(&h, row, col);
    return 0;
}

// Unlike matrix_el and matrix_el0, this also reads sparse storage, which mat_el can search.
int matrix_el_fast(const char *name, int i, int j, double *value)
{
    if (!value)
        return 0;
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !inside(h, (int64_t)i - 1, (int64_t)j - 1)) {
        *value = MISS;
        return 0;
    }
    *value = mat_el(&h, i - 1, j - 1);
    return 0;
}

// Majors 1 and 2: the one stored element of a symmetric pair serves both
// (i, j) and (j, i); other storage than full or symmetric stores nothing.
int element_store_v2(const matrix_handle &h, int i, int j, double x)
{
    if (full_or_symmetric(h))
        mat_put_el(&h, i - 1, j - 1, x);
    return 0;
}

// Major 3: only (i, j) changes, so a symmetric matrix (off the diagonal) or
// one of another storage is made full first.
int element_store_v3(const char *name, const matrix_handle &h, int i, int j, double x)
{
    // On the diagonal (i, j) and (j, i) are one element, so the packed form can stay. Writing (1,
    // 2) in place would change (2, 1) as well.
    if (h.storage == MAT_FULL || (h.storage == MAT_SYMMETRIC && i == j)) {
        mat_put_el(&h, i - 1, j - 1, x);
        return 0;
    }
    const size_t ms = (size_t)std::max(ksettings.matsize, 1);
    double *scratch = static_cast<double *>(mem_alloc(ms * ms * sizeof(double)));
    if (!scratch)
        return err_report(909);
    const int rc = mat_make_full(name, scratch);
    mem_free(scratch);
    if (rc)
        return rc;
    // The handle h describes the matrix before the conversion and must not be used for the write,
    // so the class is set again and a new view is fetched.
    matrix_handle full;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_lookup(name, &full) || full.storage != MAT_FULL || !inside(full, (int64_t)i - 1, (int64_t)j - 1))
        return 0;
    mat_put_el(&full, i - 1, j - 1, x);
    return 0;
}

int matrix_store_el_checked(const char *name, int i, int j, double x, int major)
{
    matrix_handle h;
    if (int rc = checked_element(name, i, j, &h))
        return rc;
    return major == 3 ? element_store_v3(name, h, i, j, x) : element_store_v2(h, i, j, x);
}

// A bad position is ignored with 0, but under major 3 a failed conversion to full storage still
// returns its code.
int matrix_store_el_fast_any(const char *name, int i, int j, double x, int major)
{
    matrix_handle h;
    if (!name || !global_matrix(name, &h) || !inside(h, (int64_t)i - 1, (int64_t)j - 1))
        return 0;
    return major == 3 ? element_store_v3(name, h, i, j, x) : element_store_v2(h, i, j, x);
}

int matrix_store_el(const char *name, int i, int j, double x) { return matrix_store_el_checked(name, i, j, x, 2); }
int matrix_store_el_v3(const char *name, int i, int j, double x) { return matrix_store_el_checked(name, i, j, x, 3); }
int matrix_store_el_fast(const char *name, int i, int j, double x) { return matrix_store_el_fast_any(name, i, j, x, 2); }
int matrix_store_el_fast_v3(const char *name, int i, int j, double x)
{
    return matrix_store_el_fast_any(name, i, j, x, 3);
}

}  // namespace

// Any major other than 3 gets the element stores that leave symmetric storage as it is; the
// remaining slots do not depend on the version.
void pg_fill_matrix_slots(pg_callbacks *t, int major)
{
    t->pg_matrix_store = matrix_store;
    t->pg_matrix_copy = matrix_copy;
    t->pg_matrix_info = matrix_info;
    t->pg_matrix_el0 = matrix_el0;
    t->pg_matrix_el = matrix_el;
    t->pg_matrix_store_el = major == 3 ? matrix_store_el_v3 : matrix_store_el;
    t->pg_matrix_el_fast = matrix_el_fast;
    t->pg_matrix_store_el_fast = major == 3 ? matrix_store_el_fast_v3 : matrix_store_el_fast;
    t->pg_matrix_cols = matrix_cols;
    t->pg_matrix_rows = matrix_rows;
}
