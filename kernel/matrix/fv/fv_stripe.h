// Factor-variable lists rebuilt from matrix stripes: post-estimation code
// does not parse a varlist again but remakes the list of a fitted model
// from the column stripe of its coefficients, one design column per stripe
// element, so that the model's columns can be computed on any observation.
// Each element (a variable, a factor level, an interaction cell) becomes a
// term of the list; the columns take the element's omitted mark and the
// stripe's means and sums of weights.
#pragma once

#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/stripe/ms_types.h"

// A new list in *out (slot 0) from the runs of elements of one equation and
// one term first .. last-1 (last < 0 or beyond: all runs; first outside:
// 0). allow_missing: a name that is no variable reads 0 instead of failing
// with 111; take_omitted: the columns take the elements' omitted marks. On
// failure *out is null. 950 when a list cannot be created, 909 for the
// work array, or the code of a builder.
int fvlist_from_stripe(const ms_stripe *ms, int first, int last, bool allow_missing, bool take_omitted,
                       fvlist **out, bool *has_ts);
// The run number of the run that starts at element index (the number of
// runs before it).
int ms_run_of_element(const ms_stripe *ms, int index);

// One element as a term of fv: a variable, a factor level at level index
// `level`, or an interaction cell at combination `cell`.
int fvlist_add_stripe_var(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem, bool omitted,
                          bool allow_missing);
int fvlist_add_stripe_factor(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem, int level,
                             bool omitted, bool allow_missing);
int fvlist_add_stripe_interaction(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem,
                                  int cell, bool omitted, bool allow_missing);

// Terms and design columns of elements from .. to-1 (to < 0: to the last
// element): one term per element into terms[] (one slot per element) and
// one column per element. 171 for a factor level not among the variable's
// levels, 907, 950, or the name error of a product term.
int fvlist_columns_from_stripe(fvlist *fv, bool *has_ts, const ms_stripe *ms, int from, int to, fv_term **terms,
                               bool use_omit, bool allow_missing);
// The interaction cell of design column col from its stripe element.
int ivar_cell_from_stripe(fv_ivar *col, const ms_stripe *ms, int element);
