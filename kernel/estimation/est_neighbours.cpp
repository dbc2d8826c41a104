/*
 * Each function ignores any arguments, changes no state and, unless void, returns a constant, so
 * call order does not matter.
 */
#include "kernel/estimation/est_neighbours.h"

void kv_views_drop_var(int position)
{
    (void)position;
}

double reg_variance_multiplier() { return 1.0; }

bool reg_hides_omitted_cons() { return false; }

int ml_coef_table(const char *eform, int first, int plus, int neq, double level)
{
    (void)eform;
    (void)first;
    (void)plus;
    (void)neq;
    (void)level;
    return 0;
}
