// The model engines' set-up: each loads its model into a fresh record;
// this build fills no design row from it, so there is nothing to predict
// from (909).
#include "kernel/estimation/predict/predict_model_seams.h"

#include "kernel/estimation/anova_seams.h"
#include "kernel/interp/core/err_msg.h"

int predict_anova10(int, const void *record, predict_ctx *)
{
    anova10_view *m = anova10_view_load(record);
    if (!m) return err_report(909);
    anova10_view_free(m);
    return err_report(909);
}

int predict_manova10(int, const void *record, predict_ctx *)
{
    anova10_view *m = manova10_view_load(record);
    if (!m) return err_report(909);
    manova10_view_free(m);
    return err_report(909);
}

int predict_manova(int, const void *record, predict_ctx *)
{
    manova_model *m = manova_model_load(record);
    if (!m) return err_report(909);
    manova_model_free(m);
    return err_report(909);
}
