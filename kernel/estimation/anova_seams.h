// What the coefficient references, the constraint display and the Wald
// test commands need of the analysis-of-variance and multivariate
// analysis-of-variance models: copies of the stored models and the term
// services of their test commands. This build keeps no version-10 model:
// those loaders answer that there is no model, and the term services
// answer as for a model without the term. The current manova model is
// loaded by kernel/estimation/manova/manova_model.cpp.
#pragma once
#include <cstdint>
#include <vector>

// One term of a version-10 model: its variables (indexes into the model's
// variable names, 0-based) and its level combinations in order, each with
// one level per variable (0 stands for any level) and the column it is
// stored in.
struct anova10_view_term {
    std::vector<int32_t> vars;
    std::vector<std::vector<int32_t>> levels;
    std::vector<int32_t> columns;
};

// A version-10 anova or manova model as the coefficient references read
// it (a view of the stored model, not the model record itself): the number of variables, whether it has a constant, the number of
// equations (dependent variables; 1 for anova) and its terms.
struct anova10_view {
    int32_t nvars = 0;
    uint8_t has_cons = 0;
    int32_t neq = 1;
    std::vector<anova10_view_term> terms;
};

// The current manova model is opaque here.
struct manova_model;

// Copies of the stored models "anova", "manova" and "zmanova"; null when
// there is none. The "zmanova" pair is the real one of
// kernel/estimation/manova/manova_model.h.
anova10_view *anova10_view_load(const void *stored);
anova10_view *manova10_view_load(const void *stored);
manova_model *manova_model_load(const void *stored);
void anova10_view_free(anova10_view *m);
void manova10_view_free(anova10_view *m);
void manova_model_free(manova_model *m);

// The name of coefficient column j of a version-10 model for the
// constraint display (stripe "vn" or "mvn"); false when the model has none.
bool anova10_view_column_name(const anova10_view *m, int j, char *buf, int size);

// The current anova model: load, free and column names.
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
