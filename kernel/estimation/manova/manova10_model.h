// The version-10 manova model record: the dependent variables with their
// means, and the model variables, kinds and term area of a version-10 anova
// model (whose term routines it shares), stored as the estimation object
// "manova" with the variable stripe "mvn".
//
// In memory a cell's column is the version-10 anova one, 2 + j for the
// j-th design column other than the constant; the stored form gives it as
// ndeps + 1 + j, its index in the version-10 cross products (the dependent
// variables first, then the constant).
//
// Stored payload (little-endian): u32 nvars, u32 ndeps, u32 term bytes in
// use (end word included), a 96-byte record image (ndeps 16, depcap 20,
// nvars 40, cap 44, nterms 48, ncols 52, kept 56, nobs 64, constant 72,
// centre 73, sstype 74, aw_norm 75, terms_cap 88, matsize 92; the pointer
// words carry nothing), an 8-byte word that carries nothing, then nvars i32
// vars, nvars kind bytes, the term area, ndeps i32 depvars and ndeps f64
// ybar. Attribute: ncols + constant.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"

constexpr int MANOVA10_STORED_HEAD = 12 + 96 + 8;
constexpr int MANOVA10_OBJECT_TAG = 16;

struct manova10_model {
    anova10_model am;              // model variables, kinds, terms, ncols, constant, centre (dev), sstype, matsize
    std::vector<double> ybar;      // depcap entries
    std::vector<int32_t> depvars;  // depcap entries, dataset variable numbers
    int32_t ndeps = 0;
    int32_t depcap = 0;
    int32_t kept = 0;
    double nobs = 0;
};

// An empty record (stored: the capacities of that payload), or null.
manova10_model *manova10_model_new(const void *stored);
// The stored model (null: the object "manova"), or null when there is none
// or memory fails. The caller owns it.
manova10_model *manova10_model_load(const void *stored);
void manova10_model_free(manova10_model *m);
// Makes "manova" with the attribute ncols_total; its payload, or null.
void *manova10_model_store(const manova10_model *m, int32_t ncols_total);

// Appends a term (as anova10_add_term). 0 or an error code.
int manova10_add_term(manova10_model *m, int n, const int32_t *vars, const uint8_t *ops, bool slash);
// Appends a cell; its in-memory column, or minus 146 (reported) when
// ndeps + design columns would reach matsize, or minus another code.
int32_t manova10_add_cell(manova10_model *m, int32_t t, const float *values);
// The dependent variables' names.
std::vector<std::string> manova10_dep_names(const manova10_model *m);
