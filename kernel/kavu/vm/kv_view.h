// Dataset views: Kavu values whose elements are cells of the dataset in
// memory. A view's data block holds 8-byte entries:
//   kind 1: c variable numbers, then the first observation shown;
//   kind 2: c variable numbers, then r observation numbers;
//   kind 3: the operator descriptor, c design-column numbers, the first observation;
//   kind 4: the operator descriptor, c design-column numbers, r observation numbers.
// Variables and observations are counted from 1 (the low 32 bits of an
// entry hold the number). Cells outside the dataset read as missing (or the
// empty text) and ignore writes; the caller checks i < rows and j < cols.
#pragma once
#include <cstdint>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/kavu/vm/kv_value.h"

struct KavuValue;
struct fvlist;

// The operator descriptor of a kind-3 or kind-4 view: a factor-variable and
// time-series variable list shared by the views made from it.
struct kv_view_ops {
    int32_t refs;
    fvlist *fv;  // owned: freed with the last reference
    kv_view_ops *prev, *next;  // every live descriptor, for kv_view_ops_forget
};

// Element (i, j) of a numeric view as a double.
double kv_view_get(const KavuValue *v, int64_t i, int64_t j);
// Row i of a numeric view into out[0 .. cols): the values kv_view_get
// gives, with the row's observation and record found once.
void kv_view_get_row(const KavuValue *v, int64_t i, double *out);
// Rows i0 .. i0 + n - 1 of a numeric view into out, row r at out + r * ld
// (ld >= cols): the values kv_view_get gives, with the columns' cells found
// once for the block and the records of consecutive observations stepped
// through rather than looked up row by row.
void kv_view_get_rows(const KavuValue *v, int64_t i0, int64_t n, double *out, int64_t ld);
// Rows i0 .. i0 + n - 1 (n >= 1) of a kind-1 view read where they are
// stored: when the view's columns are double variables lying next to each
// other in a record, in the view's order, and the rows' observations lie
// in the dataset and in one segment of it, the bytes of the first row's
// values, row r's at the result + r * *stride (not always on a double's
// boundary: read them with memcpy). Null otherwise (kv_view_get_rows reads
// them).
const char *kv_view_rows_in_place(const KavuValue *v, int64_t i0, int64_t n, int64_t *stride);
// Stores x into the cell element (i, j) shows, converted to the variable's
// storage type; nothing for kinds 3 and 4, string variables and cells
// outside the dataset.
void kv_view_put(KavuValue *v, int64_t i, int64_t j, double x);
// Stores x into the numeric cell (var, obs) of s (both 1-based and in
// range), converted by the variable's storage type; string cells are left.
void kv_cell_put_number(dsa_store *s, int var, uint64_t obs, double x);
// The text of string-view element (i, j) or of element k (row-major); the
// empty text outside the dataset. The text stays valid for the next three
// calls on the same thread, so that two or three cells can be held at once.
const char *kv_sview_get_at(const KavuValue *v, int64_t i, int64_t j);
const char *kv_sview_get(const KavuValue *v, int64_t k);
// Stores a text into the string cell element (i, j) shows (a string
// variable only; nothing outside the dataset).
void kv_sview_put(KavuValue *v, int64_t i, int64_t j, const char *text);

// Kinds 3 and 4: a new descriptor holding fv (one reference), null when no
// memory; and the view's release of its reference (the pointer in the view
// becomes null; the list is freed with the last reference).
kv_view_ops *kv_view_ops_new(fvlist *fv);
void kv_view_release_ops(KavuValue *v);
// One reference fewer to descriptor d (null does nothing); the last frees
// it with its list.
void kv_view_ops_drop(kv_view_ops *d);
// Every live descriptor lets go of its list, which its slot's clean-up is
// about to free: the views then read as missing values.
void kv_view_ops_forget();
// Before numeric access to a kind-3 or kind-4 view whose list uses
// time-series operators: reloads the time-series settings. False on
// success; true with the error word 3598 when they cannot be loaded.
bool kv_view_prepare(KavuValue *v);

// A factor-variable list describing the columns of view v, filed in slot 0
// (the working slot, which its user clears afterwards): for kinds 3 and 4 a
// deep copy of the view's own list, for kinds 1 and 2 a finished list of
// one plain variable term per column. Null for other values and when the
// list cannot be made.
fvlist *kv_value_fvinfo(const KavuValue *v);

// Turns view v into the ordinary array it shows now; scratch is a value of
// v's element type, view kind and size, which the caller frees (it takes
// over v's descriptor reference). False on success; true on failure with
// the error word set (3999 size mismatch, 3900 memory, 3598 settings).
bool kv_view_materialise(KavuValue *v, KavuValue *scratch);

// Element (row, col), counted from 1, of the real ordinary Kavu value whose
// address is lo + 2^32 hi; "." unless the address names a value of the
// value list in use, real, not a view, and the indices lie inside it.
double kv_matrix_elem_by_handle(double lo, double hi, double row, double col);

// Runs f over column j of a kind-1 view of a double variable, record by
// record through the segments (f returns false to stop). False when the
// view is not of that form (another kind, another storage type, cells
// beyond the dataset): the caller then
// reads element by element.
template <class F>
bool kv_view_walk_double_column(const KavuValue *v, int64_t j, F f)
{
    const dsa_store *s = dsa_sys.cur;
    if (v->view != 1 || !s || s->n_per_S == 0) return false;
    const uint64_t *e = static_cast<const uint64_t *>(v->data);
    const uint32_t var = static_cast<uint32_t>(e[j]);
    const uint64_t first = static_cast<uint32_t>(e[v->cols]);
    const uint64_t rows = static_cast<uint64_t>(v->rows);
    if (var < 1 || var > s->K || first < 1 || (rows && first + rows - 1 > dsa_nobs(s))) return false;
    const storage_type t = s->typ[var - 1];
    if (t != ST_DOUBLE && t != ST_OLD_DOUBLE) return false;
    const uint64_t off = s->off[var - 1], width = s->width;
    const dsa_fsa &fx = s->fsa;
    if (fx.on) {
        // Records through the observation index: runs of records that the
        // index keeps in one segment lie one width apart.
        const uint64_t end = first + rows;
        for (uint64_t r = first; r < end;) {
            const char *p = dsa_record(s, r) + off;
            if (r >= fx.n) {
                double x;
                std::memcpy(&x, p, sizeof x);
                if (!f(x)) return true;
                ++r;
                continue;
            }
            const uint16_t seg = fx.blocks[r >> FSA_BLOCK_SHIFT][r & (FSA_BLOCK_ENTRIES - 1)];
            const uint64_t seg_end = (static_cast<uint64_t>(seg) + 1) * s->n_per_S;
            do {
                double x;
                std::memcpy(&x, p, sizeof x);
                if (!f(x)) return true;
                ++r;
                p += width;
            } while (r < end && r < fx.n && r < seg_end &&
                     fx.blocks[r >> FSA_BLOCK_SHIFT][r & (FSA_BLOCK_ENTRIES - 1)] == seg);
        }
        return true;
    }
    uint64_t r = first, left = rows;
    while (left > 0) {
        const uint64_t seg = r / s->n_per_S, end = (seg + 1) * s->n_per_S;
        const uint64_t count = end - r < left ? end - r : left;
        const char *p = s->seg[seg] + (r - seg * s->n_per_S) * width + off;
        for (uint64_t k = 0; k < count; ++k, p += width) {
            double x;
            std::memcpy(&x, p, sizeof x);
            if (!f(x)) return true;
        }
        r += count;
        left -= count;
    }
    return true;
}

// Column j of a kind-1 view of a double variable into dst[0], dst[stride],
// ...: false (nothing written) when the view is not of that form.
bool kv_view_read_double_column(const KavuValue *v, int64_t j, double *dst, int64_t stride);
