// The version-10 model services of this build, which keeps none of those
// models, and the manova column names: see the header. The manova model
// itself is loaded and freed by kernel/estimation/manova/manova_model.cpp.
#include "kernel/estimation/anova_seams.h"

anova10_model *anova10_model_load(const void *) { return nullptr; }
anova10_model *manova10_model_load(const void *) { return nullptr; }

void anova10_model_free(anova10_model *m) { delete m; }
void manova10_model_free(anova10_model *m) { delete m; }

bool anova10_column_name(const anova10_model *, int, char *, int) { return false; }
bool manova_column_name(const manova_model *, int, char *, int) { return false; }
