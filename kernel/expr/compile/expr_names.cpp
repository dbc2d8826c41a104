// Estimation state, equations and coefficient references for the
// expression compiler: see the header.
#include "kernel/expr/compile/expr_names.h"

#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/results/coef_ref.h"
#include "kernel/interp/core/parse_ctx.h"

// Estimation results are current while their state word is set.
int eret_is_active() { return est.est_state != 0; }

int coef_index_bn(const char *name)
{
    parse_ctx pc{};
    const int eq = eq_index_bn(&pc, name);
    // The last-equation answer is what predict accepts; a coefficient
    // reference needs the equation's own index.
    return eq == EQ_LAST ? -1 : eq;
}

int coef_ref_lookup(const char *text, const char *end, int kind, int hint, double *value, int *column)
{
    return expr_matrix_temp(text, end, kind, hint, value, column);
}
