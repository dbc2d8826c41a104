// What the coefficient references, the constraint display and the Wald
// test commands need of the multivariate analysis-of-variance models. This
// build lacks the command that stores version-10 MANOVA results, so the
// loader of their view answers that there is no model. The version-10
// anova view is kernel/estimation/anova/anova10_view.h; the current MANOVA
// model is loaded by kernel/estimation/manova/manova_model.cpp and named
// by kernel/estimation/manova/manova_labels.h.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/estimation/anova/anova10_view.h"

// The current manova model is opaque here.
struct manova_model;

// A copy of the stored "manova" in the view of anova10_view.h; null when
// there is none. The "zmanova" pair is the real one of
// kernel/estimation/manova/manova_model.h.
anova10_view *manova10_view_load(const void *stored);
manova_model *manova_model_load(const void *stored);
void manova10_view_free(anova10_view *m);
void manova_model_free(manova_model *m);

// The current anova model: load, free and column names.
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
