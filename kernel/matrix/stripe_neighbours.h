// What the matrix store, the stored results and the equation lookups need
// from the stripe engine (the row and column labels of matrices), which is
// not built yet. Stripes are named objects beside their matrices, one row
// and one column stripe kind per matrix class, each with an annex kind for
// the stripe's records. Until the engine exists no stripe is ever made:
// ms_set_default names nothing, the stripe readers see an empty stripe and
// the equation lookups find nothing. ms_kind_annex and ms_drop are exact:
// they only map kinds and free whatever objects of the name exist.
#pragma once
#include <cstdint>

#include "kernel/matrix/syntax_ctx.h"

struct parse_ctx;

// Annex kind of a stripe kind: 10 50, 11 51, 23 52, 24 53, 28 54, 29 55,
// 49 56; a pending-return stripe kind L+256 or L+320 gives L+384 or L+448;
// -1 for any other kind.
int ms_kind_annex(int stripe_kind);
// Deletes the matrix's stripe of that kind (the actual kind, also for the
// pending-return kinds; level is the program level they belong to) with its
// annex object; absent objects are skipped.
void ms_drop(const char *matrix_name, int stripe_kind, int level);
// Gives the matrix's row (which 0) or column (which 1) stripe the names
// prefix1 .. prefixN and makes the class current; 0 or 950.
int ms_set_default(const char *matrix_name, int matrix_class, int which, const char *prefix);
// Rows "r1".. and columns "c1"..; 0 or 950.
int ms_set_default_both(const char *matrix_name, int matrix_class);

// Readers of a stripe payload (as nobj_find returns it).
int ms_element_count(const void *stripe);
int ms_equation_count(const void *stripe);
// The equation name of element j ("" when none).
const char *ms_element_eqname(const void *stripe, int j);
// Non-zero when element j's equation entry marks an equation of one element.
int ms_element_eq_single(const void *stripe, int j);
// Elements of the equation whose entry is at element j.
int ms_element_eq_size(const void *stripe, int j);
// Elements first .. last-1 as text in the given mode (3: equation part);
// 0, or 1000 when it does not fit or the range is bad.
int ms_elements_text(const void *stripe, int first, int last, int mode, char *buffer, int capacity);
// The 1-based number of the equation named by eqref in the stripe, -1 when
// not found; 0 or a code.
int ms_eq_index(parse_ctx *tok, const void *stripe, const char *eqref, int quiet, int *out);
// The elements first .. end-1 of equation `number` (1-based); number 1 of a
// stripe with at most one equation is the whole stripe. 0, or 111 after
// "equation # not found" (quiet: no message).
int ms_eq_range_v14(const void *stripe, int number, int quiet, int *first, int *end);
// Elements first .. last-1 as dataset variables (0 for _cons) with their
// time-series operators, appended at *count (at most capacity entries);
// 0, 1000 for a range outside the stripe, 103 for too many, 198 for an
// element that is no variable. ops and vars may be null.
int ms_to_varlist(const void *stripe, int first, int last, int quiet, ts_operator **ops, int32_t *vars,
                  int capacity, int *count, bool *has_ops);
// The same for the equation specifications of the version in force.
int ms_find_eq(parse_ctx *tok, const void *stripe, const char *eqref, int quiet, int *out);
