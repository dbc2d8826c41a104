// The version-10 MANOVA view as this build answers it without the command
// that stores those results: see the header.
#include "kernel/estimation/anova_seams.h"

anova10_view *manova10_view_load(const void *) { return nullptr; }

void manova10_view_free(anova10_view *m) { delete m; }

