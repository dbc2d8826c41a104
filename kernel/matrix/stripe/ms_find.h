// Finding equations and elements in stripes: the shared records (prefixes,
// names, terms), elements by text or parsed record with the exact and
// abbreviation modes, equations by name, "#n" or value under both
// numbering rules (from user version 15 a free-parameter element counts as
// an equation of its own), equation ranges, and the small queries other
// code uses.
//
// Element indices are 0-based, equation numbers 1-based. Modes: 0 exact; 1
// unique abbreviation (the reference name a prefix of the stored one, an
// empty reference equation matching any); 2 exact, an empty reference part
// or equation matching anything.
#pragma once
#include <cstdint>

#include "kernel/matrix/stripe/ms_types.h"

struct parse_ctx;
struct ts_operator;
struct syntax_var_ref;

// ---- shared records (row indices, -1 when absent) ----------------------------
int ms_find_prefix(const ms_stripe *ms, const char *text);
int ms_find_name(const ms_stripe *ms, const char *name, int abbreviate);
// -2 when an abbreviation is ambiguous.
int ms_find_term(const ms_stripe *ms, const char *prefix, const char *name, int abbreviate);
int ms_find_fvterm(const ms_stripe *ms, const char *prefix, const char *name, int abbreviate);
int ms_find_error_term(const ms_stripe *ms, const char *prefix, const char *name);
int ms_find_latent_term(const ms_stripe *ms, const ms_part *part);
int ms_find_function_term(const ms_stripe *ms, const ms_func_part *fp);
int ms_find_iterm(const ms_stripe *ms, const ms_eldesc *desc);
// 1 exact, 2 by abbreviation (the typed name a prefix of the stored one), 0.
int sterm_match(const ms_sterm *t, const char *prefix, const char *name, int abbreviate);
int fterm_match(const ms_fterm *t, const char *prefix, const char *name, int abbreviate);
int lterm_match(const ms_lterm *t, const ms_part *part);
// The row of a term record in h_term, -1 when absent.
int ms_term_row(const ms_stripe *ms, const ms_term *term);

// ---- elements and equations ----------------------------------------------------
// The element a text names among the first count elements (all when
// negative); in mode 2 an equation alone stands for its first element.
// 0, 111 (with "{bf}text{sf} not found" or "... ambiguous abbreviation"
// unless quiet) or the parse error.
int ms_find(parse_ctx *ctx, const ms_stripe *ms, int count, const char *text, int mode, int quiet, int *out,
            ms_eldesc *work);
// Element index, -1 none, -2 ambiguous (mode 1).
int ms_find_element(parse_ctx *ctx, const ms_stripe *ms, int count, const ms_eldesc *ref, int mode);
// Equation numbers; *out -1 when not found. 0, 198 or 303.
int ms_eq_index(parse_ctx *ctx, const ms_stripe *ms, const char *text, int quiet, int *out);
int ms_find_eq(parse_ctx *ctx, const ms_stripe *ms, const char *text, int quiet, int *out);
// Elements first .. end-1 of an equation number; 0 or 111.
int ms_eq_range_v14(const ms_stripe *ms, int number, int quiet, int *first, int *end);
int ms_eq_range(const ms_stripe *ms, int number, int quiet, int *first, int *end);
// The elements a text names: one element (*end -1) or an equation's block.
int ms_eq_lookup_text(const ms_stripe *ms, const char *text, int quiet, int *first, int *end, ms_eldesc *work);
// End of the run of the equation holding element index; 0 or 170.
int ms_eq_end(const ms_stripe *ms, int index, int *end);
int ms_find_eq_exact(parse_ctx *ctx, const ms_stripe *ms, const char *text);
int ms_find_eq_value(const ms_stripe *ms, double x);
int ms_find_eq15(parse_ctx *ctx, const ms_stripe *ms, const char *text);

// ---- comparisons (0 equal) ---------------------------------------------------------
int ms_eq_name_match(parse_ctx *ctx, const char *eqname, const char *ref, int mode);
int ms_eqname_compare(parse_ctx *ctx, const char *a, const char *b, int mode);
int ms_desc_term_compare(const ms_eldesc *a, const ms_eldesc *b, int mode);
int ms_desc_equal(const ms_eldesc *a, const ms_eldesc *b);
int ms_element_equal(parse_ctx *ctx, const ms_stripe *s1, int i1, const ms_stripe *s2, int i2);
int ms_name_compare(const char *a, const char *b, int mode);
int ms_part_cmp(const ms_part *a, const ms_part *b);

// ---- queries -------------------------------------------------------------------
bool ms_has_equations(const ms_stripe *ms);
bool ms_is_base(const ms_stripe *ms, int index);
// The last "_cons" in first .. last-1; -1 none; -1000 for a bad range.
int ms_last_cons(const ms_stripe *ms, int first, int last);
// dst holds at least 1,338 bytes (names: 129). 1000 for an index at or
// above the element count; 0 with an empty dst for no stripe.
int ms_element_eqname(const ms_stripe *ms, int index, char *dst);
int ms_element_varname(const ms_stripe *ms, int index, char *dst);
int ms_element_plain_name(const ms_stripe *ms, int index, const char *prefix, char *dst);
// Every element's name in 129-byte slots; 198 at the first element that is
// not a plain variable.
int ms_names_array(const ms_stripe *ms, char *dst);
// The text before the variable name and its period in a label.
int ms_level_prefix(const ms_stripe *ms, int index, int marks, char *dst);
// Elements first .. last-1 as dataset variables with their operators.
int ms_to_varlist(const ms_stripe *ms, int first, int last, int quiet, ts_operator **ops, syntax_var_ref *refs,
                  int32_t *vars, int capacity, int *count, int *has_ops);
int ms_var_lookup(const char *name, const char *prefix, int quiet, ts_operator **op, syntax_var_ref *ref,
                  int32_t *var, int *has_ops);
