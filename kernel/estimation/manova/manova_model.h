// The manova model record: the dependent variables with their means, and
// the model variables, kinds and term area of an anova model (whose term
// routines it shares), stored as the estimation object "zmanova".
//
// In memory a cell's column is the anova one, the design column + 1, so
// the anova term walks, relations and constraint builders apply as they
// are; the stored form gives it as ndeps + design column, the column's
// position in the fit's list of dependent variables followed by the design.
//
// Stored payload (little-endian): u32 nvars, u32 ndeps, u32 term bytes in
// use (end word included), a 96-byte record image (ndeps 16, depcap 20,
// nvars 40, cap 44, nterms 48, ncols 52, kept 56, nobs 64, constant 72,
// centre 73, sstype 74, terms_cap 88, matsize 92; the pointer words carry
// nothing), then nvars i32 vars, nvars kind bytes, the term area, ndeps
// i32 depvars and ndeps f64 ybar. Attribute: ncols + constant.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"

constexpr int MANOVA_IMAGE_BYTES = 96;
constexpr int MANOVA_STORED_HEAD = 12 + MANOVA_IMAGE_BYTES;
constexpr int MANOVA_OBJECT_TAG = 19;

struct manova_model {
    anova_model am;                // model variables, kinds, terms, ncols, constant, sstype, matsize
    std::vector<double> ybar;      // depcap entries
    std::vector<int32_t> depvars;  // depcap entries, dataset variable numbers
    int32_t ndeps = 0;
    int32_t depcap = 0;
    int32_t kept = 0;
    double nobs = 0;
};

// An empty record (stored: the capacities of that payload), or null.
manova_model *manova_model_new(const void *stored);
// The stored model (null: the object "zmanova"), or null when there is
// none or memory fails. The caller owns it.
manova_model *manova_model_load(const void *stored);
void manova_model_free(manova_model *m);
// Makes "zmanova" with the attribute ncols_total; its payload, or null.
void *manova_model_store(const manova_model *m, int32_t ncols_total);

// Appends a term (as anova_add_term). 0 or an error code.
int manova_add_term(manova_model *m, int n, const int32_t *vars, const uint8_t *ops, const uint8_t *kinds,
                    bool slash);
// Appends a cell; its in-memory column (design column + 1), or minus 146
// (reported) when ndeps + design columns would reach matsize, or minus
// another code.
int32_t manova_add_cell(manova_model *m, int32_t t, const float *values);

// Names the rows (which 0) or columns (which 1) of the matrix of that name
// in class cls after the dependent variables, leaving cls current. 0,
// 9326 for another which, 950, or the Break code.
int manova_dep_stripe(const manova_model *m, const char *name, int cls, int which);
// The dependent variables' names.
std::vector<std::string> manova_dep_names(const manova_model *m);
