// The version-10 and manova model services of this build, which keeps none
// of those models: see the header.
#include "kernel/estimation/anova_seams.h"

anova10_model *anova10_model_load(const void *) { return nullptr; }
anova10_model *manova10_model_load(const void *) { return nullptr; }
manova_model *manova_model_load(const void *) { return nullptr; }

void anova10_model_free(anova10_model *m) { delete m; }
void manova10_model_free(anova10_model *m) { delete m; }
void manova_model_free(manova_model *) {}

bool anova10_column_name(const anova10_model *, int, char *, int) { return false; }
bool manova_column_name(const manova_model *, int, char *, int) { return false; }
