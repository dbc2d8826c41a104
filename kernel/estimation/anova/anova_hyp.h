// Term hypothesis matrices and sums of squares of an anova model.
//
// The fit leaves the estimable-function basis "H" = G X'X (k x k, one row
// per design column; a zero row is a column the fit dropped), the unscaled
// generalized inverse "VCE" in full storage and the coefficients "_b", all
// in the estimation class. A term's hypothesis "L" is the basis rows of
// its columns with their projection on the rows of the terms that contain
// it removed; its sum of squares is (Lb)'(L V L')-(Lb) with the rank of
// L V L' as degrees of freedom. Sequential sums of squares come from unit
// rows for the columns of all later terms.
#pragma once
#include <cstdint>

struct anova_model;
struct anova_terms;

// Fills the sorted groups and the distinct (position, kind) pairs of a
// term set from its groups.
void anova_term_spec_prepare(anova_terms *s);
// Makes the term set hold the one term at offset t. The Break flag.
int anova_term_load(const anova_model *m, int32_t t, anova_terms *s);
// 1 the term is one of the groups, 2 it contains one of them (its extra
// variables all factors), 0 neither; minus a code on failure.
int anova_term_classify(const anova_model *m, int32_t t, const anova_terms *s);
// The term that takes in the whole of term t, or -1: one that holds as a
// factor, with more than two levels, a variable that t holds as
// continuous, every other variable of t as t holds it, and no continuous
// variable that t does not hold. t's columns lie within that term's (the
// factor's indicators span any function of its values), so t has no
// hypothesis of its own: what a fit would give it depends on how its
// variable is coded. (Any coding of a variable of two levels spans the
// same columns with the constant.)
int32_t anova_term_absorber(const anova_model *m, int32_t t);
// The first term whose sorted (position, kind) pairs equal the given ones,
// or -1.
int32_t anova_find_term(const anova_model *m, int n, const int32_t *pos, const uint8_t *kinds);
// Sorts ints ascending by exchange, carrying the bytes along.
void anova_sort_vars_flags(int32_t *v, int n, uint8_t *f);
// Keeps the first of each run of equal pairs; the count kept.
int anova_unique_vars_flags(int32_t *v, int n, uint8_t *f);
// Removes from cols every column whose row of the basis W (row stride
// stride) is exactly zero over its k entries.
void anova_drop_zero_rows(const double *W, int64_t stride, int32_t *cols, int32_t *n, int32_t k);

// Builds "L" for the term set: out_n and cols receive the tested
// columns that survived (capacity matsize), work (matsize x matsize) the
// rows of L. 0, 908, 909, 950 or the Break code; no "L" is left on failure.
int anova_term_test_matrices(const anova_model *m, const anova_terms *s, int32_t *out_n, int32_t *cols, double *work);

// Sum of squares, F and degrees of freedom of the hypothesis "L" given the
// residual mean square (F missing unless mse > 0). Without rows: missing,
// missing, 0. 0, 908, 909, 950 or the Break code.
int anova_ss_table(double mse, double *ss, double *F, int32_t *df);
// Builds "L" as unit rows for the columns of the terms after the term at
// offset t (-1: all terms); the number of rows (0: no "L"), or minus a code.
int anova_seq_hyp(const anova_model *m, int32_t t);
// The sequential SS and df of the term at `last`, continuing from the
// cumulative values after the term at `start` (-1: before the first).
int anova_seq_ss(const anova_model *m, int32_t start, int32_t last, double mss, int64_t mdf, double cum_ss,
                 int64_t cum_df, double *ss, int64_t *df);
// The partial SS, F and df of one model term.
int anova_term_partial_ss(const anova_model *m, int32_t t, double mse, double *ss, double *F, int32_t *df);
