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

struct KavuValue;
struct fvlist;

// The operator descriptor of a kind-3 or kind-4 view: a factor-variable and
// time-series variable list shared by the views made from it.
struct kv_view_ops {
    int32_t refs;
    fvlist *fv;  // owned: freed with the last reference
};

// Element (i, j) of a numeric view as a double.
double kv_view_get(const KavuValue *v, int64_t i, int64_t j);
// Stores x into the cell element (i, j) shows, converted to the variable's
// storage type; nothing for kinds 3 and 4, string variables and cells
// outside the dataset.
void kv_view_put(KavuValue *v, int64_t i, int64_t j, double x);
// The text of string-view element (i, j) or of element k (row-major); the
// empty text outside the dataset. The text stays valid until the next call
// on the same thread.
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
// Before numeric access to a kind-3 or kind-4 view whose list uses
// time-series operators: reloads the time-series settings. False on
// success; true with the error word 3598 when they cannot be loaded.
bool kv_view_prepare(KavuValue *v);

// Turns view v into the ordinary array it shows now; scratch is a value of
// v's element type, view kind and size, which the caller frees (it takes
// over v's descriptor reference). False on success; true on failure with
// the error word set (3999 size mismatch, 3900 memory, 3598 settings).
bool kv_view_materialise(KavuValue *v, KavuValue *scratch);

// Element (row, col), counted from 1, of the real ordinary Kavu value whose
// address is lo + 2^32 hi; "." unless the address names a value of the
// value list in use, real, not a view, and the indices lie inside it.
double kv_matrix_elem_by_handle(double lo, double hi, double row, double col);
