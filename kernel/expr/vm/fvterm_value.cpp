// The value of a factor-variable term at one observation (the evaluator's
// instructions EOP_FV_VAR, EOP_FV_LEVEL and EOP_FV_INTER).
#include "kernel/expr/compile/expr_fvterm.h"

#include <cmath>

#include "kernel/expr/expr_services.h"
#include "kernel/expr/vm/expr_vm.h"

namespace {

constexpr double MISS = 0x1p1023;

inline bool missing(double x) { return !(x < MISS); }

// A part's value at obs: through its operator when it has one.
double part_value(const expr_fvterm_part &p, int64_t obs)
{
    if (p.op[0]) return expr_services.ts_value(p.op, p.var, obs);
    return expr_cell_number(p.var, obs);
}

}  // namespace

double expr_fvterm_value(const expr_fvterm *t, int64_t obs)
{
    switch (t->kind) {
    case 0: {
        const double x = part_value(t->cont[0], obs);
        if (missing(x)) return MISS;
        return t->omit ? 0.0 : x;
    }
    case 1: {
        const double x = part_value(t->fac[0], obs);
        if (missing(x)) return MISS;
        return !t->base[0] && !t->omit && x == t->fac[0].level ? 1.0 : 0.0;
    }
    case 3: {
        double p = t->omit ? 0.0 : 1.0;
        // Every part is read: a missing one makes the value missing even
        // after an earlier part set the product to 0.
        for (int k = 0; k < t->nfacs; ++k) {
            const double x = part_value(t->fac[k], obs);
            if (missing(x)) return MISS;
            if (std::trunc(x) != t->fac[k].level) p = 0.0;
        }
        for (int k = 0; k < t->ncont; ++k) {
            const double x = part_value(t->cont[k], obs);
            if (missing(x)) return MISS;
            if (p == 0.0) continue;
            p *= x;
            // A product whose magnitude reaches missing, or that is no
            // longer finite, is missing.
            if (!(std::fabs(p) < MISS)) return MISS;
        }
        return p;
    }
    default: return MISS;
    }
}
