// The sweep inversion and the H L product as they answer without linear
// regression; see reg_xpx_seams.h.
#include "kernel/estimation/reg_xpx_seams.h"

#include "kernel/interp/err_msg.h"

int reg_invert_xpx(syntax_ctx *, double *, int, int, int) { return err_report(9999); }

int anova_lh_product(int, double *) { return err_report(9999); }
