// The stored version-10 manova model ("manova") in the view of the
// coefficient references and the constraint display (anova10_view.h): its
// model variables, constant, one equation per dependent variable, and per
// term its variables and cells with their stored columns (ndeps + 1 + j
// for design column j after the constant).
#pragma once

#include "kernel/estimation/anova/anova10_view.h"

// The view of the stored "manova" (stored: its payload, or null to find
// it); null when there is none or memory fails. The view owns a copy of
// the model's variables and terms for the labels.
anova10_view *manova10_view_load(const void *stored);
void manova10_view_free(anova10_view *m);
// The constraint display's name of coefficient column j of e(b):
// "[depvar]label", the label of the column's design column (a[2]*b[1],
// "_cons") with the names of the stripe "mvn" and the equation's name from
// "_bn"; false when the model has no such column.
bool manova10_view_column_name(const anova10_view *m, int j, char *buf, int size);
