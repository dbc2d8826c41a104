// The version-10 anova coefficient table as it answers without those
// models; see reg_display_seams.h.
#include "kernel/estimation/regress/reg_display_seams.h"

#include "kernel/interp/core/interp_state.h"

int reg_anova_coef_table(const anova10_view *, int, const double *, const double *, const char *)
{
    return interp.break_flag ? 1 : 0;
}
