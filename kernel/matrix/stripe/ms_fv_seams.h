// What the stripe engine needs from the factor-variable side of stripes
// (resolution of implied interaction cells, the per-element means and sums
// of weights, and the level and contrast label builders of coefficient
// tables), which is not in the kernel yet. Each answers as it does for a
// stripe without factor-variable information: nothing is resolved (fvstate
// stays 0, no cell is implied), every mean and sum of weights reads ".",
// and a row label is the element's one-line stripe text, abbreviated with
// "~" when wider than the label column.
#pragma once
#include <cstdint>

#include "kernel/matrix/stripe/ms_types.h"

struct strpool;
struct syntax_ctx;
struct diopts;
struct fvdispopts;
struct ms_elinfo;

// Resolves the factor-variable information of a stripe once; 0.
int ms_finalize_fv(ms_stripe *ms);
// Marks the implied cells of the interactions used by elements first ..
// last-1; 1000 (reported) for a range outside the capacity, else 0.
int ms_resolve_interactions(ms_stripe *ms, int first, int last);
// The element's mean (get1) and sum of weights (get2); "." for none.
double ms_fvinfo_get1(const ms_stripe *ms, int index);
double ms_fvinfo_get2(const ms_stripe *ms, int index);
int ms_fvinfo_set1(ms_stripe *ms, int index, double x);
int ms_fvinfo_set2(ms_stripe *ms, int index, double x);

// The row label of element index of a table that starts at element first:
// its header, operator and level lines into the record's pools. The alt
// form serves tables under the sem option. 0 or 950.
int rowlabel_element(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                     const fvdispopts *opts);
int rowlabel_element_alt(const ms_stripe *ms, int first, int index, char *scratch, ms_elinfo *row,
                         const fvdispopts *opts);
// Under gsem: false when element index is a named constant of its
// equation; the row is then labelled by that equation's variable.
bool ms_eq_is_named_cons(const ms_stripe *ms, int index, char *varname_out);
// The label lines of a factor, latent, function or interaction element
// that does not fit on one line, into the pool. 0 or 950.
int spec_label_lines(const ms_elspec *spec, int width, int wide, strpool *pool, char *buffer);

// The factor-variable steps of posting estimation results, as they answer
// for a stripe of plain names: nothing to compute, apply, mark or check.
// Information of the stripe over the sample of a parsed command.
int ms_fv_apply(ms_stripe *ms, syntax_ctx *syntax);
// ms_fv_apply on "colnames" for the classes that carry it.
int ms_colnames_fv_apply(syntax_ctx *syntax);
// Marks the factor levels of the estimation sample (the H matrix route).
int ms_colnames_fv_touse(syntax_ctx *syntax, int addcons, int equation);
// Copies of the value labels of the stripe's factor variables.
int ms_fv_validate(ms_stripe *ms);
// The design information of the stripe's factor terms.
int eret_fv_design_post(ms_stripe *ms);
