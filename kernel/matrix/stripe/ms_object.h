// The stripe object: its kinds, creation, dropping, freeing, renaming and
// moving, the shared records (equations, prefixes, names, terms, factor
// levels, level combinations) and the diagnostic reports.
//
// Stripe kinds and their annex kinds (the kind of the stripe's records):
//   10, 11      rows, columns of global matrices       50, 51
//   23, 24      rows, columns of r() matrices          52, 53
//   28, 29      rows, columns of e() matrices          54, 55
//   49          stripes kept with estimation results   56
//   965+s, 1266+s   held slot s (0..300): e() rows, columns   3373+s, 3674+s
//   1868+s, 1567+s  held slot s: global rows, columns         3975+s, 4276+s
//   2771+s          held slot s: kind 49                      4577+s
//   5435+L, 5499+L  pending return() of program level L (0..63)  5563+L, 5627+L
//   5721+h, 5731+h  r() rows, columns held by _return hold (h 0..9)  5741+h, 5751+h
//
// All operations run on the kernel thread and return 0 or a return code
// unless another result is named.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;

constexpr int16_t MS_VERSION_MARK = 15;   // second attribute word of a stripe object

// Maps (kind, level) to the stripe kind and its annex kind: a kind that
// already includes its level (level 0), or a family's first kind and the
// level. A kind in 5372..5691 without a level stands for the current
// program level (below 5499 its row kind, else its column kind). Either
// output may be null. 1000 after its message for a kind that is no stripe
// kind or a level beyond its family.
int ms_kind_annex(int kind, int level, int *stripe_kind, int *annex_kind);

// A new empty stripe for n elements under (name, kind); null on failure.
// An existing stripe of that name and kind is not removed.
ms_stripe *ms_create(const char *name, int kind, int32_t n);
// The row (which 0) or column (which 1) stripe of a matrix of kind 9, 22 or
// 27, any other kind standing for the current level's pending return():
// the old stripe is dropped first. Null on failure.
ms_stripe *ms_create_for_matrix(const char *name, int matrix_kind, int which, int32_t n);
// Deletes every object of that name in the stripe kind and its annex kind.
int ms_drop(const char *name, int kind, int level);
// Releases the stripe object and every record it points to.
void ms_free(ms_stripe *ms);
// The stripe of that name and kind (level 0 rules), or null.
ms_stripe *ms_find_stripe(const char *name, int kind);
// The stripe's name and kind (its named-object record).
const char *ms_name_of(const ms_stripe *ms);
int ms_kind_of(const ms_stripe *ms);
// Gives the stripe and its annex objects a new name; 0 or 1000.
int ms_rename(ms_stripe *ms, const char *new_name);
// Moves the stripe and its annex objects to another stripe kind; 0 or 1000.
int ms_move_kind(ms_stripe *ms, int new_kind);
// Makes the slot array at least count slots long; 0 or 950.
int ms_reserve(ms_stripe *ms, int32_t count);
// Appends an empty element as row nel; 1000 (reported) when full, 950.
int ms_new_element(ms_stripe *ms);
// Append a row to h_op (text copied), h_name or h_term; 0 or 950.
int ms_add_prefix(ms_stripe *ms, const char *text);
int ms_add_name(ms_stripe *ms, const char *text);
int ms_add_term(ms_stripe *ms);

// Kind-record constructors: each adds a term as the new last row of h_term.
// 0, 950, or the name error.
int ms_add_sterm(ms_stripe *ms, const ms_part *part);
// The same for a name already looked up: its row, -1 when it is absent.
int ms_add_sterm_named(ms_stripe *ms, const ms_part *part, int name_row);
int ms_add_error_term(ms_stripe *ms, const ms_part *part);
int ms_add_fvterm(ms_stripe *ms, const ms_part *part);
int ms_add_latent_term(ms_stripe *ms, const ms_part *part);
int ms_add_function_term(ms_stripe *ms, const ms_func_part *fp, int freeparm);
int ms_add_iterm(ms_stripe *ms, const ms_eldesc *desc, int freeparm);

// Appends a level to a factor term (capacity grows by 32); 0 or 950.
int fterm_add_level(ms_stripe *ms, ms_fterm *ft, int32_t level, int32_t versus);
// Index of (level, versus) in the level list, -1 when absent; under user
// version 14.00 or earlier a negative versus matches any entry.
int fvlevels_find(const ms_fterm *ft, int32_t level, int32_t versus);
// Appends a level combination of one level and one versus value per factor.
int iterm_add_combo(ms_stripe *ms, ms_iterm *it, const int32_t *levels, const int32_t *versus);
// Releases a term, its kind record and the record's arrays.
void ms_term_free(ms_term *term);

// A zero-filled record of the stripe's annex kind under its name (the
// attribute word given); null when memory runs out.
void *ms_annex_alloc(ms_stripe *ms, int32_t attribute, uint64_t size);
// Copies at most cap bytes of src (null: the empty text) into a fixed field
// of cap + 1 bytes: longer texts are cut, never written past the field.
void ms_text_copy(char *dst, const char *src, size_t cap);
// The capacity of a record array (its object's attribute word); 0 for null.
int32_t ms_array_capacity(const void *array);

// The size report (one line per record) and its form by name and kind
// (" - matrix stripe not found" and 111 when there is none).
int ms_size_report(ms_stripe *ms);
int ms_size_report_named(const char *name, int kind);
// One row of the size report; header set prints the headings first.
void ms_size_report_row(const char *label, const void *obj, int show, int header, int64_t *total);
// Debug dumps in the error style: a stripe (count < 0: every element), a
// stripe by name and kind, a parsed element.
int ms_debug(ms_stripe *ms, int count);
int ms_debug_mat(const char *name, int kind);
void ms_p_debug(const ms_eldesc *desc);
