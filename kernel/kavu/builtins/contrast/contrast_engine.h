// The contrast and margins engine behind _contrast_parse() and
// _margins_parse(): from a parsed term list (factors and interactions of
// factors joined by #, @ and |, with contrast codings or user contrast
// vectors) and the coefficient stripe of the current estimation results it
// builds, as Kavu values,
//  - the contrast matrix of every term and its test grouping (which
//    contrasts are tested jointly);
//  - margin rows: per level or cell one row over all coefficients whose
//    product with the coefficients is that margin;
//  - the two-column row names (equation, element text) of all contrasts or
//    margins, and for margins the pairwise (or against-the-base) comparison
//    matrices with their row names.
//
// Per factor record (fv_fvar) the engine reads `omitted` as the
// contrast-exclusion flags (the level takes no part when the factor is
// contrasted; the level without a row of its own is flagged here too) and
// `ignore` as the conditioning-exclusion flags (the level is left out right
// of @ or |, in margin rows and in comparisons). Per interaction (fv_iterm)
// `row_freq` are the cell weights and `omit` the cell-exclusion flags.
//
// Lists of matrices are Kavu pointer vectors: term t of equation e at
// t + e x (number of terms), every equation's element referring to the same
// matrix. A failure returns at once with its code (message printed where it
// was found); what was stored stays for the caller to discard.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/matrix/stripe_cmds/ms_margins.h"

struct KavuValue;

// ---- contrast matrices and test grouping -------------------------------------

// The number of contrast rows a factor contributes (see the coding rules);
// with mark, the level that has no row of its own gets its
// contrast-exclusion flag.
int contrast_op_nrows(fv_fvar *f, bool mark, bool no_contrast);
// The contrast matrix of one factor into *out (a new temporary); empty:
// per-level empty flags or null. 0, 503, 950 or a builder's code.
int contrast_factor_matrix(fv_fvar *f, bool weights, bool no_contrast, const uint8_t *empty, KavuValue **out);
int contrast_user_factor_matrix(KavuValue **out, fv_fvar *f);
int contrast_user_interaction_matrix(KavuValue **out, const fv_iterm *it, int pos);
// The Kronecker combination of the pieces of an interaction; work holds 8
// slots (null on entry) that the caller frees with kv_free_value.
int contrast_interaction_matrix(fv_iterm *it, bool weights, KavuValue **out, KavuValue **work);
// One factor's matrix within the combination `levels` (level indices of
// positions first_nest .. nfactor-1) of the factors right of |.
int contrast_nested_factor_matrix(fv_iterm *it, int pos, const int32_t *levels, int first_nest, KavuValue **out);
// The test-grouping matrices of every term into groups (a pointer vector
// of neq x terms elements); contrasts: the contrast matrices, or null.
int contrast_apply_ops(int neq, fvlist *fv, KavuValue *contrasts, KavuValue *groups);
// Cell-exclusion flags of every interaction from its factors' flags and
// user runs. 0.
int contrast_mark_excluded_cells(fvlist *fv);

// ---- margin rows ------------------------------------------------------------------

// 198 after its message when _eqns is among the factor variables.
int contrast_check_eqns(const fvlist *fv);
// Clears the slots and fills them with the stripe's factor terms; 173
// when there are more factor terms than slots.
int contrast_at_slots(const ms_stripe *ms, balance_rec *slots, int nslots);
// Margin rows of a factor term (rows: one row of ms->nel per level) and of
// an interaction term, columns first .. end-1 kept. 0, 173, 9999 or the
// code of a marking routine.
int contrast_factor_rows(fv_fvar *f, const ms_stripe *ms, int first, int end, bool second, bool asobserved,
                         bool reweight, double *rows, balance_rec *slots, int nslots, bool skip_excluded);
int contrast_term_matrix(fv_iterm *it, const ms_stripe *ms, int first, int end, bool second, bool asobserved,
                         bool reweight, double *rows, balance_rec *slots, int nslots, bool skip_excluded);
int contrast_margin_rows_all(fvlist *fv, const ms_stripe *ms, int first, int end, bool second, bool asobserved,
                             bool reweight, double *rows, balance_rec *slots, int nslots, bool skip_excluded);
// The margin rows a term takes (skip_excluded as above).
int64_t contrast_term_margin_count(const fv_term *term, bool skip_excluded);
// The cell weights of every interaction: the frequencies of its cells in
// the stripe's interaction of the same parts, 1 for every cell when the
// stripe has none. 0.
int contrast_cell_weights(const ms_stripe *ms, fvlist *fv);
// The number of slots contrast_at_slots needs for a stripe.
int contrast_slot_count(const ms_stripe *ms);

// ---- row names and comparisons -----------------------------------------------------

// The row names of all contrasts (contrast mode) or margins of equations
// first .. end-1 into out (a string matrix of 2 columns).
int contrast_build_all(const ms_stripe *ms, int first, int end, fvlist *fv, bool contrast_mode, bool named_eqs,
                       KavuValue *out);
// Pairwise (or against-the-base) comparison matrices and their names.
int contrast_pairwise_build_all(const ms_stripe *ms, int first, int end, fvlist *fv, bool versus_base,
                                KavuValue *mats, KavuValue *names);

// ---- Kavu value helpers shared by the parsers --------------------------------------

// Makes v a rows x cols value of the element type (real zeros, empty
// strings, null pointers), releasing what it held; 950 (error word 3900)
// when it cannot be had.
int contrast_value_shape(KavuValue *v, int16_t eltype, int64_t rows, int64_t cols);
// Stores m at element t + e x nterms of the pointer vector for every e <
// neq, each holding one reference; a replaced element is released.
void contrast_store_each_eq(KavuValue *vec, int t, int nterms, int neq, KavuValue *m);
