// Estimation state, equations and coefficient references for the
// expression compiler: see the header.
#include "kernel/expr/compile/expr_names.h"

#include "kernel/data/store/est_state.h"
#include "kernel/expr/expr_services.h"
#include "kernel/interp/core/err_msg.h"

// Estimation results are current while their state word is set.
int eret_is_active() { return est.est_state != 0; }

int coef_index_bn(const char *name)
{
    return expr_services.coef_equation ? expr_services.coef_equation(name) : -1;
}

int coef_ref_lookup(const char *text, const char *end, int kind, int hint, double *value, int *column)
{
    // Without the estimation area there are no results to refer to.
    if (!expr_services.coef_lookup) return err_report(301);
    return expr_services.coef_lookup(text, end, kind, hint, value, column);
}
