#include "kernel/estimation/est_neighbours.h"

#include "kernel/estimation/est_state.h"

void kv_views_drop_var(int position)
{
    (void)position;
}

void est_hold_drop(int slot)
{
    (void)slot;
}

const char *est_hold_basename() { return ""; }

int _check_eclass()
{
    const bool margins_flag = false;
    switch (est.est_state) {
    case 1: case 11: case 12: return 1;
    case 2: return 2;
    case 3: case 4: case 5: case 6: case 8: case 9: case 13: case 14: case 23: return 3;
    case 10: return 4;
    case 15: return 5;
    case 18: return 6;
    case 20: return 8;
    case 25: return 9;
    case 26: return 10;
    case 27: return margins_flag ? 7 : 11;
    case 19: case 24: case 28: return 7;
    default: return 0;
    }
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
