// The version-10 MANOVA engine's set-up: it loads the model into a fresh
// record; this build lacks that record, so there is nothing to predict
// from (909).
#include "kernel/estimation/predict/predict_model_seams.h"

#include "kernel/estimation/anova_seams.h"
#include "kernel/interp/core/err_msg.h"

int predict_manova10(int, const void *record, predict_ctx *)
{
    anova10_view *m = manova10_view_load(record);
    if (!m) return err_report(909);
    manova10_view_free(m);
    return err_report(909);
}
