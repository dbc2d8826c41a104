// The version-10 MANOVA view and the MANOVA column names as this build
// answers them without those records: see the header. The manova model
// itself is loaded and freed by kernel/estimation/manova/manova_model.cpp.
#include "kernel/estimation/anova_seams.h"

anova10_view *manova10_view_load(const void *) { return nullptr; }

void manova10_view_free(anova10_view *m) { delete m; }

bool manova_column_name(const manova_model *, int, char *, int) { return false; }
