// Factor-variable resolution of stripes: which level combinations of an
// interaction are implied by lower-order terms of the same equation (the
// coefficient table shows them as base cells), the means and sums of
// weights of every element over the sample of a parsed command, whether
// the estimation stripe has factor-variable content, whether a term's rows
// need a header, and the replacement of a factor by one indicator variable
// per level.
//
// A stripe's fvstate records the progress: 0 nothing resolved, 1
// interactions resolved, 2 the information applied (or nothing to do).
#pragma once

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/stripe/ms_types.h"

struct syntax_ctx;

// Resolves every equation's interactions once (an equation of free
// parameters is left alone); fvstate becomes 1. 0, or 198 for an equation
// slot without its record.
int ms_finalize_fv(ms_stripe *ms);
// Marks the implied combinations of the interactions used by elements
// first .. last-1. 1000 (reported) for a range outside the capacity, 950.
int ms_resolve_interactions(ms_stripe *ms, int first, int last);
// The means and sums of weights of the stripe's elements over the sample
// of the syntax context (its if condition, in range and weight); fvstate
// becomes 2. 198 when the design columns do not match the elements.
int ms_fv_apply(ms_stripe *ms, syntax_ctx *syntax);
// ms_fv_apply on the estimation stripe for the estimation classes that
// carry factor-variable information.
int ms_colnames_fv_apply(syntax_ctx *syntax);
// The estimation stripe has operator prefixes, factor, latent or
// interaction terms, omitted elements or free parameters.
bool ms_fv_any();
// The rows of the term can be labelled without a header row.
bool ms_term_is_compact(const ms_term *term);
// Replaces the factor term at term_index by one simple term per level,
// named from names (129-byte slots) for the level values in levels.
// fvstate becomes 0. 1000 when nlevels is not the term's level count, 103
// for a ninth variable part, 950.
int ms_factor_to_indicators(ms_stripe *ms, int term_index, int nlevels, const char *names, const int32_t *levels);
