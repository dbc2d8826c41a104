// The terms and cells of an anova-type model read from a coefficient
// stripe: consecutive elements sharing one factor-variable term make one
// model term (factor parts first, then continuous parts, with their
// interaction and nesting operators), each element one cell carrying the
// levels of its factor parts. "/" marks in the stripe make the term before
// them an error term. Both the anova and the manova fit build their
// models this way.
#pragma once
#include <cstdint>

struct anova_model;
struct ms_stripe;

// Appends the terms and cells of stripe cs to m. lead is the number of
// columns the fit keeps before the design (the dependent variables of a
// manova, 0 for an anova): a cell whose column would reach matsize counted
// after them is refused with 146. 0 or an error code (reported).
int anova_terms_from_stripe(anova_model *m, const ms_stripe *cs, int32_t lead);
