// The version-10 model services of this build, which keeps none of those
// models: see the header. The current manova model is loaded, freed and
// named by kernel/estimation/manova/.
#include "kernel/estimation/anova_seams.h"

anova10_view *anova10_view_load(const void *) { return nullptr; }
anova10_view *manova10_view_load(const void *) { return nullptr; }

void anova10_view_free(anova10_view *m) { delete m; }
void manova10_view_free(anova10_view *m) { delete m; }

bool anova10_view_column_name(const anova10_view *, int, char *, int) { return false; }
