// The version-10 analysis-of-variance model record, its term area, its
// stored form (the estimation object "anova" with the variable stripe
// "vn"), and the term utilities the version-10 term computations share.
//
// The version-10 term area has the layout of the current one (see
// anova_model.h) without the kind bytes: +18 pos (i32 x nv), then op (u8 x
// nv; 1 interaction, 2 nesting; 0 after the last variable), then the cells
// at +18 + 5 nv. A cell's col is the design column + 1 when the model has a
// constant and + 2 when it has none (the cross-product matrix keeps the
// dependent variable at 0 and the constant at 1); its codes are given by the
// level coding after the data pass (0: a variable without levels). The
// model's kinds are 0 categorical, 1 continuous and, while a command is
// parsed, 2 not yet classified. A term's rank orders the design columns by
// the number of variables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_model.h"

constexpr int ANOVA10_IMAGE_BYTES = 216;        // record image of the stored form
constexpr int ANOVA10_STORED_HEAD = 8 + ANOVA10_IMAGE_BYTES;
constexpr int ANOVA10_OBJECT_TAG = 14;          // second attribute word of "anova"

struct anova10_model {
    double ybar = 0;
    int32_t depvar = 0;
    char depname[132] = "";
    int32_t nvars = 0;
    std::vector<int32_t> vars;   // cap entries
    std::vector<uint8_t> kinds;  // 0 categorical, 1 continuous, 2 unclassified
    int32_t cap = 0;
    int32_t nterms = 0;
    int32_t ncols = 0;
    uint8_t constant = 1;
    uint8_t centre = 0;          // the dev option
    uint8_t sstype = 1;          // 1 partial, 2 sequential
    uint8_t aw_norm = 1;         // weights normalised to mean 1 (0 for fweights)
    std::vector<uint8_t> terms;  // terms_cap bytes
    int32_t terms_cap = 0;
    int32_t matsize = 0;
    std::string cmdline;         // "anova" and the argument text; empty when loaded
};

// ---- the record -----------------------------------------------------------------------
anova10_model *anova10_model_new(const void *stored);
anova10_model *anova10_model_load(const void *stored);
void anova10_model_free(anova10_model *m);
int32_t anova10_used_bytes(const anova10_model *m);

// Record fields (t: offset of a term record).
int32_t anova10_term_len(const anova10_model *m, int32_t t);
int32_t anova10_term_errterm(const anova10_model *m, int32_t t);
int32_t anova10_term_rank(const anova10_model *m, int32_t t);
int anova10_term_nv(const anova10_model *m, int32_t t);
int32_t anova10_term_ncells(const anova10_model *m, int32_t t);
int32_t anova10_term_pos(const anova10_model *m, int32_t t, int j);
uint8_t anova10_term_op(const anova10_model *m, int32_t t, int j);
int32_t anova10_cell_offset(const anova10_model *m, int32_t t, int32_t c);
int32_t anova10_cell_col(const anova10_model *m, int32_t t, int32_t c);
int32_t anova10_cell_code(const anova10_model *m, int32_t t, int32_t c, int j);
float anova10_cell_value(const anova10_model *m, int32_t t, int32_t c, int j);
void anova10_set_cell_code(anova10_model *m, int32_t t, int32_t c, int j, int32_t code);

// The next record (-1: the first), -1 at the end; the walk index of a
// record (the number of terms for -1); the record at walk index k or -1.
int32_t anova10_model_term_next(const anova10_model *m, int32_t pos);
int32_t anova10_term_index(const anova10_model *m, int32_t pos);
int32_t anova10_term_at(const anova10_model *m, int32_t k);

// Appends a term of n dataset variables with their operator bytes; slash:
// a "/" came before it. 0 or an error code.
int anova10_add_term(anova10_model *m, int n, const int32_t *vars, const uint8_t *ops, bool slash);
// Appends a cell to the term at offset t (one value per variable); the
// cell's column, or minus an error code.
int32_t anova10_add_cell(anova10_model *m, int32_t t, const float *values);
// Points the earlier terms at the error term at offset t.
void anova10_link_error_term(anova10_model *m, int32_t t);

// Stores the model as "anova" with the stripe "vn" (names from the
// dataset). 0, or 950 (1 with a pending Break); e() is cleared on failure.
int anova10_model_store(const anova10_model *m);

// ---- the per-term work record (positions, and operators for labels) -----------------
// The record for a version-10 model (no kind lists).
anova_terms *anova_terms_new(const anova10_model *m);

// ---- term utilities ------------------------------------------------------------------
// Sorts ints ascending by exchange.
void anova_sort_ints(int32_t *v, int n);
// Fills uni, nunion and sorted from vars and ends.
void anova_term_expand(anova_terms *s);
// Makes the record hold the one term at offset t. The Break flag.
int anova10_term_load(const anova10_model *m, int32_t t, anova_terms *s);
// The first term whose sorted positions equal the n given (sorted) ones,
// or -1.
int32_t anova10_find_term(const anova10_model *m, const int32_t *pos, int n);
// 1 the term is one of the groups, 2 it contains one of them with only
// categorical extra variables, 0 neither; minus a code on failure.
int anova10_term_relation(const anova10_model *m, int32_t t, const anova_terms *s);
// The coefficient indices (constant first when there is one) of the terms
// that equal a group (list1) and of those that contain the union (list2),
// in rank order; lists of matsize entries. 0, 909 or the Break code.
int anova10_term_columns(const anova10_model *m, const anova_terms *s, int32_t *n1, int32_t *list1, int32_t *n2,
                         int32_t *list2);
// Removes from list every index whose row of W (row stride `stride`) is
// exactly zero over its first width entries (a NaN is not zero).
void anova10_drop_zero_rows(const double *W, int64_t stride, int32_t *list, int32_t *n, int32_t width);
// Drops the work matrices "Ac", "Cc" and "C"; 1 with a pending Break, else
// 950.
int anova10_hyp_work_drop();
